#pragma once

// The interface of the sound module (a shared library the program opens at run time). Main
// thread, with a Qt application running.

// The module's file, beside the program.
inline constexpr const char* kSoundModuleFile = "liblexora_sounds.so";
// The name `lexoraPlaySound` is looked up under.
inline constexpr const char* kPlaySoundSymbol = "lexoraPlaySound";

// Plays the sound at `url` (a "qrc:" address of the program's resources) from its start; false,
// and silence, when that sound could not be loaded.
extern "C" __attribute__((visibility("default"))) bool lexoraPlaySound(const char* url);
using PlaySoundFunction = bool (*)(const char* url);
