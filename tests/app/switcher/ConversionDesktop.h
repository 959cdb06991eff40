#pragma once

#include "app/switcher/InputSources.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SimSwitcherTap.h"
#include "app/switcher/SwitcherSounds.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/textio/Clipboard.h"
#include "base/Text.h"
#include "core/layout/LanguageModel.h"
#include "platform/accessibility/sim/SimAccessibility.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/keys/KeySender.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/windows/sim/SimActiveWindow.h"
#include "tests/app/switcher/SimLayouts.h"
#include "tests/support/MainLoopFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

// A text field of the simulated front application that takes the switcher's keys the way an
// editor does: Backspace, the arrows (with Shift, and Ctrl+Shift for the previous word), pastes
// and typed text. Offsets count UTF-16 units.
class SimEditor final : public platform::KeySender {
public:
    std::shared_ptr<platform::sim::SimAccessibleElement::State> field
        = std::make_shared<platform::sim::SimAccessibleElement::State>();
    // Like an application that ignores synthesized input.
    bool ignoresInput = false;
    // A copy of an empty selection takes the whole line, as code editors do.
    bool copiesLine = false;
    std::vector<std::pair<int64_t, uint32_t>> presses;

    void set(const std::string& text, int64_t selectionStart, int64_t selectionLength = 0)
    {
        field->text = text;
        field->selection = platform::TextRange{selectionStart, selectionLength};
    }
    // The caret at the end of `text`.
    void set(const std::string& text) { set(text, int64_t(base::utf16Length(text))); }

    std::string selected() const { return base::fromUtf16(units().substr(start(), length())); }

    void insert(const std::string& text)
    {
        if (ignoresInput)
            return;
        std::u16string all = units();
        std::u16string added = base::toUtf16(text);
        all.replace(start(), length(), added);
        store(all, start() + added.size(), 0);
    }

    void press(int64_t keyCode, uint32_t modifiers, platform::EventMark) override
    {
        namespace M = platform::KeyModifiers;
        presses.emplace_back(keyCode, modifiers);
        if (ignoresInput)
            return;
        std::u16string all = units();
        const size_t from = start(), count = length();
        if (keyCode == 51) {
            if (count > 0)
                all.erase(from, count);
            else if (from > 0)
                all.erase(from - 1, 1);
            store(all, count > 0 || from == 0 ? from : from - 1, 0);
        } else if (keyCode == 123 && modifiers == (M::command | M::shift)) {
            size_t word = from;
            while (word > 0 && isSpace(all[word - 1]))
                --word;
            while (word > 0 && !isSpace(all[word - 1]))
                --word;
            store(all, word, from + count - word);
        } else if (keyCode == 123 && modifiers == M::shift) {
            if (from > 0)
                store(all, from - 1, count + 1);
        } else if (keyCode == 36 || keyCode == 48) {
            insert(keyCode == 36 ? "\n" : "\t");
        } else if (keyCode == 124 && modifiers == 0) {
            store(all, count > 0 ? from + count : std::min(from + 1, all.size()), 0);
        }
    }
    void lockGroup(uint32_t) override { }
    // The user holds no modifier here.
    std::vector<int64_t> liftModifiers(platform::EventMark) override { return {}; }
    void restoreModifiers(const std::vector<int64_t>&, platform::EventMark) override { }

    // What the copy shortcut puts on the clipboard; none: nothing.
    std::optional<std::string> copied() const
    {
        if (length() > 0)
            return selected();
        if (!copiesLine)
            return std::nullopt;
        std::u16string all = units();
        size_t lineStart = all.rfind(u'\n', start() == 0 ? 0 : start() - 1);
        lineStart = lineStart == std::u16string::npos || start() == 0 ? 0 : lineStart + 1;
        size_t lineEnd = all.find(u'\n', start());
        return base::fromUtf16(
                   all.substr(lineStart, lineEnd == std::u16string::npos ? all.npos : lineEnd - lineStart))
            + "\n";
    }

private:
    static bool isSpace(char16_t c) { return c == u' ' || c == u'\n' || c == u'\t'; }
    std::u16string units() const { return base::toUtf16(field->text); }
    size_t start() const { return field->selection ? size_t(field->selection->location) : units().size(); }
    size_t length() const { return field->selection ? size_t(field->selection->length) : 0; }
    void store(const std::u16string& all, size_t from, size_t count)
    {
        field->text = base::fromUtf16(all);
        field->selection = platform::TextRange{int64_t(from), int64_t(count)};
    }
};

// The running switcher over the simulated desktop: the sim event bus and tap, the input sources
// of the built-in layouts (US current), one editor in front whose field accessibility reads and
// whose copy and paste go through the clipboard, and recorded sounds and notices. Virtual time.
// Public, so that the cases of a table can drive it.
class ConversionDesktop : public MainLoopTest {
public:
    using MainLoopTest::loop;
    static constexpr const char* kEditorID = "org.example.Editor";

