#pragma once

#include <QLabel>

namespace lexora {

// A hotkey's name on a key cap. The accents of some capitals (Ö, Å, Й) rise above the font's
// ascent, which is all a plain label's height holds: their dots would be cut to a grey sliver.
// This label grows its margins by that much, above and below so that the text stays centred.
class HotkeyLabel : public QLabel {
public:
    explicit HotkeyLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitInk();
};

} // namespace lexora
