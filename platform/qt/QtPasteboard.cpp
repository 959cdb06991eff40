#include "platform/qt/QtPasteboard.h"

#include "platform/pasteboard/X11SelectionOwner.h"
#include "platform/x11/X11Connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {
namespace {

bool isX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// Our own clipboard content, read without a round trip through the X server.
std::vector<PasteboardItem> ownItems(const QMimeData* mime)
{
    if (!mime)
        return {};
    // Every format as it was set: text() would prefer text/plain;charset=utf-8, which may carry
    // another program's CRLF line ends.
    PasteboardItem item;
    for (const QString& format : mime->formats()) {
        if (format == QStringLiteral("application/x-qt-image"))
            continue;
        QByteArray bytes = mime->data(format);
        item[format.toStdString()] = bytes.toStdString();
    }
    if (item.empty())
        return {};
    return {item};
}

} // namespace

QtPasteboard::QtPasteboard()
{
    connection_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
        ++changes_;
        if (writing_)
            ++changesDuringWrite_;
    });
}

QtPasteboard::~QtPasteboard() { QObject::disconnect(connection_); }

PasteboardSnapshot QtPasteboard::snapshot()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard() || !isX11())
        return {ownItems(clipboard->mimeData()), {}};
    if (!read_ || read_->first != changes_)
        read_ = std::make_pair(changes_, reader_.read());
    return read_->second;
}

void QtPasteboard::write(const std::vector<PasteboardItem>& items)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    writing_ = true;
    changesDuringWrite_ = 0;
    if (items.empty()) {
        clipboard->clear();
    } else {
        // The X11 clipboard holds one item.
        auto* mime = new QMimeData;
        for (const auto& [type, bytes] : items.front()) {
            if (type == kTextType)
                mime->setText(QString::fromStdString(bytes));
            else
                mime->setData(QString::fromStdString(type), QByteArray::fromStdString(bytes));
        }
        clipboard->setMimeData(mime);
    }
    writing_ = false;
    // Every write counts once, whether or not Qt told of it.
    if (changesDuringWrite_ == 0)
        ++changes_;
}

std::optional<std::string> QtPasteboard::frontSelectionText()
{
    if (!isX11() || !selectionHeldByActiveWindow(sharedX11Display(), "PRIMARY"))
        return std::nullopt;
    PasteboardSnapshot selected = selectionReader_.read();
    if (selected.items.empty())
        return std::nullopt;
    auto text = selected.items.front().find(kTextType);
    if (text == selected.items.front().end())
        return std::nullopt;
    return text->second;
}

void QtPasteboard::writeSelection(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        clipboard->setText(QString::fromStdString(text), QClipboard::Selection);
}

void QtPasteboard::releaseSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

} // namespace platform
