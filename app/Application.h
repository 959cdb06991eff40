#pragma once

#include "app/runtime/ServiceEndpoints.h"

namespace lexora {

// Starts the application and runs its main loop; returns the exit code. `endpoints` are where
// the language-model service answers.
int runApplication(int argc, char** argv, const ServiceEndpoints& endpoints = ServiceEndpoints::builtIn());

} // namespace lexora
