/*
 * Replaces selected text with its form in another layout, and finds that text by clipboard or by
 * selecting the previous word when none was given. convertSelection() chooses the conversion;
 * replaceSelection() switches the layout, erases if asked, types or pastes, and lets verify() read
 * the field until the text shows. A landed result is remembered by the engine and recorded. The
 * steps run as callbacks: interrupted() is asked again between them, and done is passed along to
 * the end of the chain.
 */
#include "app/switcher/SelectionConversion.h"

#include "app/switcher/FixRunner.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherEngine.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/textio/Clipboard.h"
#include "app/textio/FocusedText.h"
#include "base/MainLoop.h"
#include "base/Text.h"
#include "core/layout/KeyPositions.h"
#include "core/layout/LayoutConverter.h"
#include "core/layout/TypedBuffer.h"
#include "kit/system/MainTasks.h"
#include "platform/keys/KeyModifiers.h"

#include <algorithm>

namespace lexora {
namespace {

// No key selects text in a terminal: Shift with an arrow reaches its program as an escape sequence.
bool frontIsTerminal() { return Clipboard::frontExchange() != Clipboard::Exchange::shortcuts; }

// Digits or marks alone, such as "12.", give false, as does an empty text; one letter is enough.
bool hasLetter(std::string_view text)
{
    const auto characters = base::graphemes(text);
    return std::any_of(
        characters.begin(), characters.end(), [](std::string_view c) { return base::isLetter(c); });
}

} // namespace

// The lambdas keep the bare pointer, so sources has to outlive the services. The current layout is
// looked up at each call and so follows the user's switches.
SelectionConversion::Services SelectionConversion::defaultServices(InputSources* sources)
{
    Services services;
    services.focusedText = [] { return FocusedText::current(FocusedText::kPanelTimeout); };
    services.copySelection = [](std::chrono::milliseconds timeout,
                                 std::function<void(std::optional<std::string>)> done) {
        Clipboard::copySelection(timeout, [done = std::move(done)](std::optional<Clipboard::Copied> copied) {
            done(copied ? std::optional(std::move(copied->text)) : std::nullopt);
        });
    };
    services.paste
        = [](const std::string& text, Done done) { Clipboard::paste(text, std::nullopt, std::move(done)); };
    services.currentLayout = [sources]() -> std::optional<KeyLayout> {
        return sources ? sources->layout(sources->currentSourceID()) : std::nullopt;
    };
    return services;
}

bool SelectionConversion::copiesWholeLine(const std::optional<std::string>& applicationID)
{
    // The code editors whose copy of an empty selection takes the whole line, by their other
    // platform's identifiers and by the desktop-file ids and window classes they have here. In
    // terminals too, one copied line with its line break is likewise taken for no selection.
    static const char* const kEditors[] = {"com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92",
        "com.sublimetext.4", "com.jetbrains.intellij", "com.jetbrains.pycharm", "com.jetbrains.WebStorm",
        "com.apple.dt.Xcode", "code", "Code", "code-oss", "com.visualstudio.code", "codium",
        "com.vscodium.codium", "cursor", "sublime_text", "com.sublimetext.three", "org.gnome.TextEditor",
        "gedit", "org.gnome.gedit", "org.kde.kate", "org.kde.kwrite"};
    const std::string id = applicationID.value_or("");
    if (id.starts_with("jetbrains-") || Clipboard::isTerminalApplication(id))
        return true;
    // The comparison is exact and minds case, which is why both "code" and "Code" are listed.
    return std::any_of(
        std::begin(kEditors), std::end(kEditors), [&](const char* application) { return id == application; });
}

SelectionConversion::SelectionConversion(SwitcherEngine& engine, FixRunner& runner, Services services)
    : engine_(engine)
    , runner_(runner)
    , services_(std::move(services))
{
}

SelectionConversion::~SelectionConversion() { *alive_ = false; }

void SelectionConversion::after(std::chrono::milliseconds delay, Done fn)
{
    // The callers' fn captures this; the weak pointer drops the call when the object is gone
    // before the delay ends.
    orvane::runAfter(delay, [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)] {
        if (!alive.expired())
            fn();
    });
}

