#pragma once

#include "base/Error.h"

#include <string>

namespace lexora {

// The one failure of the language-model providers: `what()` is the Russian sentence the user
// reads, `logKind()` the English tag the log shows (payloads never enter it).
class LLMError : public base::Error {
public:
    enum class Case {
        http,
        network,
        badResponse,
        missingKey,
        unauthorized,
        rateLimited,
        overloaded,
        refused,
        truncated,
    };

    static LLMError http(int status, std::string message);
    static LLMError network(std::string message);
    static LLMError badResponse(std::string message);
    static LLMError missingKey();
    static LLMError unauthorized();
    static LLMError rateLimited();
    static LLMError overloaded();
    static LLMError refused();
    static LLMError truncated();

    Case kind() const { return kind_; }
    // The status of `http`, 0 otherwise.
    int status() const { return status_; }
    // The message of `http`, `network` and `badResponse`, empty otherwise.
    const std::string& message() const { return message_; }

    std::string errorDescription() const { return what(); }
    std::string logKind() const;
    std::string logDescription() const override { return logKind(); }

    // About the connection, the key or the quota.
    bool isState() const;
    // About the answer itself.
    bool isAnswer() const;

    bool operator==(const LLMError& other) const
    {
        return kind_ == other.kind_ && status_ == other.status_ && message_ == other.message_;
    }

private:
    LLMError(Case kind, int status, std::string message);

    Case kind_;
    int status_ = 0;
    std::string message_;
};

} // namespace lexora
