#pragma once

#include <string>
#include <vector>

namespace lexora {

// A CREATE TABLE statement built from columns; names are quoted, declared types and constraints
// kept exactly as given ("PRIMARY KEY NOT NULL", "NOT NULL DEFAULT 0").
class TableDefinition {
public:
    explicit TableDefinition(std::string name)
        : name_(std::move(name))
    {
    }

    TableDefinition& column(std::string name, std::string type, std::string constraints = {});
    std::string sql() const;

private:
    struct Column {
        std::string name;
        std::string type;
        std::string constraints;
    };
    std::string name_;
    std::vector<Column> columns_;
};

} // namespace lexora