void SelectionConversion::convertSelection(const std::string& text, std::function<void(bool)> done)
{
    const LayoutFixer& fixer = runner_.makeFixer();
    // Recorded keystrokes are preferred, as they say which keys were pressed; convertText() has
    // just the text to go by.
    std::optional<std::vector<TypedKey>> keys = engine_.history().keysProducing(text);
    std::optional<LayoutFixer::TextConversion> conversion;
    if (keys)
        conversion = fixer.convertTyped(*keys);
    if (!conversion) {
        std::optional<std::string> context;
        // Text without letters says little about its layout, so what stands before the selection
        // is read as a hint.
        if (!hasLetter(text)) {
            if (auto focused = services_.focusedText())
                context = focused->textBeforeSelection(kContextLength);
        }
        conversion = fixer.convertText(text, std::nullopt, context, services_.currentLayout());
    }
    if (conversion && sameText(conversion->text, text))
        conversion.reset();
    // A second press insists: the first finds no conversion and refused() notes the text, the next
    // on the same text takes the first of allConversions(), if there is one.
    if (!conversion && engine_.refusedRecently(text)) {
        auto all = fixer.allConversions(text);
        if (!all.empty())
            conversion = all.front();
    }
    if (!conversion) {
        engine_.refused(text);
        runner_.refuse(kNoConversion);
        return done(false);
    }
    engine_.forgetRefusal();
    // Typing replaces no selection in a terminal: the text just typed at its prompt is erased
    // first; any other stays, and the conversion goes in at the caret.
    const int erase
        = frontIsTerminal() && engine_.typedJustBefore(text) ? int(base::graphemes(text).size()) : 0;
    replaceSelection(conversion->text, conversion->target, erase,
        [this, text, keys = std::move(keys), conversion = *conversion, done](bool landed) {
            if (!landed) {
                // Nothing is remembered, so the next press converts afresh instead of "reverting"
                // text that never changed.
                if (!runner_.interrupted())
                    runner_.refuse(FixRunner::kTextChanged);
                return done(false);
            }
            // Without recorded keys the original is rebuilt from the text in the source layout, so
            // the correction has something to go back to.
            std::vector<TypedKey> original = keys ? *keys : LayoutConverter::keys(text, conversion.source);
            rememberSelection(std::move(original), conversion);
            engine_.owner().recordCorrection(text, conversion.text);
            runner_.feedback(text, conversion.text);
            done(true);
        });
}

void SelectionConversion::replaceSelection(
    const std::string& text, const KeyLayout& target, int erase, std::function<void(bool)> done)
{
    const SwitcherSettings& settings = engine_.owner().settings();
    const int delay = settings.keyDelayMs;
    // Characters as the user sees them, not bytes: "привет" is 6 here and 12 bytes in UTF-8. The
    // reselection steps back by this count.
    const size_t length = base::graphemes(text).size();
    const bool reselect = settings.selectAfterConversion && length <= kTypedLimit && !frontIsTerminal();
    // The layout is switched before anything is erased or typed, so an interruption during the
    // switch leaves the text untouched.
    runner_.selectLayout(target, [this, text, target, erase, delay, length, reselect, done] {
        if (runner_.interrupted())
            return done(false);
        auto typed = [this, text, delay, length, reselect, done] {
            verify(text, kVerifyPolls, [this, delay, length, reselect, done](bool landed) {
                if (!landed || !reselect)
                    return done(landed);
                after(kReselectPause, [this, delay, length, done] {
                    runner_.typer().selectBackward(int(length), delay, [done] { done(true); });
                });
            });
        };
        auto write = [this, text, target, length, typed, done] {
            if (runner_.interrupted())
                return done(false);
            // A text of exactly kTypedLimit characters is still typed; a longer one is pasted, or
            // typed as well when no paste is set.
            if (length > kTypedLimit && services_.paste)
                services_.paste(text, typed);
            else
                runner_.type(text, target, typed);
        };
        // The write is the erasing's callback and waits for its end; otherwise new characters
        // could be the ones erased.
        if (erase > 0)
            runner_.typer().backspace(erase, delay, write);
        else
            write();
    });
}

