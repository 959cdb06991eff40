#pragma once

#include "app/stores/PanelPosition.h"

#include <QWidget>

namespace lexora {

// A small drawing of the screen with the panel where `position` opens it, for the position
// tiles of the Panel page.
class PanelPositionPreview : public QWidget {
public:
    explicit PanelPositionPreview(PanelPosition position, QWidget* parent = nullptr);

    PanelPosition position() const { return position_; }
    // Where the miniature panel goes in a preview of `size`, from its top-left corner.
    static QRectF panelRect(PanelPosition position, QSizeF size);

    QSize sizeHint() const override { return {120, 88}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelPosition position_;
};

} // namespace lexora
