#pragma once

#include <functional>
#include <memory>

class QCoreApplication;
class QObject;

namespace lexora {

// Ends the application's main loop at once, whatever its windows say: a termination signal and
// the session's end do not wait for a question nobody may be there to answer. Main thread.
void quitApplication();

// The session manager's end of the session reaches the program as Qt's own quit, which closes
// each window and stops at the first that refuses: an editor with edits would ask its question
// and keep the logout waiting. While the returned filter lives, that quit is `quitApplication`.
// Main thread.
[[nodiscard]] std::unique_ptr<QObject> quitAtOnceOnQtQuit(QCoreApplication& app);

// The user's quit (the tray menu's row, an update's relaunch). An editor holding unsaved changes
// first asks its own question: saving or not saving lets the quit go on, cancelling it (or a save
// the store refused) keeps the program running. Once the quit goes on, `then` ends the program
// (`quitApplication` when empty); a cancelled quit never calls it. Main thread.
void requestQuit(std::function<void()> then = {});

} // namespace lexora
