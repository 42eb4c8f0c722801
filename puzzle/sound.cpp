// Sound effects. With sound off nothing of the audio output is ever touched.
// The bank is filled on the main thread before the tick starts and only read
// afterwards.
#include "puzzle/sound.h"

#include <algorithm>

#include "puzzle/shared_state.h"

SoundBank soundBank;

namespace {

std::unique_ptr<platform::AudioOutput> audioOutput;

constexpr int kOutputRate = 44100;
constexpr std::uint32_t kMaxPlaybacks = 1;
constexpr std::uint32_t kRestartOldestPlayback = 0x20000;
// Word 7 of a sample's settings record is set to 35.0 on every load.
constexpr int kSampleInfoWord = 7;
constexpr float kSampleInfoValue = 35.0f;

constexpr const char* kSoundFiles[] = {
    "./data/sound/sample.wav",
    "./data/sound/Vocal0.mp3",
    "./data/sound/Vocal1.mp3",
    "./data/sound/Vocal2.mp3",
};

}  // namespace

void installAudioOutput(std::unique_ptr<platform::AudioOutput> output) {
    audioOutput = std::move(output);
}

void resetSound() {
    if (audioOutput) audioOutput->close();
    audioOutput.reset();
    soundBank = SoundBank{};
}

void startSound() {
    if (!soundEnabled) return;
    if (!audioOutput) audioOutput = platform::createMixerAudioOutput();
    // No device is not an error: the loads then give handle 0 and the game is silent.
    audioOutput->open(kOutputRate);
    for (const char* file : kSoundFiles) loadSound(file, kMaxPlaybacks, kRestartOldestPlayback);
}

void loadSound(const char* path, std::uint32_t maxPlaybacks, std::uint32_t flags) {
    if (!soundEnabled) return;
    if (!audioOutput) audioOutput = platform::createMixerAudioOutput();
    const platform::SampleHandle handle = audioOutput->loadSample(path, maxPlaybacks, flags);
    soundBank.entries.push_back(handle);
    soundBank.count = static_cast<std::int32_t>(soundBank.entries.size());
    audioOutput->setSampleInfoWord(handle, kSampleInfoWord, kSampleInfoValue);
}

void playSound(std::uint32_t number, std::uint32_t start, std::int16_t frequency,
               std::int16_t volume, std::int16_t pan, std::uint32_t loop) {
    if (!soundEnabled || !audioOutput) return;
    // A number beyond the bank plays nothing rather than reading past its end.
    if (number >= soundBank.entries.size()) return;
    const int clampedPan = std::clamp<int>(pan, -100, 100);
    audioOutput->play(soundBank.entries[number], start, frequency, volume, clampedPan,
                      static_cast<std::int32_t>(loop));
}
