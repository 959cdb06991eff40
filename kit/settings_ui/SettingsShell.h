#pragma once

#include "kit/settings_ui/AppHeader.h"
#include "kit/settings_ui/SettingsNavigation.h"
#include "kit/settings_ui/SettingsSearchOutcome.h"
#include "kit/settings_ui/SettingsShellView.h"
#include "kit/settings_ui/SettingsTexts.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvane {

// The whole content of a settings window over the window's navigation: the sidebar of `blocks`,
// the page that `detail` makes for the current section, and while the search text (trimmed of
// spaces and tabs) is not empty, the entries of `searchItems` that match it, grouped by section
// in block order. `searchItems` is called only while searching, once per change.
template <SettingsSectionType S> class SettingsShell final : public SettingsShellView {
public:
    using SearchItems = std::function<SettingsSearchIndex<S>()>;
    using Detail = std::function<QWidget*(const S&)>;

    // Without a subtitle the header shows the version line. `sidebarFooter` may be null.
    SettingsShell(SettingsNavigation<S>& navigation, std::vector<std::vector<S>> blocks,
        std::optional<QString> headerSubtitle, SearchItems searchItems, Detail detail,
        QWidget* sidebarFooter = nullptr, QWidget* parent = nullptr)
        : SettingsShellView(infos(blocks), subtitleOrVersion(headerSubtitle), sidebarFooter, parent)
        , navigation_(navigation)
        , blocks_(std::move(blocks))
        , searchItems_(std::move(searchItems))
        , detail_(std::move(detail))
    {
        for (const auto& block : blocks_)
            flat_.insert(flat_.end(), block.begin(), block.end());
        subscription_ = navigation_.subscribe([this] { refresh(); });
        refresh();
    }

    // Brings the place of a found entry, named by its title, into view on the page just shown.
    std::function<void(const std::string& title)> onReveal;

    // Shows what the navigation holds now.
    void refresh()
    {
        auto outcome = SettingsSearchOutcome<S>::evaluate(blocks_, navigation_.query(), searchItems_);
        SettingsShellState state;
        state.visibleSections.assign(flat_.size(), false);
        for (const auto& block : outcome.visibleBlocks)
            for (const S& section : block)
                state.visibleSections[size_t(indexOf(section))] = true;
        if (auto selected = navigation_.selection(); selected && indexOf(*selected) >= 0)
            state.selected = indexOf(*selected);
        state.query = QString::fromStdString(navigation_.query());
        state.searching = outcome.searching();
        state.windowTitle = state.searching
            ? QString::fromStdString(SettingsTexts::localized("Search"))
            : QString::fromStdString(sectionInfo(navigation_.current()).title);
        state.canGoBack = navigation_.canGoBack();
        state.canGoForward = navigation_.canGoForward();
        for (const auto& group : outcome.groups) {
            SettingsResultGroup shown{indexOf(group.section), sectionInfo(group.section), {}};
            shown.rows.reserve(group.items.size());
            for (size_t position : group.items) {
                auto& item = outcome.found[position];
                shown.rows.push_back({item.id(), QString::fromStdString(item.title),
                    item.subtitle ? std::optional(QString::fromStdString(*item.subtitle)) : std::nullopt,
                    std::move(item.control)});
            }
            state.groups.push_back(std::move(shown));
        }
        if (!state.searching && (!pageSection_ || !(*pageSection_ == navigation_.current()))) {
            pageSection_ = navigation_.current();
            showPage(detail_ ? detail_(navigation_.current()) : nullptr);
        }
        apply(std::move(state));
    }

protected:
    void selectSection(int section) override { navigation_.setSelection(flat_[size_t(section)]); }
    void openSection(int section, const QString& entry) override
    {
        navigation_.go(flat_[size_t(section)]);
        if (!entry.isEmpty() && onReveal)
            onReveal(entry.toStdString());
    }
    void editQuery(const QString& query) override { navigation_.setQuery(query.toStdString()); }
    void goBack() override { navigation_.goBack(); }
    void goForward() override { navigation_.goForward(); }

private:
    static std::vector<std::vector<SettingsSectionInfo>> infos(const std::vector<std::vector<S>>& blocks)
    {
        std::vector<std::vector<SettingsSectionInfo>> out;
        for (const auto& block : blocks) {
            auto& shown = out.emplace_back();
            for (const S& section : block)
                shown.push_back(sectionInfo(section));
        }
        return out;
    }
    static QString subtitleOrVersion(const std::optional<QString>& subtitle)
    {
        return subtitle ? *subtitle
                        : QString::fromStdString(SettingsTexts::versionLine(AppHeader::version()));
    }
    int indexOf(const S& section) const
    {
        for (size_t i = 0; i < flat_.size(); ++i)
            if (flat_[i] == section)
                return int(i);
        return -1;
    }

    SettingsNavigation<S>& navigation_;
    std::vector<std::vector<S>> blocks_;
    std::vector<S> flat_;
    SearchItems searchItems_;
    Detail detail_;
    std::optional<S> pageSection_;
    base::Subscription subscription_;
};

} // namespace orvane
