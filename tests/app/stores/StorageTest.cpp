/*
 * Checks how the storage opens its database and what the user reads when opening or saving goes
 * wrong. Opening ends in one of three ways here: a writable file, a read-only view that still
 * shows the user's content, or a database in memory when the file cannot be read. A failed save
 * sets the error sentence and leaves the stored row as it was, while a failed read quietly gives
 * the key's default and reports the failure in its result. The sentence from opening is also kept
 * apart in openingError, so later failures do not replace it. Several tests compare log counts
 * before and after, because the log carries lines from earlier work.
 */
#include "app/runtime/RunMode.h"
#include "app/stores/JsonSettingKey.h"
#include "app/stores/SettingKeys.h"
#include "tests/app/stores/StoreTesting.h"
#include "app/stores/SnippetsStore.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/Requirement.h"
#include "tests/support/SmallFilesystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

using namespace lexora;

namespace {

// Sets an environment variable for the length of a scope and puts the old state back at its end.
// The variable belongs to the whole process, so other code sees the value as long as the object
// lives.
struct EnvironmentValue {
    EnvironmentValue(const char* name, const std::string& value)
        : name(name)
    {
        // The old text is copied before setenv runs, because the pointer from getenv may stop
        // being valid once the variable changes.
        if (const char* old = std::getenv(name))
            saved = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentValue()
    {
        // An empty optional means the variable was not set. It is removed again then, since a
        // variable set to empty text is not the same as an absent one.
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name;
    std::optional<std::string> saved;
};

// A reason the user reads holds no English word (a file's path may stand in it).
bool saysNothingInEnglish(const std::string& text)
{
    // Splits on whitespace, so a path that contains spaces is excused just for the pieces that
    // have a slash in them.
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word.find('/') != std::string::npos)
            continue;
        // One Latin letter in a word is let through, two are not: "SQLite" fails with six. The
        // bytes of Cyrillic text are not letters in the default C locale. The cast is needed
        // because isalpha must not be given a negative char.
        if (std::ranges::count_if(word, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) > 1)
            return false;
    }
    return true;
}

} // namespace

TEST(Storage, TestAndScreenshotRunsNeverTouchTheFile)
{
    test::TempDir dir;
    // Points the default data folder into the temporary directory, so the check for the "Lexora"
    // folder looks where an ordinary run would create it.
    EnvironmentValue dataHome("XDG_DATA_HOME", dir.path().string());
    // Each flag is tried alone, so either one by itself has to keep the storage away from the
    // disk.
    for (auto [underTests, snapshot] : {std::pair{true, false}, std::pair{false, true}}) {
        RunMode::Override mode(underTests, snapshot);
        auto storage = Storage::openDefault();
        EXPECT_FALSE(storage->error().get());
        EXPECT_EQ(storage->value(SettingKeys::currencies()), (std::vector<std::string>{"EUR", "USD", "RUB"}));
        storage->saveSetting("language", "en");
        EXPECT_FALSE(std::filesystem::exists(dir / "Lexora"));
    }
    // The same steps with both flags off do create the file. Without this half, the checks above
    // would also pass if the path were wrong.
    RunMode::Override ordinary(false, false);
    auto storage = Storage::openDefault();
    storage->saveSetting("language", "en");
    EXPECT_TRUE(std::filesystem::exists(dir / "Lexora" / "lexora.sqlite"));
    // A second storage reads the value back, which shows it reached the file and not just the
    // first storage's memory.
    EXPECT_EQ(Storage::openDefault()->db().setting("language"), "en");
}

TEST(Storage, AnUnreadableFileFallsBackToMemoryWithTheSentence)
{
    test::TempDir dir;
    // Filler of this kind is not an SQLite database, which must begin with a fixed header.
    dir.write("Lexora/lexora.sqlite", std::string(8192, 'z'));
    // Each call opens the folder anew, so the test can compare what one storage saved with what
    // the next one finds.
    auto open = [&] { return Storage::open(false, dir / "Lexora"); };
    auto storage = open();
    ASSERT_TRUE(storage->error().get());
    EXPECT_TRUE(test::errorText(*storage).starts_with(
        "База данных не открылась, изменения не сохранятся до перезапуска: "))
        << test::errorText(*storage);
    EXPECT_GE(test::StorageFixture::logged("База не открылась, работаем без сохранения: "), 1);
    // It works, in memory only.
    storage->saveSetting("language", "en");
    EXPECT_EQ(storage->db().setting("language"), "en");
    // The database in memory comes with actions in it, so the program is usable even without its
    // file.
    EXPECT_FALSE(storage->db().actions().empty());
    // The second open fails in the same way and gets a memory database of its own, so the language
    // saved by the first is gone.
    EXPECT_EQ(open()->db().setting("language"), std::nullopt);
}

