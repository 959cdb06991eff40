#pragma once

#include <string_view>

namespace orvane::UnifiedLog {

// One entry of the system journal at a syslog priority (LOG_INFO, LOG_WARNING, LOG_ERR), the
// message in full. Under tests the entries are collected in memory instead.
void write(int priority, std::string_view message);

} // namespace orvane::UnifiedLog
