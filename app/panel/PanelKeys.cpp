/*
 * Turns Qt key events into key codes and carries them out on the panel's model. `press` translates
 * an event, and `handle` offers the key first to the settings shortcut, then to an open menu or
 * Escape, and last to the handler of the current screen. A result of true means the key was used
 * up, while false leaves it to the caller. Nothing is remembered here between keys: the screen,
 * the menu and the texts that decide a key's meaning are read from the model each time.
 */
#include "app/panel/PanelKeys.h"

#include "app/panel/PanelEngine.h"
#include "platform/keys/KeyCodes.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace lexora::PanelKeys {
namespace {

// Key code first, digit second. The codes do not rise with the digits (23 is 5 but 22 is 6), so a
// digit is looked up, not computed.
constexpr std::array<std::pair<int64_t, int>, 10> kDigitKeys{
    {{18, 1}, {19, 2}, {20, 3}, {21, 4}, {23, 5}, {22, 6}, {26, 7}, {28, 8}, {25, 9}, {29, 0}}};

bool isReturn(int64_t keyCode) { return keyCode == kReturn || keyCode == kEnter; }

// The fallback for events without a scan code. Letters and digits give none, so the shortcuts on
// them work only for events that carry one.
std::optional<int64_t> keyWithoutText(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
        return kReturn;
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Escape:
        return kEscape;
    case Qt::Key_Left:
        return kLeft;
    case Qt::Key_Right:
        return kRight;
    case Qt::Key_Down:
        return kDown;
    case Qt::Key_Up:
        return kUp;
    default:
        return std::nullopt;
    }
}

// Text made only of blanks gives an empty string. For " hi " the first and last kept positions are
// 1 and 2, so 2 - 1 + 1 = 2 characters remain.
std::string trimmed(const std::string& text, const char* blanks)
{
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Arrows and Return are tested before the command check, so they act with or without it;
// everything after that check needs it. Command+3 activates row index 2, while 0 fails the range
// test, matches nothing further and returns false.
bool handleList(PanelEngine& model, PanelKeyPress key)
{
    if (key.keyCode == kUp)
        model.moveSelection(-1);
    else if (key.keyCode == kDown)
        model.moveSelection(+1);
    else if (isReturn(key.keyCode))
        model.activate(model.selection());
    else if (!key.command)
        return false;
    else if (auto number = digit(key.keyCode); number && *number > 0)
        model.activate(*number - 1);
    else if (key.keyCode == kK)
        model.toggleActionsMenu();
    else if (key.keyCode == kP)
        model.togglePinSelected();
    else
        return false;
    return true;
}

bool handleResult(PanelEngine& model, PanelKeyPress key)
{
    AIRunner& ai = model.ai();
    if (isReturn(key.keyCode)) {
        // A follow-up of only spaces and tabs counts as none, so Return then accepts the answer.
        if (trimmed(ai.followUp.get(), " \t").empty())
            ai.accept();
        else
            ai.refine();
    } else if (!key.command) {
        return false;
    } else if (key.keyCode == kK) {
        model.toggleActionsMenu();
    } else if (key.keyCode == kR) {
        ai.retry();
    } else if (key.keyCode == kC) {
        // With no answer, or one still running, nothing is copied, yet the key still counts as
        // handled.
        if (ai.result() && !ai.result()->isRunning)
            ai.copy(trimmed(ai.result()->text, " \t\n\r\v\f"), ai.result()->isMarkdown);
    } else {
        return false;
    }
    return true;
}

bool handleEmoji(PanelEngine& model, PanelKeyPress key)
{
    EmojiPickerModel& emoji = model.emoji();
    // One row of the nine-column grid.
    constexpr int64_t kRow = 9;
    // Up and down step by a whole row, so up from index 12 asks for 12 - 9 = 3. Unlike in the
    // list, the digit 0 is passed on as well.
    if (isReturn(key.keyCode))
        emoji.insertSelected();
    else if (key.keyCode == kLeft)
        emoji.moveSelection(-1);
    else if (key.keyCode == kRight)
        emoji.moveSelection(+1);
    else if (key.keyCode == kUp)
        emoji.moveSelection(-kRow);
    else if (key.keyCode == kDown)
        emoji.moveSelection(+kRow);
    else if (!key.command)
        return false;
    else if (key.keyCode == kP)
        emoji.togglePinSelected();
    else if (auto number = digit(key.keyCode))
        emoji.insertNumber(*number);
    else
        return false;
    return true;
}

// `closeByKey` is called unchecked, so it must hold a function. The list closes at once even with
// a search typed, whereas the emoji screen clears its search first.
void escape(PanelEngine& model, const std::function<void()>& closeByKey)
{
    switch (model.screen()) {
    case PanelEngine::Screen::list:
        closeByKey();
        break;
    case PanelEngine::Screen::result: {
        // Each Escape undoes one level: the answer, the follow-up, the screen.
        AIRunner& ai = model.ai();
        // With an answer running and a follow-up typed, the first Escape stops the answer; once it
        // no longer runs, the next clears the text and another returns to the list. The text is
        // not trimmed here, so blanks alone also take one Escape to clear.
        if (ai.result() && ai.result()->isRunning)
            ai.stop();
        else if (ai.followUp.get().empty())
            model.backToList();
        else
            ai.followUp.set("");
        break;
    }
    case PanelEngine::Screen::emoji:
        if (model.emoji().query.get().empty())
            closeByKey();
        else
            model.emoji().query.set("");
        break;
    }
}

} // namespace

