#pragma once

#include "base/Error.h"

#include <string>

namespace lexora {

// The on-device provider's own failures; `what()` is the Russian sentence the user reads.
class AppleModelError : public base::Error {
public:
    enum class Case { unavailable, tooLong, language };

    static AppleModelError unavailable(std::string reason);
    static AppleModelError tooLong();
    static AppleModelError language();

    Case kind() const { return kind_; }
    // The reason of `unavailable`, empty otherwise.
    const std::string& reason() const { return reason_; }
    std::string errorDescription() const { return what(); }

    bool operator==(const AppleModelError& other) const { return kind_ == other.kind_ && reason_ == other.reason_; }

private:
    AppleModelError(Case kind, std::string reason, std::string description);

    Case kind_;
    std::string reason_;
};

} // namespace lexora
