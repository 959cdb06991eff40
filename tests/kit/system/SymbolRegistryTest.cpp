#include "kit/system/SymbolRegistry.h"
#include "tests/support/Requirement.h"

#include <QImage>
#include <gtest/gtest.h>

namespace SymbolRegistry = orvane::SymbolRegistry;

TEST(SymbolRegistry, KnownSymbolsHaveTheirIconFiles)
{
    LEXORA_REQUIRE(!SymbolRegistry::iconsDirectory().empty(), "bootstrap-icons is not installed");
    for (const char* name :
        {"checkmark.circle", "exclamationmark.triangle", "xmark.circle", "character.cursor.ibeam"}) {
        auto file = SymbolRegistry::svgFile(name);
        ASSERT_TRUE(file) << name;
        EXPECT_TRUE(std::filesystem::exists(*file)) << name;
    }
}

TEST(SymbolRegistry, UnknownNameIsNotContainedButStillDraws)
{
    EXPECT_FALSE(SymbolRegistry::contains("no.such.symbol"));
    EXPECT_FALSE(SymbolRegistry::contains(""));
    QPixmap placeholder = SymbolRegistry::pixmap("no.such.symbol", 20, Qt::gray);
    EXPECT_EQ(placeholder.size(), QSize(20, 20));
}

TEST(SymbolRegistry, DrawsInTheTint)
{
    LEXORA_REQUIRE(SymbolRegistry::contains("checkmark.circle.fill"), "bootstrap-icons is not installed");
    QImage image = SymbolRegistry::pixmap("checkmark.circle.fill", 32, QColor(52, 199, 89)).toImage();
    QColor centreLeft = image.pixelColor(4, 16);
    EXPECT_GT(centreLeft.alpha(), 200);
    EXPECT_EQ(centreLeft.rgb() & 0xFFFFFF, QColor(52, 199, 89).rgb() & 0xFFFFFF);
}