    ConversionDesktop()
    {
        platform::installPasteboard(&pasteboard);
        platform::installAccessibility(&accessibility);
        platform::installActiveWindow(&window);
        accessibility.focused = editor.field;
        editor.field->pid = 4242;
        window.activate(platform::FrontApplication{"Редактор", kEditorID, 4242});
        lexora::Clipboard::installKeyPoster({[this](uint16_t keyCode, uint64_t) {
                                                 if (keyCode == lexora::Clipboard::kKeyC) {
                                                     ++copyKeys;
                                                     if (auto text = editor.copied())
                                                         pasteboard.write({platform::PasteboardItem{
                                                             {platform::Pasteboard::kTextType, *text}}});
                                                 } else {
                                                     ++clipboardPastes;
                                                     editor.insert(lexora::Clipboard::string().value_or(""));
                                                 }
                                             },
            {}});
        lexora::SwitcherSounds::setPlayer(
            [this](lexora::SwitcherSounds::Sound sound) { sounds.push_back(sound); });
        // The detector decides with the language models.
        (void)lexora::LanguageModels::shared().model("ru");
        (void)lexora::LanguageModels::shared().model("en");
        system.setSources(simBuiltinSources());
        system.switchTo(lexora::BuiltinLayouts::us().id());
        sources.refresh();
    }
    ~ConversionDesktop() override
    {
        live.reset();
        loop.drain();
        lexora::SwitcherSounds::setPlayer({});
        lexora::Clipboard::installKeyPoster({});
        platform::installPasteboard(nullptr);
        platform::installAccessibility(nullptr);
        platform::installActiveWindow(nullptr);
    }

    // Starts the switcher with these layouts enabled, in this order.
    void start(std::vector<lexora::KeyLayout> layouts
        = {lexora::BuiltinLayouts::us(), lexora::BuiltinLayouts::russian()})
    {
        using namespace lexora;
        LiveSwitcher::Services services;
        services.tap
            = std::make_unique<SimSwitcherTap>(bus, [this](const platform::InputEvent& e) { bus.emit(e); });
        services.sources = &sources;
        services.layouts = [layouts] { return layouts; };
        SwitcherTyper::Services typing;
        // Every character goes through the typer's paste, straight into the field.
        typing.locate = [](const std::string&, uint32_t) { return std::optional<platform::KeyLocation>(); };
        typing.currentGroup = [] { return 0u; };
        typing.capsLock = [] { return false; };
        typing.paste = [this](const std::string& text, std::function<void()> done) {
            editor.insert(text);
            done();
        };
        services.typer = std::make_unique<SwitcherTyper>(editor, typing);
        // The program's outside world over the simulated desktop, with the notices recorded.
        services.runner = FixRunner::defaultServices();
        services.runner.showNotice = [this](const std::string& t) { notices.push_back(t); };
        services.corrector = AutoCorrector::defaultServices(nullptr);
        services.selection = SelectionConversion::defaultServices(&sources);
        services.manual = ManualConversion::defaultServices();
        services.manual.secureInputOn = [this, system = services.manual.secureInputOn] {
            return secureInputOn ? secureInputOn() : system();
        };
        // Only the hotkey converts here.
        settings([](SwitcherSettings& s) { s.autoEnabled = false; });
        live = std::make_unique<LiveSwitcher>(module, std::move(services));
        ASSERT_TRUE(live->start());
    }

    void settings(const std::function<void(lexora::SwitcherSettings&)>& change)
    {
        lexora::SwitcherSettings s = module.settings();
        change(s);
        module.setSettings(s);
    }

    // The user's key-down of a key.
    static platform::InputEvent keyDown(int64_t keyCode, std::string text)
    {
        platform::InputEvent down;
        down.kind = platform::InputEvent::Kind::keyDown;
        down.keyCode = keyCode;
        down.xKeycode = uint32_t(keyCode + 8);
        down.text = std::move(text);
        down.source = platform::InputSource::user;
        return down;
    }

    // Types Latin text on the US keys: the tap records it, the field shows it.
    void type(std::string_view text)
    {
        for (char c : text) {
            auto stroke = c == ' ' ? std::optional(lexora::KeyStroke{49, false, false})
                                   : lexora::BuiltinLayouts::us().stroke(std::string(1, c));
            ASSERT_TRUE(stroke) << c;
            platform::InputEvent down = keyDown(stroke->keyCode, std::string(1, c));
            if (stroke->shift)
                down.heldKeys = {56};
            platform::InputEvent up = down;
            up.kind = platform::InputEvent::Kind::keyUp;
            up.text.clear();
            bus.emit(down);
            bus.emit(up);
            loop.drain();
            editor.insert(std::string(1, c));
        }
    }

    // Presses the convert hotkey and lets the fix run to its end, and the user pause after it.
    void convert(lexora::ManualScope scope = lexora::ManualScope::lastWord)
    {
        live->manualConvert(scope);
        settle();
    }
    void settle()
    {
        loop.drain();
        for (int i = 0; i < 300 && live->runner().working(); ++i)
            loop.advance(std::chrono::milliseconds(10));
        loop.advance(std::chrono::milliseconds(300));
    }
    // Lets the clock reach `wait` after `since`.
    void waitSince(std::chrono::steady_clock::time_point since, std::chrono::milliseconds wait)
    {
        loop.advance(std::chrono::duration_cast<std::chrono::milliseconds>(wait - (loop.now() - since)));
    }
    std::string text() const { return editor.field->text; }
    lexora::SwitcherEngine& engine() { return live->engine(); }
    lexora::FixRunner& runner() { return live->runner(); }
    int refusals() const
    {
        return int(std::count(sounds.begin(), sounds.end(), lexora::SwitcherSounds::Sound::refusal));
    }

    platform::sim::SimPasteboard pasteboard;
    platform::sim::SimAccessibility accessibility;
    platform::sim::SimActiveWindow window;
    platform::sim::SimKeyboardSources system;
    lexora::InputSources sources{system};
    platform::sim::SimInputEventSource bus;
    SimEditor editor;
    lexora::SwitcherModule module{lexora::SwitcherModule::Services{}};
    std::unique_ptr<lexora::LiveSwitcher> live;
    std::function<bool()> secureInputOn;
    std::vector<lexora::SwitcherSounds::Sound> sounds;
    std::vector<std::string> notices;
    int clipboardPastes = 0;
    int copyKeys = 0;
};

} // namespace test
