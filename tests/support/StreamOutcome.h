/*
 * Holds what a drained stream gave, fragments and error together, so a test can check both.
 */
#pragma once

#include "base/AsyncStream.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Everything a text stream delivered, pulled to its end.
struct StreamOutcome {
    std::vector<std::string> fragments;
    std::exception_ptr error;

    // Rethrows the stored exception so that the catch clause matches its type, derived classes
    // included; empty without an error or for another type.
    template <class E>
    std::optional<E> errorAs() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
    bool cancelled() const { return errorAs<base::Cancelled>().has_value(); }
};

StreamOutcome drain(base::AsyncStream<std::string> stream);

} // namespace test
