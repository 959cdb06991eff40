#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// A card's rows on the card fill, drawn as DividedRows draws them, for lists that grow with the
// user's data. A row exists as a widget only while it is in or near the visible part of the
// scroll area around the card, or is the first or the last row, or holds the focus or stands
// beside the row that does: so Tab and Shift+Tab still walk every row in order, and a row keeps
// the focus while it is scrolled away. A row is measured when it is made; the others are taken to
// be as tall as the first.
class LazyRows : public QWidget {
public:
    using Make = std::function<QWidget*(int index)>;
    // What names a row's item across `setRows`, such as its id.
    using Key = std::function<QString(int index)>;

    explicit LazyRows(QWidget* parent = nullptr);

    // Replaces every row. The old rows are deleted later, since the change may come from one of
    // their own controls. A control that had the focus hands it to the control of the same name
    // in the row of the same key.
    void setRows(int count, Make make, Key key);
    int rowCount() const { return count_; }
    // Every row made at once, for a page drawn in one go at any height without being shown.
    void setMakesEveryRow(bool on) { everyRow_ = on; }
    // The rows that exist now, in list order.
    std::vector<QWidget*> madeRows() const;
    // The list position of a row that exists, or nullopt.
    std::optional<int> indexOf(const QWidget* row) const;
    // Scrolls the surrounding scroll area to the row at `index` and returns that row, made;
    // null for a position outside the list.
    QWidget* bringIntoView(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void findScrollArea();
    // Whether the scroll area around the card is being destroyed: no row is made any more.
    bool areaIsGoing() const;
    // Makes the rows wanted now and drops the others.
    void refresh();
    void place();
    void remeasure();
    void chainFocus();
    int measure(QWidget* row) const;
    int top(int index) const;
    int totalHeight() const;
    int rowAt(int y) const;
    // First and last row of the visible band, spare rows included; empty when nothing shows.
    std::pair<int, int> band() const;
    std::optional<int> focusedRow() const;
    QWidget* adopt(QWidget* row);
    void drop(QWidget* row);

    int count_ = 0;
    Make make_;
    Key key_;
    int estimate_ = 0;
    std::vector<int> heights_;
    mutable std::vector<int> tops_;
    mutable bool topsStale_ = true;
    std::map<int, QWidget*> made_;
    QSize widest_;
    QSize widestMinimum_;
    // The view of the scroll area around the card, held as a plain widget: the area's own
    // destruction deletes this card, and by then the area is no scroll area any more.
    QPointer<QWidget> viewport_;
    bool everyRow_ = false;
    bool refreshing_ = false;
    bool remeasureQueued_ = false;
};

} // namespace orvane
