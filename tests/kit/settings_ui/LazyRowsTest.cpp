#include "kit/settings_ui/LazyRows.h"

#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using orvane::LazyRows;
using orvane::SettingRow;
using orvane::SettingsCard;

namespace {

QString title(int index) { return QStringLiteral("Строка %1").arg(index); }

// `count` rows of `height` pixels in a scroll area whose view is 300 high.
struct ScrolledRows {
    explicit ScrolledRows(int count, int height = 40)
    {
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(rows);
        stack->addStretch(1);
        area.setWidget(content);
        area.setWidgetResizable(true);
        rows->setRows(
            count,
            [height](int index) {
                auto* row = new QWidget;
                row->setObjectName(title(index));
                row->setFixedHeight(height);
                return row;
            },
            [](int index) { return title(index); });
        area.resize(400, 300);
        area.show();
        QApplication::sendPostedEvents();
    }
    std::vector<QString> made() const
    {
        std::vector<QString> names;
        for (QWidget* row : rows->madeRows())
            names.push_back(row->objectName());
        return names;
    }

    QScrollArea area;
    LazyRows* rows = new LazyRows;
};

} // namespace

// The card of lazy rows looks exactly like the card of the same rows all made at once.
TEST(LazyRows, DrawsLikeACardOfDividedRows)
{
    for (int count : {1, 4}) {
        SettingsCard divided(std::nullopt, QStringLiteral("Сноска"));
        for (int i = 0; i < count; ++i)
            divided.addRow(new SettingRow(title(i)));
        auto* rows = new LazyRows;
        SettingsCard lazy(rows, std::nullopt, QStringLiteral("Сноска"));
        rows->setRows(
            count, [](int index) { return new SettingRow(title(index)); }, title);
        std::vector<QImage> images;
        for (SettingsCard* card : {&divided, &lazy}) {
            card->resize(400, card->sizeHint().height());
            card->show();
            QApplication::sendPostedEvents();
            card->layout()->activate();
            images.push_back(card->grab().toImage());
        }
        EXPECT_EQ(images[0].size(), images[1].size()) << count;
        EXPECT_TRUE(images[0] == images[1]) << count;
    }
}

// Only the rows in or near the view exist, and the first and the last; scrolling makes the rows it
// brings into view at their places and drops those it leaves.
TEST(LazyRows, RowsFollowTheView)
{
    ScrolledRows list(1000);
    EXPECT_EQ(list.rows->height(), 1000 * 40 + 999);
    auto made = list.made();
    EXPECT_LT(made.size(), 20u);
    EXPECT_EQ(made.front(), title(0));
    EXPECT_EQ(made.back(), title(999));

    list.area.verticalScrollBar()->setValue(500 * 41);
    made = list.made();
    EXPECT_LT(made.size(), 20u);
    EXPECT_TRUE(std::find(made.begin(), made.end(), title(500)) != made.end());
    EXPECT_TRUE(std::find(made.begin(), made.end(), title(10)) == made.end());
    for (QWidget* row : list.rows->madeRows()) {
        const int index = *list.rows->indexOf(row);
        EXPECT_EQ(row->geometry(), QRect(0, index * 41, list.rows->width(), 40)) << index;
    }
}

// A row that grows once made pushes the rows below it down, and the list grows with it.
TEST(LazyRows, ARowThatGrowsPushesTheNextDown)
{
    ScrolledRows list(50);
    QWidget* second = list.rows->madeRows()[1];
    second->setFixedHeight(70);
    QTRY_VERIFY_WITH_TIMEOUT(list.rows->height() == 50 * 40 + 49 + 30, 5000);
    EXPECT_EQ(second->height(), 70);
    EXPECT_EQ(list.rows->madeRows()[2]->y(), 41 + 71);
}

// A scroll area destroyed with the focus in one of its rows makes no row while it goes: the rows'
// maker belongs to a page that is being destroyed too.
TEST(LazyRows, AScrollAreaGoingAwayMakesNoRow)
{
    bool going = false;
    int madeWhileGoing = 0;
    auto* area = new QScrollArea;
    auto* rows = new LazyRows;
    area->setWidget(rows);
    area->setWidgetResizable(true);
    rows->setRows(
        50,
        [&](int index) {
            madeWhileGoing += going;
            auto* row = new QLineEdit;
            row->setObjectName(title(index));
            return row;
        },
        title);
    area->resize(400, 300);
    area->show();
    QApplication::setActiveWindow(area);
    QApplication::sendPostedEvents();
    rows->madeRows()[1]->setFocus();
    ASSERT_TRUE(rows->madeRows()[1]->hasFocus());
    going = true;
    delete area;
    EXPECT_EQ(madeWhileGoing, 0);
}
