#pragma once

#include <QString>

namespace orvane {

// A menu row's text and what the row shows: Qt reads "&" as the mark of the row's key letter.
// Texts from the user's words (names, corrections) go into rows escaped, so they show unchanged.
class MenuText {
public:
    // "R&D" → "R&&D".
    static QString escaped(const QString& text);
    // What a row of `text` shows: "R&&D" → "R&D", "&Open" → "Open".
    static QString shown(const QString& text);
};

} // namespace orvane
