#include "core/storage/DatabaseError.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <utility>

namespace lexora {

namespace {

constexpr const char* kNoSpace = "на диске не осталось места";

// What a failure means to the user, by SQLite's primary code: the user reads Russian, the log
// keeps SQLite's own message.
constexpr std::array<std::pair<int, const char*>, 24> kReasons{{
    {SQLITE_ERROR, "ошибка в запросе к базе данных"},
    {SQLITE_INTERNAL, "внутренняя ошибка SQLite"},
    {SQLITE_PERM, "нет доступа к файлу базы данных"},
    {SQLITE_ABORT, "операция с базой данных отменена"},
    {SQLITE_BUSY, "база данных занята другой программой"},
    {SQLITE_LOCKED, "таблица базы данных заблокирована"},
    {SQLITE_NOMEM, "не хватило памяти"},
    {SQLITE_READONLY, "база данных открыта только для чтения"},
    {SQLITE_INTERRUPT, "операция с базой данных прервана"},
    {SQLITE_IOERR, "ошибка чтения или записи на диске"},
    {SQLITE_CORRUPT, "файл базы данных повреждён"},
    {SQLITE_NOTFOUND, "внутренняя ошибка SQLite"},
    {SQLITE_FULL, kNoSpace},
    {SQLITE_CANTOPEN, "не удалось открыть файл базы данных"},
    {SQLITE_PROTOCOL, "не удалось заблокировать файл базы данных"},
    {SQLITE_SCHEMA, "схема базы данных изменилась во время запроса"},
    {SQLITE_TOOBIG, "значение слишком велико для базы данных"},
    {SQLITE_CONSTRAINT, "запись нарушает ограничение базы данных"},
    {SQLITE_MISMATCH, "тип значения не подходит для базы данных"},
    {SQLITE_MISUSE, "неверное обращение к базе данных"},
    {SQLITE_NOLFS, "файл базы данных слишком велик для этой системы"},
    {SQLITE_AUTH, "доступ к базе данных запрещён"},
    {SQLITE_RANGE, "неверный номер параметра или столбца в запросе"},
    {SQLITE_NOTADB, "файл не является базой данных"},
}};

// The file operation behind a failure, where SQLite's code says there was one.
bool isFileFailure(int code) { return code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN; }

bool isNoSpace(int code, int systemError)
{
    return code == SQLITE_FULL || (isFileFailure(code) && (systemError == ENOSPC || systemError == EDQUOT));
}

std::string describe(int code, int systemError)
{
    // A full disk met while growing the -shm index or the log is an I/O error to SQLite.
    if (isNoSpace(code, systemError))
        return kNoSpace;
    for (const auto& [known, reason] : kReasons)
        if (known == code)
            return reason;
    return "ошибка базы данных (код " + std::to_string(code) + ")";
}

} // namespace

DatabaseError::DatabaseError(int code, int extendedCode, std::string message, std::string sql, int systemError)
    : base::Error(describe(code & 0xff, systemError))
    , code_(code & 0xff) // the primary code, also when SQLite hands out an extended one
    , extendedCode_(extendedCode)
    , message_(std::move(message))
    , sql_(std::move(sql))
    , systemError_(systemError)
{
}

DatabaseError DatabaseError::of(sqlite3* db, std::string sql)
{
    const int code = sqlite3_errcode(db);
    // The errno outlives the failure it belongs to: it is read only for a failed file operation.
    const int systemError = isFileFailure(code & 0xff) ? sqlite3_system_errno(db) : 0;
    return DatabaseError(code, sqlite3_extended_errcode(db), sqlite3_errmsg(db), std::move(sql), systemError);
}

bool DatabaseError::isOutOfSpace() const { return isNoSpace(code_, systemError_); }

std::string DatabaseError::logDescription() const
{
    std::string text
        = "SQLite " + std::to_string(code_) + "/" + std::to_string(extendedCode_) + ": " + message_;
    if (systemError_ != 0)
        text += " (errno " + std::to_string(systemError_) + ")";
    if (!sql_.empty())
        text += " [" + sql_ + "]";
    return text;
}

} // namespace lexora
