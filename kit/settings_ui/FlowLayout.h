#pragma once

#include "kit/settings_ui/FlowArrangement.h"

#include <QLayout>
#include <vector>

namespace orvane {

// Places its widgets left to right, starting a new row when the next one would pass the width,
// like words in a paragraph; each widget at its size hint, centred in its row's height.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(double spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    std::vector<FlowArrangement::Size> itemSizes() const;

    FlowArrangement arrangement_;
    std::vector<QLayoutItem*> items_;
};

} // namespace orvane
