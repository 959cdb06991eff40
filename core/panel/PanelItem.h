#pragma once

#include "core/actions/AIAction.h"
#include "core/panel/PanelItemID.h"
#include "core/snippets/Snippet.h"
#include "core/transform/TextTransform.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace lexora {

// One row of the action panel, made afresh for every opening. Rows are compared only by `id`.
struct PanelItem {
    // The group of a row; the raw value is the order of the list shown without a search.
    enum class Section {
        calculator = 0,
        pinned = 1,
        recent = 2,
        smart = 3,
        ai = 4,
        transform = 5,
        clipboard = 6,
        snippets = 7,
        other = 8,
    };
    static constexpr std::array<Section, 9> allSections
        = {Section::calculator, Section::pinned, Section::recent, Section::smart, Section::ai,
            Section::transform, Section::clipboard, Section::snippets, Section::other};
    // nullopt outside 0…8.
    static std::optional<Section> sectionFromRawValue(int raw);

    // What activating the row does, with the data it needs. Payloads are copies taken when the
    // providers ran.
    class Kind {
    public:
        enum class Case {
            ai,
            freeCommand,
            transform,
            open,
            openWith,
            reveal,
            insert,
            copy,
            snippet,
            stats,
            appendToClipboard,
            pastePlain,
            emoji,
            lastResult,
        };

        static Kind ai(AIAction action)
        {
            return Kind(Case::ai, std::make_shared<const AIAction>(std::move(action)));
        }
        static Kind freeCommand(std::string prompt) { return Kind(Case::freeCommand, std::move(prompt)); }
        static Kind transform(TextTransform transform) { return Kind(Case::transform, transform); }
        static Kind open(std::string url) { return Kind(Case::open, std::move(url)); }
        static Kind openWith(std::string url, std::string app)
        {
            return Kind(Case::openWith, OpenWith{std::move(url), std::move(app)});
        }
        static Kind reveal(std::string path) { return Kind(Case::reveal, std::move(path)); }
        static Kind insert(std::string text) { return Kind(Case::insert, std::move(text)); }
        static Kind copy(std::string text) { return Kind(Case::copy, std::move(text)); }
        static Kind snippet(Snippet snippet)
        {
            return Kind(Case::snippet, std::make_shared<const Snippet>(std::move(snippet)));
        }
        static Kind stats() { return Kind(Case::stats, std::monostate{}); }
        static Kind appendToClipboard() { return Kind(Case::appendToClipboard, std::monostate{}); }
        static Kind pastePlain() { return Kind(Case::pastePlain, std::monostate{}); }
        static Kind emoji() { return Kind(Case::emoji, std::monostate{}); }
        static Kind lastResult() { return Kind(Case::lastResult, std::monostate{}); }

        Case kind() const { return case_; }
        // Each accessor is for the cases named; asking another case is a programming error.
        const AIAction& action() const { return *std::get<std::shared_ptr<const AIAction>>(payload_); } // ai
        const Snippet& snippetValue() const
        {
            return *std::get<std::shared_ptr<const Snippet>>(payload_);
        } // snippet
        TextTransform transformValue() const { return std::get<TextTransform>(payload_); } // transform
        // freeCommand: the prompt; open, openWith: the URL; reveal: the path; insert, copy: the text.
        const std::string& text() const;
        // openWith: the application's desktop entry.
        const std::string& app() const { return std::get<OpenWith>(payload_).app; }

    private:
        struct OpenWith {
            std::string url;
            std::string app;
        };
        // An action and a snippet are shared: rows are copied at every keystroke, ten thousand of them.
        using Payload = std::variant<std::monostate, std::shared_ptr<const AIAction>, std::string,
            TextTransform, OpenWith, std::shared_ptr<const Snippet>>;

        Kind(Case c, Payload payload)
            : case_(c)
            , payload_(std::move(payload))
        {
        }

        Case case_;
        Payload payload_;
    };

    PanelItemID id;
    Section section;
    std::string title;
    std::optional<std::string> subtitle;
    std::string icon; // a symbol name
    Kind kind;
    // Why the row cannot run now, in the user's words ("Нужен выделенный текст").
    std::optional<std::string> unavailable;
};

} // namespace lexora
