/*
 * Parses the feed's JSON into plain structs and picks the release to offer. Each item is fully
 * checked while it is read, and one bad item rejects the whole feed, so `newestAfter` can compare
 * versions from a parsed feed without checking them again. Signature and serial comparison are not
 * done here: `parse` takes the text as given and just stores the serial.
 */
#include "kit/updates/UpdateFeed.h"

#include "base/Json.h"
#include "kit/updates/StrictVersion.h"
#include "kit/updates/UpdateError.h"

#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace orvane {
namespace {

const char* const kMalformed = "лента обновлений повреждена";

std::string requiredText(const base::Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw UpdateError(kMalformed);
    return it->get<std::string>();
}

bool isSha256Hex(const std::string& text)
{
    // Upper-case digits are refused, so the stored hash has one spelling and can be compared as
    // text.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

UpdateItem item(const base::Json& object)
{
    if (!object.is_object())
        throw UpdateError(kMalformed);
    UpdateItem item;
    item.version = requiredText(object, "version");
    item.archiveURL = requiredText(object, "archive");
    item.sha256 = requiredText(object, "sha256");
    item.releasePage = requiredText(object, "releasePage");
    // Notes are optional: when absent or not a string they stay empty, and the item is still
    // accepted.
    if (auto notes = object.find("notes"); notes != object.end() && notes->is_string())
        item.notes = notes->get<std::string>();
    auto length = object.find("length");
    // A negative or fractional length is refused here, before the conversion to an unsigned type
    // could change its value.
    if (length == object.end() || !length->is_number_unsigned())
        throw UpdateError(kMalformed);
    item.length = length->get<uint64_t>();
    if (!StrictVersion::parse(item.version) || !UpdateFeed::isAllowedAddress(item.archiveURL)
        || !UpdateFeed::isAllowedAddress(item.releasePage) || !isSha256Hex(item.sha256) || item.length == 0
        || item.length > UpdateFeed::kMaxArchiveBytes)
        throw UpdateError(kMalformed);
    return item;
}

} // namespace

UpdateFeed UpdateFeed::parse(std::string_view json)
{
    const auto parsed = base::parseJson(json);
    if (!parsed || !parsed->is_object())
        throw UpdateError(kMalformed);
    const base::Json& root = *parsed;
    auto serial = root.find("serial");
    auto items = root.find("items");
    if (serial == root.end() || !serial->is_number_integer() || items == root.end() || !items->is_array())
        throw UpdateError(kMalformed);
    UpdateFeed feed;
    feed.serial = serial->get<int64_t>();
    for (const auto& entry : *items)
        feed.items.push_back(item(entry));
    return feed;
}

bool UpdateFeed::isAllowedAddress(std::string_view url)
{
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    const std::string host = parsed.host().toLower().toStdString();
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    // Host names are not resolved; a name other than this one is refused for http even if it
    // points to this machine.
    return host == "localhost";
}

std::optional<UpdateItem> UpdateFeed::newestAfter(std::string_view current) const
{
    std::optional<UpdateItem> newest;
    for (const auto& candidate : items) {
        // Items may come in any order. For current "1.0" and items "1.2", "1.1", "1.3", the choice
        // goes from 1.2 to 1.3; of two equal versions the first stays, as the comparison is
        // strict.
        if (StrictVersion::isNewer(candidate.version, current)
            && (!newest || StrictVersion::isNewer(candidate.version, newest->version)))
            newest = candidate;
    }
    return newest;
}

} // namespace orvane
