#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _XDisplay Display;

namespace test {

// An accessible object of another process as AT-SPI shows it on the session bus; owned.
class AtspiObject {
public:
    explicit AtspiObject(AtspiAccessible* object = nullptr);
    ~AtspiObject();
    AtspiObject(AtspiObject&& other) noexcept;
    AtspiObject& operator=(AtspiObject&& other) noexcept;

    explicit operator bool() const { return object_ != nullptr; }
    std::string name() const;
    // AT-SPI's name of the role: "push button", "password text", "popup menu", "list item", …
    std::string role() const;
    pid_t processId() const;
    bool isShowing() const;
    bool isFocused() const;
    bool isFocusable() const;
    bool isSelected() const;
    bool isChecked() const;
    // What a text object holds; empty for an object without text.
    std::string text() const;
    std::vector<AtspiObject> children() const;
    // Runs the object's first action (a button's press).
    bool press() const;
    // Asks the application to give the object the keyboard focus.
    bool focus() const;
    // Where the object lies on the screen, in screen pixels; all zero when unknown.
    struct Extents {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Extents extents() const;

private:
    AtspiAccessible* object_;
};

// The application object of `pid` on the session bus, or an empty object.
AtspiObject atspiApplication(pid_t pid);
// The first object below `root`, breadth first, for which `match` holds; else an empty object.
AtspiObject findAtspi(const AtspiObject& root, const std::function<bool(const AtspiObject&)>& match);
// The first object of `pid` that `match` finds within `seconds`, the event loop running meanwhile.
AtspiObject waitForAtspi(pid_t pid, const std::function<bool(const AtspiObject&)>& match, double seconds = 30);
// A left click on the middle of what `object` shows, through XTest on `display`.
void click(Display* display, const AtspiObject& object);

} // namespace test
