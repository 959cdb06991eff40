#pragma once

#include <QWidget>

namespace lexora {

// A key drawn as a small cap: at least 18 × 18, a word ("esc", "Ctrl") padded 4 on each side.
// The Command key of the other platform is Ctrl here.
inline const QString kCommandKey = QStringLiteral("Ctrl");

// A key label of the model as a Linux user reads it ("⌘" is "Ctrl", "⌥" "Alt", "⇧" "Shift").
QString displayKey(const QString& key);

class KeyCap : public QWidget {
public:
    static constexpr int kMinSide = 18;
    static constexpr int kWordPadding = 4;
    static constexpr int kFont = 11;
    static constexpr double kRadius = 4;

    explicit KeyCap(const QString& key, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    QSize sizeHint() const override;

    static QSize sizeFor(const QString& key);
    // The cap of `key` with its top-left corner at `topLeft`; returns its width.
    static int paint(QPainter& painter, QPointF topLeft, const QString& key, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString key_;
};

} // namespace lexora
