/*
 * Supplies the application icon, built on first use and then shared.
 */
#include "app/runtime/AppIcon.h"

namespace lexora {

QString appIconPath() { return QStringLiteral(":/lexora/lexora.svg"); }

QIcon appIcon()
{
    static const QIcon icon(appIconPath());
    return icon;
}

} // namespace lexora
