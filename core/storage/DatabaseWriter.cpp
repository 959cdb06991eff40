#include "core/storage/DatabaseWriter.h"

#include "base/PercentEncoding.h"
#include "core/storage/DatabaseError.h"

#include <sqlite3.h>

#include <thread>

namespace lexora {

namespace {

// Switching the journal mode takes the file's exclusive lock and SQLite answers a competing
// connection (another process opening the same new file) with SQLITE_BUSY at once, without the
// busy handler: wait for it here as the busy time-out would.
std::optional<std::string> switchToWal(Connection& connection)
{
    auto deadline = std::chrono::steady_clock::now() + DatabaseWriter::kBusyTimeout;
    for (;;) {
        try {
            return connection.fetchText("PRAGMA journal_mode = WAL");
        } catch (const DatabaseError& error) {
            if (error.code() != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

void DatabaseWriter::configure(Connection& connection, bool wal)
{
    connection.setBusyTimeout(kBusyTimeout);
    if (wal) {
        // journal_mode is a property of the file; synchronous belongs to each connection.
        if (sqlite3_db_readonly(connection.handle(), "main") == 0) {
            auto mode = switchToWal(connection);
            if (mode != "wal")
                throw DatabaseError(SQLITE_ERROR, SQLITE_ERROR,
                    "write-ahead log refused, journal mode " + mode.value_or("?"));
        }
        connection.execute("PRAGMA synchronous = NORMAL");
    }
    connection.execute("PRAGMA foreign_keys = ON");
    // SQLite's temporary files (a sort that outgrows its cache, a temporary index) go to the
    // shared /var/tmp, and the user's text with them: they stay in memory instead.
    connection.execute("PRAGMA temp_store = MEMORY");
}

// --- DatabasePool

DatabasePool::DatabasePool(std::string path)
    : path_(std::move(path))
{
    writer_ = std::make_unique<Connection>(path_, Connection::Mode::readWrite);
    configure(*writer_, true);
}

bool DatabasePool::isReadOnly() const { return sqlite3_db_readonly(writer_->handle(), "main") == 1; }

DatabasePool::~DatabasePool()
{
    idleReaders_.clear();
    writer_.reset();
}

void DatabasePool::withWriter(const std::function<void(Connection&)>& body)
{
    // A write from inside a write on the same thread already holds the writer.
    if (writerOwner_.load() == std::this_thread::get_id()) {
        body(*writer_);
        return;
    }
    std::lock_guard lock(writerMutex_);
    writerOwner_.store(std::this_thread::get_id());
    struct Release {
        std::atomic<std::thread::id>& owner;
        ~Release() { owner.store({}); }
    } release{writerOwner_};
    body(*writer_);
}

void DatabasePool::writeImpl(const std::function<void(Connection&)>& body)
{
    withWriter([&](Connection& writer) { writer.transaction([&] { body(writer); }); });
}

void DatabasePool::exclusive(const std::function<void(Connection&)>& body) { withWriter(body); }

std::unique_ptr<Connection> DatabasePool::takeReader()
{
    {
        std::unique_lock lock(readersMutex_);
        readerFree_.wait(lock, [&] { return !idleReaders_.empty() || openReaders_ < kMaxReaders; });
        if (!idleReaders_.empty()) {
            auto reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return reader;
        }
        ++openReaders_;
    }
    try {
        auto reader = std::make_unique<Connection>(path_, Connection::Mode::readOnly);
        configure(*reader, true);
        return reader;
    } catch (...) {
        std::lock_guard lock(readersMutex_);
        --openReaders_;
        readerFree_.notify_one();
        throw;
    }
}

void DatabasePool::giveBack(std::unique_ptr<Connection> reader)
{
    std::lock_guard lock(readersMutex_);
    idleReaders_.push_back(std::move(reader));
    readerFree_.notify_one();
}

void DatabasePool::readImpl(const std::function<void(Connection&)>& body)
{
    auto reader = takeReader();
    struct GiveBack {
        DatabasePool& pool;
        std::unique_ptr<Connection>& reader;
        ~GiveBack() { pool.giveBack(std::move(reader)); }
    } giveBack{*this, reader};
    reader->readTransaction([&] { body(*reader); });
}

// --- DatabaseQueue

DatabaseQueue::DatabaseQueue()
{
    connection_ = std::make_unique<Connection>(":memory:", Connection::Mode::readWrite);
    configure(*connection_, false);
}

DatabaseQueue::DatabaseQueue(const std::filesystem::path& file)
    : DatabaseQueue()
{
    // In exclusive mode SQLite keeps a write-ahead log's index in this process's memory instead of
    // the -shm file, which a read-only folder may lack and cannot get; only the VFS without locks
    // lets a file opened for reading take that mode. Where the -shm file is missing no other
    // connection is writing, so no lock is missed. Without a log the file alone is the database.
    std::error_code unknown;
    const bool hasLog = std::filesystem::exists(file.string() + "-wal", unknown);
    Connection source("file:" + base::percentEncoded(file.string(), "/")
            + (hasLog ? "?mode=ro&vfs=unix-none" : "?immutable=1"),
        Connection::Mode::readOnly);
    if (hasLog)
        source.execute("PRAGMA locking_mode = EXCLUSIVE");
    sqlite3* target = connection_->handle();
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source.handle(), "main");
    if (!backup)
        throw DatabaseError(
            sqlite3_errcode(target), sqlite3_extended_errcode(target), sqlite3_errmsg(target));
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DatabaseError(rc, rc, sqlite3_errstr(rc));
    connection_->execute("PRAGMA query_only = ON");
}

DatabaseQueue::~DatabaseQueue() = default;

void DatabaseQueue::writeImpl(const std::function<void(Connection&)>& body)
{
    std::lock_guard lock(mutex_);
    connection_->transaction([&] { body(*connection_); });
}

void DatabaseQueue::readImpl(const std::function<void(Connection&)>& body)
{
    std::lock_guard lock(mutex_);
    connection_->readTransaction([&] { body(*connection_); });
}

void DatabaseQueue::exclusive(const std::function<void(Connection&)>& body)
{
    std::lock_guard lock(mutex_);
    body(*connection_);
}

} // namespace lexora
