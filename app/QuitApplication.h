#pragma once

namespace lexora {

// Ends the application's main loop, whatever its windows say. Qt's own quit first asks every
// window to close and gives up when one refuses (an editor sheet asks about its edits instead),
// so the tray menu's quit would do nothing; the menu's row and a termination signal always end
// the program. Main thread.
void quitApplication();

} // namespace lexora
