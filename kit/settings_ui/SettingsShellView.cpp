/*
 * Lays out the settings window's content and links its input to a subclass that holds the
 * navigation. User actions leave through the virtual functions (selectSection, openSection,
 * editQuery, goBack, goForward), and what to show comes back through apply() and showPage(). The
 * view changes nothing on screen itself when a section is picked or a query edited, so the
 * subclass must answer with a new state. The last state is kept in state_, which the key handlers
 * and the window title read between updates.
 */
#include "kit/settings_ui/SettingsShellView.h"

#include "kit/settings_ui/DividedRows.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsSidebar.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsTexts.h"
#include "kit/system/SymbolRegistry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kToolbarHeight = 38;
constexpr int kToolbarGlyph = 14;

// The button shows only an icon, so the localized text serves as both tooltip and accessible name.
// The glyph takes its color from the parent's palette once, at creation. Without a focus policy, a
// click leaves the keyboard where it was.
QToolButton* toolbarButton(const char* key, const char* symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    QString text = QString::fromStdString(SettingsTexts::localized(key));
    button->setAutoRaise(true);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setIcon(SymbolRegistry::pixmap(symbol, kToolbarGlyph, primary(parent->palette()), 2.0));
    button->setIconSize(QSize(kToolbarGlyph, kToolbarGlyph));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The pure virtual functions are called only from inside the callbacks, never directly here,
// because the subclass does not exist yet while this constructor runs. Widgets made without a
// parent get one when they are added to a layout or to the stack.
SettingsShellView::SettingsShellView(const std::vector<std::vector<SettingsSectionInfo>>& blocks,
    const QString& headerSubtitle, QWidget* sidebarFooter, QWidget* parent)
    : QWidget(parent)
    , sidebar_(new SettingsSidebar(blocks, headerSubtitle, sidebarFooter))
    , back_(toolbarButton("Back", "chevron.left", this))
    , forward_(toolbarButton("Forward", "chevron.right", this))
    , detail_(new QStackedWidget)
    , pageHost_(new QWidget)
    , results_(new SettingsSearchResults)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    row->addWidget(new VerticalRule(kQuaternaryAlpha));

    auto* column = new QWidget;
    setRole(column, "page");
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* toolbar = new QWidget;
    toolbar->setFixedHeight(kToolbarHeight);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(10, 4, 10, 4);
    tools->setSpacing(2);
    tools->addWidget(back_);
    tools->addWidget(forward_);
    tools->addStretch(1);
    stack->addWidget(toolbar);
    auto* hostLayout = new QVBoxLayout(pageHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The page host goes in first, so the stack starts on it. Pages are swapped inside the host,
    // and the stack itself only ever has these two entries.
    detail_->addWidget(pageHost_);
    detail_->addWidget(results_);
    stack->addWidget(detail_, 1);
    row->addWidget(column, 1);

    auto* backKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    auto* forwardKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight), this);
    backKey->setContext(Qt::WindowShortcut);
    forwardKey->setContext(Qt::WindowShortcut);
    // Disabled at the ends of the history: the shortcut follows its button.
    connect(backKey, &QShortcut::activated, this, [this] {
        if (back_->isEnabled())
            goBack();
    });
    connect(forwardKey, &QShortcut::activated, this, [this] {
        if (forward_->isEnabled())
            goForward();
    });
    connect(back_, &QToolButton::clicked, this, [this] { goBack(); });
    connect(forward_, &QToolButton::clicked, this, [this] { goForward(); });
    sidebar_->onSelect = [this](int section) { selectSection(section); };
    sidebar_->onQuery = [this](const QString& query) { editQuery(query); };
    sidebar_->onSearchKey = [this](int key) {
        // The first Escape takes back the query; only an empty field lets the window have it.
        if (key == Qt::Key_Escape && !state_.query.isEmpty()) {
            editQuery(QString());
            return true;
        }
        // While browsing there are no results to enter, so the key keeps its usual meaning in the
        // field.
        if (!state_.searching)
            return false;
        switch (key) {
        case Qt::Key_Down:
        case Qt::Key_Tab:
            return results_->focusFirst();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return results_->openFirst();
        default:
            return false;
        }
    };
    // Sections are flattened positions: with blocks of two and three sections, the first of the
    // second block is 2.
    results_->onOpen = [this](int section, const QString& entry) { openSection(section, entry); };
    // As in the field: the query goes first, and the keyboard goes back to the field.
    results_->onEscape = [this] {
        // Focus moves before the query is cleared, since clearing it can end the search and drop
        // the live control that has the focus.
        sidebar_->searchField()->edit()->setFocus(Qt::ShortcutFocusReason);
        editQuery(QString());
    };
}

void SettingsShellView::apply(SettingsShellState state)
{
    // Must be read before state_ is replaced, or the end of a search would go unnoticed below.
    bool wasSearching = state_.searching;
    state_ = std::move(state);
    sidebar_->setVisibleSections(state_.visibleSections);
    sidebar_->setSelected(state_.selected);
    sidebar_->setQuery(state_.query);
    back_->setEnabled(state_.canGoBack);
    forward_->setEnabled(state_.canGoForward);
    if (state_.searching) {
        // The field keeps the query as typed, while the results get it trimmed: "  sound " is
        // passed on as "sound".
        results_->setResults(state_.query.trimmed(), std::move(state_.groups));
        detail_->setCurrentWidget(results_);
    } else {
        detail_->setCurrentWidget(pageHost_);
        // Only the step from searching to browsing empties the results, after the page is already
        // in front. Live controls thus last from keystroke to keystroke but not beyond the search.
        if (wasSearching) {
            results_->setResults({}, {});
            results_->forgetControls();
        }
    }
    state_.groups.clear();
    applyTitle();
}

// Takes over the page through the host's layout; null leaves the host empty. The page must be a
// new widget, not the one shown, because the previous one is always scheduled for deletion.
void SettingsShellView::showPage(QWidget* page)
{
    QWidget* old = page_;
    page_ = page;
    if (page_) {
        pageHost_->layout()->addWidget(page_);
        page_->show();
    }
    if (!old)
        return;
    // The focus must not go with the old page (Ctrl+[ from one of its fields): the keys would reach no one.
    QWidget* focus = window()->focusWidget();
    if (!focus || old->isAncestorOf(focus))
        sidebar_->list()->setFocus(Qt::OtherFocusReason);
    // Deletion waits for the event loop, as the change of page may have been started by a widget
    // on the old page whose handler is still running.
    old->deleteLater();
}

// The title is set again on a new parent and on show, which also covers an ancestor having been
// moved into another window.
bool SettingsShellView::event(QEvent* event)
{
    bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        applyTitle();
    return handled;
}

void SettingsShellView::applyTitle()
{
    // Outside a window there is no title to set; the next update sets it.
    QWidget* host = window();
    if (host != this && !state_.windowTitle.isEmpty())
        host->setWindowTitle(state_.windowTitle);
}

} // namespace orvane
