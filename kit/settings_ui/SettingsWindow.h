#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

// The window that hosts a settings view. It is kept when closed, so that its owner shows the same
// window again with its content intact. With an autosave name its frame is restored from the
// user defaults and saved there after every move and resize. Escape and Ctrl+W close it, unless
// a control of the window takes the key for itself.
class SettingsWindow : public QWidget {
public:
    static constexpr std::string_view kFrameKeyPrefix = "orvanekit.windowFrame.";
    static constexpr auto kSaveDelay = std::chrono::milliseconds(300);

    // Configured, not yet shown. The minimum applies to the window's content area: X11 window
    // managers size frames around the client.
    static std::unique_ptr<SettingsWindow> make(QWidget* content, const QString& title, QSize size,
        QSize minSize, std::optional<std::string> autosaveName = std::nullopt);

    const std::optional<std::string>& autosaveName() const { return autosaveName_; }
    // Writes the frame now (also done shortly after each move or resize, and when hidden).
    void saveFrame();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SettingsWindow() = default;
    bool restoreFrame(QSize minSize);
    void scheduleSave();

    std::optional<std::string> autosaveName_;
    QTimer saveTimer_;
    bool restoring_ = false;
};

} // namespace orvane
