#pragma once

#include "base/Regex.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// One stretch of a text that the data detector recognised. Offsets are bytes of the searched text.
struct DataMatch {
    enum class Kind { link, phoneNumber, address, date };

    Kind kind = Kind::link;
    size_t offset = 0;
    size_t length = 0;
    std::string url;         // link: the full URL ("mailto:" + address for an e-mail)
    std::string phoneNumber; // phone: the number as written

    bool operator==(const DataMatch&) const = default;
};

// Finds links, phone numbers, street addresses and dates in short texts: ICU regular
// expressions for links and dates, libphonenumber for phones, a street-address heuristic (see
// AddressDetector.h). Matches come in text order and never overlap; where two would, links win
// over addresses, addresses over dates and dates over phones. Built once (it compiles its
// patterns and loads the phone metadata), then shared by every thread without a lock.
class DataDetector {
public:
    DataDetector();
    ~DataDetector();
    DataDetector(const DataDetector&) = delete;
    DataDetector& operator=(const DataDetector&) = delete;

    std::vector<DataMatch> matches(std::string_view text) const;

    // The pieces, each over the whole text, for tests and for `matches`.
    std::vector<DataMatch> links(std::string_view text) const;
    std::vector<DataMatch> dates(std::string_view text) const;
    std::vector<DataMatch> phoneNumbers(std::string_view text) const;
    std::vector<DataMatch> addresses(std::string_view text) const;

private:
    struct Patterns;
    std::unique_ptr<Patterns> patterns_;
};

} // namespace lexora
