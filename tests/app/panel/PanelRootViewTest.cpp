#include "app/panel/PanelRootView.h"

#include "app/panel/ActionListView.h"
#include "app/panel/EmojiGridView.h"
#include "app/panel/PanelListModel.h"
#include "app/panel/PanelModel.h"
#include "app/panel/PanelSearchField.h"
#include "app/panel/ResultView.h"
#include "tests/app/panel/PanelTesting.h"
#include "tests/app/panel/PanelViewTesting.h"

#include <QLineEdit>
#include <QTest>

using namespace lexora;
using Section = PanelItem::Section;

namespace {

class PanelRootViewTest : public test::PanelTest {
protected:
    PanelRootViewTest()
    {
        root.setPalette(QApplication::palette());
        test::showOffscreen(root);
    }

    void open(std::string text)
    {
        CapturedContext context;
        context.text = std::move(text);
        context.appName = "Редактор";
        panel.prepareList(context);
        QApplication::processEvents();
    }
    std::vector<std::string> shownTitles()
    {
        std::vector<std::string> out;
        PanelListModel* rows = root.listScreen()->rows();
        for (int i = 0; i < rows->rowCount(); ++i)
            out.push_back(rows->item(i).title);
        return out;
    }

    std::vector<PanelItem> offered = {
        {PanelItemID::transform("uppercase"), Section::transform, "Верхний регистр", std::nullopt,
            "textformat", PanelItem::Kind::transform(TextTransform::uppercase), std::nullopt},
        {PanelItemID::stats(), Section::other, "Статистика текста", std::nullopt, "number",
            PanelItem::Kind::stats(), std::nullopt},
    };
    PanelModel panel{model, std::make_shared<test::BoldReader>(),
        PanelModel::CurrencyService{
            [](double, const std::string&, const std::vector<std::string>&, auto) {}, ""},
        [this](const CapturedContext&, AppModel&) { return offered; }};
    PanelRootView root{panel};
};

} // namespace

TEST_F(PanelRootViewTest, TheListFollowsTheModelAndTypingReachesIt)
{
    open("выделенный текст");
    EXPECT_EQ(root.current(), root.listScreen());
    std::vector<std::string> expected;
    for (const PanelItem& item : panel.visibleItems())
        expected.push_back(item.title);
    EXPECT_EQ(shownTitles(), expected);
    EXPECT_EQ(root.listScreen()->rows()->selection(), 0);
    EXPECT_EQ(root.listScreen()->focusWidget(), root.listScreen()->searchField()->edit());

    panel.moveSelection(1);
    EXPECT_EQ(root.listScreen()->rows()->selection(), 1);

    QTest::keyClicks(root.listScreen()->searchField()->edit(), "2+2");
    EXPECT_EQ(panel.query(), "2+2");
    EXPECT_EQ(shownTitles().back(), "Спросить ИИ: 2+2");
    test::snapshot(root, "panel-list");
}

TEST_F(PanelRootViewTest, ScreensFollowTheModel)
{
    open("выделенный текст");
    panel.activate(int64_t(1)); // the statistics: a ready-made result
    QApplication::processEvents();
    EXPECT_EQ(root.screen(), PanelRootView::Screen::result);
    EXPECT_EQ(root.current(), root.resultScreen());
    test::snapshot(root, "panel-result");

    panel.toggleActionsMenu();
    EXPECT_TRUE(root.resultScreen()->menu()->isVisible());
    panel.backToList();
    EXPECT_EQ(root.current(), root.listScreen());

    panel.prepareEmoji(CapturedContext{});
    EXPECT_EQ(root.current(), root.emojiScreen());
}
