#include "core/storage/DatabaseError.h"

namespace lexora {

namespace {
std::string describe(int code, const std::string& message)
{
    return "SQLite error " + std::to_string(code) + ": " + message;
}
} // namespace

DatabaseError::DatabaseError(int code, int extendedCode, std::string message, std::string sql)
    : base::Error(describe(code & 0xff, message))
    , code_(code & 0xff) // the primary code, also when SQLite hands out an extended one
    , extendedCode_(extendedCode)
    , message_(std::move(message))
    , sql_(std::move(sql))
{
}

std::string DatabaseError::logDescription() const
{
    std::string text
        = "SQLite " + std::to_string(code_) + "/" + std::to_string(extendedCode_) + ": " + message_;
    if (!sql_.empty())
        text += " [" + sql_ + "]";
    return text;
}

} // namespace lexora
