#include "app/switcher/SwitcherSounds.h"

#include "app/sounds/SoundModule.h"
#include "kit/diagnostics/Log.h"

#include <QApplication>
#include <QLibrary>

namespace lexora::SwitcherSounds {
namespace {

std::function<void(Sound)>& player()
{
    static std::function<void(Sound)> replacement;
    return replacement;
}

// The sound module, opened at the first sound and kept; nullptr when it cannot be opened.
PlaySoundFunction module()
{
    static PlaySoundFunction play = [] {
        QLibrary library(QCoreApplication::applicationDirPath() + "/" + kSoundModuleFile);
        auto found = reinterpret_cast<PlaySoundFunction>(library.resolve(kPlaySoundSymbol));
        if (!found)
            orvane::Log::warn("Звуки переключателя недоступны: " + library.errorString().toStdString());
        return found;
    }();
    return play;
}

} // namespace

void play(Sound sound)
{
    if (player()) {
        player()(sound);
        return;
    }
    PlaySoundFunction play = module();
    if (sound == Sound::correction) {
        if (play)
            play("qrc:/lexora/sounds/switch-tick.wav");
        return;
    }
    // A refusal is always heard: the bell stands in for a sound that cannot load.
    if (!play || !play("qrc:/lexora/sounds/switch-refuse.wav"))
        QApplication::beep();
}

void setPlayer(std::function<void(Sound)> replacement) { player() = std::move(replacement); }

} // namespace lexora::SwitcherSounds
