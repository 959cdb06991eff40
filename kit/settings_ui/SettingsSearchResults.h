#pragma once

#include "kit/settings_ui/SettingsSectionInfo.h"

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace orvane {

// One found entry as the results show it.
struct SettingsResultRow {
    std::string id;
    QString title;
    std::optional<QString> subtitle;
    std::function<QWidget*()> control;
};

// A section with its found entries (possibly none: its title matched).
struct SettingsResultGroup {
    int section = 0;
    SettingsSectionInfo info;
    std::vector<SettingsResultRow> rows;
};

// The detail column while searching: one group per section, its header leading to the section,
// a card of rows with the entry's live control or a "Show" button. Rows are painted, not built
// as widgets, so that each keystroke only lays the rows out anew; live controls are built once
// per entry and kept until the search ends. Each header and row has a focusable, accessible stand-in
// (kept across keystrokes): the arrow keys move between them and Return opens the section.
class SettingsSearchResults : public QScrollArea {
public:
    explicit SettingsSearchResults(QWidget* parent = nullptr);
    ~SettingsSearchResults() override;

    void setResults(const QString& query, std::vector<SettingsResultGroup> groups);
    // Drops the kept controls (the search ended).
    void forgetControls();
    // The keyboard coming from the search field: focuses the first result, or opens the first
    // found entry at its place (a section when only sections were found). False when nothing is
    // found.
    bool focusFirst();
    bool openFirst();

    // A group header leads to the section (with an empty title), a "Show" button to the place of
    // its entry, named by the entry's title.
    std::function<void(int section, const QString& entry)> onOpen;
    // Escape on a result or a live control: the search is the place to go back to, not the
    // window's close.
    std::function<void()> onEscape;

    // For tests and the look: where things are, in the canvas's coordinates.
    QWidget* canvas() const;
    int groupCount() const;
    bool showsPlaceholder() const;
    QRect headerRect(int group) const;
    QRect cardRect(int group) const;
    // Null when the row shows a "Show" button.
    QWidget* control(int group, int row) const;
    std::optional<QRect> showButtonRect(int group, int row) const;
    // The stand-ins of the headers and rows shown, in reading order.
    std::vector<QAbstractButton*> resultButtons() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Canvas;
    Canvas* canvas_;
};

} // namespace orvane