TEST(Storage, AReadOnlyFolderKeepsTheUsersContentAndSaysSo)
{
    test::TempDir dir;
    const auto folder = dir / "Lexora";
    const Snippet snippet{base::newUUID(), "sig", "С уважением", true};
    {
        // The content has to be stored while the folder can still be written to; the scope lets go
        // of this database before the folder is made read-only.
        auto writable = AppDatabase::open(folder);
        writable->save(snippet);
        writable->setSetting("language", "ru");
    }
    test::ReadOnlyFolder readOnly(folder);
    // If the folder could still be written to, the remaining checks would prove nothing, so the
    // test stops here.
    ASSERT_TRUE(readOnly.holds());

    const long before = test::StorageFixture::logged("База открыта только для чтения: ");
    auto storage = Storage::open(false, folder);
    const std::string opening = "База данных открыта только для чтения, изменения не сохранятся: ";
    EXPECT_TRUE(test::errorText(*storage).starts_with(opening)) << test::errorText(*storage);
    ASSERT_TRUE(storage->openingError());
    EXPECT_TRUE(storage->openingError()->starts_with(opening)) << "for the notice at launch";
    EXPECT_EQ(test::StorageFixture::logged("База открыта только для чтения: "), before + 1);
    EXPECT_TRUE(std::ranges::count(storage->db().snippets(), snippet)) << "the user's content is there";

    // What is stored already needs no saving: the notice stays (settings assigned at launch).
    storage->saveSetting("language", "ru");
    // Saving a value equal to the stored one does not count as a failure, so the opening sentence
    // is still the current error.
    EXPECT_TRUE(test::errorText(*storage).starts_with(opening)) << test::errorText(*storage);
    storage->saveSetting("language", "en");
    // A value that differs does need a write. Its failure replaces the current error, while
    // openingError keeps the sentence from the start.
    EXPECT_EQ(test::errorText(*storage), "Не удалось сохранить настройку: база данных открыта только для чтения");
    EXPECT_TRUE(storage->openingError()->starts_with(opening));
}

// A disk with no room left at the start: the user's content is there, the notice and each failed
// save name the lack of space, and once there is room again the next save reaches the file.
TEST(Storage, AFullDiskAtTheStartIsNamedAndTheStoreWritesOnceThereIsRoom)
{
    test::SmallFilesystem disk;
    LEXORA_REQUIRE(disk.isMounted(), "mounting a small tmpfs takes root");
    const auto folder = disk.path() / "Lexora";
    const Snippet snippet{base::newUUID(), "sig", "С уважением", true};
    // The snippet must be in the file before the disk is filled, since there is no room for it
    // afterwards.
    AppDatabase::open(folder)->save(snippet);
    disk.fill();

    auto storage = Storage::open(false, folder);
    const std::string notice = storage->openingError().value_or("<none>");
    // The lack of space may be named anywhere in the notice, so the text is searched and not
    // compared from its start.
    EXPECT_NE(notice.find("на диске не осталось места"), std::string::npos) << notice;
    EXPECT_TRUE(std::ranges::count(storage->db().snippets(), snippet)) << "the user's content is there";
    storage->saveSetting("language", "en");
    EXPECT_EQ(test::errorText(*storage), "Не удалось сохранить настройку: на диске не осталось места");

    disk.makeRoom();
    // The same storage object is used after room is made; it does not have to be opened again to
    // start writing.
    storage->saveSetting("language", "en");
    // A successful save does not clear the earlier sentence, so the text alone cannot show
    // success. The reopened database below does that.
    EXPECT_EQ(test::errorText(*storage), "Не удалось сохранить настройку: на диске не осталось места")
        << "no new failure";
    SnippetsStore snippets(*storage);
    EXPECT_TRUE(snippets.save(Snippet{base::newUUID(), "new", "после", true}));
    auto reopened = AppDatabase::open(folder);
    EXPECT_EQ(reopened->setting("language"), "en");
    // The counts match only if the snippet saved through the store has also reached the file.
    EXPECT_EQ(reopened->snippets().size(), storage->db().snippets().size());
}

