/*
 * Checks that a hosted widget's wish for a new size reaches the owner through a callback.
 */
#include "kit/system/ClickThroughHostingView.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

TEST(ClickThroughHostingView, TellsItsOwnerWhenTheContentWantsAnotherSize)
{
    auto* label = new QLabel("коротко");
    orvane::ClickThroughHostingView host(label);
    host.show();
    // Settles the first layout before the handler is set, so the calls counted below follow the
    // text change.
    QApplication::processEvents();

    QSize seen;
    int calls = 0;
    host.onSizeChange = [&] {
        ++calls;
        seen = host.sizeHint();
    };
    label->setText("гораздо более длинный текст");
    QApplication::processEvents();
    EXPECT_GE(calls, 1);
    EXPECT_GT(seen.width(), QLabel("коротко").sizeHint().width());
    EXPECT_EQ(host.rootView(), label);
}
