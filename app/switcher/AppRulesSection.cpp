/*
 * Builds the settings card that lists per-application switcher rules and lets the user add,
 * change, remove or reset them. The binding holds the only rules state; the rows are a picture of
 * it. An edit copies the current rules, changes the copy and passes it to `assign`, which stores
 * it and rebuilds the rows and the menu. Applications come either from the running list, filtered
 * by `eligible`, or from a desktop entry picked in a file dialog.
 */
#include "app/switcher/AppRulesSection.h"

#include "app/settings/DropWidgets.h"
#include "base/Text.h"
#include "kit/settings_ui/DividedRows.h"
#include "kit/settings_ui/FlowLayout.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"
#include "platform/workspace/DesktopEntries.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <unistd.h>

namespace lexora {

namespace {

constexpr int kControlSpacing = 6;
constexpr int kSymbolSize = 14;
// The desktop-file id Lexora installs itself under.
constexpr const char* kOwnDesktopID = "lexora";

// The length is passed explicitly because a string_view need not end in a null character.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A menu over every case of a switcher enumeration, bound to one field of the rule of `app`; a
// screen reader hears its value with the application, as every row has the same few values.
template <class E> QWidget* casePicker(Binding<E> field, const QString& app)
{
    orvane::MenuPicker* picker = orvane::menuPicker(
        field.get(), allCases<E>(), [](E value) { return qt(title(value)); }, field.set);
    picker->setAccessibleName(picker->text() + " для «" + app + "»");
    return picker;
}

// A file dialog over the XDG applications folders, showing desktop entries only.
std::optional<std::filesystem::path> chooseDesktopEntry(QWidget* parent)
{
    QFileDialog dialog(parent);
    // The sidebar set below belongs to Qt's own dialog; a native one would not show these places.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter("*.desktop");
    // The starting folder depends on how many there are: with two or more it is index 1, with one
    // it is index 0, and with none the dialog keeps its own starting folder.
    auto folders = platform::DesktopEntries::applicationFolders();
    QList<QUrl> places;
    for (const auto& folder : folders)
        places << QUrl::fromLocalFile(QString::fromStdString(folder.string()));
    dialog.setSidebarUrls(places);
    // The system's folder first, as the place most applications are installed in.
    if (!folders.empty())
        dialog.setDirectory(
            QString::fromStdString(folders.size() > 1 ? folders[1].string() : folders[0].string()));
    // Both a cancelled dialog and an accepted one without a file give nullopt, so `front()` below
    // is reached only with a selection.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

} // namespace

AppRulesSection::AppRulesSection(Binding<LayoutRules> rules, platform::ApplicationList& applications,
    ChooseFile chooseFile, QWidget* parent)
    : orvane::SettingsCard("Приложения",
        "«Только вручную» — без автоисправления (терминалы, код). «Выключено» — Lexora в этом приложении "
        "вообще не следит за набором. Способ замены «Через буфер обмена» — если в приложении исправленный "
        "текст печатается криво.",
        nullptr, parent)
    , rules_(std::move(rules))
    , applications_(applications)
    , chooseFile_(chooseFile ? std::move(chooseFile) : ChooseFile(chooseDesktopEntry))
{
    rows_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins({});
    rowsLayout_->setSpacing(0);
    addRow(rows_);

    // The buttons wrap onto a second line in a narrow window rather than widen the page past it.
    auto* bar = new QWidget;
    auto* barLayout = new orvane::FlowLayout(kControlSpacing, bar);
    barLayout->setContentsMargins(orvane::SettingsStyle::kRowPadding);
    addRunning_ = new QToolButton;
    addRunning_->setObjectName("addRunningApp");
    addRunning_->setText("Добавить запущенное приложение");
    addRunning_->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(addRunning_);
    addRunning_->setMenu(menu_);
    // Applications start and quit while the page is open, so the menu is refilled each time it is
    // about to appear.
    connect(menu_, &QMenu::aboutToShow, this, [this] { runningAppsMenu(); });
    auto* choose = new orvane::PillButton("Выбрать файл приложения…");
    choose->setObjectName("chooseApp");
    connect(choose, &QAbstractButton::clicked, this, [this] { pickApp(); });
    auto* defaults = new orvane::PillButton("Вернуть по умолчанию");
    defaults->setObjectName("restoreDefaultApps");
    connect(defaults, &QAbstractButton::clicked, this, [this] { restoreDefaults(); });
    barLayout->addWidget(addRunning_);
    barLayout->addWidget(choose);
    barLayout->addWidget(defaults);
    addRow(bar);
    // Comes last because it fills `rowsLayout_` and `menu_`, which must both exist by now.
    refresh();
}

void AppRulesSection::refresh()
{
    // A refresh can run inside the click handler of a remove button that sits in one of these
    // rows. The old rows therefore have to outlive this call; deleting them on the spot would
    // destroy the sender while its signal is still being delivered.
    dropWidgetsLater(rowsLayout_);
    // Should `get()` return by value, binding a reference to its `apps` member keeps the whole
    // temporary alive through the loop.
    const auto& apps = rules_.get().apps;
    for (size_t i = 0; i < apps.size(); ++i) {
        // The rows share one row of the card: they draw the card's dividers themselves.
        if (i > 0) {
            auto* inset = new QWidget;
            auto* box = new QHBoxLayout(inset);
            box->setContentsMargins(
                orvane::SettingsStyle::kDividerInset, 0, orvane::SettingsStyle::kDividerInset, 0);
            box->addWidget(new orvane::Divider);
            rowsLayout_->addWidget(inset);
        }
        rowsLayout_->addWidget(ruleRow(apps[i]));
    }
    // A new rule takes its application out of the menu and a removed one may bring it back, so the
    // menu is rebuilt along with the rows.
    runningAppsMenu();
}

QWidget* AppRulesSection::ruleRow(const AppRule& rule)
{
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins({});
    layout->setSpacing(kControlSpacing);
    // Each picker has a binding of its own: a change in one keeps the other's field as read.
    layout->addWidget(casePicker(binding(rule).part(&AppRule::mode), qt(rule.name)));
    layout->addWidget(casePicker(binding(rule).part(&AppRule::method), qt(rule.name)));
    auto* remove = new QToolButton;
    remove->setObjectName("removeRule");
    remove->setAutoRaise(true);
    remove->setAccessibleName("Удалить правило для «" + qt(rule.name) + "»");
    remove->setIcon(QIcon(orvane::SymbolRegistry::pixmap(
        "minus.circle", kSymbolSize, orvane::SettingsStyle::secondary(palette()), devicePixelRatioF())));
    // The id is captured by value: `rule` refers into a list that may be gone by the time the
    // button is clicked.
    connect(remove, &QAbstractButton::clicked, this, [this, id = rule.bundleID] {
        LayoutRules rules = rules_.get();
        rules.removeRule(id);
        assign(std::move(rules));
    });
    layout->addWidget(remove);
    auto* row = new orvane::SettingRow(qt(rule.name), std::nullopt, std::nullopt, controls);
    // A long name takes two lines rather than push the pickers past the page's edge.
    row->titleLabel()->setWordWrap(true);
    row->setProperty("bundleID", qt(rule.bundleID));
    return row;
}

Binding<AppRule> AppRulesSection::binding(const AppRule& rule)
{
    // The getter looks the rule up by id on each call and falls back to the copy captured here
    // when that rule no longer exists. The setter likewise starts from the current rules, so
    // changing one application does not bring back old values of the others.
    return {[rules = rules_, rule] { return rules.get().rule(rule.bundleID).value_or(rule); },
        [this](AppRule changed) {
            LayoutRules rules = rules_.get();
            rules.setRule(changed);
            assign(std::move(rules));
        }};
}

std::vector<platform::DesktopApp> AppRulesSection::eligible(
    const std::vector<platform::RunningApplication>& running, const LayoutRules& rules,
    const std::set<std::string>& ownIDs)
{
    std::vector<platform::DesktopApp> out;
    for (const auto& app : running) {
        // An application without an id cannot be matched to a rule, and one that already has a
        // rule is edited in its row instead.
        if (!app.id || ownIDs.contains(*app.id) || rules.rule(*app.id))
            continue;
        // An empty name is replaced by the id before sorting, so such an application is both shown
        // and ordered by its id.
        out.push_back({*app.id, app.name.empty() ? *app.id : app.name});
    }
    std::stable_sort(
        out.begin(), out.end(), [](const platform::DesktopApp& a, const platform::DesktopApp& b) {
            return base::localizedStandardCompare(a.name, b.name) < 0;
        });
    return out;
}

std::vector<platform::DesktopApp> AppRulesSection::runningApps() const
{
    auto running = applications_.runningApplications();
    // Starts with the installed desktop id and adds whatever id the list reports for this process,
    // so Lexora is left out even when it runs under another id.
    std::set<std::string> own{kOwnDesktopID};
    const auto self = int32_t(getpid());
    for (const auto& app : running)
        if (app.id && app.pid == self)
            own.insert(*app.id);
    return eligible(running, rules_.get(), own);
}

QMenu* AppRulesSection::runningAppsMenu()
{
    // Actions made by `addAction(name)` belong to the menu, so clearing deletes them together with
    // their connections and refilling does not pile up handlers.
    menu_->clear();
    for (const auto& app : runningApps()) {
        // Names are shown as the desktop entry gives them: "&" stays a character.
        QString name = qt(app.name).replace("&", "&&");
        // `app` is copied into the handler because the vector being looped over is gone before the
        // user can choose.
        connect(menu_->addAction(name), &QAction::triggered, this, [this, app] { addRule(app); });
    }
    return menu_;
}

void AppRulesSection::pickApp()
{
    auto path = chooseFile_(this);
    if (!path)
        return;
    // A file that does not yield an application is dropped silently, just like a cancelled choice:
    // the rules stay untouched.
    auto app = platform::DesktopEntries::atPath(*path);
    if (!app)
        return;
    addRule(*app);
}

void AppRulesSection::addRule(const platform::DesktopApp& app)
{
    // The new rule starts as manual only with the automatic replacement method. The menu offers
    // just applications without a rule, but `pickApp` makes no such check, so the id may already
    // have one; what happens then is up to `setRule`.
    LayoutRules rules = rules_.get();
    rules.setRule(AppRule{app.id, app.name, AppSwitchMode::manualOnly, ReplaceMethod::auto_});
    assign(std::move(rules));
}

void AppRulesSection::restoreDefaults()
{
    // Only `apps` is replaced; the other fields of the rules keep their current values.
    LayoutRules rules = rules_.get();
    rules.apps = LayoutRules::defaultApps();
    assign(std::move(rules));
}

void AppRulesSection::assign(LayoutRules rules)
{
    // The order matters: `refresh` reads the rules back through the binding, so they must be
    // stored first.
    rules_.set(std::move(rules));
    refresh();
}

} // namespace lexora
