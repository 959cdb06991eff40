/*
 * Exercises the panel's list screen and the pieces it is built from: the row model and its
 * delegate, the tints, the preview and calculator lines, the search field, the footer and the
 * actions menu. Models and static helpers are queried directly. The view tests build a ListScreen,
 * which shows an ActionListView offscreen with its callbacks wired to a Recorder; rows, selection,
 * query and menu go in through setters, clicks and keys through QTest, and results are read from
 * the Recorder or the widgets.
 */
#include "app/panel/ActionListView.h"

#include "app/panel/CalculatorResult.h"
#include "app/panel/ElidedLabel.h"
#include "app/panel/ItemRowDelegate.h"
#include "app/panel/PanelFooterBar.h"
#include "app/panel/PanelListModel.h"
#include "app/panel/PanelSearchField.h"
#include "app/panel/PanelTint.h"
#include "app/panel/SelectionPreview.h"
#include "core/detect/MathEvaluator.h"
#include "tests/app/panel/PanelViewTesting.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace lexora;
using Section = PanelItem::Section;
using Role = PanelListModel::Role;

namespace {

// The id is made from the title, so rows that need different ids need different titles.
PanelItem row(std::string title, Section section, PanelItem::Kind kind = PanelItem::Kind::stats(),
    std::optional<std::string> subtitle = std::nullopt, std::optional<std::string> unavailable = std::nullopt)
{
    return {PanelItemID::dynamic(title), section, title, std::move(subtitle), "sparkles", std::move(kind),
        std::move(unavailable)};
}

PanelItem pinnable(std::string uuid, std::string title)
{
    return {PanelItemID::aiAction(uuid), Section::ai, std::move(title), std::nullopt, "sparkles",
        PanelItem::Kind::freeCommand("x"), std::nullopt};
}

struct Recorder {
    std::vector<std::string> queries;
    std::vector<int64_t> activated;
    std::vector<PanelItemID> pins;
    std::vector<int64_t> menuRuns;
    int menuToggles = 0;
    int settings = 0;

    // The lambdas hold this, so the Recorder must stay in place while the view can call them.
    // Their order has to follow the fields of Actions: row activation and menu entry share one
    // signature, so swapping them would still compile.
    ActionListView::Actions actions()
    {
        return {[this](const std::string& q) { queries.push_back(q); },
            [this](int64_t i) { activated.push_back(i); },
            [this](const PanelItemID& id) { pins.push_back(id); },
            [this](int64_t i) { menuRuns.push_back(i); }, [this] { ++menuToggles; }, [this] { ++settings; }};
    }
};

struct ListScreen {
    // Comes before view because members are built in the order they are declared and destroyed in
    // reverse, so the recorder is there for as long as the callbacks are.
    Recorder recorder;
    ActionListView view{recorder.actions()};

    ListScreen()
    {
        view.resize(520, 460);
        test::showOffscreen(view);
    }

    // Reads the model, not the screen, so rows scrolled out of sight are included. A role without
    // a value comes back as an empty string.
    std::vector<std::string> column(int role) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < view.rows()->rowCount(); ++i)
            out.push_back(view.rows()->index(i).data(role).toString().toStdString());
        return out;
    }
};

// Numbers start at 0, so the title of index 1 is "Строка 1". The rows share one section, which
// leaves index 0 as the only one that can stand under a section title.
std::vector<PanelItem> manyRows(size_t count)
{
    std::vector<PanelItem> rows;
    for (size_t i = 0; i < count; ++i)
        rows.push_back(row("Строка " + std::to_string(i), Section::transform));
    return rows;
}

} // namespace

TEST(PanelListModel, SectionTitlesStandWhereTheSectionChangesAndNeverWhileSearching)
{
    PanelListModel model;
    // Row b repeats the section of a and gets no title. Row d gets the pinned title a second time,
    // because a row is compared with the one just above it, not with all earlier ones.
    std::vector<PanelItem> rows = {row("a", Section::pinned), row("b", Section::pinned),
        row("c", Section::ai), row("d", Section::pinned)};
    model.setRows(rows, false, {});
    std::vector<QString> titles;
    for (int i = 0; i < model.rowCount(); ++i)
        titles.push_back(model.index(i).data(Role::SectionTitleRole).toString());
    EXPECT_EQ(titles, (std::vector<QString>{"Закреплённые", "", "ИИ", "Закреплённые"}));

    model.setRows(rows, true, {});
    for (int i = 0; i < model.rowCount(); ++i)
        EXPECT_TRUE(model.index(i).data(Role::SectionTitleRole).toString().isEmpty());
}

