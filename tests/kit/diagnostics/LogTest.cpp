/*
 * Follows a log line from formatting through rotation, file permissions and concurrent writers to
 * reading back the end of the file and describing errors as short text. Most tests use the shared
 * fixture: they log into its temporary folder, then compare the flushed file, the captured journal
 * or the older generation with exact text. Tests that depend on time replace the clock before they
 * write. The error descriptions need no folder, so their test runs without the fixture.
 */
#include "tests/kit/diagnostics/LogFixture.h"

#include "base/Error.h"
#include "base/LogSink.h"
#include "base/Regex.h"
#include "base/Text.h"
#include "tests/support/IrregularFile.h"

#include <atomic>
#include <sys/stat.h>
#include <syslog.h>
#include <system_error>
#include <thread>

using namespace std::chrono_literals;
using orvane::DiagnosticsTesting::setClock;
namespace Log = orvane::Log;

namespace {

// Counts from the Unix epoch, so at(0) is the moment printed as 1970-01-01T00:00:00.000Z.
std::chrono::system_clock::time_point at(int64_t milliseconds)
{
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(milliseconds));
}

class LogLineTest : public test::LogTest {};

TEST_F(LogLineTest, EachLevelWritesItsLineAndJournalEntry)
{
    setClock([] { return at(1'740'832'496'789); }); // 2025-03-01T12:34:56.789Z
    struct Case {
        // A plain function pointer is enough because the lambdas below capture nothing; they also
        // hide the extra policy argument that the error case passes.
        void (*write)(std::string_view);
        std::string line;
        int priority;
    };
    const Case cases[] = {
        {[](std::string_view m) { Log::info(m); }, "2025-03-01T12:34:56.789Z [INFO] первое\n", LOG_INFO},
        {[](std::string_view m) { Log::warn(m); }, "2025-03-01T12:34:56.789Z [WARN] первое\n", LOG_WARNING},
        {[](std::string_view m) { Log::error(m, orvane::ErrorReporter::Policy::never); },
         "2025-03-01T12:34:56.789Z [ERROR] первое\n", LOG_ERR},
    };
    std::string expected;
    for (const auto& c : cases) {
        // The journal is emptied before each write so that exactly one entry can be expected,
        // while the file keeps growing and is compared as a whole after the loop.
        orvane::DiagnosticsTesting::clearUnifiedLog();
        c.write("первое");
        expected += c.line;
        auto entries = orvane::DiagnosticsTesting::unifiedLogEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].priority, c.priority);
        // The journal entry carries the level as its priority and the bare text as its message;
        // the time and the [INFO] style tag belong to the file only.
        EXPECT_EQ(entries[0].message, "первое");
    }
    EXPECT_EQ(logText(), expected);
}

// The file keeps the home path as it was logged, and tail() replaces it on reading. Split at line
// feeds the file has three pieces: the one ending in раз, the one with the path, and the empty
// piece after the last feed. The last two therefore give just the second line with its line feed.
TEST_F(LogLineTest, MessageIsWrittenUnchangedEvenWithLineFeedsAndHomePaths)
{
    setClock([] { return at(0); });
    Log::info("раз\nдва /home/anna/x");
    EXPECT_EQ(logText(), "1970-01-01T00:00:00.000Z [INFO] раз\nдва /home/anna/x\n");
    EXPECT_EQ(Log::tail(2), "два ~/x\n");
}

TEST_F(LogLineTest, WarnOnceWritesEachTextOnce)
{
    Log::warnOnce("одно");
    Log::warnOnce("одно");
    Log::warnOnce("другое");
    std::string text = logText();
    // The pattern runs from the level tag to the line feed, so it counts whole messages and not a
    // text that merely begins the same way.
    EXPECT_EQ(base::Regex(R"(\[WARN\] одно\n)").allMatches(text).size(), 1u);
    EXPECT_EQ(base::Regex(R"(\[WARN\] другое\n)").allMatches(text).size(), 1u);
}

TEST_F(LogLineTest, BaseSinkReachesTheLog)
{
    Log::installAsBaseSink();
    base::log(base::LogLevel::warning, "из ядра");
    // The sink is taken out again so that later tests in this process do not send base::log output
    // to this log.
    base::installLogSink(nullptr);
    EXPECT_NE(logText().find("[WARN] из ядра\n"), std::string::npos);
}

// The fixture has already chosen another folder, so the default is asked for directly instead of
// being read from fileURL().
TEST_F(LogLineTest, UnderTestsTheDefaultFolderIsTheTemporaryOne)
{
    ASSERT_TRUE(Log::isUnderTests());
    auto folder = orvane::DiagnosticsTesting::defaultLogDirectory().string();
    EXPECT_TRUE(folder.starts_with(std::filesystem::temp_directory_path().string())) << folder;
    EXPECT_TRUE(folder.ends_with("TestLogs")) << folder;
}

