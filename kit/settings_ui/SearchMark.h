#pragma once

#include <QWidget>

class QVariantAnimation;

namespace orvane {

// The mark on the place a settings search led to: an accent outline and tint over the row or
// card, on top of it and transparent to the mouse, that fades out and then deletes itself.
class SearchMark : public QWidget {
public:
    static constexpr int kHoldMs = 1200;
    static constexpr int kFadeMs = 800;

    // Marks `target` (it owns the mark); a mark it already had is replaced.
    static SearchMark* mark(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit SearchMark(QWidget* target);

    double opacity_ = 1.0;
    QVariantAnimation* fade_;
};

} // namespace orvane
