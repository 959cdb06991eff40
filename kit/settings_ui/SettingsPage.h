#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace orvane {

// The scrolling page of one settings section: its cards stacked 26 apart, padded 28 and 22,
// in a block at most 760 wide that stays centred in wider windows.
class SettingsPage : public QScrollArea {
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    // The padded block that holds the content.
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
    QVBoxLayout* layout_;
};

} // namespace orvane
