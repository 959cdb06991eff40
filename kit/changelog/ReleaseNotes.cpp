/*
 * Renders a list of releases as an HTML page or as plain text, both walking releases, sections and
 * items in the given order and sharing one heading builder. The HTML path escapes the texts taken
 * from the changelog and then turns bold and code marks into tags; the plain path leaves the marks
 * as written.
 */
#include "kit/changelog/ReleaseNotes.h"

#include "base/Regex.h"
#include "base/Strings.h"

namespace orvane::ReleaseNotes {
namespace {

constexpr std::string_view kHead
    = "<!doctype html><meta charset=\"utf-8\"><style>"
      "body{font:13px sans-serif;margin:12px;color:#222}"
      "@media (prefers-color-scheme:dark){body{color:#ddd;background:transparent}}"
      "h2{font-size:15px;margin:14px 0 4px 0}"
      "h3{font-size:13px;margin:10px 0 2px 0;color:#888}"
      "ul{margin:2px 0 0 18px;padding:0}"
      "li{margin:2px 0}"
      "</style>";

std::string escaped(const std::string& text)
{
    // The ampersand goes first; replaced last, it would also hit the ampersands that the other two
    // replacements bring in.
    std::string result = base::replacingAll(text, "&", "&amp;");
    result = base::replacingAll(result, "<", "&lt;");
    return base::replacingAll(result, ">", "&gt;");
}

std::string versionWord(bool english) { return english ? "Version" : "Версия"; }

std::string heading(const Changelog::Release& release, bool english, bool escape)
{
    auto plain = [&](const std::string& s) { return escape ? escaped(s) : s; };
    std::string line = versionWord(english) + " " + (release.version ? plain(*release.version) : "—");
    if (release.date)
        line += " · " + plain(*release.date);
    return line;
}

} // namespace

std::string html(const std::vector<Changelog::Release>& releases, bool english)
{
    static const base::Regex bold(R"(\*\*(.+?)\*\*)");
    static const base::Regex code(R"(`(.+?)`)");
    std::string page(kHead);
    for (const auto& release : releases) {
        page += "<h2>" + heading(release, english, true) + "</h2>";
        for (const auto& section : release.sections) {
            page += "<h3>" + escaped(section.title) + "</h3><ul>";
            // Escaping comes before the marks are replaced, or the inserted tags would be escaped
            // too. The patterns match the shortest run, so "**a** and **b**" gives two bold
            // pieces.
            for (const auto& item : section.items)
                page += "<li>"
                    + code.replaceAll(bold.replaceAll(escaped(item), "<b>$1</b>"), "<code>$1</code>")
                    + "</li>";
            page += "</ul>";
        }
    }
    return page;
}

std::string text(const std::vector<Changelog::Release>& releases, bool english)
{
    std::string result;
    for (const auto& release : releases) {
        // The blank line goes between releases, so there is none before the first.
        if (!result.empty())
            result += "\n\n";
        result += heading(release, english, false);
        for (const auto& section : release.sections) {
            result += "\n" + section.title + ":";
            for (const auto& item : section.items)
                result += "\n• " + item;
        }
    }
    return result;
}

} // namespace orvane::ReleaseNotes
