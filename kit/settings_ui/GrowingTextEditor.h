#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QTextEdit;

namespace orvane {

// A multi-line editor that grows line by line with its text (an empty text and a trailing empty
// line count as one line each) up to an optional maximum, past which it scrolls; a placeholder
// while empty; on the field fill rounded 7.
class GrowingTextEditor : public QWidget {
public:
    GrowingTextEditor(const QString& text, const QString& placeholder,
        std::optional<int> maxHeight = std::nullopt, QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without telling `onChange`.
    void setText(const QString& text);
    QTextEdit* editor() const { return editor_; }
    // Whether the placeholder shows.
    bool showsPlaceholder() const;

    std::function<void(const QString&)> onChange;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int editorHeight(int editorWidth) const;
    void relayout();

    QTextEdit* editor_;
    std::optional<int> maxHeight_;
};

} // namespace orvane
