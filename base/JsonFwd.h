#pragma once

// The JSON type's name alone, for headers that only pass values along: nlohmann's whole header
// costs each source that includes it about three seconds of the compiler's time.

#include <nlohmann/json_fwd.hpp>

namespace base {

using Json = nlohmann::json;

} // namespace base