void SelectionConversion::verify(const std::string& text, int polls, std::function<void(bool)> done)
{
    if (runner_.interrupted())
        return done(false);
    std::optional<FocusedText> focused = services_.focusedText();
    // Typing over a selection removes it: one still there was not replaced. A terminal's stays.
    auto range = focused ? focused->selectedRange() : std::nullopt;
    const bool replaced = !range || range->length == 0 || frontIsTerminal();
    std::optional<std::string> before;
    // The length is in UTF-16 units, unlike the character counts used for typing: "привет" asks
    // for 6 + 2 = 8 units before the caret, and an emoji such as 😀 counts as 2.
    if (focused && replaced)
        before = focused->textBeforeCaret(int64_t(base::utf16Length(text)) + 2);
    // A field that shows no text cannot tell; the conversion then counts as done once typed.
    if (replaced && (!before || before->empty() || TypedBuffer::screenMatches(*before, text)))
        return done(true);
    // The application may still be taking the keys in.
    if (polls <= 1)
        return done(false);
    // The last poll does not wait: 3 polls mean three looks at the field with two waits between.
    after(kVerifyPoll, [this, text, polls, done] { verify(text, polls - 1, done); });
}

void SelectionConversion::rememberSelection(
    std::vector<TypedKey> original, const LayoutFixer::TextConversion& conversion)
{
    std::vector<TypedKey> replacement;
    for (std::string_view character : base::graphemes(conversion.text))
        replacement.emplace_back(
            conversion.target.stroke(character), std::string(character), conversion.target.id(), 1);
    // A selected result is converted again by the next press, not reverted.
    if (engine_.owner().settings().selectAfterConversion
        || replacement.size() > size_t(engine_.buffer().maxLength))
        return engine_.adoptConverted({}, std::nullopt);
    // The adopted buffer holds just the replacement, so the range starts at 0: six characters give
    // {0, 6}. The false marks a manual correction, whose revert teaches no words.
    LayoutCorrection correction{{0, replacement.size()}, std::move(original), replacement,
        conversion.source.id(), conversion.target, false, base::mainLoop().now()};
    engine_.adoptConverted(replacement, std::move(correction));
}

void SelectionConversion::convertViaClipboard(Done done)
{
    // The copy may answer after this object is gone; nothing of it may be touched then.
    std::weak_ptr<bool> alive = alive_;
    services_.copySelection(kCopyTimeout, [this, alive, done](std::optional<std::string> copied) {
        if (alive.expired())
            return;
        if (copied && !copied->empty()) {
            // "x = 1\n" copied in a listed editor is taken for its whole-line copy and passed
            // over; "a\nb\n" has two breaks and is converted.
            const bool wholeLine = copied->ends_with('\n')
                && std::count(copied->begin(), copied->end(), '\n') == 1
                && copiesWholeLine(engine_.frontApplication());
            if (!wholeLine)
                return convertSelection(*copied, [done](bool) { done(); });
        }
        if (frontIsTerminal()) {
            runner_.refuse(kNothingFound);
            return done();
        }
        convertPreviousWord(done);
    });
}

// Selects the word left of the caret by key press and converts it as a selection. The text is read
// from the focused field, or by copying if that gives nothing.
void SelectionConversion::convertPreviousWord(Done done)
{
    namespace M = platform::KeyModifiers;
    SwitcherTyper& typer = runner_.typer();
    // Selecting the previous word is Ctrl+Shift+Left here.
    typer.press(KeyPositions::kLeftArrow, M::command | M::shift);
    // Right arrow drops the selection at its right end, where the caret stood before. After an
    // interruption no key is sent.
    auto deselect = [this] {
        if (!runner_.interrupted())
            runner_.typer().press(KeyPositions::kRightArrow, 0);
    };
    auto convert = [this, deselect, done](std::optional<std::string> word) {
        if (!word || word->empty()) {
            deselect();
            runner_.refuse(kNothingFound);
            return done();
        }
        // The selection ran over a line break: not a word.
        if (word->find('\n') != std::string::npos) {
            deselect();
            return done();
        }
        // A successful conversion has already replaced the selection, so just a failed one needs
        // it dropped.
        convertSelection(*word, [deselect, done](bool ok) {
            if (!ok)
                deselect();
            done();
        });
    };
    // The pause gives the application time to act on the key press before the selection is read.
    after(kSelectPause, [this, convert] {
        std::optional<std::string> word;
        if (auto focused = services_.focusedText())
            word = focused->selectedText();
        if (word && !word->empty())
            return convert(word);
        std::weak_ptr<bool> alive = alive_;
        services_.copySelection(kCopyTimeout, [alive, convert](std::optional<std::string> copied) {
            if (!alive.expired())
                convert(std::move(copied));
        });
    });
}

} // namespace lexora
