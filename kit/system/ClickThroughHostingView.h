#pragma once

#include <QWidget>
#include <functional>

namespace orvane {

// The host of a floating panel's content. It tells its owner when the content's preferred size
// changes, so that the owner can resize the panel. (Qt already lets the first click on a window
// of an inactive application reach the control under it.)
class ClickThroughHostingView : public QWidget {
public:
    explicit ClickThroughHostingView(QWidget* rootView, QWidget* parent = nullptr);

    QWidget* rootView() const { return rootView_; }

    // Called after the content's size hint may have changed; none at creation.
    std::function<void()> onSizeChange;

protected:
    bool event(QEvent* event) override;

private:
    QWidget* rootView_;
};

} // namespace orvane
