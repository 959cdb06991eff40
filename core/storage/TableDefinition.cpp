/*
 * Collects columns and renders them as one CREATE TABLE statement, in the order they were added.
 */
#include "core/storage/TableDefinition.h"

#include "core/storage/Connection.h"

namespace lexora {

TableDefinition& TableDefinition::column(std::string name, std::string type, std::string constraints)
{
    columns_.push_back({std::move(name), std::move(type), std::move(constraints)});
    // Returning the same object lets column() calls be chained up to sql().
    return *this;
}

std::string TableDefinition::sql() const
{
    std::string sql = "CREATE TABLE " + Connection::quote(name_) + " (";
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        sql += (i == 0 ? "" : ", ") + Connection::quote(c.name) + " " + c.type;
        // Without constraints the definition ends after the type, with no trailing space.
        if (!c.constraints.empty())
            sql += " " + c.constraints;
    }
    return sql + ")";
}

} // namespace lexora