// Qt's own checker watches the model through growing, shrinking, emptied and searched lists and
// moving selections; any broken rule of an item model ends the test.
TEST(PanelListModel, KeepsTheRulesOfAQtItemModelThroughEveryChange)
{
    PanelListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(manyRows(5), false, {});
    model.setSelection(3);
    model.setRows(manyRows(40), false, {PanelItemID::dynamic("Строка 1")});
    model.setSelection(39);
    // Shrinks from 40 rows to 2 without first moving the selection off 39, so the model is left to
    // deal with an index that no longer names a row.
    model.setRows(manyRows(2), true, {});
    model.setSelection(-1);
    model.setRows({}, false, {});
    model.setSelection(0);
    model.setRows({row("a", Section::pinned), row("b", Section::ai)}, false, {});
    EXPECT_EQ(model.rowCount(), 2);
}

TEST(PanelListModel, SectionTitles)
{
    const std::pair<Section, const char*> cases[] = {{Section::calculator, "Калькулятор"},
        {Section::pinned, "Закреплённые"}, {Section::recent, "Недавние"},
        {Section::smart, "Быстрые действия"}, {Section::ai, "ИИ"}, {Section::transform, "Преобразования"},
        {Section::clipboard, "Буфер обмена"}, {Section::snippets, "Сниппеты"}, {Section::other, "Ещё"}};
    for (auto [section, title] : cases)
        EXPECT_EQ(PanelListModel::sectionTitle(section), QString(title));
}

TEST(PanelListModel, HintsSecondLinesAndDimming)
{
    PanelListModel model;
    // Eleven rows put indexes 9 and 10 past the last digit shortcut. Row 2 gets a subtitle only,
    // row 3 a subtitle and a reason, the others neither.
    auto rows = manyRows(11);
    rows[2].subtitle = "подпись";
    rows[3].subtitle = "подпись";
    rows[3].unavailable = "Нужен выделенный текст";
    model.setRows(rows, false, {});
    model.setSelection(1);

    auto at = [&](int i, int role) { return model.index(i).data(role); };
    EXPECT_EQ(at(0, Role::HintRole).toString(), "Ctrl+1");
    EXPECT_EQ(at(1, Role::HintRole).toString(), "↵");
    EXPECT_EQ(at(2, Role::HintRole).toString(), "Ctrl+3");
    EXPECT_EQ(at(8, Role::HintRole).toString(), "Ctrl+9");
    EXPECT_TRUE(at(9, Role::HintRole).toString().isEmpty());
    EXPECT_TRUE(at(10, Role::HintRole).toString().isEmpty());

    EXPECT_TRUE(at(0, Role::SecondLineRole).toString().isEmpty());
    EXPECT_EQ(at(2, Role::SecondLineRole).toString(), "подпись");
    EXPECT_EQ(at(3, Role::SecondLineRole).toString(), "Нужен выделенный текст"); // the reason wins
    EXPECT_TRUE(at(3, Role::DimmedRole).toBool());
    model.setSelection(3);
    EXPECT_FALSE(at(3, Role::DimmedRole).toBool()); // selected: full opacity, reason kept
    EXPECT_EQ(at(3, Role::SecondLineRole).toString(), "Нужен выделенный текст");

    // Taller rows for a second line; the title above adds its own height.
    ItemRowDelegate delegate;
    QStyleOptionViewItem option;
    // Index 0 alone has a section title above it and, of the three compared, index 2 alone has a
    // second line; index 1 is the plain height. Comparing them with each other avoids depending on
    // the font.
    EXPECT_LT(delegate.sizeHint(option, model.index(1)).height(),
        delegate.sizeHint(option, model.index(2)).height());
    EXPECT_GT(delegate.sizeHint(option, model.index(0)).height(),
        delegate.sizeHint(option, model.index(1)).height());

    // No selection among the rows: every first-nine row shows its shortcut.
    model.setSelection(-1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(at(i, Role::HintRole).toString(), "Ctrl+" + QString::number(i + 1));
}

// A clipboard text with line breaks in a row's second line is drawn on that one line, breaks as
// spaces: exactly as the same text with spaces.
TEST(ItemRowDelegate, DrawsASecondLineWithBreaksOnOneLine)
{
    auto paint = [](const std::string& subtitle) {
        PanelListModel model;
        model.setRows({row("Перевести", Section::ai, PanelItem::Kind::stats(), subtitle)}, false, {});
        model.setSelection(-1);
        ItemRowDelegate delegate;
        QStyleOptionViewItem option;
        // The height comes from the delegate, so a subtitle that took more lines could change the
        // image size too.
        option.rect = QRect(QPoint(0, 0), QSize(300, delegate.sizeHint(option, model.index(0)).height()));
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels; without the fill two equal drawings could
        // differ wherever the delegate paints nothing.
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0));
        return image;
    };
    // A carriage return with its line feed must give a single space, not two, and the Unicode line
    // separator counts as a break as well.
    EXPECT_EQ(paint("Из буфера обмена: первая\nвторая\r\nтретья\u2028и так далее, пока строка не кончится"),
        paint("Из буфера обмена: первая вторая третья и так далее, пока строка не кончится"));
}

