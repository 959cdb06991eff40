#pragma once

#include <string_view>

namespace orvane {

// Loads Qt's own texts (buttons of standard dialogs, context menus of fields) for `language`
// ("ru"), from the translations Qt was installed with. Returns whether they were found. Once per
// process; later calls change nothing.
bool installQtTranslations(std::string_view language);

} // namespace orvane