// None means the key is no digit; 0 is a real result, so callers must test the optional and not
// only its value.
std::optional<int> digit(int64_t keyCode)
{
    auto found = std::find_if(
        kDigitKeys.begin(), kDigitKeys.end(), [&](const auto& entry) { return entry.first == keyCode; });
    return found == kDigitKeys.end() ? std::nullopt : std::optional<int>(found->second);
}

// A scan code, when present, decides alone: if it has no mapping the key is dropped, without
// trying the Qt key. Ctrl is the only modifier kept, so Ctrl+Shift+K arrives as Ctrl+K.
std::optional<PanelKeyPress> press(const QKeyEvent& event)
{
    bool command = event.modifiers().testFlag(Qt::ControlModifier);
    if (event.nativeScanCode() != 0) {
        if (auto keyCode = platform::KeyCodes::fromXKeycode(event.nativeScanCode()))
            return PanelKeyPress{*keyCode, command};
        return std::nullopt;
    }
    if (auto keyCode = keyWithoutText(event.key()))
        return PanelKeyPress{*keyCode, command};
    return std::nullopt;
}

bool commandHeld(const QKeyEvent& event) { return event.modifiers().testFlag(Qt::ControlModifier); }

bool handle(PanelEngine& model, PanelKeyPress key, const std::function<void()>& closeByKey)
{
    // Tested before the menu, so the settings shortcut works on every screen and with the menu
    // open.
    if (key.command && key.keyCode == kComma) {
        model.openSettings(std::nullopt);
        return true;
    }
    // An open menu takes Return, Escape and the vertical arrows. Other keys fall through to the
    // screen, which is how Ctrl+K on the list or the result closes the menu again.
    if (model.menu()) {
        if (isReturn(key.keyCode)) {
            model.runMenuEntry();
            return true;
        }
        if (key.keyCode == kEscape) {
            model.toggleActionsMenu(); // an open menu closes
            return true;
        }
        if (key.keyCode == kDown || key.keyCode == kUp) {
            model.moveMenuSelection(key.keyCode == kDown ? +1 : -1);
            return true;
        }
    } else if (key.keyCode == kEscape) {
        escape(model, closeByKey);
        return true;
    }
    switch (model.screen()) {
    case PanelEngine::Screen::list:
        return handleList(model, key);
    case PanelEngine::Screen::result:
        return handleResult(model, key);
    case PanelEngine::Screen::emoji:
        return handleEmoji(model, key);
    }
    return false;
}

} // namespace lexora::PanelKeys
