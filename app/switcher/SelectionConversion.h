#pragma once

#include "app/switcher/SwitcherEngine.h"
#include "core/layout/KeyPositions.h"
#include "core/layout/LayoutFixer.h"
#include "core/layout/TypedKey.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

class FixRunner;
class FocusedText;
class InputSources;

// Converts selected text into another layout in place: the selection read through accessibility
// or by a simulated copy, the word before the caret selected first when nothing is selected. The
// result is typed (or pasted) over the selection and remembered, so that a second press reverts
// it. Runs inside a fix of the runner. Main thread.
class SelectionConversion {
public:
    using Done = std::function<void()>;

    static constexpr const char* kNoConversion
        = "Не понял, в какую раскладку менять — нажми ещё раз, попробую иначе";
    static constexpr const char* kNothingFound = "Не нашёл текст для исправления";

    // Only a selection without letters is converted by what stands before it, this many units.
    static constexpr int64_t kContextLength = 40;
    static constexpr auto kRetryWindow = SwitcherEngine::kRetryWindow;
    // Longer texts are pasted, not typed, and are not selected again.
    static constexpr size_t kTypedLimit = 300;
    static constexpr auto kCopyTimeout = std::chrono::milliseconds(350);
    static constexpr auto kSelectPause = std::chrono::milliseconds(40);
    static constexpr auto kReselectPause = std::chrono::milliseconds(30);
    // After typing, the text before the caret is read this often, this many times at most, until
    // it shows the conversion.
    static constexpr auto kVerifyPoll = std::chrono::milliseconds(25);
    static constexpr int kVerifyPolls = 8;

    struct Services {
        // The focused text element under the conversions' time-out; none when nothing readable.
        std::function<std::optional<FocusedText>()> focusedText;
        // A simulated copy that leaves the user's clipboard as it was; none when nothing came.
        std::function<void(
            std::chrono::milliseconds timeout, std::function<void(std::optional<std::string>)>)>
            copySelection;
        // Pastes through the clipboard, then calls `done`.
        std::function<void(const std::string& text, Done done)> paste;
        // The layout the system types in now.
        std::function<std::optional<KeyLayout>()> currentLayout;
    };
    // The program's: the accessibility interface, the clipboard and these input sources.
    static Services defaultServices(InputSources* sources);

    // The applications that copy the whole current line when nothing is selected.
    static bool copiesWholeLine(const std::optional<std::string>& applicationID);

    SelectionConversion(SwitcherEngine& engine, FixRunner& runner, Services services);
    ~SelectionConversion();
    SelectionConversion(const SelectionConversion&) = delete;
    SelectionConversion& operator=(const SelectionConversion&) = delete;

    // Converts a selected text; `done` gets whether a conversion was found and typed.
    void convertSelection(const std::string& text, std::function<void(bool)> done);
    // Copies the selection, or selects and copies the word before the caret, and converts it.
    void convertViaClipboard(Done done);

private:
    // `done` gets whether the text now stands before the caret (true when the field cannot tell).
    // `erase`: characters before the caret to delete first.
    void replaceSelection(
        const std::string& text, const KeyLayout& target, int erase, std::function<void(bool)> done);
    // Reads the text before the caret until it ends with `text`, `polls` times at most.
    void verify(const std::string& text, int polls, std::function<void(bool)> done);
    void rememberSelection(std::vector<TypedKey> original, const LayoutFixer::TextConversion& conversion);
    void convertPreviousWord(Done done);
    void after(std::chrono::milliseconds delay, Done fn);

    SwitcherEngine& engine_;
    FixRunner& runner_;
    Services services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
