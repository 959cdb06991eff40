#pragma once

#include "kit/settings_ui/IconTile.h"

namespace orvane {

// The tinted tile of the action panel's rows and result header: corner 0.25 and symbol 0.55 of
// the side.
class SettingsIcon : public IconTile {
public:
    static constexpr double kCorner = 0.25;
    static constexpr double kSymbol = 0.55;

    SettingsIcon(std::string symbol, QColor color, int size, QWidget* parent = nullptr)
        : IconTile(std::move(symbol), color, size, kCorner, kSymbol, parent)
    {
    }
};

} // namespace orvane
