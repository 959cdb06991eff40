#pragma once

#include <QAbstractButton>

namespace orvane {

// The on/off switch of toggle rows (small) and list rows (mini), painted: a track in the accent
// colour when on, a white knob, and with the focus a ring around the track.
class SettingsSwitch : public QAbstractButton {
public:
    enum class Size { small, mini };

    explicit SettingsSwitch(Size size = Size::small, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Size size_;
};

} // namespace orvane
