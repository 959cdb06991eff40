#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// A random mark on the root window of an X server, the same for every client of that server
// whatever name reaches it (":0", "localhost:0", a forwarded "localhost:10" that is another
// machine's server). The first client that finds none sets it; clients that race append theirs
// behind it and all read the first. The mark lives as long as the server has a client, so the
// holder keeps its connection open.
class X11ServerMark {
public:
    // The mark of the server `displayName` reaches, set now when it has none; nullptr when the
    // server does not answer.
    static std::unique_ptr<X11ServerMark> take(const std::string& displayName);
    ~X11ServerMark();
    X11ServerMark(const X11ServerMark&) = delete;
    X11ServerMark& operator=(const X11ServerMark&) = delete;

    // Letters and digits only.
    const std::string& text() const { return text_; }

    static constexpr const char* kAtom = "_LEXORA_SERVER_MARK";
    static constexpr size_t kLength = 16;

private:
    X11ServerMark(Display* display, std::string text);

    Display* display_ = nullptr;
    std::string text_;
};

} // namespace platform
