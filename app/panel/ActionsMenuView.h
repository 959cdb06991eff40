#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lexora {

// The small floating menu of the list and result screens: a child of the screen laid over its
// bottom-right corner, never a popup of its own, so that the panel keeps the keyboard. The
// highlight follows the model's selection only; a click runs an entry.
class ActionsMenuView : public QWidget {
public:
    struct Entry {
        std::string id;
        std::string title;
        std::string icon;
        std::vector<std::string> keys;
        bool operator==(const Entry&) const = default;
    };
    struct Menu {
        std::string title;
        std::vector<Entry> entries;
        int64_t selection = 0;
        bool operator==(const Menu&) const = default;
    };

    static constexpr int kWidth = 270;
    // Room around the menu for its shadow, drawn by a sibling that takes no clicks.
    static constexpr int kShadowBand = 18;
    // From the screen's right edge and from its bottom (just above the footer bar).
    static constexpr int kRightGap = 8;
    static constexpr int kBottomGap = 38;

    explicit ActionsMenuView(QWidget* parent);

    void setMenu(const Menu& menu);

    // Shows `menu` above its siblings, or hides the view when there is none.
    void present(const std::optional<Menu>& menu);
    const Menu& menu() const { return menu_; }
    // The line of entry `index`, in the widget's coordinates.
    QRect entryRect(size_t index) const;
    // Places the menu over the bottom-right corner of its parent.
    void place();

    std::function<void(int64_t)> run;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int titleHeight() const;

    QWidget* shadow_;
    Menu menu_;
};

} // namespace lexora
