/*
 * Maps three record types to table rows, and an action to and from the JSON text its row carries.
 * In each type columns(), values() and fromRow() form a set: insert and update pair columns() with
 * values() by position and take index 0 as the key, while fromRow() reads by name but fills the
 * struct in field order. A new column therefore has to enter both lists at the same position.
 */
#include "core/storage/Records.h"

#include "base/Error.h"
#include "base/Json.h"

namespace lexora {

// --- ActionRecord

const std::vector<std::string>& ActionRecord::columns()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> names{
        "id", "payload", "sortOrder", "createdAt", "updatedAt", "deletedAt"};
    return names;
}

std::vector<SqlValue> ActionRecord::values() const
{
    return {id, payload, sortOrder, createdAt, updatedAt, deletedAt};
}

ActionRecord ActionRecord::fromRow(const Row& row)
{
    // The fields are filled by position, and createdAt and updatedAt have the same type, so
    // swapping them here would still compile.
    return {row.text("id"), row.text("payload"), row.int64("sortOrder"), row.time("createdAt"),
        row.time("updatedAt"), row.optionalTime("deletedAt")};
}

std::string ActionRecord::encode(const AIAction& action)
{
    std::string payload;
    // Whatever standard exception conversion or dumping raises leaves as base::Error with the
    // cause appended, so callers have one type to catch.
    try {
        payload = base::dumpJson(action.toJson());
    } catch (const std::exception& error) {
        throw base::Error(std::string("не удалось закодировать действие: ") + error.what());
    }
    if (payload.empty())
        throw base::Error("не удалось закодировать действие");
    return payload;
}

std::optional<AIAction> ActionRecord::action() const
{
    // Text that is not JSON ends here; JSON that does not describe an action is left to fromJson.
    auto json = base::parseJson(payload);
    if (!json)
        return std::nullopt;
    return AIAction::fromJson(*json);
}

bool ActionRecord::updatePayload(
    Connection& connection, const std::string& id, const std::string& payload, int64_t sortOrder, DatabaseTime now)
{
    connection.execute("UPDATE action SET payload = ?, sortOrder = ?, updatedAt = ? WHERE id = ?",
        {payload, sortOrder, now, id});
    // SQLite counts a matched row as changed even when the new values equal the old ones, so
    // saving the same payload again still gives true.
    return connection.changes() > 0;
}

// --- SnippetRecord

const std::vector<std::string>& SnippetRecord::columns()
{
    static const std::vector<std::string> names{
        "id", "keyword", "text", "isEnabled", "createdAt", "updatedAt", "deletedAt"};
    return names;
}

std::vector<SqlValue> SnippetRecord::values() const
{
    // SqlValue's converting constructors turn isEnabled into 1 or 0 and an empty deletedAt into
    // NULL.
    return {id, keyword, text, isEnabled, createdAt, updatedAt, deletedAt};
}

SnippetRecord SnippetRecord::fromRow(const Row& row)
{
    return {row.text("id"), row.text("keyword"), row.text("text"), row.boolean("isEnabled"),
        row.time("createdAt"), row.time("updatedAt"), row.optionalTime("deletedAt")};
}

// --- PinnedEmojiRecord

const std::vector<std::string>& PinnedEmojiRecord::columns()
{
    static const std::vector<std::string> names{
        "id", "emoji", "sortOrder", "createdAt", "updatedAt", "deletedAt"};
    return names;
}

std::vector<SqlValue> PinnedEmojiRecord::values() const
{
    return {id, emoji, sortOrder, createdAt, updatedAt, deletedAt};
}

PinnedEmojiRecord PinnedEmojiRecord::fromRow(const Row& row)
{
    return {row.text("id"), row.text("emoji"), row.int64("sortOrder"), row.time("createdAt"),
        row.time("updatedAt"), row.optionalTime("deletedAt")};
}

} // namespace lexora
