#pragma once

#include <QWidget>

namespace lexora {

class ElidedLabel;

// The text an answer was made from, quoted on one paragraph of at most two lines.
class SourceQuote : public QWidget {
public:
    explicit SourceQuote(QWidget* parent = nullptr);

    void setText(const QString& text);
    ElidedLabel* textLabel() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElidedLabel* text_;
};

} // namespace lexora
