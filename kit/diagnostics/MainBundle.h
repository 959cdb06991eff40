#pragma once

#include "base/AppInfo.h"

#include <string>

namespace orvane {

// What the kit knows of the program it serves. The application hands its generated AppInfo over
// at start, before anything logs; until then the fields are empty.
void setMainAppInfo(base::AppInfo info);
base::AppInfo mainAppInfo();

// The running executable's path (the "bundle path" of the program).
std::string mainExecutablePath();

// Whether the executable runs from a build tree rather than an installed prefix: a path with
// "/build/" in it, or one outside the installed prefixes, or a CMake build folder around it.
bool isBuildTreeExecutable(const std::string& path);

} // namespace orvane
