#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace orvane {

// The frame of one first-run page: a 20-pixel semibold title, the subtitle under it, then the
// content, 16 apart. The shell pads it.
class OnboardingPage : public QWidget {
public:
    OnboardingPage(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
    QVBoxLayout* layout_;
};

} // namespace orvane
