#pragma once

#include <QLineEdit>

namespace lexora {

// A line edit of the panel whose selection never becomes the X11 primary selection. Taking it
// makes GTK programs drop their own selection, so a result pasted back would land beside the
// text it was meant to replace. Selecting keys and mouse selections work as usual; only the copy
// to the primary selection that Qt does behind them is left out.
class PanelLineEdit final : public QLineEdit {
public:
    explicit PanelLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace lexora
