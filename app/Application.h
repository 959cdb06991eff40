#pragma once

namespace lexora {

// Starts the application and runs its main loop; returns the exit code.
int runApplication(int argc, char** argv);

} // namespace lexora
