/*
 * Joins quoted column names with commas for the INSERT and SELECT statements of the record
 * templates.
 */
#include "core/storage/Record.h"

namespace lexora::Records {

std::string columnList(const std::vector<std::string>& columns)
{
    std::string list;
    for (size_t i = 0; i < columns.size(); ++i)
        list += (i == 0 ? "" : ", ") + Connection::quote(columns[i]);
    return list;
}

} // namespace lexora::Records
