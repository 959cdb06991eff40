#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

namespace lexora {

// The answer of the result screen: read-only, selectable, as tall as its text (the screen's
// scroll area scrolls it). Markdown answers show their inline forms only, with every other
// character and line break as typed. Links open only for http, https and mailto.
//
// One block per line of the answer. A streamed answer only grows, and inline forms never cross a
// line, so an update that extends the text shown redraws from the start of its last line on:
// the lines above keep their blocks and their layout.
class AnswerBrowser : public QTextBrowser {
public:
    static constexpr int kFont = 14;
    static constexpr int kExtraLineSpacing = 3;
    static constexpr const char* kCursor = " ▍";

    explicit AnswerBrowser(QWidget* parent = nullptr);

    // Returns whether anything changed.
    bool setAnswer(const std::string& text, bool isMarkdown, bool isRunning);
    // The HTML of each line of `text`, in order.
    static std::vector<QString> lineHTML(const std::string& text, bool isMarkdown);
    static bool isOpenable(const QUrl& url);

    // Opens an address the answer links to; set by the owner.
    std::function<void(const QUrl&)> openLink;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    std::string text_;
    bool isMarkdown_ = false;
    bool isRunning_ = false;
    bool shown_ = false;
    // Where the last line of `text_` starts in the document.
    int lastLineAt_ = 0;
};

} // namespace lexora
