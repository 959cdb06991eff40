/*
 * Turns an exception into a short log text. Errors of base's own type describe themselves; others
 * get a category and code or a type and text, followed by the nested error.
 */
#include "base/Error.h"
#include "kit/diagnostics/Log.h"

#include <cxxabi.h>
#include <memory>
#include <system_error>
#include <typeinfo>

namespace orvane::Log {
namespace {

std::string typeName(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc, so the pointer must release it with std::free
    // rather than delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// The "domain#code" form: a system error's category and value; any other exception its type
// and its text, since it carries no code.
std::string plainForm(const std::exception& error)
{
    // A missing file reported through the generic category on Linux gives "generic#2".
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return std::string(system->code().category().name()) + "#" + std::to_string(system->code().value());
    return typeName(typeid(error)) + ": " + error.what();
}

std::string nestedForm(const std::exception& error)
{
    try {
        // Does nothing when no error is nested, and the empty text is returned. The inner error is
        // put through plainForm(), so nesting is followed one level deep.
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        return " (" + plainForm(inner) + ")";
    } catch (...) {
        return " (unknown)";
    }
    return {};
}

} // namespace

std::string describe(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const base::Error*>(&error))
        return own->logDescription();
    return plainForm(error) + nestedForm(error);
}

std::string describe(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined, so it is answered beforehand.
    if (!error)
        return "unknown";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return describe(caught);
    } catch (...) {
        return "unknown";
    }
}

} // namespace orvane::Log
