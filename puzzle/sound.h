// The game's four sounds: the click of a landing tile and three voice clips.
#pragma once

#include <cstdint>

// Opens the sound output and loads the four sounds, when sound is on.
void startSound();
void loadSound(const char* path, std::uint32_t maxPlaybacks, std::uint32_t flags);
void playSound(std::uint32_t number, std::uint32_t start, std::int16_t frequency,
               std::int16_t volume, std::int16_t pan, std::uint32_t loop);
