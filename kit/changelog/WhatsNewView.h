#pragma once

#include "kit/changelog/Changelog.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace orvane {

// The content of the What's New and history windows: a heading, the releases with their sections
// and items, and the "Got It" button.
class WhatsNewView final : public QWidget {
public:
    WhatsNewView(const std::string& title, const std::vector<Changelog::Release>& releases,
        std::function<void()> onClose, QWidget* parent = nullptr);

    // One item as rich text: inline Markdown only (bold, italics, code, links, strikethrough),
    // everything else as written, whitespace kept.
    static std::string markdown(const std::string& item);
    // A release's date as the interface's language writes it ("14 декабря 2026 г.",
    // "December 14, 2026"); anything but a real date of the form 2026-12-14 stays as written.
    static std::string dateText(const std::string& date);
    // Opens an item's link when it is http or https; anything else is ignored. Returns whether
    // it was opened.
    static bool openLink(const std::string& url);
    // What opens a link (the desktop's browser by default); tests put a recorder here, an empty
    // function restores the browser.
    static void setLinkOpener(std::function<void(const std::string&)> opener);
};

} // namespace orvane
