/*
 * Removes personal details from a report or a lone breadcrumb: the user's IP address, email and
 * user name and the server name are dropped, and free texts go through Log::redactingUserPaths.
 * Both entry points take their argument by value, edit that copy and return it. Small helpers
 * handle optional texts, stack traces and nested JSON, while messages are also shortened by
 * cutToCharacters.
 */
#include "base/Text.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/ReportEvent.h"
#include "kit/diagnostics/ReportText.h"

namespace orvane::ErrorReporter {
namespace {

constexpr size_t kMaxMessageCharacters = 500;
constexpr size_t kMaxBreadcrumbCharacters = 300;

void redact(std::optional<std::string>& text)
{
    // An absent text stays absent instead of becoming an empty string.
    if (text)
        *text = Log::redactingUserPaths(*text);
}

void scrubStack(std::optional<ReportStackTrace>& trace)
{
    if (!trace)
        return;
    for (auto& frame : trace->frames) {
        redact(frame.package);
        redact(frame.fileName);
    }
}

// Every text inside, at any depth, redacted; keys and other values as they are.
base::Json redactingValue(const base::Json& value)
{
    if (value.is_string())
        return Log::redactingUserPaths(value.get_ref<const std::string&>());
    if (value.is_object()) {
        // Rebuilt under the same keys, so {"a": {"b": "text"}} keeps its shape and just the inner
        // text can change.
        base::Json copy = base::Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            copy[it.key()] = redactingValue(it.value());
        return copy;
    }
    if (value.is_array()) {
        base::Json copy = base::Json::array();
        for (const auto& element : value)
            copy.push_back(redactingValue(element));
        return copy;
    }
    return value;
}

} // namespace

ReportEvent scrub(ReportEvent event)
{
    if (event.user) {
        event.user->ipAddress.reset();
        event.user->email.reset();
        event.user->username.reset();
    }
    event.serverName.reset();
    // Redaction runs before the cut, so the redactor sees whole paths and the limit counts
    // redacted text. A redacted text of 600 characters leaves as its first 500 plus "…".
    if (event.message)
        event.message = cutToCharacters(Log::redactingUserPaths(*event.message), kMaxMessageCharacters);
    for (auto& exception : event.exceptions) {
        redact(exception.value);
        scrubStack(exception.stacktrace);
    }
    for (auto& thread : event.threads)
        scrubStack(thread.stacktrace);
    scrubStack(event.stacktrace);
    for (auto& image : event.debugImages)
        redact(image.codeFile);
    for (auto& crumb : event.breadcrumbs) {
        if (crumb.message)
            crumb.message = cutToCharacters(Log::redactingUserPaths(*crumb.message), kMaxBreadcrumbCharacters);
    }
    if (event.extra)
        event.extra = redactingValue(*event.extra);
    for (auto& [name, context] : event.contexts)
        context = redactingValue(context);
    return event;
}

ReportBreadcrumb scrubBreadcrumb(ReportBreadcrumb breadcrumb)
{
    if (breadcrumb.message)
        breadcrumb.message = cutToCharacters(Log::redactingUserPaths(*breadcrumb.message), kMaxBreadcrumbCharacters);
    return breadcrumb;
}

} // namespace orvane::ErrorReporter
