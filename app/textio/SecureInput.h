#pragma once

#include <optional>
#include <string>

namespace lexora {

// Whether keyboard input is private right now: a password field has the focus, or another
// program holds the keyboard (a password prompt grabs it). Then the snippet tap and the switcher
// are fed nothing and post nothing.
namespace SecureInput {

bool isOn();
// The name of the application that holds secure input; none when it is off. The window system
// never tells the owner, so it is "".
std::optional<std::string> ownerName();

} // namespace SecureInput

} // namespace lexora
