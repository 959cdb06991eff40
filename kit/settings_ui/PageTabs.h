#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace orvane {

// A row of exclusive buttons that switches what a page shows. Screen readers hear it as a tab
// bar: a page tab list of page tabs, the current one selected, where checkable buttons would be
// read as check boxes.
class PageTabs : public QWidget {
public:
    // `choose` gets the position of the tab the user picks.
    PageTabs(const QStringList& titles, int current, std::function<void(int)> choose, QWidget* parent = nullptr);

    const std::vector<QAbstractButton*>& tabs() const { return tabs_; }
    void setCurrent(int index);

private:
    std::vector<QAbstractButton*> tabs_;
};

} // namespace orvane
