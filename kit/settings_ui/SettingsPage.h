#pragma once

#include <QPointer>
#include <QScrollArea>
#include <functional>

class QVBoxLayout;

namespace orvane {

// The scrolling page of one settings section: its cards stacked 26 apart, padded 28 and 22,
// in a block at most 760 wide that stays centred in wider windows.
class SettingsPage : public QScrollArea {
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    // The padded block that holds the content.
    QWidget* content() const { return content_; }

    // Brings the place of the search entry titled `title` into view and marks it: the widget
    // tagged with that title, else the row or card of that title. Done once the rows made or
    // shown just before are laid out; nothing happens when the page shows no such place.
    virtual void reveal(const QString& title);
    // Makes `widget` the place of the entry titled `title` (a row whose own title differs).
    static void tag(QWidget* widget, const QString& title);
    // Scrolls to the place `find` gives, once the page is laid out, and marks it.
    void showAndMark(std::function<QWidget*()> find);
    // The place last brought into view, while it exists.
    QWidget* revealed() const { return revealed_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* placeOf(const QString& title) const;
    void scrollTo(QWidget* place);
    // Scrolls sideways so that all of `control` is in view, where it fits.
    void showWholeWidth(QWidget* control);

    QWidget* content_;
    QVBoxLayout* layout_;
    QPointer<QWidget> revealed_;
    // Kept in view as the page is laid out anew, until the user scrolls.
    QPointer<QWidget> keptInView_;
};

} // namespace orvane
