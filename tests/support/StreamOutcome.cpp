/*
 * Pulls a stream until it ends or throws; fragments received before a throw stay beside the error.
 */
#include "tests/support/StreamOutcome.h"

namespace test {

StreamOutcome drain(base::AsyncStream<std::string> stream)
{
    StreamOutcome outcome;
    try {
        while (auto fragment = stream.next())
            outcome.fragments.push_back(*fragment);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

} // namespace test
