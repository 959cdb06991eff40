#include "app/switcher/SwitcherSounds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace lexora;

namespace {

bool mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(library) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// The sounds live in a module beside the program, opened at the first sound: the program itself
// does not link Qt Multimedia.
TEST(SwitcherSounds, TheFirstSoundOpensTheModuleBesideTheProgram)
{
    SwitcherSounds::play(SwitcherSounds::Sound::correction);
    EXPECT_TRUE(mapped("/liblexora_sounds.so"));
    EXPECT_TRUE(mapped("/libQt6Multimedia.so"));
    // A refusal after it plays through the same module (or rings the bell where there is no audio).
    SwitcherSounds::play(SwitcherSounds::Sound::refusal);
}
