#pragma once

class QLayout;

namespace lexora {

// Empties `layout`: its widgets leave their parent at once and are deleted once the current
// event is over, since one of them may hold the control whose signal is being handled.
void dropWidgetsLater(QLayout* layout);

} // namespace lexora
