/*
 * Holds the fixed table of offered languages and looks entries up by code; both functions hand out
 * references into one static vector, so callers can keep them until the program ends.
 */
#include "core/actions/Language.h"

namespace lexora {

const std::vector<Language>& Language::all()
{
    static const std::vector<Language> languages = {
        {"ru", "Русский", "Russian"},
        {"en", "Английский", "English"},
        {"es", "Испанский", "Spanish"},
        {"de", "Немецкий", "German"},
        {"fr", "Французский", "French"},
        {"it", "Итальянский", "Italian"},
        {"pt", "Португальский", "Portuguese"},
        {"uk", "Украинский", "Ukrainian"},
        {"tr", "Турецкий", "Turkish"},
        {"zh", "Китайский", "Chinese (Simplified)"},
    };
    return languages;
}

const Language& Language::byID(std::string_view id)
{
    for (const Language& language : all()) {
        if (language.id == id)
            return language;
    }
    // Russian has to stay first in the table, since this fallback takes whatever entry stands
    // there.
    return all().front();
}

} // namespace lexora
