#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace orvane {

// One tile of ChoiceTiles: the caller's preview on a rounded ground, 88 high, and a caption;
// the selected tile has an accent border of 2 and a semibold caption on a tinted capsule. The
// tile with the focus rings its caption.
class ChoiceTile : public QAbstractButton {
public:
    ChoiceTile(const QString& title, QWidget* preview, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QWidget* preview() const { return preview_; }
    QRect previewRect() const;
    QRect captionRect() const;
    QColor borderColor() const;
    double borderWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont captionFont() const;

    QWidget* preview_;
    bool selected_ = false;
};

// A row of large selectable tiles, 12 apart, padded 14. A click calls `onSelect` with the tile's
// position; the caller then sets the selection with `setSelected`.
class ChoiceTiles : public QWidget {
public:
    struct Option {
        QString title;
        QWidget* preview = nullptr;
    };

    explicit ChoiceTiles(std::vector<Option> options, int selected, QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const { return selected_; }
    ChoiceTile* tile(int index) const { return tiles_[size_t(index)]; }
    int count() const { return int(tiles_.size()); }

    std::function<void(int)> onSelect;

private:
    std::vector<ChoiceTile*> tiles_;
    int selected_ = -1;
};

} // namespace orvane
