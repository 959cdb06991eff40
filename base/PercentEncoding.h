#pragma once

#include <string>
#include <string_view>

namespace base {

// `text` with every byte outside the unreserved characters (letters, digits, "-._~") and
// `keep` written as "%XX".
std::string percentEncoded(std::string_view text, std::string_view keep = {});

} // namespace base
