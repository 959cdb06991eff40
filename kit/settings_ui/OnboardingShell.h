#pragma once

#include "base/Observable.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace orvane {

class OnboardingFlow;
class PillButton;

// One step in the first-run sidebar: its tile (gray until reached), its title, a checkmark once
// passed, the ground of the current step. Enabled only when the step is reachable.
class OnboardingStepRow : public QAbstractButton {
public:
    OnboardingStepRow(OnboardingFlow& flow, int index, QWidget* parent = nullptr);

    bool isReached() const;
    bool isCurrent() const;
    bool showsCheckmark() const;
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingFlow& flow_;
    int index_;
};

// The whole content of a first-run window, 780 by 560: the steps in a sidebar, the current step's
// page, and a footer with Back, the step counter and the trailing buttons. Return activates the
// default button unless a single-line field has the focus: the field keeps its Return.
class OnboardingShell : public QWidget {
public:
    static constexpr QSize kSize{780, 560};

    OnboardingShell(
        OnboardingFlow& flow, QWidget* content, std::vector<QWidget*> buttons, QWidget* parent = nullptr);
    // With the Next button as the trailing button and the default button.
    OnboardingShell(
        OnboardingFlow& flow, std::function<void()> onFinish, QWidget* content, QWidget* parent = nullptr);

    // Replaces the page (the owner does so whenever the step changes).
    void setContent(QWidget* content);
    void setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }

    QWidget* content() const { return content_; }
    PillButton* backButton() const { return back_; }
    QLabel* counter() const { return counter_; }
    const std::vector<OnboardingStepRow*>& stepRows() const { return rows_; }
    QAbstractButton* defaultButton() const { return defaultButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    OnboardingFlow& flow_;
    QVBoxLayout* contentBox_;
    QWidget* content_ = nullptr;
    PillButton* back_;
    QLabel* counter_;
    QHBoxLayout* buttons_;
    std::vector<OnboardingStepRow*> rows_;
    QAbstractButton* defaultButton_ = nullptr;
    base::Subscription subscription_;
};

} // namespace orvane
