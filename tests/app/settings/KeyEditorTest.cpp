/*
 * Runs KeyEditor::save() against the fixture's in-memory secret store and checks the outcome, the
 * key left in the store and the message for that outcome. One test walks a table of stored key,
 * typed text and rule for a blank field; the other makes the store unreadable. Preparing a case
 * goes through the same store, so the order in which failures are switched on and off matters.
 */
#include "app/settings/KeyEditor.h"

#include "tests/app/settings/PageTesting.h"

using namespace lexora;
using Outcome = KeyEditor::Outcome;
using Blank = KeyEditor::Blank;

namespace {

class KeyEditorTest : public test::PageTest { };

} // namespace

TEST_F(KeyEditorTest, WritesOnlyARealChangeAndReportsWhatHappened)
{
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::string typed;
        Blank blank;
        // Makes writes and removals fail alike, so one flag serves both refused cases.
        bool storeFails;
        Outcome outcome;
        std::string after;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"blank keeps the key", "sk-old", " \t\n", Blank::keep, false, Outcome::blank, "sk-old",
            std::nullopt},
        {"blank removes the key", "sk-old", "  ", Blank::remove, false, Outcome::removed, "<none>",
            KeyEditor::kRemoved},
        {"blank without a key", std::nullopt, "", Blank::remove, false, Outcome::removed, "<none>",
            KeyEditor::kRemoved},
        {"same key, spaces around", "sk-old", "  sk-old\n", Blank::keep, false, Outcome::unchanged, "sk-old",
            KeyEditor::kSaved},
        {"new key stored trimmed", "sk-old", "\tsk-new \n", Blank::keep, false, Outcome::saved, "sk-new",
            KeyEditor::kSaved},
        {"first key", std::nullopt, "sk-new", Blank::remove, false, Outcome::saved, "sk-new",
            KeyEditor::kSaved},
        {"refused write", "sk-old", "sk-new", Blank::keep, true, Outcome::failed, "sk-old",
            KeyEditor::kFailed},
        {"refused removal", "sk-old", "", Blank::remove, true, Outcome::failed, "sk-old", KeyEditor::kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left failures on, and they would also refuse the write that
        // prepares this case.
        secrets.failStores(false);
        secrets.failRemoves(false);
        Keychain::write(AppModel::kKeyAccount, c.stored.value_or(""));
        secrets.failStores(c.storeFails);
        secrets.failRemoves(c.storeFails);
        // Counted after the preparation, so that only calls made by save() can change it.
        size_t calls = secrets.callCount();
        EXPECT_EQ(KeyEditor::save(c.typed, c.blank), c.outcome);
        if (c.outcome == Outcome::blank) {
            EXPECT_EQ(secrets.callCount(), calls) << "a blank field that keeps the key touches nothing";
        }
        EXPECT_EQ(storedKey(), c.after);
        EXPECT_EQ(KeyEditor::message(c.outcome), c.message);
    }
}

TEST_F(KeyEditorTest, ABlankFieldRemovesNothingWhileTheStoreCannotBeRead)
{
    Keychain::write(AppModel::kKeyAccount, "sk-old");
    secrets.failLookups(true);
    // Even with Blank::remove, a failed lookup has to end in unreadable and not in removed.
    EXPECT_EQ(KeyEditor::save("", Blank::remove), Outcome::unreadable);
    EXPECT_EQ(KeyEditor::message(Outcome::unreadable), KeyEditor::kReadFailed);
    // storedKey() reads through the same store, so lookups must work again before the key is
    // checked.
    secrets.failLookups(false);
    EXPECT_EQ(storedKey(), "sk-old");
}
