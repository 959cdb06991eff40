#pragma once

#include "core/actions/AIAction.h"
#include "core/snippets/Snippet.h"
#include "core/storage/DatabaseMigrator.h"
#include "core/storage/DatabaseTime.h"
#include "core/storage/DatabaseWriter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lexora {

// The application database: AI actions, snippets, pinned emoji and settings rows. Every
// operation is synchronous, one read snapshot or one write transaction, and throws
// `DatabaseError` (or `base::Error` for a value it cannot encode); none logs or shows anything.
class AppDatabase {
public:
    // The wall clock of the writing operations; tests pass their own.
    using Clock = std::function<DatabaseTime()>;

    static constexpr const char* kFileName = "lexora.sqlite";

    // Migrates `writer`; throws the first migration error.
    explicit AppDatabase(std::unique_ptr<DatabaseWriter> writer, Clock clock = databaseNow);

    // $XDG_DATA_HOME/Lexora, else ~/.local/share/Lexora.
    static std::filesystem::path defaultFolder();
    // Opens (creating folder and file when needed) and migrates the file in `defaultFolder()`.
    static std::unique_ptr<AppDatabase> openDefault();
    static std::unique_ptr<AppDatabase> open(const std::filesystem::path& folder, Clock clock = databaseNow);
    // The file in `folder` for reading only, when it cannot be opened for writing. Each write
    // first tries to open it for writing again (the disk may have room again) and from then on
    // writes to it; while that fails, the write throws the lack of space when that is the cause,
    // else the error of a read-only database. Throws when the file is missing, unreadable or not
    // fully migrated.
    static std::unique_ptr<AppDatabase> openReadOnly(
        const std::filesystem::path& folder, Clock clock = databaseNow);
    // A migrated, seeded private database in memory.
    static std::unique_ptr<AppDatabase> inMemory(Clock clock = databaseNow);
    // "v1", "v2-readable-variables", "v3-auto-result-mode", built afresh.
    static DatabaseMigrator migrator(const Clock& clock = databaseNow);

    DatabaseWriter& writer() { return *writer_; }
    // Opened by `openReadOnly` and not yet opened for writing again.
    bool isReadOnly() const { return bool(reopen_); }

    // --- actions
    std::vector<AIAction> actions();
    void save(const AIAction& action);
    void deleteAction(const std::string& id);
    void reorderActions(const std::vector<std::string>& ids);

    // --- snippets
    // A snippet row a listing passed over: one of its values is not in the form the program
    // stores (a time that another tool wrote in its own form, say).
    struct PassedOverRow {
        std::string id;
        std::string keyword;
        std::string fault;
    };
    // The live snippets ordered by keyword; rows that do not read are added to `passedOver`.
    std::vector<Snippet> snippets(std::vector<PassedOverRow>* passedOver = nullptr);
    void save(const Snippet& snippet);
    void deleteSnippet(const std::string& id);

    // --- pinned emoji
    std::vector<std::string> pinnedEmoji();
    // Unpins a pinned emoji (false) or pins it after the last pin (true).
    bool togglePin(const std::string& emoji);
    void reorderPinned(const std::vector<std::string>& emoji);
    // Pins `emoji` when `pinFirst` and then gives the listed pins their positions, all in one
    // transaction.
    void placePinned(const std::string& emoji, bool pinFirst, const std::vector<std::string>& order);

    // --- settings
    std::optional<std::string> setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);

private:
    // The writer for a write: the file opened for writing again when it was read-only.
    DatabaseWriter& writable();
    void softDelete(const char* table, const std::string& id);
    bool togglePin(Connection& connection, const std::string& emoji, DatabaseTime now);
    void reorderPinned(Connection& connection, const std::vector<std::string>& emoji, DatabaseTime now);

    std::unique_ptr<DatabaseWriter> writer_;
    Clock clock_;
    std::function<std::unique_ptr<DatabaseWriter>()> reopen_;

    // The last listing's decoded payloads by row id, so unchanged rows are not parsed again.
    struct DecodedPayload {
        std::string payload;
        std::optional<AIAction> action;
    };
    std::mutex decodedMutex_;
    std::unordered_map<std::string, DecodedPayload> decoded_;
};

} // namespace lexora
