#include "core/snippets/SnippetMatcher.h"

#include "base/Text.h"

#include <algorithm>

namespace lexora {

void SnippetMatcher::update(const std::vector<Snippet>& snippets)
{
    std::vector<std::pair<Snippet, size_t>> usable;
    for (const Snippet& snippet : snippets)
        if (snippet.isEnabled && !snippet.keyword.empty())
            usable.emplace_back(snippet, base::graphemeCount(snippet.keyword));
    std::stable_sort(
        usable.begin(), usable.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    snippets_.clear();
    keywords_.clear();
    for (auto& [snippet, length] : usable) {
        keywords_.push_back({base::nfc(snippet.keyword), length});
        snippets_.push_back(std::move(snippet));
    }
    maxKeywordLength_ = keywords_.empty() ? 0 : keywords_.front().length;
    size_t longest = 0;
    for (const Keyword& keyword : keywords_)
        longest = std::max(longest, keyword.composed.size());
    maxBufferBytes_ = 4 * longest + kBufferSlackBytes;
}

std::optional<Snippet> SnippetMatcher::type(const std::string& text)
{
    if (maxKeywordLength_ < 1)
        return std::nullopt;
    // Normalised as a whole: a combining accent typed after its letter composes with it.
    buffer_ = base::nfc(buffer_ + text);
    if (base::graphemeCount(buffer_) > 2 * maxKeywordLength_)
        buffer_ = std::string(base::graphemeSuffix(buffer_, maxKeywordLength_));
    // One character may carry any number of combining marks: the bytes are bounded too, keeping
    // whole code points and room for the longest keyword.
    if (buffer_.size() > maxBufferBytes_) {
        size_t cut = buffer_.size() - maxBufferBytes_ / 2;
        while (cut < buffer_.size() && (static_cast<unsigned char>(buffer_[cut]) & 0xC0) == 0x80)
            ++cut;
        buffer_.erase(0, cut);
    }
    for (size_t i = 0; i < snippets_.size(); ++i) {
        const Keyword& keyword = keywords_[i];
        if (!buffer_.ends_with(keyword.composed))
            continue;
        // The bytes agree; the keyword must also start at a character of the buffer.
        if (!base::canonicallyEqual(base::graphemeSuffix(buffer_, keyword.length), snippets_[i].keyword))
            continue;
        buffer_.clear();
        return snippets_[i];
    }
    return std::nullopt;
}

void SnippetMatcher::backspace()
{
    if (buffer_.empty())
        return;
    size_t count = base::graphemeCount(buffer_);
    buffer_ = std::string(base::graphemePrefix(buffer_, count - 1));
}

} // namespace lexora
