// The audio output the game's sounds go through: open the default device,
// load sound files (WAV, MP3) as samples, play a sample with a pan.
// The real one sits on SDL2_mixer (audio_sdl.cpp); tests may put a recording
// one in its place. Nothing here includes SDL.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// A loaded sample; 0 is no sample, and playing it does nothing.
using SampleHandle = std::uint32_t;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts what the output needs of the system. On the main thread, before
    // another thread calls open() and loads; open() does it too when it was not done.
    virtual void prepare() {}
    // Opens and starts the default output device at `rate` samples per second.
    // False when there is no device (no sound server); later loads then give 0.
    virtual bool open(int rate) = 0;
    // Reads the whole file and makes sure it decodes; the output may keep it
    // decoded or decode it as it plays. Each sample plays at most once at a
    // time: playing it again restarts it. 0 when the file is missing,
    // unreadable or no sound.
    // open() and the loads may run on a thread of their own, one after the
    // other, as long as nothing plays meanwhile.
    virtual SampleHandle loadSample(const char* path, std::uint32_t maxPlaybacks,
                                    std::uint32_t flags) = 0;
    // Replaces one 32-bit word of a sample's default settings record. The words
    // the game sets have no audible effect on this output.
    virtual void setSampleInfoWord(SampleHandle sample, int word, float value) = 0;
    // Starts a playback and returns at once; never waits on the device.
    // frequency, volume (0..100) and loop take -1 for the sample's default (its
    // own rate, full volume, once); pan runs from -100 (left) to 100 (right).
    virtual void play(SampleHandle sample, std::uint32_t start, int frequency, int volume, int pan,
                      std::int32_t loop) = 0;
    // Stops everything and closes the device. The game itself never calls it.
    virtual void close() = 0;
};

// The SDL2_mixer output: a mixer channel for each WAV sample; compressed
// samples stream, one at a time and at the centre (audio_sdl.cpp).
std::unique_ptr<AudioOutput> createMixerAudioOutput();

}  // namespace platform