TEST(PanelTint, ByIdThenByKind)
{
    using Kind = PanelItem::Kind;
    using Name = PanelTint::Name;
    auto with = [](PanelItemID id, Kind kind) {
        return PanelItem{
            std::move(id), Section::smart, "t", std::nullopt, "x", std::move(kind), std::nullopt};
    };
    // The first two cases and a later dynamic one all have a copy kind, yet the calculator ids
    // give gray and the dynamic id orange: the id is looked at before the kind.
    const std::pair<PanelItem, Name> cases[] = {
        {with(PanelItemID::calculator(PanelItemID::CalculatorVariant::result), Kind::copy("4")), Name::gray},
        {with(PanelItemID::calculation("2+2"), Kind::copy("4")), Name::gray},
        {with(PanelItemID::dynamic("a"), Kind::freeCommand("q")), Name::red},
        {with(PanelItemID::dynamic("a"), Kind::transform(TextTransform::uppercase)), Name::blue},
        {with(PanelItemID::dynamic("a"), Kind::open("https://x")), Name::indigo},
        {with(PanelItemID::dynamic("a"), Kind::openWith("https://x", "firefox")), Name::indigo},
        {with(PanelItemID::dynamic("a"), Kind::reveal("/tmp")), Name::indigo},
        {with(PanelItemID::dynamic("a"), Kind::insert("x")), Name::green},
        {with(PanelItemID::dynamic("a"), Kind::copy("x")), Name::orange},
        {with(PanelItemID::appendToClipboard(), Kind::appendToClipboard()), Name::orange},
        {with(PanelItemID::pastePlain(), Kind::pastePlain()), Name::orange},
        {with(PanelItemID::stats(), Kind::stats()), Name::gray},
        {with(PanelItemID::emoji(), Kind::emoji()), Name::yellow},
        {with(PanelItemID::lastResult(), Kind::lastResult()), Name::purple},
    };
    for (const auto& [item, name] : cases)
        EXPECT_EQ(PanelTint::name(PanelTint::of(item)), PanelTint::name(name)) << item.title;
}

TEST(ActionListView, PreviewLine)
{
    ListScreen screen;
    auto* calculator = test::childOf<CalculatorResult>(screen.view);
    auto* preview = test::childOf<SelectionPreview>(screen.view);
    ASSERT_TRUE(calculator && preview);

    // White space alone counts as no selection: the preview stays hidden and the placeholder asks
    // for a command without speaking of a text.
    screen.view.setContext(" \n\t ", "Редактор");
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(
        screen.view.searchField()->edit()->placeholderText(), "Что сделать? Например: напиши поздравление…");

    screen.view.setContext("первая\nвторая\nтретья", "Редактор");
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->textLabel()->fullText().toStdString(), "первая ⏎ вторая ⏎ третья");
    EXPECT_EQ(screen.view.searchField()->edit()->placeholderText(), "Что сделать с текстом…");

    // An expression wins over the selection; clearing it brings the selection back.
    screen.view.setCalculation(Calculation{"1234+1", 1235});
    EXPECT_TRUE(calculator->isVisible());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(calculator->resultLabel()->text().toStdString(), MathEvaluator::format(1235, true, "ru_RU"));
    test::snapshot(screen.view, "list-calculator");
    // No second setContext follows, so the view must have kept the selection while the calculator
    // line stood in its place.
    screen.view.setCalculation(std::nullopt);
    EXPECT_FALSE(calculator->isVisible());
    EXPECT_TRUE(preview->isVisible());
}