// --- rotation

class LogRotationTest : public test::LogTest {};

TEST_F(LogRotationTest, RotatesOnlyPastTwoMillionBytesAndReplacesTheOlderGeneration)
{
    // With the line feed added below, the file is exactly 2,000,000 bytes, the largest size that
    // is still appended to.
    std::string filler(2'000'000 - 1, 'x');
    dir.write(Log::fileURL().filename().string(), filler + "\n");
    dir.write(Log::olderFileURL().filename().string(), "прежнее поколение\n");

    Log::info("a"); // 2,000,000 bytes is not too big: appended
    std::string grown = logText();
    ASSERT_GT(grown.size(), 2'000'000u);
    EXPECT_TRUE(grown.ends_with("[INFO] a\n"));

    Log::info("b"); // now too big: rotated first
    EXPECT_TRUE(logText().ends_with("[INFO] b\n"));
    EXPECT_EQ(logText().find("[INFO] a"), std::string::npos);
    // The older file must equal the whole grown file, which also shows that its previous content
    // was replaced and not extended.
    EXPECT_EQ(readAll(Log::olderFileURL()), grown);
}

TEST_F(LogRotationTest, RotatesOnlyPastSevenDays)
{
    Log::info("первая");
    // The file has to exist on disk before its creation time can be asked for.
    Log::flush();
    auto created = orvane::DiagnosticsTesting::creationTime(Log::fileURL());
    if (!created)
        GTEST_SKIP() << "the file system records no creation time";

    // Seven days are 7 × 86,400 = 604,800 seconds. At exactly that age the line still goes to the
    // same file; one second more, set further down, moves the file aside before the third line is
    // written.
    setClock([created] { return *created + 604'800s; });
    Log::info("вторая");
    EXPECT_NE(logText().find("первая"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Log::olderFileURL()));

    setClock([created] { return *created + 604'801s; });
    Log::info("третья");
    std::string text = logText();
    EXPECT_EQ(text.find("первая"), std::string::npos);
    EXPECT_NE(text.find("третья"), std::string::npos);
    EXPECT_NE(readAll(Log::olderFileURL()).find("вторая"), std::string::npos);
}

TEST_F(LogRotationTest, FirstAppendCreatesTheFile)
{
    ASSERT_FALSE(std::filesystem::exists(Log::fileURL()));
    Log::info("первая");
    EXPECT_TRUE(logText().ends_with("[INFO] первая\n"));
    EXPECT_FALSE(std::filesystem::exists(Log::olderFileURL()));
}

TEST_F(LogRotationTest, FolderAndFilesAreTheUsersOnly)
{
    namespace fs = std::filesystem;
    // This folder does not exist yet, so the permissions checked below are those the log gives to
    // a folder and a file it creates itself.
    orvane::DiagnosticsTesting::useLogDirectory(dir / "fresh");
    Log::info("промпт пользователя");
    Log::flush();
    EXPECT_EQ(fs::status(dir / "fresh").permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(Log::fileURL()).permissions(), fs::perms(0600));

    // Files an older version left open to everyone are tightened when the log takes the folder.
    const auto current = dir.write("loose/" + Log::fileURL().filename().string(), "старое\n");
    const auto older = dir.write("loose/" + Log::olderFileURL().filename().string(), "прежнее\n");
    fs::permissions(dir / "loose", fs::perms(0755));
    for (const auto& file : {current, older})
        fs::permissions(file, fs::perms(0644));
    // Nothing is logged after this call: choosing the folder must be enough to tighten it and both
    // generations.
    orvane::DiagnosticsTesting::useLogDirectory(dir / "loose");
    EXPECT_EQ(fs::status(dir / "loose").permissions(), fs::perms(0700));
    for (const auto& file : {current, older})
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600)) << file;
}

TEST_F(LogRotationTest, ALogThatCannotBeOpenedIsNeverReplaced)
{
    // A FIFO without a reader refuses a non-blocking open for writing.
    ASSERT_EQ(mkfifo(Log::fileURL().c_str(), 0644), 0);
    Log::info("потерянная строка");
    Log::flush();
    struct stat info {};
    // The FIFO must still be there after the flush: failing to open the log costs the line, but is
    // no reason to move the file aside or create a new one.
    ASSERT_EQ(stat(Log::fileURL().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(LogRotationTest, ManyThreadsWriteWholeLinesAndLoseNone)
{
    // A line here takes at most 74 bytes, so 8 × 2,000 lines stay under 1.2 million bytes, below
    // the 2,000,000 where rotation starts. Much larger numbers would rotate the file, and the
    // count of lines read back would no longer match.
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 2'000;
    // Only the difference is compared, so lines counted earlier do not matter.
    auto before = orvane::DiagnosticsTesting::appendedLines();
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i)
                Log::info("поток " + std::to_string(t) + " строка " + std::to_string(i) + " конец");
        });
    }
    for (auto& writer : writers)
        writer.join();
    std::string text = logText();
    EXPECT_EQ(orvane::DiagnosticsTesting::appendedLines() - before, uint64_t(kThreads * kLinesEach));

    base::Regex shape(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[INFO\] поток (\d+) строка (\d+) конец$)");
    // Holds the line number expected next from each thread. Threads may interleave freely, but a
    // gap, a repeat or a swap within one thread breaks the sequence.
    std::vector<int> next(kThreads, 0);
    size_t lines = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A piece without a closing line feed would be a line cut short, so it fails the test.
        ASSERT_NE(end, std::string::npos);
        std::string_view line(text.data() + start, end - start);
        auto match = shape.firstMatch(line);
        ASSERT_TRUE(match) << line;
        int thread = int(*base::parseInt(match->group(line, 1)));
        int index = int(*base::parseInt(match->group(line, 2)));
        EXPECT_EQ(index, next[thread]) << "thread " << thread; // each thread's order kept
        next[thread] = index + 1;
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, size_t(kThreads * kLinesEach));
}

