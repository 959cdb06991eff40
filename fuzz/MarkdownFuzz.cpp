// AI answers as HTML for other applications' clipboards and as plain text.

#include "core/transform/Markdown.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

#include <array>
#include <vector>

namespace {


constexpr std::array<std::string_view, 14> kTags
    = {"p", "br", "ul", "ol", "li", "h1", "h2", "h3", "b", "i", "s", "code", "a", "h4"};

// Headings pass by their pattern as well as by the table: "h5" is accepted though not listed, "h7"
// is not.
bool knownTag(std::string_view name)
{
    for (auto tag : kTags)
        if (tag == name || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6'))
            return true;
    return false;
}

// Every "<" starts a tag we write, every "&" an entity, and (when asked) tags nest.
void checkHTML(std::string_view html)
{
    // A stack of the tags still open, the innermost last. The names are views into `html`.
    std::vector<std::string_view> open;
    size_t at = 0;
    while (at < html.size()) {
        char c = html[at];
        // A '>' that ends a tag is skipped together with its tag at the bottom of the loop, so one
        // met here belongs to no tag.
        if (c == '>')
            fuzz::check(false, "a bare '>' in the HTML");
        if (c == '&') {
            // The search finds the next ';' however far away, so the distance is limited: in "a &
            // b, then much later;" the semicolon has nothing to do with the '&'.
            size_t end = html.find(';', at);
            fuzz::check(end != std::string_view::npos && end - at <= 6, "an '&' that starts no entity");
            std::string_view entity = html.substr(at, end - at + 1);
            fuzz::check(entity == "&amp;" || entity == "&lt;" || entity == "&gt;" || entity == "&quot;",
                "an entity the escaper does not write");
            at = end + 1;
            continue;
        }
        if (c != '<') {
            ++at;
            continue;
        }
        // The first '>' ends the tag, even inside quotes. An address with a raw '>' would
        // therefore be cut there and fail the test for its closing quote.
        size_t end = html.find('>', at);
        fuzz::check(end != std::string_view::npos, "an unterminated tag");
        std::string_view tag = html.substr(at + 1, end - at - 1);
        bool closing = tag.starts_with('/');
        if (closing)
            tag.remove_prefix(1);
        // Without a space find returns npos and the whole tag is the name; `a href="x"` gives "a".
        std::string_view name = tag.substr(0, tag.find(' '));
        fuzz::check(knownTag(name), "a tag the converter does not write");
        if (name == "a" && !closing) {
            fuzz::check(
                tag.starts_with("a href=\"") && tag.ends_with('"'), "a link without a quoted address");
            // The opening `a href="` takes 8 characters and the closing quote one more. For `a
            // href="x"`, 10 characters long, this looks at the single "x".
            fuzz::check(tag.substr(8, tag.size() - 9).find('"') == std::string_view::npos,
                "a quote inside an address");
        }
        // A line break has no closing tag, so it must not go on the stack, where it would stay
        // open to the end.
        if (name != "br") {
            if (!closing) {
                open.push_back(name);
            } else {
                // The stack is tested before its top is read. For "<b><i></b>" the top is "i" when
                // "b" closes, which counts as crossing.
                fuzz::check(!open.empty(), "a closing tag without its opening one");
                fuzz::check(open.back() == name, "crossing tags");
                open.pop_back();
            }
        }
        at = end + 1;
    }
    fuzz::check(open.empty(), "a tag left open");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is repaired first, so broken UTF-8 in either output must come from the conversion.
    std::string text = fuzz::desktopText(fuzz::bytes(data, size));
    std::string html = lexora::Markdown::html(text);
    fuzz::check(base::isValidUtf8(html), "the HTML is no valid UTF-8");
    checkHTML(html);
    std::string plain = lexora::Markdown::plain(text);
    fuzz::check(base::isValidUtf8(plain), "the plain text is no valid UTF-8");
    return 0;
}
