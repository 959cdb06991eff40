#pragma once

#include <QWidget>

class QVariantAnimation;

namespace lexora {

// Three pulsing bars standing in for an answer whose first fragment has not arrived.
class SkeletonLines : public QWidget {
public:
    static constexpr double kWidths[3] = {0.92, 0.75, 0.5};

    explicit SkeletonLines(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* pulse_;
    double opacity_ = 1.0;
};

} // namespace lexora
