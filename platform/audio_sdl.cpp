// The audio output on SDL2_mixer. Every sample gets a mixer channel of its
// own, so a sample plays once at a time and a new play restarts it; the pan
// becomes left and right gains on that channel.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/audio.h"

namespace platform {
namespace {

constexpr int kChunkFrames = 512;  // about 12 ms at 44100 Hz: the click follows the landing closely

// Without a sound card the ALSA library writes its complaints to standard
// error; a missing device is not worth a word, so its error handler is
// replaced by a silent one. SDL opens the same shared library, so this holds
// for SDL's use of it too. Left loaded for the whole run.
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (alsa == nullptr) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler != nullptr) setHandler(quietAlsaError);
        return true;
    }();
    (void)done;
}

// A sound file is a few seconds of WAV or MP3; anything larger is not ours.
constexpr std::size_t kMostSoundFileBytes = 8u << 20;

// The whole of a sound file, read with the guard every reader of the game
// has: a regular file only (a pipe or a device would hold or flood the
// game), and no larger than kMostSoundFileBytes. Anything else gives nothing
// and one line on standard error; a missing or unreadable file gives nothing
// without a word, as a missing sound always has.
std::optional<std::vector<unsigned char>> readSoundFile(const char* path) {
    const int file = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    struct stat status {};
    const bool regular = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular || static_cast<std::size_t>(status.st_size) > kMostSoundFileBytes) {
        ::close(file);
        std::fprintf(stderr, "%s: %s; this sound stays silent.\n", path,
                     regular ? "larger than a sound file can be" : "not a regular file");
        return std::nullopt;
    }
    // One byte more than the limit allows, so that a file still growing shows.
    std::vector<unsigned char> bytes(kMostSoundFileBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t part = ::read(file, bytes.data() + got, bytes.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
    }
    ::close(file);
    if (got > kMostSoundFileBytes) {
        std::fprintf(stderr, "%s: larger than a sound file can be; this sound stays silent.\n",
                     path);
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

class MixerAudioOutput final : public AudioOutput {
public:
    ~MixerAudioOutput() override { close(); }

    bool open(int rate) override {
        if (open_) return true;
        silenceAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(rate, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(0);
        open_ = true;
        return true;
    }

    SampleHandle loadSample(const char* path, std::uint32_t, std::uint32_t) override {
        if (!open_ || path == nullptr) return 0;
        const auto bytes = readSoundFile(path);
        if (!bytes) return 0;
        // WAV, MP3 and the rest SDL2_mixer decodes, from the bytes read.
        Mix_Chunk* chunk =
            Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
        if (chunk == nullptr) return 0;
        const int channel = static_cast<int>(samples_.size());
        Mix_AllocateChannels(channel + 1);
        samples_.push_back({chunk, channel});
        return static_cast<SampleHandle>(samples_.size());
    }

    void setSampleInfoWord(SampleHandle, int, float) override {}

    void play(SampleHandle sample, std::uint32_t, int, int volume, int pan,
              std::int32_t loop) override {
        if (!open_ || sample == 0 || sample > samples_.size()) return;
        const Sample& s = samples_[sample - 1];
        const int mixVolume =
            volume < 0 ? MIX_MAX_VOLUME : std::min(volume, 100) * MIX_MAX_VOLUME / 100;
        Mix_Volume(s.channel, mixVolume);
        // A balance: the far side is turned down, the near side stays at full gain.
        pan = std::clamp(pan, -100, 100);
        const auto left = static_cast<Uint8>(pan > 0 ? 255 * (100 - pan) / 100 : 255);
        const auto right = static_cast<Uint8>(pan < 0 ? 255 * (100 + pan) / 100 : 255);
        Mix_SetPanning(s.channel, left, right);
        // -1 and 0 play once; any other value loops until played again.
        const int loops = (loop == -1 || loop == 0) ? 0 : -1;
        Mix_PlayChannel(s.channel, s.chunk, loops);
    }

    void close() override {
        if (!open_) return;
        Mix_HaltChannel(-1);
        for (const Sample& s : samples_) Mix_FreeChunk(s.chunk);
        samples_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

private:
    struct Sample {
        Mix_Chunk* chunk;
        int channel;
    };
    std::vector<Sample> samples_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> createMixerAudioOutput() {
    return std::make_unique<MixerAudioOutput>();
}

}  // namespace platform
