#pragma once

#include "base/Regex.h"

#include <string_view>
#include <utility>
#include <vector>

namespace lexora {

// A heuristic for Russian and English street addresses.
//
// The core of an address is a street with its house number:
// - Russian: a street type ("ул.", "улица", "пр-т", "проспект", "пер.", "б-р", "ш.", "наб.", "пл.",
//   "проезд", "тупик", "аллея", "мкр", "линия", "квартал", …) before or after a street name of one
//   to three capitalised words (optionally led by a number: "8 Марта", "1-я Тверская-Ямская"), then
//   a house number, optionally after "д." or "дом" ("ул. Ленина, д. 5", "Невский пр., 28").
// - English: a house number, one to three capitalised words (or "5th"), a street suffix
//   ("Street", "St", "Avenue", "Rd", "Blvd", "Lane", "Drive", "Way", …): "221B Baker Street".
// The core then grows over neighbouring parts, each separated by a comma or a space:
// - to the right: flat, office, building and floor parts ("кв. 12", "корп. 2", "Apt 5", "#3"),
//   a six-digit postal index, "г. Москва", a region ("Московская обл."), a country, a US state
//   with its ZIP code ("CA 94043"), a ZIP code, a UK postcode; after a comma also a town of one to
//   three capitalised words ("Mountain View");
// - to the left: a postal index, "г. Москва", a region, a country; after a comma also a town of
//   one or two capitalised words ("Москва, ул. Тверская, 7").
// A street without a house number is no address, so street names in prose are not taken.
class AddressDetector {
public:
    AddressDetector();

    // Byte ranges (offset, length) of the addresses found, in text order.
    std::vector<std::pair<size_t, size_t>> find(std::string_view text) const;

private:
    base::Regex core_;
    base::Regex rightAny_;
    base::Regex rightComma_;
    base::Regex leftAny_;
    base::Regex leftComma_;
};

} // namespace lexora
