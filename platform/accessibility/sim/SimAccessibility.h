#pragma once

#include "base/Text.h"
#include "platform/accessibility/Accessibility.h"

namespace platform::sim {

// A text element of the simulated front application; ranges count UTF-16 units, as the real
// interface's do. A read takes `answerDelay`; one that
// takes longer than the element's time-out fails after the time-out. `blocked` adds up the
// time the reads would have blocked their caller.
class SimAccessibleElement final : public AccessibleElement {
public:
    struct State {
        int32_t pid = 0;
        std::optional<AccessibleRole> role = AccessibleRole::text;
        bool editable = true;
        std::string text;
        std::optional<TextRange> selection;
        // The selected-text attribute; by default the text of `selection`.
        std::optional<std::optional<std::string>> selectedTextOverride;
        // Bounds of each range by its location; missing ranges give none.
        std::map<int64_t, base::Rect> rangeBounds;
        std::optional<base::Rect> frame;
        std::optional<std::vector<TextAttributeRun>> attributed;
        std::chrono::milliseconds answerDelay{0};
    };

    SimAccessibleElement(std::shared_ptr<State> state, std::chrono::milliseconds timeout)
        : state_(std::move(state))
        , timeout_(timeout)
    {
    }

    int32_t processId() override { return state_->pid; }
    std::optional<AccessibleRole> role() override { return answer(state_->role); }
    bool isEditable() override { return answer(std::optional<bool>(state_->editable)).value_or(false); }
    std::optional<TextRange> selectedRange() override { return answer(state_->selection); }
    std::optional<std::string> selectedText() override
    {
        if (state_->selectedTextOverride)
            return answer(*state_->selectedTextOverride);
        if (!state_->selection)
            return answer(std::optional<std::string>());
        return answer(text(*state_->selection));
    }
    std::optional<std::string> text(TextRange range) override
    {
        ++reads;
        textRangesAsked.push_back(range);
        const std::u16string units = base::toUtf16(state_->text);
        if (range.location < 0 || range.length < 0 || size_t(range.location + range.length) > units.size())
            return answer(std::optional<std::string>());
        return answer(
            std::optional(base::fromUtf16(units.substr(size_t(range.location), size_t(range.length)))));
    }
    std::optional<base::Rect> bounds(TextRange range) override
    {
        ++reads;
        rangesAsked.push_back(range);
        auto it = state_->rangeBounds.find(range.location);
        return answer(it == state_->rangeBounds.end() ? std::nullopt : std::optional(it->second));
    }
    std::optional<base::Rect> frame() override { return answer(state_->frame); }
    std::optional<std::vector<TextAttributeRun>> attributedText(TextRange) override
    {
        return answer(state_->attributed);
    }

    int reads = 0;
    std::vector<TextRange> rangesAsked;
    std::vector<TextRange> textRangesAsked;
    std::chrono::milliseconds blocked{0};

private:
    template <class T> std::optional<T> answer(std::optional<T> value)
    {
        if (state_->answerDelay > timeout_) {
            blocked += timeout_;
            return std::nullopt;
        }
        blocked += state_->answerDelay;
        return value;
    }

    std::shared_ptr<State> state_;
    std::chrono::milliseconds timeout_;
};

// The simulated desktop's accessibility: the focused element of the front application, if any.
class SimAccessibility final : public Accessibility {
public:
    std::shared_ptr<AccessibleElement> focusedElement(std::chrono::milliseconds timeout) override
    {
        timeouts.push_back(timeout);
        if (!enabled || !focused)
            return nullptr;
        auto element = std::make_shared<SimAccessibleElement>(focused, timeout);
        lastElement = element;
        return element;
    }
    std::optional<AccessibleRole> focusedRole() override
    {
        if (!enabled || !focused)
            return std::nullopt;
        return focused->role;
    }

    bool enabled = true;
    std::shared_ptr<SimAccessibleElement::State> focused;
    std::vector<std::chrono::milliseconds> timeouts;
    std::shared_ptr<SimAccessibleElement> lastElement;
};

} // namespace platform::sim
