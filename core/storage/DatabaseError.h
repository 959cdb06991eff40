#pragma once

#include "base/Error.h"

#include <string>

namespace lexora {

// A failure reported by SQLite: its primary and extended result codes and its message.
// `what()` is the reason in Russian that the stores append to their "Не удалось …" sentences;
// SQLite's own message goes to the log (`logDescription`).
class DatabaseError : public base::Error {
public:
    DatabaseError(int code, int extendedCode, std::string message, std::string sql = {});

    int code() const { return code_; }
    int extendedCode() const { return extendedCode_; }
    const std::string& message() const { return message_; }
    // The statement that failed, when there was one.
    const std::string& sql() const { return sql_; }

    std::string logDescription() const override;

private:
    int code_;
    int extendedCode_;
    std::string message_;
    std::string sql_;
};

} // namespace lexora
