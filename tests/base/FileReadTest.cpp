/*
 * Checks that bounded reads return a regular file's text or its tail, and that everything else is
 * told apart by outcome, with no text returned.
 */
#include "base/FileRead.h"

#include "tests/support/IrregularFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using base::FileRead;
using base::readRegularFile;
using base::readRegularFileTail;

// Whatever stands in a file's place reads as what it is, and only what was asked for is read.
TEST(FileRead, ReadsOnlyRegularFilesWithinTheirLimit)
{
    test::TempDir dir;
    const auto file = dir.write("file", "0123456789");
    struct Case {
        const char* what;
        FileRead read;
        FileRead::Outcome outcome;
        std::string text;
        std::uintmax_t from;
    };
    // The limit is inclusive: 10 bytes pass a limit of 10 and fail one of 9. `from` is the offset
    // of the first byte returned, so a tail of 4 starts at 10 - 4 = 6, and a tail of 40 starts at
    // 0.
    const Case cases[] = {
        {"whole, at the limit", readRegularFile(file, 10), FileRead::Outcome::read, "0123456789", 0},
        {"whole, past the limit", readRegularFile(file, 9), FileRead::Outcome::tooLarge, "", 0},
        {"the tail", readRegularFileTail(file, 4), FileRead::Outcome::read, "6789", 6},
        {"a tail longer than the file", readRegularFileTail(file, 40), FileRead::Outcome::read, "0123456789", 0},
        {"missing", readRegularFile(dir / "missing", 10), FileRead::Outcome::missing, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read.outcome, c.outcome);
        EXPECT_EQ(c.read.text, c.text);
        EXPECT_EQ(c.read.from, c.from);
    }
    for (const test::IrregularFile& kind : test::irregularFiles()) {
        SCOPED_TRACE(kind.name);
        const auto irregular = dir / kind.name;
        ASSERT_TRUE(kind.make(irregular));
        // Opening something like a pipe can wait forever, so the read runs under a guard that
        // yields no value when it blocks.
        const auto read = test::readUnlessBlocked(irregular, [&] { return readRegularFile(irregular, 10); });
        ASSERT_TRUE(read) << "reading blocked";
        EXPECT_EQ(read->outcome, FileRead::Outcome::notRegular);
    }
}
