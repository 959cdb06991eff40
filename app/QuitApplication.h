#pragma once

class QCoreApplication;

namespace lexora {

// Ends the application's main loop at once, whatever its windows say: a termination signal and
// the session's end do not wait for a question nobody may be there to answer. Main thread.
void quitApplication();

// The session manager's end of the session reaches the program as Qt's own quit, which closes
// each window and stops at the first that refuses: an editor with edits would ask its question
// and keep the logout waiting. From here on that quit is `quitApplication`. Main thread.
void quitAtOnceOnQtQuit(QCoreApplication& app);

// The user's quit (the tray menu's row). An editor holding unsaved changes first asks its own
// question: saving or not saving lets the quit go on, cancelling it (or a save the store refused)
// keeps the program running. Without such an editor it is `quitApplication`. Main thread.
void requestQuit();

} // namespace lexora
