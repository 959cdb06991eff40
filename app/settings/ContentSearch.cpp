#include "app/settings/ContentSearch.h"

#include "base/Text.h"
#include "base/TextTrim.h"

namespace lexora {

std::string_view trimmedQuery(std::string_view query) { return base::trimmedSpaces(query); }

bool containsIgnoringCase(std::string_view text, std::string_view trimmedQuery)
{
    // Composed first, so that a decomposed "é" still meets a composed one.
    const std::string needle = base::lowercased(base::nfc(trimmedQuery));
    return base::lowercased(base::nfc(text)).find(needle) != std::string::npos;
}

} // namespace lexora