TEST(SelectionPreview, ShownText)
{
    // Outer white space goes, breaks included, and each inner break becomes the sign with a space
    // on either side. An empty line therefore gives two signs with two spaces between them.
    const std::pair<const char*, const char*> cases[] = {
        {"  одна строка  ", "одна строка"},
        {"\nа\r\nб\n", "а ⏎ б"},
        {"а\n\nб", "а ⏎  ⏎ б"},
    };
    for (auto [text, shown] : cases)
        EXPECT_EQ(SelectionPreview::shownText(text), QString(shown)) << text;
}

TEST(ElidedLabel, CutsTheSecondLine)
{
    QFont font;
    font.setPixelSize(12);
    // 1200 characters cannot fit two lines of 200 pixels at this font size, so the cut is certain.
    // The short text below must give one line, with no empty second one.
    QString longText = QString("слово ").repeated(200);
    auto lines = ElidedLabel::lines(longText, font, 200, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(ElidedLabel::lines("коротко", font, 200, 2), QStringList{"коротко"});
}

TEST(CalculatorResult, ShrinksToHalfBeforeCutting)
{
    // Each case is natural width, available width and expected size, starting from 24. For 400 in
    // 300 that is 24 * 300 / 400 = 18; for 1000 in 300 it would be 7.2, so the lower bound of 12
    // applies.
    const std::tuple<double, double, int> cases[] = {
        {100, 400, 24}, // fits
        {400, 300, 18}, // three quarters
        {1000, 300, 12}, // never below half
    };
    for (auto [natural, available, size] : cases)
        EXPECT_EQ(CalculatorResult::fittedFontSize(natural, available), size)
            << natural << " in " << available;

    CalculatorResult line;
    line.resize(480, 40);
    line.set(QString("123456789").repeated(4) + "+1", QString("123 456 789").repeated(3));
    // The exact size depends on the metrics of the installed font, so only its bounds are checked:
    // shrunk, but not below half.
    EXPECT_LT(line.resultLabel()->font().pixelSize(), CalculatorResult::kFont);
    EXPECT_GE(line.resultLabel()->font().pixelSize(), CalculatorResult::kFont / 2);
    EXPECT_EQ(
        line.resultLabel()->textInteractionFlags() & Qt::TextSelectableByMouse, Qt::TextSelectableByMouse);
}

TEST(ActionListView, RowsEmptyListAndNotice)
{
    ListScreen screen;
    screen.view.setRows({row("Перевести", Section::ai, PanelItem::Kind::stats(), "на английский"),
                            row("Верхний регистр", Section::transform)},
        false, {});
    EXPECT_EQ(screen.column(Qt::DisplayRole), (std::vector<std::string>{"Перевести", "Верхний регистр"}));
    EXPECT_EQ(screen.column(Role::SectionTitleRole), (std::vector<std::string>{"ИИ", "Преобразования"}));
    auto* empty = screen.view.findChild<QLabel*>("emptyList");
    EXPECT_FALSE(empty->isVisible());
    EXPECT_FALSE(screen.view.findChild<QWidget*>("panelNotice")->isVisible());
    test::snapshot(screen.view, "list-rows");

    screen.view.setRows({}, true, {});
    EXPECT_TRUE(empty->isVisible());
    // The text stands in the lower part, between equal spaces.
    EXPECT_GT(empty->geometry().center().y(), screen.view.list()->geometry().top());

    screen.view.setNotice("Нужен выделенный текст");
    EXPECT_TRUE(screen.view.findChild<QWidget*>("panelNotice")->isVisible());
    auto texts = test::visibleTexts(screen.view);
    EXPECT_EQ(texts,
        (std::vector<std::string>{
            "Ничего не найдено", "Нужен выделенный текст", "Lexora", "Выполнить", "Действия"}));
    test::snapshot(screen.view, "list-empty-notice");
    test::expectPlainLabels(screen.view);
}

TEST(ActionListView, ClickRunsTheClickedRowAndTheFooterRunsTheSelectedOne)
{
    ListScreen screen;
    screen.view.setRows(manyRows(5), false, {});
    // Row 0 is selected while index 2 is clicked, so the recorded 2 can only come from the click.
    screen.view.setSelection(0);
    QApplication::processEvents();
    QListView* list = screen.view.list();
    QRect third = list->visualRect(screen.view.rows()->index(2));
    // visualRect is in viewport coordinates, so the click goes to the viewport. The third row has
    // no section title, so the centre of its cell lies on the row itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(screen.recorder.activated, (std::vector<int64_t>{2}));

    screen.view.setSelection(4);
    auto buttons = test::childrenOf<FooterButton>(*screen.view.footer());
    ASSERT_EQ(buttons.size(), 2u);
    buttons[0]->click();
    buttons[1]->click();
    EXPECT_EQ(screen.recorder.activated, (std::vector<int64_t>{2, 4}));
    EXPECT_EQ(screen.recorder.menuToggles, 1);
    EXPECT_EQ(test::footerCommands(*screen.view.footer()),
        (std::vector<std::string>{"Выполнить ↵", "Действия Ctrl K"}));
}

TEST(ActionListView, SelectionScrollsTheLeastNeeded)
{
    ListScreen screen;
    screen.view.setRows(manyRows(60), true, {});
    QApplication::processEvents();
    QScrollBar* bar = screen.view.list()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    screen.view.setSelection(30);
    // Read after the selection has scrolled the list, as the rectangle moves with the scroll
    // position. QRect::bottom() is the last pixel inside, hence the comparison with height minus
    // one.
    QRect shown = screen.view.list()->visualRect(screen.view.rows()->index(30));
    EXPECT_GT(bar->value(), 0);
    // Just far enough: the row sits at the bottom edge of the view.
    EXPECT_NEAR(shown.bottom(), screen.view.list()->viewport()->height() - 1, 2);
    int value = bar->value();
    screen.view.setSelection(1000); // not a row: nothing moves
    EXPECT_EQ(bar->value(), value);
}

TEST(ActionListView, ActionsMenuFloatsOverTheCornerAndRunsTheClickedEntry)
{
    ListScreen screen;
    screen.view.setRows({pinnable("A1", "Перевести")}, false, {});
    ActionsMenuView::Menu menu{"Перевести",
        {{"run", "Выполнить", "return", {"↵"}}, {"pin", "Закрепить", "pin", {"⌘", "P"}},
            {"settings", "Настройки", "gearshape", {}}},
        0};
    screen.view.setMenu(menu);
    ActionsMenuView* overlay = screen.view.menu();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->parentWidget(), &screen.view); // a child, not a popup window
    QRect body = overlay->geometry();
    EXPECT_EQ(body.width(), ActionsMenuView::kWidth);
    // QRect::right() is the last pixel inside, hence the 1 taken off: in a view 520 wide, a menu
    // ending at pixel 519 has a gap of 0.
    EXPECT_EQ(screen.view.width() - 1 - body.right(), ActionsMenuView::kRightGap);
    EXPECT_EQ(screen.view.height() - 1 - body.bottom(), ActionsMenuView::kBottomGap);
    test::snapshot(screen.view, "list-actions-menu");

    // The entry rectangle is in the menu's own coordinates. What is reported is the position, 2
    // for the settings entry, and not its id.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->entryRect(2).center());
    EXPECT_EQ(screen.recorder.menuRuns, (std::vector<int64_t>{2}));
    screen.view.setMenu(std::nullopt);
    EXPECT_FALSE(overlay->isVisible());
}

