#pragma once

#include "core/layout/KeyLayout.h"
#include "core/layout/LayoutFixer.h"
#include "core/layout/TypedBuffer.h"

#include <optional>
#include <string>
#include <variant>

namespace lexora {

// A word typed in the wrong layout that the switcher only warns about; converting it later
// converts everything typed since.
struct LayoutWarning {
    // What the notice shows: the words as typed and as converted, or only how many there are.
    class Preview {
    public:
        enum class Case { words, count };
        static Preview words(std::string from, std::string to)
        {
            return Preview(Case::words, std::move(from), std::move(to), 0);
        }
        static Preview count(int n) { return Preview(Case::count, {}, {}, n); }
        Case kind() const { return kind_; }
        const std::string& from() const { return from_; }
        const std::string& to() const { return to_; }
        int count() const { return count_; }
        bool operator==(const Preview&) const = default;

    private:
        Preview(Case kind, std::string from, std::string to, int count)
            : kind_(kind)
            , from_(std::move(from))
            , to_(std::move(to))
            , count_(count)
        {
        }
        Case kind_;
        std::string from_;
        std::string to_;
        int count_;
    };

    static constexpr int maxPreviewWords = 3;

    // Absolute position: an index into the buffer's keys plus its droppedCount at opening.
    int start = 0;
    KeyLayout target;

    LayoutWarning(int start, KeyLayout target);

    static std::optional<LayoutWarning> open(
        const TypedBuffer& buffer, const LayoutFixer& fixer, bool fixShortWords);
    bool isErased(const TypedBuffer& buffer) const;
    std::optional<ConversionPlan> plan(const TypedBuffer& buffer, const LayoutFixer& fixer) const;
    static Preview preview(const ConversionPlan& plan);

    bool operator==(const LayoutWarning&) const = default;
};

} // namespace lexora
