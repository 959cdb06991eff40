#pragma once

#include "base/Error.h"

#include <string>

struct sqlite3;

namespace lexora {

// A failure reported by SQLite: its primary and extended result codes and its message.
// `what()` is the reason in Russian that the stores append to their "Не удалось …" sentences;
// SQLite's own message goes to the log (`logDescription`).
class DatabaseError : public base::Error {
public:
    // `systemError`: the errno behind a failed file operation, 0 when none.
    DatabaseError(int code, int extendedCode, std::string message, std::string sql = {}, int systemError = 0);
    // The last failure of the connection `db`.
    static DatabaseError of(sqlite3* db, std::string sql = {});

    int code() const { return code_; }
    int extendedCode() const { return extendedCode_; }
    const std::string& message() const { return message_; }
    // The statement that failed, when there was one.
    const std::string& sql() const { return sql_; }
    // A write that found no room on the disk, whichever code SQLite gave it.
    bool isOutOfSpace() const;

    std::string logDescription() const override;

private:
    int code_;
    int extendedCode_;
    std::string message_;
    std::string sql_;
    int systemError_;
};

} // namespace lexora