// A run killed with its write-ahead log not yet folded into the file, the folder then read-only
// (a read-only mount), with and without the log's -shm index: every committed snippet is there,
// the launch notice says the base is read-only, and the copy read to get there is gone.
TEST(Storage, ADatabaseLeftByAKillOnAReadOnlyMountShowsEveryCommitAndSaysSo)
{
    for (bool withIndex : {true, false}) {
        // Names the variant in a failure message, since both pass through the same checks.
        SCOPED_TRACE(withIndex ? "with -shm" : "without -shm");
        test::TempDir dir;
        const auto folder = dir / "Lexora";
        size_t snippets = 0;
        {
            auto running = AppDatabase::open(dir / "running");
            for (int i = 0; i < 40; ++i)
                running->save(Snippet{base::newUUID(), "s" + std::to_string(i), "текст", true});
            // The count is read back rather than assumed to be 40, so snippets the database may
            // already hold are included.
            snippets = running->snippets().size();
            // What the kill leaves: the files as they are while the program still runs.
            std::filesystem::create_directory(folder);
            // The copy is made while the database is open. Closing the last connection makes
            // SQLite fold the log into the main file and delete it, and there would be nothing
            // left to recover.
            for (const char* name : {"lexora.sqlite", "lexora.sqlite-wal", "lexora.sqlite-shm"})
                if (withIndex || std::string_view(name) != "lexora.sqlite-shm")
                    std::filesystem::copy_file(dir / "running" / name, folder / name);
        }
        // An empty log would mean that the main file already holds every commit, and the test
        // would pass without touching the case it is for.
        ASSERT_GT(std::filesystem::file_size(folder / "lexora.sqlite-wal"), 0u);
        test::ReadOnlyFolder readOnly(folder);
        ASSERT_TRUE(readOnly.holds());
        // Directs temporary files into a folder of this test, so that a copy left behind can be
        // found at the end. It has to be set before the storage opens.
        EnvironmentValue temporary("TMPDIR", (dir / "tmp").string());
        std::filesystem::create_directory(dir / "tmp");

        auto storage = Storage::open(false, folder);
        const std::string notice = storage->openingError().value_or("<none>");
        EXPECT_TRUE(notice.starts_with("База данных открыта только для чтения, изменения не сохранятся: "))
            << notice;
        EXPECT_TRUE(saysNothingInEnglish(notice)) << notice;
        // Equal counts mean that commits still sitting in the log were read too, with or without
        // its index.
        EXPECT_EQ(storage->db().snippets().size(), snippets);
        storage->saveSetting("language", "en");
        EXPECT_TRUE(test::errorText(*storage).starts_with("Не удалось сохранить настройку: "))
            << test::errorText(*storage);
        EXPECT_TRUE(saysNothingInEnglish(test::errorText(*storage))) << test::errorText(*storage);
        // (The tests' own log may live there too.)
        for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp"))
            EXPECT_FALSE(entry.path().filename().string().starts_with("lexora-")) << "left behind";
    }
}

TEST(Storage, ValuesFallBackToTheKeyDefault)
{
    test::StorageFixture f;
    // The row text for one reading of the currencies; nullopt means that no row is written.
    struct Case {
        const char* row;
        std::optional<std::string> text;
        std::vector<std::string> currencies;
    } cases[] = {
        {"missing", std::nullopt, {"EUR", "USD", "RUB"}},
        {"trimmed and upper-cased", " usd ,\teur,, rub\t", {"USD", "EUR", "RUB"}},
        {"empty text is an empty list", "", {}},
        {"line breaks are not trimmed", "usd\n", {"USD\n"}},
    };
    for (const Case& c : cases) {
        // Clears what the previous case stored, so "missing" really finds no row whatever the
        // order of the cases.
        f.sql("DELETE FROM setting");
        if (c.text)
            f.storage->saveSetting("currencies", *c.text);
        // In the second case spaces and tabs around each code go, the empty piece between the two
        // commas is dropped, and the order stays: USD, EUR, RUB. A line break is not trimmed, so
        // it remains part of the code "USD\n".
        EXPECT_EQ(f.storage->value(SettingKeys::currencies()), c.currencies) << c.row;
    }
    // A missing field, a field of the wrong type and text that is not JSON each give the whole
    // default spot; a usable x is not combined with a default top.
    for (const char* bad : {"{\"x\":0.1}", "{\"x\":\"1\",\"top\":0}", "nonsense"}) {
        f.storage->saveSetting("panel.spot", bad);
        EXPECT_EQ(f.storage->value(SettingKeys::panelSpot()), PanelSpot::defaultSpot()) << bad;
    }
    // The order of the fields does not matter, and an unknown field is ignored.
    f.storage->saveSetting("panel.spot", "{\"top\":0.75,\"x\":0.25,\"extra\":1}");
    EXPECT_EQ(f.storage->value(SettingKeys::panelSpot()), (PanelSpot{0.25, 0.75}));
    f.storage->saveSetting("emoji.usage", "{\"a\":1,\"b\":\"2\"}");
    EXPECT_TRUE(f.storage->value(SettingKeys::emojiUsage()).empty()) << "one bad count spoils the whole row";

    // A database that cannot answer gives the default too, silently.
    f.sql("DROP TABLE setting");
    // The result carries a failed flag beside the value, because the default alone looks the same
    // as a missing row. A caller that would write the value back needs to know the difference.
    auto reading = f.storage->read(SettingKeys::model());
    EXPECT_EQ(reading.value, "latest:opus");
    EXPECT_TRUE(reading.failed);
    EXPECT_FALSE(f.storage->error().get());
}

