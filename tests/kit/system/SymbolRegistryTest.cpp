/*
 * Checks that symbol names resolve to icon files and can be drawn as pixmaps. Dotted names, plain
 * icon file names and the program's own symbols are tried, along with names that must be refused.
 * Tests that rely on the bootstrap-icons set state that requirement first, while the tests for
 * unknown names and for built-in symbols do without it.
 */
#include "kit/system/SymbolRegistry.h"
#include "tests/support/Requirement.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace SymbolRegistry = orvane::SymbolRegistry;

TEST(SymbolRegistry, KnownSymbolsHaveTheirIconFiles)
{
    LEXORA_REQUIRE(!SymbolRegistry::iconsDirectory().empty(), "bootstrap-icons is not installed");
    for (const char* name :
        {"checkmark.circle", "exclamationmark.triangle", "xmark.circle", "character.cursor.ibeam"}) {
        auto file = SymbolRegistry::svgFile(name);
        // Must stop the test on failure, since the next line dereferences the result.
        ASSERT_TRUE(file) << name;
        EXPECT_TRUE(QFile::exists(*file)) << name;
    }
}

TEST(SymbolRegistry, ThePanelsSymbolsResolve)
{
    LEXORA_REQUIRE(!SymbolRegistry::iconsDirectory().empty(), "bootstrap-icons is not installed");
    for (const char* name : {"pin.fill", "pin.slash", "equal.circle", "stop.fill", "arrow.turn.down.right",
             "arrow.clockwise", "clock.badge.xmark", "clock.arrow.circlepath", "doc.plaintext",
             "text.badge.plus", "text.justify", "quote.opening", "plus.forwardslash.minus",
             "arrow.up.forward.app", "line.3.horizontal.decrease", "safari", "phone"})
        EXPECT_TRUE(SymbolRegistry::contains(name)) << name;
}

TEST(SymbolRegistry, UnknownNameIsNotContainedButStillDraws)
{
    EXPECT_FALSE(SymbolRegistry::contains("no.such.symbol"));
    EXPECT_FALSE(SymbolRegistry::contains(""));
    // An unknown name still yields a pixmap of the requested size, so a caller's layout does not
    // depend on the lookup.
    QPixmap placeholder = SymbolRegistry::pixmap("no.such.symbol", 20, Qt::gray);
    EXPECT_EQ(placeholder.size(), QSize(20, 20));
}

TEST(SymbolRegistry, DrawsInTheTint)
{
    LEXORA_REQUIRE(SymbolRegistry::contains("checkmark.circle.fill"), "bootstrap-icons is not installed");
    QImage image = SymbolRegistry::pixmap("checkmark.circle.fill", 32, QColor(52, 199, 89)).toImage();
    // Four pixels from the left edge at half height: inside the filled disc, but left of the
    // checkmark cut into it.
    QColor centreLeft = image.pixelColor(4, 16);
    EXPECT_GT(centreLeft.alpha(), 200);
    // The mask drops the alpha byte, so only red, green and blue are compared with the tint.
    EXPECT_EQ(centreLeft.rgb() & 0xFFFFFF, QColor(52, 199, 89).rgb() & 0xFFFFFF);
}

TEST(SymbolRegistry, IconFileNamesAreSymbolsButPathsAreNot)
{
    LEXORA_REQUIRE(!SymbolRegistry::iconsDirectory().empty(), "bootstrap-icons is not installed");
    // Names match exactly: a trailing space, a capital letter or an extension is enough to fail.
    // Anything with a slash is refused too, even where the path would lead to an existing icon.
    const std::pair<const char*, bool> cases[] = {
        {"alarm", true},
        {"cup-hot", true},
        {"1-circle", true},
        {"no-such-icon", false},
        {"alarm ", false},
        {"Alarm", false},
        {"alarm.svg", false},
        {"../svg/alarm", false},
        {"/usr/share/bootstrap-icons/alarm", false},
        {"svg/alarm", false},
    };
    for (const auto& [name, known] : cases)
        EXPECT_EQ(SymbolRegistry::contains(name), known) << name;
}

TEST(SymbolRegistry, OurOwnSymbolsDraw)
{
    for (const char* name : {"rublesign.circle", "atom", "fork.knife"}) {
        auto file = SymbolRegistry::svgFile(name);
        ASSERT_TRUE(file) << name;
        // The prefix marks a Qt resource path, so these icons come from the program and not from
        // an installed set.
        EXPECT_TRUE(file->startsWith(":/")) << name;
        QImage image = SymbolRegistry::pixmap(name, 32, Qt::black).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixelColor(x, y).alpha() > 128;
        // An empty pixmap would have the right size as well, so the test counts pixels that are
        // more than half opaque.
        EXPECT_GT(inked, 20) << name;
    }
}
