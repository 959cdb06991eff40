/*
 * Checks reading of compiled gettext catalogues against the Russian one installed with xkb-data.
 * One test looks up whole texts in it; the other cuts the same file short, or replaces it, and
 * expects an empty catalogue each time. Both need the installed file and stop at an assertion
 * without it.
 */
#include "platform/input_sources/MessageCatalog.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using platform::MessageCatalog;

namespace {

const std::filesystem::path kXkbCatalogue = "/usr/share/locale/ru/LC_MESSAGES/xkeyboard-config.mo";

} // namespace

TEST(MessageCatalog, TranslatesWholeTextsOfACompiledCatalogue)
{
    auto catalog = MessageCatalog::read(kXkbCatalogue);
    ASSERT_FALSE(catalog.isEmpty()) << "xkb-data ships " << kXkbCatalogue;
    EXPECT_EQ(catalog.translate("Russian"), "Русская");
    EXPECT_EQ(catalog.translate("English (US)"), "Английская (США)");
    EXPECT_EQ(catalog.translate("russian"), std::nullopt) << "texts are compared as they are";
    // In a gettext catalogue the empty text is a real entry that holds metadata such as the
    // charset, so a plain lookup would return it.
    EXPECT_EQ(catalog.translate(""), std::nullopt) << "the header is no translation";
    EXPECT_EQ(catalog.translate("No such text"), std::nullopt);
}

// A damaged or foreign file reads as an empty catalogue, never past its end.
TEST(MessageCatalog, AFileThatIsNoWholeCatalogueIsEmpty)
{
    std::ifstream in(kXkbCatalogue, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file would read as an empty string and stop here; the size also ensures that the
    // cuts below really shorten the data.
    ASSERT_GT(whole.size(), 4096u);
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut inside its strings", whole.substr(0, whole.size() / 2)},
        {"cut inside its tables", whole.substr(0, 40)},
        {"only a header", whole.substr(0, 12)},
        {"no catalogue at all", "# not a catalogue\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(MessageCatalog::read(dir.write("file.mo", c.bytes)).isEmpty()) << c.name;
    }
    EXPECT_TRUE(MessageCatalog::read(dir.path() / "missing.mo").isEmpty());
    EXPECT_TRUE(MessageCatalog::load("xkeyboard-config", "xx").isEmpty());
}
