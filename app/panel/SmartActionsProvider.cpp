/*
 * Turns the results of the selection's analysis into panel rows. Each recognised kind is tested on
 * its own, so one selection can give rows of several kinds, in the order of the tests. The helpers
 * prepare the addresses that the rows open, while `smartRow` puts them all in the same section
 * under a dynamic key. Nothing is opened or inserted here: a row only carries the action to
 * perform.
 */
#include "app/panel/SmartActionsProvider.h"

#include "app/panel/BrowserList.h"
#include "base/PercentEncoding.h"
#include "base/Text.h"
#include "base/TextTrim.h"
#include "core/detect/QuantityParser.h"
#include "core/panel/Calculation.h"
#include "platform/workspace/Workspace.h"

#include <unicode/uchar.h>

namespace lexora {

namespace {

// Limits the "open in" rows, which come in addition to the plain "open" row.
constexpr size_t kMaxBrowsers = 3;

// The host as the address writes it, without user and port.
std::optional<std::string> hostOf(std::string_view url)
{
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = url.substr(scheme + 3);
    // The path, query and fragment must go before the search for "@", since they may hold one of
    // their own.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    // An IPv6 address keeps its brackets; its colons are no port.
    rest = rest.substr(0, rest.find(':', rest.starts_with('[') ? rest.find(']') : 0));
    if (rest.empty())
        return std::nullopt;
    return std::string(rest);
}

// The plus and the digits of a number in any script ("٤", "４"), as the ASCII a "tel:" address takes.
std::string telephoneDigits(std::string_view number)
{
    // Spaces, brackets, dashes and letters are dropped: "+1 (555) 010-0199" becomes
    // "+15550100199". The result is empty when the text has neither a plus nor a digit.
    std::string digits;
    for (char32_t c : base::toUtf32(number)) {
        if (c == U'+' || c == U'\uFF0B')
            digits += '+';
        else if (int32_t value = u_charDigitValue(UChar32(c)); value >= 0)
            digits += char('0' + value);
    }
    return digits;
}

PanelItem smartRow(std::string key, std::string title, std::optional<std::string> subtitle, const char* icon,
    PanelItem::Kind kind)
{
    return {PanelItemID::dynamic(std::move(key)), PanelItem::Section::smart, std::move(title),
        std::move(subtitle), icon, std::move(kind), std::nullopt};
}

} // namespace

std::string mapAddress(std::string_view address)
{
    // Only what stays unreserved survives a query parameter: "&", "=" and "+" in an address
    // would cut or change it.
    std::string query = base::percentEncoded(address);
    // Asked at each call, so the answer follows the handlers the workspace reports at that moment.
    if (platform::workspace().handlesScheme("maps"))
        return "maps://?q=" + query;
    return "https://www.openstreetmap.org/search?query=" + query;
}

std::vector<PanelItem> SmartActionsProvider::items(const PanelProviderContext& context) const
{
    const TextAnalysis& analysis = context.analysis;
    std::vector<PanelItem> rows;
    if (analysis.url) {
        const std::string& url = *analysis.url;
        rows.push_back(smartRow("open", "Открыть ссылку", hostOf(url), "safari", PanelItem::Kind::open(url)));
        // The browser's id is part of the key, which keeps the rows of different browsers apart.
        const auto& browsers = BrowserList::others();
        for (size_t i = 0; i < browsers.size() && i < kMaxBrowsers; ++i)
            rows.push_back(smartRow("openWith." + browsers[i].id, "Открыть в " + browsers[i].name,
                std::nullopt, "arrow.up.forward.app", PanelItem::Kind::openWith(url, browsers[i].id)));
    }
    if (analysis.email) {
        // Keeps "@" and the delimiters an address may hold; "?", "&", "#" and the rest would
        // turn part of the address into headers of the message.
        rows.push_back(smartRow("mail", "Написать письмо", *analysis.email, "envelope",
            PanelItem::Kind::open("mailto:" + base::percentEncoded(*analysis.email, "!$'()*+,;:@"))));
    }
    if (analysis.phone) {
        std::string digits = telephoneDigits(*analysis.phone);
        // Without this test a number that yields no characters would give a row opening a bare
        // "tel:".
        if (!digits.empty())
            rows.push_back(smartRow(
                "call", "Позвонить", *analysis.phone, "phone", PanelItem::Kind::open("tel:" + digits)));
    }
    if (analysis.address)
        rows.push_back(smartRow("map", "Показать на карте", *analysis.address, "map",
            PanelItem::Kind::open(mapAddress(*analysis.address))));
    if (analysis.filePath)
        rows.push_back(smartRow("reveal", "Показать в файловом менеджере", *analysis.filePath, "folder",
            PanelItem::Kind::reveal(*analysis.filePath)));
    if (analysis.math) {
        // Both rows share one formatted result. If it reads "5" for the expression " 2+3 ", the
        // first row inserts "5" and the second "2+3 = 5".
        std::string result = formatPanelNumber(analysis.math->result);
        std::string full = std::string(base::trimmedSpaces(analysis.math->expression)) + " = " + result;
        rows.push_back(smartRow(
            "math", "= " + result, "Вставить результат", "equal.circle", PanelItem::Kind::insert(result)));
        rows.push_back(
            smartRow("math.full", full, "Вставить с выражением", "function", PanelItem::Kind::insert(full)));
    }
    // A quantity that is not a measure gives no row.
    if (analysis.quantity && analysis.quantity->isMeasure()) {
        std::string converted
            = QuantityParser::convert(analysis.quantity->value(), analysis.quantity->unit());
        rows.push_back(
            smartRow("unit", "= " + converted, "Вставить", "ruler", PanelItem::Kind::insert(converted)));
    }
    return rows;
}

} // namespace lexora