TEST(ActionListView, TypingWritesTheQueryAndTheModelsWritesAreSilent)
{
    ListScreen screen;
    // A query written through the setter must not come back as if typed, or it would be reported
    // to the side that wrote it.
    screen.view.setQuery("2+2");
    EXPECT_TRUE(screen.recorder.queries.empty());
    EXPECT_EQ(screen.view.searchField()->text(), "2+2");
    // Each key is an edit of its own, so two reports are expected, each with the whole text and
    // not just the new character.
    QTest::keyClicks(screen.view.searchField()->edit(), "*3");
    EXPECT_EQ(screen.recorder.queries, (std::vector<std::string>{"2+2*", "2+2*3"}));
}

TEST(PanelSearchField, TakesTheFocusOnEveryNewToken)
{
    QWidget window;
    auto* field = new PanelSearchField("Поиск", &window);
    auto* other = new QLineEdit(&window);
    test::showOffscreen(window);
    // QWidget::focusWidget() names the child that has the focus or would get it once the window is
    // active, so the check does not need the window system to activate the window.
    EXPECT_EQ(window.focusWidget(), field->edit()); // coming on screen
    other->setFocus();
    field->setFocusToken(0); // the value it starts with triggers nothing
    EXPECT_EQ(window.focusWidget(), other);
    field->setFocusToken(1);
    EXPECT_EQ(window.focusWidget(), field->edit());
    other->setFocus();
    field->setFocusToken(1);
    EXPECT_EQ(window.focusWidget(), other);
    field->setFocusToken(2); // a second opening on the same screen
    EXPECT_EQ(window.focusWidget(), field->edit());
}

