/*
 * Lays out an icon tile of fixed size beside a wrapping label, both centred on the height of the
 * row.
 */
#include "kit/settings_ui/OnboardingBullet.h"

#include "kit/settings_ui/IconTile.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kSpacing = 12;
constexpr int kTile = 22;
constexpr int kFont = 13;

} // namespace

OnboardingBullet::OnboardingBullet(std::string symbol, QColor tint, const QString& text, QWidget* parent)
    : QWidget(parent)
    , tile_(new IconTile(std::move(symbol), tint, kTile))
    , text_(label(text, kFont, QFont::Normal, "title"))
{
    text_->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding);
    row->setSpacing(kSpacing);
    row->addWidget(tile_, 0, Qt::AlignVCenter);
    // The stretch of 1 against the tile's 0 gives the text all spare width, which sets where it
    // wraps.
    row->addWidget(text_, 1, Qt::AlignVCenter);
}

} // namespace orvane
