/*
 * Keeps a button's title and enabled state in step with a flow, refreshing on its signal, and
 * turns a click into either the next step or the end.
 */
#include "kit/settings_ui/OnboardingNextButton.h"

#include "kit/settings_ui/OnboardingFlow.h"
#include "kit/settings_ui/SettingsTexts.h"

namespace orvane {

OnboardingNextButton::OnboardingNextButton(
    OnboardingFlow& flow, std::function<void()> onFinish, QWidget* parent)
    : PillButton(QString(), true, parent)
    , flow_(flow)
    , onFinish_(std::move(onFinish))
{
    subscription_ = flow_.subscribe([this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] { activate(); });
    update();
}

bool OnboardingNextButton::isDone() const { return flow_.index() == int(flow_.steps().size()) - 1; }

void OnboardingNextButton::update()
{
    setText(QString::fromStdString(SettingsTexts::localized(isDone() ? "Done" : "Next")));
    setEnabled(isDone() || flow_.canOpen(flow_.index() + 1));
    updateGeometry();
    // The qualifier matters: this class's own update hides QWidget's, and a plain call would
    // recurse without end.
    QWidget::update();
}

void OnboardingNextButton::activate()
{
    if (isDone()) {
        // The stored step is forgotten before onFinish_ runs.
        flow_.finished();
        if (onFinish_)
            onFinish_();
    } else {
        flow_.next();
    }
}

} // namespace orvane
