#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <string>

namespace lexora {

// The answer of the result screen: read-only, selectable, as tall as its text (the screen's
// scroll area scrolls it). Markdown answers show their inline forms only, with every other
// character and line break as typed. Links open only for http, https and mailto.
class AnswerBrowser : public QTextBrowser {
public:
    static constexpr int kFont = 14;
    static constexpr int kExtraLineSpacing = 3;

    explicit AnswerBrowser(QWidget* parent = nullptr);

    // Returns whether anything changed.
    bool setAnswer(const std::string& text, bool isMarkdown, bool isRunning);
    // The document's HTML for an answer; the cursor "▍" follows it while it runs.
    static QString html(const std::string& text, bool isMarkdown, bool isRunning, const QColor& cursor);
    static bool isOpenable(const QUrl& url);

    // Opens an address the answer links to; set by the owner.
    std::function<void(const QUrl&)> openLink;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    QString html_;
};

} // namespace lexora
