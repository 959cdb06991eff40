/*
 * Builds a settings card from three word editors, each bound through rules.part() to its own field
 * of one shared LayoutRules. Refreshing the card passes the call on to each editor.
 */
#include "app/switcher/WordListsSection.h"

#include "app/switcher/WordListEditor.h"

namespace lexora {

WordListsSection::WordListsSection(Binding<LayoutRules> rules, QWidget* parent)
    : orvane::SettingsCard("Слова",
        "«Никогда» — слово как набираешь (kek). «Всегда» — правильное слово (ок): если оно получается "
        "в другой раскладке, исправляется без раздумий. Ключевые слова сниппетов не исправляются никогда.",
        nullptr, parent)
{
    // The order is what editor(index) exposes: 0 never, 1 always, 2 learned. The last gets no add
    // field, so its words can only be removed.
    editors_ = {
        new WordListEditor("Никогда не исправлять", "как набираешь, например: kek",
            rules.part(&LayoutRules::neverWords), true),
        new WordListEditor("Всегда исправлять на", "правильное слово, например: ок",
            rules.part(&LayoutRules::alwaysWords), true),
        new WordListEditor("Запомнены после отмены", "", rules.part(&LayoutRules::learnedWords), false),
    };
    for (WordListEditor* editor : editors_)
        addRow(editor);
}

void WordListsSection::refresh()
{
    for (WordListEditor* editor : editors_)
        editor->refresh();
}

} // namespace lexora
