#pragma once

#include <functional>

namespace lexora {

// The switcher's two sounds: a tick after a fix, and a refusal. Each play restarts the sound, so
// a quick repetition is heard twice. Silent where no audio output exists. Main thread.
namespace SwitcherSounds {

enum class Sound { correction, refusal };

void play(Sound sound);
// Replaces the audio output (tests record what would be heard); an empty function restores it.
void setPlayer(std::function<void(Sound)> player);

} // namespace SwitcherSounds
} // namespace lexora
