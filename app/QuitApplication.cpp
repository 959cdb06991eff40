#include "app/QuitApplication.h"

#include <QApplication>

namespace lexora {

void quitApplication() { QApplication::exit(0); }

} // namespace lexora
