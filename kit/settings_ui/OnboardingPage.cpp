/*
 * Stacks a title, a wrapping subtitle and whatever addWidget appends in one column that takes the
 * full width offered.
 */
#include "kit/settings_ui/OnboardingPage.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kSpacing = 16;
constexpr int kHeadingSpacing = 6;
constexpr int kTitleFont = 20;
constexpr int kSubtitleFont = 13;

} // namespace

OnboardingPage::OnboardingPage(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , title_(label(title, kTitleFont, QFont::DemiBold, "title"))
    , subtitle_(label(subtitle, kSubtitleFont, QFont::Normal, "secondary"))
    , layout_(new QVBoxLayout(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kSpacing);
    subtitle_->setWordWrap(true);
    // A layout of its own keeps title and subtitle 6 apart, while the outer spacing of 16
    // separates this pair from the content and the content widgets from each other.
    auto* heading = new QVBoxLayout;
    heading->setSpacing(kHeadingSpacing);
    heading->addWidget(title_);
    heading->addWidget(subtitle_);
    layout_->addLayout(heading);
}

void OnboardingPage::addWidget(QWidget* widget) { layout_->addWidget(widget); }

} // namespace orvane
