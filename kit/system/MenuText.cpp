/*
 * Doubles ampersands for Qt menu rows and resolves them again.
 */
#include "kit/system/MenuText.h"

namespace orvane {

QString MenuText::escaped(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString MenuText::shown(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops the mark and keeps the character after it; a lone "&" at the very end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

} // namespace orvane
