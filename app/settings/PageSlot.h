#pragma once

#include <QWidget>

class QVBoxLayout;

namespace lexora {

// A place on a page whose content is built anew when the stores it shows change. The old
// content is detached at once and deleted later, since the change may come from one of its own
// controls while that control is still handling its click.
class PageSlot : public QWidget {
public:
    explicit PageSlot(QWidget* parent = nullptr);

    // Takes ownership; null leaves the slot empty.
    void set(QWidget* content);
    QWidget* content() const { return content_; }

private:
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

} // namespace lexora
