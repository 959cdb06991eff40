#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace orvane {

// The toast's card: a symbol, a title and an optional detail on a translucent rounded card.
namespace ToastView {

constexpr int kSymbolSize = 20;
constexpr int kTitlePixelSize = 13;
constexpr int kDetailPixelSize = 11;
constexpr int kDetailMaxLines = 4;
constexpr int kDetailMaxWidth = 320;
constexpr int kCornerRadius = 12;

// The tint of a symbol: orange for warning symbols, green otherwise.
QColor symbolTint(std::string_view symbol);

// A card of its fitting size; an absent or empty detail shows no second line.
QWidget* make(const QString& title, const std::optional<QString>& detail, std::string_view symbol,
    QWidget* parent = nullptr);

} // namespace ToastView
} // namespace orvane
