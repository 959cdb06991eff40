/*
 * Checks that the layout gives real widgets the positions that can be worked out by hand, first
 * without and then with contents margins.
 */
#include "kit/settings_ui/FlowLayout.h"

#include "tests/kit/settings_ui/SettingsUiFixture.h"

namespace {

// Reports a chosen size hint, so the expected numbers do not depend on fonts or on the style.
class Fixed final : public QWidget {
public:
    explicit Fixed(QSize size)
        : size_(size)
    {
    }
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

} // namespace

TEST(FlowLayout, WrapsWidgetsIntoRows)
{
    QWidget host;
    auto* flow = new orvane::FlowLayout(6, &host);
    std::vector<QWidget*> widgets;
    for (QSize size : {QSize(50, 20), QSize(30, 10), QSize(20, 20)}) {
        widgets.push_back(new Fixed(size));
        flow->addWidget(widgets.back());
    }
    EXPECT_EQ(flow->heightForWidth(100), 46);
    // The hint is the ideal size with one widget per row: the widest is 50, and the heights with
    // two gaps make 62.
    EXPECT_EQ(flow->sizeHint(), QSize(50, 20 + 10 + 20 + 2 * 6));
    host.resize(100, 46);
    host.show();
    flow->setGeometry(QRect(0, 0, 100, 46));
    EXPECT_EQ(widgets[0]->geometry(), QRect(0, 0, 50, 20));
    EXPECT_EQ(widgets[1]->geometry(), QRect(56, 5, 30, 10)) << "centred in its row";
    EXPECT_EQ(widgets[2]->geometry(), QRect(0, 26, 20, 20));
}

// The emoji page's pinned chips keep 14 at either side and 12 below.
TEST(FlowLayout, KeepsItsContentsMargins)
{
    QWidget host;
    auto* flow = new orvane::FlowLayout(6, &host);
    flow->setContentsMargins(14, 0, 14, 12);
    std::vector<QWidget*> widgets;
    for (QSize size : {QSize(50, 20), QSize(30, 10), QSize(20, 20)}) {
        widgets.push_back(new Fixed(size));
        flow->addWidget(widgets.back());
    }
    // 128 less 14 on either side leaves 100 for the rows, the same as in the test above, so they
    // again take 46 and the bottom margin adds 12.
    EXPECT_EQ(flow->heightForWidth(128), 46 + 12);
    EXPECT_EQ(flow->sizeHint(), QSize(50 + 28, 20 + 10 + 20 + 2 * 6 + 12));
    // The minimum width still holds the widest widget, but the minimum height counts the margins
    // alone.
    EXPECT_EQ(flow->minimumSize(), QSize(50 + 28, 12));
    host.resize(128, 58);
    host.show();
    flow->setGeometry(QRect(0, 0, 128, 58));
    EXPECT_EQ(widgets[0]->geometry(), QRect(14, 0, 50, 20));
    EXPECT_EQ(widgets[1]->geometry(), QRect(70, 5, 30, 10));
    EXPECT_EQ(widgets[2]->geometry(), QRect(14, 26, 20, 20));
}
