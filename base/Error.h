#pragma once

#include <stdexcept>
#include <string>

namespace base {

// The root of every failure the program throws. `logDescription()` is the text for the log,
// `what()` the text for people (Russian where it reaches the user).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual std::string logDescription() const { return what(); }
};

// A cancelled operation: never a failure, never shown to the user.
class Cancelled : public Error {
public:
    Cancelled() : Error("cancelled") {}
};

} // namespace base
