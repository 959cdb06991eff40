#pragma once

#include "core/storage/Connection.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace lexora {

// Access to one database: writes serialised in transactions, reads on a consistent snapshot.
class DatabaseWriter {
public:
    // How long a connection waits for a lock held by another one before failing.
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};

    virtual ~DatabaseWriter() = default;

    // Runs `body` in one transaction on the writer: committed when it returns, rolled back when
    // it throws. A write inside a write (same thread) is a savepoint of the outer transaction.
    template <class F> auto write(F&& body) -> std::invoke_result_t<F, Connection&>
    {
        return run(std::forward<F>(body), [this](const auto& fn) { writeImpl(fn); });
    }

    // Runs `body` on one snapshot of the last committed state.
    template <class F> auto read(F&& body) -> std::invoke_result_t<F, Connection&>
    {
        return run(std::forward<F>(body), [this](const auto& fn) { readImpl(fn); });
    }

    // Runs `body` on the writer with every other write held off, without opening a transaction:
    // the migrator opens one per migration.
    virtual void exclusive(const std::function<void(Connection&)>& body) = 0;

protected:
    virtual void writeImpl(const std::function<void(Connection&)>& body) = 0;
    virtual void readImpl(const std::function<void(Connection&)>& body) = 0;

    // The pragmas every connection runs with.
    static void configure(Connection& connection, bool wal);

private:
    template <class F, class Runner>
    static auto run(F&& body, Runner&& runner) -> std::invoke_result_t<F, Connection&>
    {
        using R = std::invoke_result_t<F, Connection&>;
        if constexpr (std::is_void_v<R>) {
            runner(std::function<void(Connection&)>([&](Connection& c) { body(c); }));
        } else {
            std::optional<R> result;
            runner(std::function<void(Connection&)>([&](Connection& c) { result.emplace(body(c)); }));
            return std::move(*result);
        }
    }
};

// A database file: one writer connection on which writes are serialised, and read-only reader
// connections that read concurrently with it (write-ahead log, synchronous NORMAL).
class DatabasePool final : public DatabaseWriter {
public:
    static constexpr size_t kMaxReaders = 5;

    // Creates the file when missing. Throws `DatabaseError` (for example for a file that is no
    // database).
    explicit DatabasePool(std::string path);
    ~DatabasePool() override;

    void exclusive(const std::function<void(Connection&)>& body) override;
    const std::string& path() const { return path_; }
    // True when SQLite could open the file for reading only (a read-only mount, a file without
    // write permission): every write then fails.
    bool isReadOnly() const;

protected:
    void writeImpl(const std::function<void(Connection&)>& body) override;
    void readImpl(const std::function<void(Connection&)>& body) override;

private:
    void withWriter(const std::function<void(Connection&)>& body);
    std::unique_ptr<Connection> takeReader();
    void giveBack(std::unique_ptr<Connection> reader);

    std::string path_;
    std::unique_ptr<Connection> writer_;
    std::mutex writerMutex_;
    std::atomic<std::thread::id> writerOwner_;

    std::mutex readersMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    size_t openReaders_ = 0;
};

// A private in-memory database on one connection; reads and writes take turns on it.
class DatabaseQueue final : public DatabaseWriter {
public:
    DatabaseQueue();
    // A copy in memory of the database file `file` with every committed transaction of its
    // write-ahead log, for reading only: every write throws. Reads without the log's -shm file
    // and writes nothing to disk. Throws `DatabaseError` when the file cannot be read.
    explicit DatabaseQueue(const std::filesystem::path& file);
    ~DatabaseQueue() override;

    void exclusive(const std::function<void(Connection&)>& body) override;

protected:
    void writeImpl(const std::function<void(Connection&)>& body) override;
    void readImpl(const std::function<void(Connection&)>& body) override;

private:
    std::unique_ptr<Connection> connection_;
    std::recursive_mutex mutex_;
};

} // namespace lexora
