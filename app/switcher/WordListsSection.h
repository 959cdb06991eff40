#pragma once

#include "app/settings/Binding.h"
#include "core/layout/LayoutRules.h"
#include "kit/settings_ui/SettingsCard.h"

#include <array>

namespace lexora {

class WordListEditor;

// The card of the switcher's three word lists: never fix, always fix to, learned after undo.
class WordListsSection : public orvane::SettingsCard {
public:
    explicit WordListsSection(Binding<LayoutRules> rules, QWidget* parent = nullptr);

    // Shows the lists as they are now; drafts being typed stay.
    void refresh();

    WordListEditor* editor(size_t index) const { return editors_[index]; }

private:
    std::array<WordListEditor*, 3> editors_{};
};

} // namespace lexora
