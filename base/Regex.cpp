/*
 * Runs ICU regular expressions over UTF-8 text. A Regex holds one compiled pattern, and each call
 * builds its own Search on the stack, which joins that pattern to the caller's bytes, so calls
 * share no matcher state. Matches carry byte offsets and no text, so the caller must keep the
 * searched text to read a group. ICU failures are thrown as Error.
 */
#include "base/Regex.h"

#include "base/Error.h"
#include "base/Text.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace base {

namespace {

std::string icuFailure(const char* what, UErrorCode status)
{
    return std::string(what) + ": " + u_errorName(status);
}

void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status)) {
        throw Error(icuFailure(what, status));
    }
}

// Matchers are not shareable; the compiled pattern is. Each search takes a fresh matcher over
// a UTF-8 UText so that every index ICU reports is a byte offset into the caller's text.
class Search {
public:
    Search(const icu::RegexPattern& pattern, std::string_view text)
    {
        // An empty view may hold a null pointer, so ICU is given a real address instead.
        static constexpr char kEmpty[] = "";
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(
            &text_, text.empty() ? kEmpty : text.data(), static_cast<int64_t>(text.size()), &status);
        check(status, "regex text");
        matcher_.reset(pattern.matcher(status));
        check(status, "regex matcher");
        // The bytes are not copied, so the caller's text must outlive this object.
        matcher_->reset(&text_);
    }
    ~Search() { utext_close(&text_); }
    // The destructor closes text_, so a copy would close it a second time.
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    icu::RegexMatcher& matcher() { return *matcher_; }

    // Call only after a successful find; otherwise ICU reports an error for the group and check
    // throws.
    Regex::Match match()
    {
        UErrorCode status = U_ZERO_ERROR;
        Regex::Match match;
        int32_t groups = matcher_->groupCount();
        match.groups.reserve(static_cast<size_t>(groups) + 1);
        for (int32_t i = 0; i <= groups; ++i) {
            int64_t start = matcher_->start64(i, status);
            int64_t end = matcher_->end64(i, status);
            check(status, "regex group");
            // ICU gives -1 for a group that took no part. For "(a)|(b)" on "b", entry 1 is
            // unmatched, while entries 0 and 2 both have offset 0 and length 1.
            if (start < 0) {
                match.groups.push_back({});
            } else {
                match.groups.push_back({static_cast<size_t>(start), static_cast<size_t>(end - start), true});
            }
        }
        return match;
    }

private:
    UText text_ = UTEXT_INITIALIZER;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

} // namespace

std::string_view Regex::Match::group(std::string_view text, size_t index) const
{
    // An unmatched group and an index out of range both read as empty, as does a group that
    // matched nothing; the `matched` flag tells them apart.
    if (index >= groups.size() || !groups[index].matched) {
        return {};
    }
    return text.substr(groups[index].offset, groups[index].length);
}

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

Regex::Regex(std::string_view pattern)
    : Regex(pattern, Options{})
{
}

Regex::Regex(std::string_view pattern, Options options)
    : impl_(std::make_unique<Impl>())
{
    uint32_t flags = 0;
    if (options.caseInsensitive) {
        flags |= UREGEX_CASE_INSENSITIVE;
    }
    if (options.multiline) {
        flags |= UREGEX_MULTILINE;
    }
    if (options.dotAll) {
        flags |= UREGEX_DOTALL;
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::u16string utf16 = toUtf16(pattern);
    icu::UnicodeString source(utf16.data(), static_cast<int32_t>(utf16.size()));
    impl_->pattern.reset(icu::RegexPattern::compile(source, flags, where, status));
    if (U_FAILURE(status)) {
        throw Error("invalid regular expression \"" + std::string(pattern) + "\" (" + u_errorName(status)
            + " at offset " + std::to_string(where.offset) + ")");
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Regex::~Regex() = default;
// The source is left with a null impl_, which every search dereferences, so afterwards it may only
// be assigned to or destroyed.
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::search(std::string_view text) const
{
    Search search(*impl_->pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    bool found = search.matcher().find(0, status);
    check(status, "regex search");
    return found;
}

bool Regex::matchesWhole(std::string_view text) const
{
    Search search(*impl_->pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    // ICU backtracks to reach the end of the text, so "a|ab" matches all of "ab" although its
    // first branch stops short.
    bool matches = search.matcher().matches(status);
    check(status, "regex match");
    return matches;
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const
{
    Search search(*impl_->pattern, text);
    UErrorCode status = U_ZERO_ERROR;
    bool found = search.matcher().find(status);
    check(status, "regex search");
    if (!found) {
        return std::nullopt;
    }
    return search.match();
}

std::vector<Regex::Match> Regex::allMatches(std::string_view text) const
{
    Search search(*impl_->pattern, text);
    std::vector<Match> matches;
    UErrorCode status = U_ZERO_ERROR;
    // After an empty match ICU moves on by itself, so the loop ends: "x*" on "ab" gives empty
    // matches at 0, 1 and 2. A failure also ends the loop, hence the check after it.
    while (search.matcher().find(status)) {
        matches.push_back(search.match());
    }
    check(status, "regex search");
    return matches;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const
{
    Search search(*impl_->pattern, text);
    std::u16string utf16 = toUtf16(replacement);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = search.matcher().replaceAll(
        icu::UnicodeString(utf16.data(), static_cast<int32_t>(utf16.size())), status);
    // A reference to a group the pattern lacks, such as "$3" with two groups, ends up here.
    if (U_FAILURE(status)) {
        throw Error("invalid replacement \"" + std::string(replacement) + "\" (" + u_errorName(status) + ")");
    }
    std::string out;
    result.toUTF8String(out);
    return out;
}

} // namespace base
