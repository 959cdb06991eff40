#pragma once

#include "core/actions/AIAction.h"
#include "core/storage/Connection.h"
#include "core/storage/DatabaseTime.h"

#include <optional>
#include <string>
#include <vector>

namespace lexora {

// A row of `action`: the whole action as JSON, its sort order mirrored in a column.
struct ActionRecord {
    static constexpr const char* kTable = "action";
    static const std::vector<std::string>& columns();

    std::string id;
    std::string payload;
    int64_t sortOrder = 0;
    DatabaseTime createdAt;
    DatabaseTime updatedAt;
    std::optional<DatabaseTime> deletedAt;

    std::vector<SqlValue> values() const;
    static ActionRecord fromRow(const Row& row);

    // The payload of an action: compact JSON with sorted keys. Throws `base::Error` rather than
    // hand back an empty text that would replace a valid payload.
    static std::string encode(const AIAction& action);
    // The action of the payload, or nullopt when it does not decode for any reason.
    std::optional<AIAction> action() const;
    // Writes the payload, its sort order and the update time of the row `id`, leaving the row's
    // other times unread, so that one another tool wrote in its own form does not stop the write.
    // False when there is no such row.
    static bool updatePayload(
        Connection& connection, const std::string& id, const std::string& payload, int64_t sortOrder, DatabaseTime now);
};

// A row of `snippet`.
struct SnippetRecord {
    static constexpr const char* kTable = "snippet";
    static const std::vector<std::string>& columns();

    std::string id;
    std::string keyword;
    std::string text;
    bool isEnabled = true;
    DatabaseTime createdAt;
    DatabaseTime updatedAt;
    std::optional<DatabaseTime> deletedAt;

    std::vector<SqlValue> values() const;
    static SnippetRecord fromRow(const Row& row);
};

// A row of `pinnedEmoji`: one pin; unpinning soft-deletes it and a new pin is a new row.
struct PinnedEmojiRecord {
    static constexpr const char* kTable = "pinnedEmoji";
    static const std::vector<std::string>& columns();

    std::string id;
    std::string emoji;
    int64_t sortOrder = 0;
    DatabaseTime createdAt;
    DatabaseTime updatedAt;
    std::optional<DatabaseTime> deletedAt;

    std::vector<SqlValue> values() const;
    static PinnedEmojiRecord fromRow(const Row& row);
};

} // namespace lexora
