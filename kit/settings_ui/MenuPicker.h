#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <functional>
#include <vector>

class QMenu;

namespace orvane {

// A compact pop-up menu that picks one of its options: the label shows the current value's
// title with a chevron, the menu marks the current option. Choosing calls `onChoose` with the
// option's position; the caller then sets the new current value. Where its row leaves less room
// than the title needs, the title is cut short with "…" and the tooltip holds it whole.
class MenuPicker : public QAbstractButton {
public:
    explicit MenuPicker(QWidget* parent = nullptr);

    // `current` is the position of the current value among the options, -1 when it is not
    // among them; `label` is its title either way.
    void setOptions(QStringList titles, int current, QString label);
    // Options listed but not offered (positions); setOptions offers all again.
    void setUnavailable(QList<int> positions) { unavailable_ = std::move(positions); }
    const QStringList& titles() const { return titles_; }
    int current() const { return current_; }

    // The menu as it opens (built anew each time).
    QMenu* buildMenu();

    std::function<void(int)> onChoose;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The title as drawn at the present width, cut short with "…" where it must be.
    QString shownText() const;
    // Whether the title is cut short at the present width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void open();
    int titleWidth() const;
    int textRoom() const;
    void updateTooltip();

    QStringList titles_;
    QList<int> unavailable_;
    int current_ = -1;
};

// A picker over values of T: titles from `title`, `set` gets the chosen value.
template <class T, class Title, class Set>
MenuPicker* menuPicker(const T& selection, const std::vector<T>& options, Title title, Set set)
{
    auto* picker = new MenuPicker;
    QStringList titles;
    int current = -1;
    for (size_t i = 0; i < options.size(); ++i) {
        titles << title(options[i]);
        if (options[i] == selection)
            current = int(i);
    }
    picker->setOptions(titles, current, title(selection));
    picker->onChoose = [options, set](int index) { set(options[size_t(index)]); };
    return picker;
}

} // namespace orvane
