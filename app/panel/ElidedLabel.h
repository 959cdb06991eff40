#pragma once

#include <QLabel>

namespace lexora {

// A plain-text label of at most `maxLines` lines at its width, the last one cut with an ellipsis.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

    // The lines of `text` at `width`, at most `maxLines`, the last cut when more remains.
    static QStringList lines(const QString& text, const QFont& font, int width, int maxLines);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    int maxLines_;
    QString full_;
};

} // namespace lexora
