/*
 * Defines the plain value types an error report is assembled from, and the conversions needed to
 * write one out. ReportEvent is the root: it owns its exceptions, threads, breadcrumbs and
 * attachments by value, so a copy can be filtered or changed on its own. Callers fill in the
 * fields and then call toJson, which leaves the event untouched.
 */
#pragma once

#include "base/Json.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The event format of our error-tracking client: one JSON document per event.

enum class ReportLevel { info, warning, error, fatal };

struct ReportFrame {
    std::optional<std::string> function;
    std::optional<std::string> package;  // the module (executable or library) path
    std::optional<std::string> fileName;
    // Held as text and written to the document unchanged.
    std::optional<std::string> instructionAddress;
    bool operator==(const ReportFrame&) const = default;
};

struct ReportStackTrace {
    std::vector<ReportFrame> frames; // outermost first
    bool operator==(const ReportStackTrace&) const = default;
};

struct ReportException {
    std::string type;
    std::optional<std::string> value;
    std::optional<ReportStackTrace> stacktrace;
};

struct ReportThread {
    uint64_t id = 0;
    std::optional<std::string> name;
    bool crashed = false;
    std::optional<ReportStackTrace> stacktrace;
};

struct ReportDebugImage {
    std::optional<std::string> codeFile;
    std::string imageAddress;
};

struct ReportBreadcrumb {
    std::chrono::system_clock::time_point timestamp;
    // Defaults to info, whereas an event defaults to error.
    ReportLevel level = ReportLevel::info;
    std::string category;
    std::optional<std::string> message;
};

struct ReportUser {
    std::optional<std::string> id;
    std::optional<std::string> ipAddress;
    std::optional<std::string> email;
    std::optional<std::string> username;
};

struct ReportAttachment {
    std::string fileName;
    std::string contentType;
    // Raw bytes: toJson does the encoding, so data encoded beforehand would be encoded twice.
    std::string data;
};

struct ReportEvent {
    // Also becomes part of the outbox file name, so it has to be set before the event is stored.
    std::string eventId;
    std::chrono::system_clock::time_point timestamp;
    ReportLevel level = ReportLevel::error;
    std::optional<std::string> message;
    std::optional<ReportUser> user;
    std::optional<std::string> serverName;
    std::string environment;
    std::string release;
    std::vector<std::string> fingerprint;
    std::map<std::string, std::string> tags;
    // Written whenever it is set, even if the object is empty, while empty tags and contexts are
    // left out.
    std::optional<base::Json> extra;        // an object
    std::map<std::string, base::Json> contexts; // each an object
    std::vector<ReportException> exceptions;
    std::vector<ReportThread> threads;
    std::optional<ReportStackTrace> stacktrace;
    std::vector<ReportDebugImage> debugImages;
    std::vector<ReportBreadcrumb> breadcrumbs;
    std::vector<ReportAttachment> attachments; // data base64-encoded in the document

    base::Json toJson() const;
};

std::string reportLevelName(ReportLevel level);
std::string base64Encode(std::string_view bytes);
// Skips characters outside the base64 alphabet instead of failing.
std::string base64Decode(std::string_view text);

} // namespace orvane
