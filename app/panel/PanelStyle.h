#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPainter;
class QPalette;
class QRect;
class QRectF;
class QRegion;
class QWidget;

// The action panel's metrics (pixels), text tones and painting helpers shared by its screens.
namespace lexora::PanelStyle {

inline constexpr int kBodyFont = 13;
inline constexpr int kCalloutFont = 12;
inline constexpr int kCaptionFont = 11;
inline constexpr int kCaption2Font = 10;
inline constexpr int kHeadlineFont = 13;

// The card inside the window; the band around it holds the shadow.
inline constexpr int kCardWidth = 520;
inline constexpr int kCardHeight = 460;
inline constexpr int kBand = 50;
inline constexpr double kCardRadius = 14;

enum class Tone { primary, secondary, tertiary };

QColor tone(const QPalette& palette, Tone tone);
// The primary colour at `alpha`, for the faint fills of rows, caps and bars.
QColor fill(const QPalette& palette, double alpha);
QColor separator(const QPalette& palette);
QColor accent(const QPalette& palette);
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// A label that shows data: always plain text, so that a selection or a server's page that
// happens to hold HTML is shown as typed and never loads anything.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, Tone tone, QWidget* parent = nullptr);
void setTone(QLabel* label, Tone tone);
void setColor(QWidget* widget, const QColor& color);

// A one-pixel line across the screen.
QWidget* divider(QWidget* parent = nullptr);
// A symbol in a label of its own, drawn in `color`.
QLabel* symbol(const char* name, int size, const QColor& color, QWidget* parent = nullptr);

// The pixels of the rounded card at `rect`: the one shape both a mask and a fill over it use.
QRegion cardRegion(const QRect& rect);

// A soft shadow under a rounded rectangle, in rings of falling opacity (X11 windows have no blur).
void paintShadow(QPainter& painter, const QRectF& rect, double radius, double blur, double dy, double alpha);

// Drag handles move the panel; the window finds them by this property.
inline constexpr const char* kDragHandleProperty = "panelDragHandle";
void makeDragHandle(QWidget* widget);
bool isDragHandle(const QWidget* widget);

} // namespace lexora::PanelStyle
