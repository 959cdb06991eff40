#include "kit/settings_ui/PageTabs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStringList>

namespace orvane {
namespace {

// Its own type, so that the interface made for it at its first change is a tab's: an interface is
// kept for the object's life, and a button's text, given to QPushButton's constructor, would
// make one before the object is a tab.
class PageTab final : public QPushButton {
public:
    explicit PageTab(const QString& title) { setText(title); }
};

class PageTabAccessible final : public QAccessibleWidget {
public:
    explicit PageTabAccessible(QAbstractButton* tab)
        : QAccessibleWidget(tab, QAccessible::PageTab)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && tab()->accessibleName().isEmpty())
            return tab()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = tab()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            tab()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* tab() const { return static_cast<QAbstractButton*>(object()); }
};

QAccessibleInterface* pageTabsAccessible(const QString&, QObject* object)
{
    if (auto* tabs = dynamic_cast<PageTabs*>(object))
        return new QAccessibleWidget(tabs, QAccessible::PageTabList);
    if (auto* tab = dynamic_cast<PageTab*>(object))
        return new PageTabAccessible(tab);
    return nullptr;
}

} // namespace

PageTabs::PageTabs(const QStringList& titles, int current, std::function<void(int)> choose, QWidget* parent)
    : QWidget(parent)
{
    // Before the first tab exists: an interface, once made for an object, is kept for its life.
    static const bool installed = [] {
        QAccessible::installFactory(pageTabsAccessible);
        return true;
    }();
    (void)installed;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* tab = new PageTab(titles[i]);
        tab->setCheckable(true);
        tab->setChecked(i == current);
        group->addButton(tab, i);
        layout->addWidget(tab);
        tabs_.push_back(tab);
        connect(tab, &QAbstractButton::toggled, tab, [tab] {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(tab, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
    connect(group, &QButtonGroup::idClicked, this, [choose = std::move(choose)](int id) { choose(id); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageTabs::setCurrent(int index)
{
    for (size_t i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setChecked(int(i) == index);
}

} // namespace orvane
