/*
 * Checks a drop-down picker from the outside: the text it shows, the menu it builds on demand, and
 * the setter it calls with a choice. Pickers come from menuPicker, which takes the current value,
 * the options, a function that turns a value into a title, and the setter, so plain ints are
 * enough here. Each picker is either deleted by its test or handed to a parent widget.
 */
#include "kit/settings_ui/MenuPicker.h"

#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QMenu>

namespace {

// Reads the menu as pairs of title and check mark. The caller of buildMenu has to delete the menu,
// so the texts are copied out first and nothing returned depends on it.
std::vector<std::pair<QString, bool>> items(orvane::MenuPicker& picker)
{
    std::vector<std::pair<QString, bool>> out;
    QMenu* menu = picker.buildMenu();
    for (QAction* action : menu->actions())
        out.push_back({action->text(), action->isChecked()});
    delete menu;
    return out;
}

QString titleOf(int value) { return QStringLiteral("№%1").arg(value); }

} // namespace

TEST(MenuPicker, MarksTheCurrentOptionAndWritesTheChosenOne)
{
    int selection = 2;
    auto* picker = orvane::menuPicker(
        selection, std::vector<int>{1, 2, 3}, titleOf, [&](int value) { selection = value; });
    EXPECT_EQ(picker->text(), QStringLiteral("№2"));
    using Items = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(items(*picker), (Items{{"№1", false}, {"№2", true}, {"№3", false}}));
    // onChoose takes a position in the options, not a value: position 2 of {1, 2, 3} holds 3,
    // which the setter puts into selection.
    picker->onChoose(2);
    EXPECT_EQ(selection, 3);
    EXPECT_EQ(picker->height(), 26);
    delete picker;
}

TEST(MenuPicker, ValueOutsideTheOptionsStillShowsItsTitle)
{
    // 7 is not among the options, so its title has to come from titling the value itself and not
    // from a matching entry; for the same reason no entry is checked.
    auto* outside = orvane::menuPicker(7, std::vector<int>{1, 2}, titleOf, [](int) {});
    EXPECT_EQ(outside->text(), QStringLiteral("№7"));
    for (const auto& [text, checked] : items(*outside))
        EXPECT_FALSE(checked) << text.toStdString();
    delete outside;

    auto* empty = orvane::menuPicker(1, std::vector<int>{}, titleOf, [](int) {});
    EXPECT_EQ(empty->text(), QStringLiteral("№1"));
    EXPECT_TRUE(items(*empty).empty());
    delete empty;
}

// Titles are often the user's words (a layout's or an application's name): "&" marks no key.
TEST(MenuPicker, AnAmpersandInATitleIsShownAsItIs)
{
    auto* picker = orvane::menuPicker(
        1, std::vector<int>{1, 2}, [](int value) { return value == 1 ? QString("R&D") : QString("A && B"); },
        [](int) {});
    QMenu* menu = picker->buildMenu();
    for (QAction* action : menu->actions()) {
        // Qt takes a single "&" as the mark of a shortcut key and "&&" as one literal ampersand,
        // so every ampersand must be doubled: "R&D" becomes "R&&D", and the two in "A && B" become
        // four.
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
        EXPECT_TRUE(action->text() == "R&&D" || action->text() == "A &&&& B") << action->text().toStdString();
    }
    delete menu;
    delete picker;
}

// Given the width it asks for, a picker shows its whole title, whatever fraction of a pixel the
// title's width has; given less, it cuts the title short and its tooltip holds it whole.
TEST(MenuPicker, AtItsOwnWidthTheWholeTitleShows)
{
    for (const QString title : {"Только вручную", "Автоматически", "Все категории", "Английский", "Русский",
             "Opus — всегда новейшая", "Через буфер обмена", "Автоматически (Английская (США))"}) {
        SCOPED_TRACE(title.toStdString());
        QWidget window;
        orvane::SettingsStyle::applyTo(&window);
        auto* picker = orvane::menuPicker(
            0, std::vector<int>{0}, [&](int) { return title; }, [](int) {});
        // The window now owns the picker and deletes it at the end of the pass. The title function
        // refers to title, which is declared before the window and so outlives both.
        picker->setParent(&window);
        window.show();
        picker->resize(picker->sizeHint());
        EXPECT_EQ(picker->shownText().toStdString(), title.toStdString());
        EXPECT_TRUE(picker->toolTip().isEmpty());

        picker->resize(picker->minimumSizeHint().width(), picker->height());
        // A title whose minimum width is already its full width is never cut, so only the others
        // must end in an ellipsis (0x2026).
        if (picker->minimumSizeHint().width() < picker->sizeHint().width()) {
            EXPECT_TRUE(picker->shownText().endsWith(QChar(0x2026))) << picker->shownText().toStdString();
            EXPECT_EQ(picker->toolTip().toStdString(), title.toStdString());
        }
    }
}
