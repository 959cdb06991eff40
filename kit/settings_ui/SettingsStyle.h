#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPen>
#include <QPalette>
#include <QString>

class QWidget;
class QLabel;

// The kit's shared metrics (pixels) and the colours it derives from the palette, so that light
// and dark follow the system. Texts and fields take their colours from one style sheet per kit
// window, matched by the "settingsRole" property; what a style sheet cannot draw is painted.
namespace orvane::SettingsStyle {

// page
inline constexpr int kPageSpacing = 26;
inline constexpr int kPagePaddingH = 28;
inline constexpr int kPagePaddingV = 22;
inline constexpr int kPageMaxWidth = 760;
// card
inline constexpr int kCardSpacing = 8;
inline constexpr int kCardTitleFont = 13;
inline constexpr int kCardFooterFont = 11;
inline constexpr int kCardLinePadding = 4;
inline constexpr double kCardRadius = 10;
inline constexpr double kCardFillAlpha = 0.04;
inline constexpr int kDividerInset = 14;
// row
inline constexpr QMargins kRowPadding{14, 10, 14, 10}; // left, top, right, bottom
inline constexpr int kRowSpacing = 16;
inline constexpr int kRowTextSpacing = 2;
inline constexpr int kRowSpacerMin = 12;
inline constexpr int kRowMinHeight = 44;
inline constexpr int kRowTitleFont = 13;
inline constexpr int kHintFont = 11;
// pill button
inline constexpr int kPillFont = 12;
inline constexpr int kPillPadding = 10;
inline constexpr int kPillHeight = 26;
inline constexpr double kPillRadius = 7;
inline constexpr double kPillDisabledOpacity = 0.4;
inline constexpr double kPillPressedOpacity = 0.7;
// field
inline constexpr int kFieldFont = 13;
inline constexpr int kFieldPadding = 8;
inline constexpr int kFieldFocusBorder = 2;
inline constexpr double kFocusRingWidth = 2;
inline constexpr int kFieldHeight = 26;
inline constexpr double kFieldRadius = 7;
inline constexpr double kFieldFillAlpha = 0.07;
// outline
inline constexpr double kOutlineRadius = 6;
inline constexpr double kOutlineWidth = 1;
inline constexpr double kOutlineAlpha = 0.15;
// menu label
inline constexpr int kMenuSpacing = 5;
inline constexpr int kMenuFont = 13;
inline constexpr int kMenuChevronFont = 9;
inline constexpr int kMenuPadding = 8;
inline constexpr int kMenuHeight = 26;
// chip
inline constexpr int kChipSpacing = 4;
inline constexpr int kChipSymbolFont = 10;
inline constexpr int kChipFont = 12;
inline constexpr int kChipPadding = 9;
inline constexpr int kChipHeight = 22;
inline constexpr double kChipOnFillAlpha = 0.12;
inline constexpr double kChipOnBorderAlpha = 0.5;
inline constexpr double kChipOffBorderAlpha = 0.12;
// growing editor
inline constexpr int kEditorFont = 12;
inline constexpr int kEditorInnerPadding = 5;
inline constexpr QMargins kEditorPadding{3, 6, 3, 8};
inline constexpr double kEditorRadius = 7;
// icon tile
inline constexpr double kTileCorner = 0.27;
inline constexpr double kTileSymbol = 0.52;
// choice tiles
inline constexpr int kTilesSpacing = 12;
inline constexpr int kTilesPadding = 14;
inline constexpr int kTileStackSpacing = 8;
inline constexpr int kPreviewHeight = 88;
inline constexpr double kPreviewRadius = 8;
inline constexpr double kPreviewFillAlpha = 0.05;
inline constexpr double kPreviewBorderAlpha = 0.08;
inline constexpr int kCaptionFont = 12;
inline constexpr QMargins kCaptionPadding{10, 3, 10, 3};
inline constexpr double kCaptionFillAlpha = 0.09;
// table header
inline constexpr int kTableSpacing = 12;
inline constexpr int kTableFont = 11;
inline constexpr int kTablePaddingV = 7;
// application header
inline constexpr int kHeaderSpacing = 10;
inline constexpr int kHeaderIcon = 34;
inline constexpr int kHeaderNameFont = 13;
inline constexpr int kHeaderSubtitleFont = 11;
inline constexpr int kHeaderLineSpacing = 1;
// settings shell
inline constexpr int kSidebarMinWidth = 200;
inline constexpr int kSidebarIdealWidth = 220;
inline constexpr int kSidebarMaxWidth = 280;
inline constexpr int kSidebarRowSpacing = 9;
inline constexpr int kSidebarTile = 22;
inline constexpr int kSidebarHeaderGap = 6;
inline constexpr int kSidebarFooterPadding = 10;
inline constexpr int kResultTile = 20;
inline constexpr int kResultGroupSpacing = 8;
inline constexpr int kResultChevronFont = 10;
// text hierarchy, as parts of the primary colour
inline constexpr double kSecondaryAlpha = 0.55;
inline constexpr double kTertiaryAlpha = 0.3;
inline constexpr double kQuaternaryAlpha = 0.12;

// A font of the given pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
QColor withAlpha(QColor color, double alpha);
bool isDark(const QPalette& palette);

QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
QColor quaternary(const QPalette& palette);
QColor pageBackground(const QPalette& palette);
QColor sidebarBackground(const QPalette& palette);
QColor cardFill(const QPalette& palette);
QColor fieldFill(const QPalette& palette);
QColor accent(const QPalette& palette);
QColor orange(const QPalette& palette);
QColor red(const QPalette& palette);
QColor green(const QPalette& palette);
QColor fromRgb(uint32_t rgb);
// The pen of the ring a focused control draws around itself, the same on every Tab stop: the
// accent, or a tint of it that stands out from the page, its cards and fields (3:1).
QPen focusRingPen(const QPalette& palette);
QColor focusRingColor(const QPalette& palette);

// The contrast the web's accessibility guidelines ask of small text, and of a focus ring (3:1)
// with room for translucent fills that add up where they overlap.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kRingContrast = 3.5;
// The contrast ratio of two colours as the web's accessibility guidelines define it (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);
// `top` laid over the opaque `bottom`, by its alpha.
QColor composited(const QColor& top, const QColor& bottom);
// `color`, or the nearest tint of it towards white (on a dark ground) or black (on a light one)
// that has `contrast` with the opaque `ground`.
QColor readableOn(const QColor& color, const QColor& ground, double contrast = kTextContrast);

// The window's style sheet for `palette`.
QString styleSheet(const QPalette& palette);
// Sets the style sheet on `window` and sets it anew whenever the window's palette changes.
void applyTo(QWidget* window);

inline constexpr const char* kRoleProperty = "settingsRole";
// Tags `widget` with a role of the style sheet ("title", "secondary", "tertiary", "warning",
// "success", "page", "sidebar", "field").
void setRole(QWidget* widget, const char* role);
// A label of the kit: its text as given, its pixel font and role.
QLabel* label(
    const QString& text, int pixelSize, QFont::Weight weight, const char* role, QWidget* parent = nullptr);

} // namespace orvane::SettingsStyle
