#include "app/switcher/SwitcherSounds.h"

#include <QApplication>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace lexora::SwitcherSounds {
namespace {

struct State {
    std::function<void(Sound)> player;
    std::unique_ptr<QSoundEffect> tick;
    std::unique_ptr<QSoundEffect> refuse;
};

State& state()
{
    static State s;
    return s;
}

QSoundEffect* effect(std::unique_ptr<QSoundEffect>& slot, const char* file)
{
    if (!slot) {
        slot = std::make_unique<QSoundEffect>();
        slot->setSource(QUrl(QStringLiteral("qrc:/lexora/sounds/") + QLatin1String(file)));
    }
    return slot.get();
}

void playEffect(QSoundEffect* sound)
{
    sound->stop();
    sound->play();
}

} // namespace

void play(Sound sound)
{
    State& s = state();
    if (s.player) {
        s.player(sound);
        return;
    }
    if (sound == Sound::correction) {
        playEffect(effect(s.tick, "switch-tick.wav"));
        return;
    }
    QSoundEffect* refuse = effect(s.refuse, "switch-refuse.wav");
    // A refusal is always heard: the bell stands in for a sound that cannot load.
    if (refuse->status() == QSoundEffect::Error)
        QApplication::beep();
    else
        playEffect(refuse);
}

void setPlayer(std::function<void(Sound)> player) { state().player = std::move(player); }

} // namespace lexora::SwitcherSounds