// --- the end of the file

class LogTailTest : public test::LogTest {};

TEST_F(LogTailTest, LastLinesOfAFile)
{
    std::string thousand;
    for (int i = 1; i <= 1000; ++i)
        thousand += "строка " + std::to_string(i) + "\n";
    auto file = dir.write("thousand.log", thousand);
    std::string last299;
    for (int i = 702; i <= 1000; ++i)
        last299 += "строка " + std::to_string(i) + "\n";

    struct Case {
        size_t lines;
        size_t window;
        std::string expected;
    };
    const Case cases[] = {
        {300, 96'000, last299},
        {0, 96'000, ""},
        {1, 96'000, ""},
        {2, 96'000, "строка 1000\n"},
        {5000, 96'000, thousand},             // shorter than the window: nothing dropped
        {5000, 40, "строка 999\nстрока 1000\n"}, // the window's partial first line is dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log::tail(file, c.lines, c.window), c.expected) << c.lines << " " << c.window;
}

TEST_F(LogTailTest, WindowStartingInsideACharacterGivesValidText)
{
    // One long line of two-byte letters: the window starts in the middle of one, and with no line
    // feed to cut at, the broken piece becomes a replacement character.
    auto file = dir.write("cyrillic.log", std::string(2'000, 'x') + std::string("жжжжжжжжжж"));
    // Seven bytes hold the last three letters, two bytes each, and the second byte of the letter
    // before them.
    auto tail = Log::tail(file, 10, 7);
    ASSERT_TRUE(tail);
    EXPECT_TRUE(base::isValidUtf8(*tail));
    EXPECT_EQ(*tail, "\xEF\xBF\xBDжжж");
}

// Nothing to read gives nothing, and a pipe in the log's place is not waited on.
TEST_F(LogTailTest, MissingEmptyOrIrregularFileGivesNothing)
{
    std::vector<std::pair<std::string, std::filesystem::path>> files = {
        {"missing", dir / "missing.log"},
        {"empty", dir.write("empty.log", "")},
    };
    for (const test::IrregularFile& kind : test::irregularFiles()) {
        const auto file = dir / (std::string(kind.name) + ".log");
        ASSERT_TRUE(kind.make(file));
        files.emplace_back(kind.name, file);
    }
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        // There are two layers of optional: the outer one is empty if the read blocked, the inner
        // one if the log had nothing to give. An empty file gives no value at all, unlike a limit
        // of 0 on a file with content, which gives an empty string.
        const auto tail = test::readUnlessBlocked(file, [&] { return Log::tail(file, 10, 96'000); });
        ASSERT_TRUE(tail) << "reading the log blocked";
        EXPECT_EQ(*tail, std::nullopt);
    }
}

// --- describing errors

class OwnError : public base::Error {
public:
    OwnError() : Error("Ошибка для людей") {}
    std::string logDescription() const override { return "own.tag"; }
};

TEST(LogDescribe, OwnErrorsGiveTheirTagAndOthersTheirCategoryAndCode)
{
    EXPECT_EQ(Log::describe(OwnError()), "own.tag");
    EXPECT_EQ(Log::describe(std::system_error(ENOENT, std::generic_category())), "generic#2");
    try {
        try {
            throw std::system_error(EACCES, std::generic_category());
        } catch (...) {
            // Must be called inside the handler, because it attaches the exception being handled
            // there. The outer error is described first and the nested one follows in parentheses.
            std::throw_with_nested(std::system_error(EIO, std::system_category()));
        }
    } catch (const std::exception& error) {
        EXPECT_EQ(Log::describe(error), "system#5 (generic#13)");
    }
    EXPECT_EQ(Log::describe(std::make_exception_ptr(std::runtime_error("сбой"))), "std::runtime_error: сбой");
}

} // namespace