TEST(Storage, AFailedWriteIsLoggedAndShownOnce)
{
    test::StorageFixture f;
    // Stored before writes are refused, so that the last check has a known value to find
    // unchanged.
    f.storage->saveSetting("language", "ru");
    f.refuseWrites("setting");
    int told = 0;
    auto subscription = f.storage->error().subscribe([&](const auto&) { ++told; });
    long before = test::StorageFixture::logged("База: не удалось сохранить настройку: ");
    // Both saves fail with the same sentence. Subscribers hear of the first one, but each failure
    // gets its own line in the log.
    f.storage->saveSetting("language", "en");
    f.storage->saveSetting("language", "en");
    ASSERT_TRUE(f.storage->error().get());
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось сохранить настройку: "))
        << test::errorText(*f.storage);
    EXPECT_EQ(test::errorText(*f.storage), "Не удалось сохранить настройку: запись нарушает ограничение базы данных");
    EXPECT_EQ(told, 1) << "the same sentence again tells nobody";
    EXPECT_EQ(test::StorageFixture::logged("База: не удалось сохранить настройку: ") - before, 2);
    EXPECT_EQ(f.db().setting("language"), "ru");
}

TEST(Storage, AValueThatCannotBeEncodedIsAFailedSaveNotAnEmptyRow)
{
    test::StorageFixture f;
    // The first function decodes and the second encodes; this encoder gives no text for any value,
    // which forces the failure.
    SettingKey<int> key{"counter", 0, [](const std::string&) { return std::optional<int>(1); },
        [](const int&) { return std::optional<std::string>(); }};
    // Saving by row name stores the text as it is, so the row can be filled without the key's
    // encoder.
    f.storage->saveSetting("counter", "41");
    // With no text to write, the row must keep 41 rather than become empty or take the key's
    // default of 0.
    f.storage->saveSetting(key, 42);
    EXPECT_EQ(f.db().setting("counter"), "41");
    ASSERT_TRUE(f.storage->error().get());
    EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось сохранить настройку: "));
}

TEST(Storage, ANumberWithoutAJsonFormIsAFailedSaveNotADamagedRow)
{
    // JSON has no notation for either value, so a row written from them could not be read back as
    // the same number.
    const double nan = std::nan(""), inf = HUGE_VAL;
    // A key built on the general JSON helper is tested beside the panel spot, so the refusal is
    // checked for both ways of defining a key.
    auto ratio = jsonSettingKey<double>(
        "ratio", 1.0, [](const double& v) { return base::Json(v); },
        [](const base::Json& j) {
            return j.is_number() ? std::optional<double>(j.get<double>()) : std::nullopt;
        });
    // Holds the save to try and the row that it must leave alone.
    struct Case {
        const char* name;
        const char* row;
        std::function<void(Storage&)> save;
    } cases[] = {
        {"panel spot x NaN", "panel.spot",
            [&](Storage& s) {
                s.saveSetting(SettingKeys::panelSpot(), PanelSpot{nan, 0.2});
            }},
        {"panel spot top infinite", "panel.spot",
            [&](Storage& s) {
                s.saveSetting(SettingKeys::panelSpot(), PanelSpot{0.5, -inf});
            }},
        {"JSON key with an infinity", "ratio", [&](Storage& s) { s.saveSetting(ratio, inf); }},
    };
    for (const Case& c : cases) {
        test::StorageFixture f;
        // Plain text that would not decode as either value, used as a mark: it is still there just
        // when the refused save did not touch the row.
        f.storage->saveSetting(c.row, "kept");
        c.save(*f.storage);
        EXPECT_EQ(f.db().setting(c.row), "kept") << c.name;
        EXPECT_TRUE(test::errorText(*f.storage).starts_with("Не удалось сохранить настройку: ")) << c.name;
    }
}
