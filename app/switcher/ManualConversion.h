#pragma once

#include "app/switcher/LayoutCorrection.h"
#include "app/switcher/SwitcherEngine.h"
#include "core/layout/SwitcherSettings.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace lexora {

class FixRunner;
class FocusedText;
class SelectionConversion;

// The convert hotkeys: the checks that ignore or refuse a press, the choice of what to convert (a
// selection, the typed keys, the text before the caret, else the word before the caret), and the
// second press within 10 s that reverts the correction or moves it on to the next layout. Main
// thread.
class ManualConversion {
public:
    using Done = std::function<void()>;

    static constexpr const char* kSecureInput = "Защищённый ввод: Lexora не видит и не трогает текст";
    static constexpr const char* kAppOff = "Раскладка выключена для этого приложения";
    static constexpr const char* kPasswordField = "Поле пароля";
    static constexpr const char* kNothingToFix = "Нечего исправлять";

    // A press this soon after a fix ended is dropped.
    static constexpr auto kAfterFix = std::chrono::milliseconds(250);
    static constexpr auto kRepeatWindow = SwitcherEngine::kRepeatWindow;
    // At most this many units before the caret are read; only their last line counts.
    static constexpr int64_t kCaretContext = 120;

    struct Services {
        // The focused text element under the conversions' time-out; none when nothing readable.
        std::function<std::optional<FocusedText>()> focusedText;
        // Whether the keyboard is private right now.
        std::function<bool()> secureInputOn;
        // Converts everything typed since the warned word.
        std::function<void()> convertWarning;
    };
    // The program's: the accessibility interface and the secure-input state. The warning is the
    // switcher's own.
    static Services defaultServices();

    ManualConversion(
        SwitcherEngine& engine, FixRunner& runner, SelectionConversion& selection, Services services);

    // The hotkey entry: decides at once; the conversion itself runs later as one fix.
    void manualConvert(ManualScope scope);

private:
    void convert(ManualScope scope, Done done);
    void convertBeforeCaret(const FocusedText& focused, ManualScope scope, Done done);
    void repeatCorrection(const LayoutCorrection& correction);

    SwitcherEngine& engine_;
    FixRunner& runner_;
    SelectionConversion& selection_;
    Services services_;
};

} // namespace lexora