namespace {

// A click as the window system delivers it: to whatever widget of the window lies under `at`.
void clickWindowAt(ListScreen& screen, const QWidget& widget, QPoint at)
{
    // A click sent to a widget would reach it directly and skip the search for what lies on top.
    // The window handle exists only once the view has been shown, and mapTo needs widget to be a
    // descendant of the view.
    QTest::mouseClick(screen.view.windowHandle(), Qt::LeftButton, {}, widget.mapTo(&screen.view, at));
}

} // namespace

TEST(ActionListView, ASectionTitleIsNoPartOfTheRowUnderIt)
{
    ListScreen screen;
    screen.view.setRows(
        {row("Перевести", Section::ai), row("Верхний регистр", Section::transform)}, false, {});
    QApplication::processEvents();
    QListView* list = screen.view.list();
    for (int i : {0, 1}) {
        QModelIndex index = screen.view.rows()->index(i);
        QRect cell = list->visualRect(index);
        QRect itemRow = ItemRowDelegate::rowRect(cell, index);
        ASSERT_GT(itemRow.top(), cell.top() + 4) << "a title stands above row " << i;
        // Halfway between the two tops: with the cell at 0 and the row at 20, the click lands at
        // 10, inside the title.
        clickWindowAt(screen, *list->viewport(), {itemRow.center().x(), (cell.top() + itemRow.top()) / 2});
        EXPECT_TRUE(screen.recorder.activated.empty()) << "a click on the title above row " << i;
        clickWindowAt(screen, *list->viewport(), itemRow.center());
        EXPECT_EQ(screen.recorder.activated, std::vector<int64_t>{i});
        screen.recorder.activated.clear();
    }
}

TEST(ActionListView, AroundTheOpenMenuClicksReachWhatLiesUnderItsShadow)
{
    ListScreen screen;
    screen.view.setRows(manyRows(12), false, {});
    screen.view.setSelection(4);
    screen.view.setMenu(ActionsMenuView::Menu{"Строка 4", {{"run", "Выполнить", "return", {"↵"}}}, 0});
    QApplication::processEvents();
    ActionsMenuView* menu = screen.view.menu();
    ASSERT_TRUE(menu->isVisible());

    // The top edge of each footer command, inside the band the shadow is drawn on.
    auto buttons = test::childrenOf<FooterButton>(*screen.view.footer());
    ASSERT_EQ(buttons.size(), 2u);
    // Sent through the window: if the menu took the mouse within its shadow, these clicks would
    // end there and the recorder would stay empty.
    for (FooterButton* button : buttons)
        clickWindowAt(screen, *button, {button->width() / 2, 1});
    QWidget* gear = screen.view.footer()->settingsButton();
    clickWindowAt(screen, *gear, {gear->width() / 2, 1});
    EXPECT_EQ(screen.recorder.activated, std::vector<int64_t>{4});
    EXPECT_EQ(screen.recorder.menuToggles, 1);
    EXPECT_EQ(screen.recorder.settings, 1);

    // A row just left of the menu.
    QListView* list = screen.view.list();
    // Half a shadow band to the left of the menu's own rectangle, worked out in the view's
    // coordinates and then turned into the viewport's, which indexAt expects.
    QPoint beside = list->viewport()->mapFrom(&screen.view,
        QPoint(menu->geometry().left() - ActionsMenuView::kShadowBand / 2, menu->geometry().center().y()));
    QModelIndex under = list->indexAt(beside);
    ASSERT_TRUE(under.isValid());
    // Moves the point to the middle of the row found, away from the edges of its cell and from a
    // section title, where a click runs nothing.
    beside.setY(ItemRowDelegate::rowRect(list->visualRect(under), under).center().y());
    clickWindowAt(screen, *list->viewport(), beside);
    EXPECT_EQ(screen.recorder.activated, (std::vector<int64_t>{4, under.row()}));
    EXPECT_TRUE(menu->isVisible()) << "the view only reports clicks; the model closes the menu";
}
