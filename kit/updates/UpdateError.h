#pragma once

#include "base/Error.h"

namespace orvane {

// Why an update check, download or installation failed; `what()` is the Russian sentence shown
// to the user.
class UpdateError : public base::Error {
public:
    using base::Error::Error;
};

} // namespace orvane
