// The audio output on SDL2_mixer. A WAV sample is decoded at load and gets a
// mixer channel of its own, so it plays once at a time and a new play
// restarts it; the pan becomes left and right gains on that channel. A
// compressed sample (MP3: the voices, seconds long) keeps only its file's
// bytes and is decoded while it plays, through the mixer's music stream: held
// decoded, the three voices would take 0.8 MB for the whole run.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/sound_file.h"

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

class MixerAudioOutput final : public AudioOutput {
public:
    ~MixerAudioOutput() override { close(); }

    // SDL's subsystems are started and counted without a lock, so the audio
    // subsystem starts here, on the main thread, before open() runs elsewhere.
    void prepare() override {
        if (audioSystem_) return;
        silenceAlsa();
        audioSystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }

    bool open(int rate) override {
        if (open_) return true;
        prepare();
        if (!audioSystem_) return false;
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(rate, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
            Mix_Quit();
            quitAudioSystem();
            return false;
        }
        Mix_AllocateChannels(0);
        open_ = true;
        return true;
    }

    SampleHandle loadSample(const char* path, std::uint32_t, std::uint32_t) override {
        if (!open_ || path == nullptr) return 0;
        auto bytes = readSoundFile(path);
        if (!bytes) return 0;
        Sample sample;
        if (isWav(*bytes)) {
            sample.chunk = Mix_LoadWAV_RW(readerOf(*bytes), 1);
            if (sample.chunk == nullptr) return 0;
            sample.channel = static_cast<int>(samples_.size());
            Mix_AllocateChannels(sample.channel + 1);
        } else {
            // Opened once to know that it decodes; what is kept is the file.
            Mix_Music* music = Mix_LoadMUS_RW(readerOf(*bytes), 1);
            if (music == nullptr) return 0;
            Mix_FreeMusic(music);
            sample.file = std::move(*bytes);
        }
        samples_.push_back(std::move(sample));
        return static_cast<SampleHandle>(samples_.size());
    }

    void setSampleInfoWord(SampleHandle, int, float) override {}

    void play(SampleHandle sample, std::uint32_t, int, int volume, int pan,
              std::int32_t loop) override {
        if (!open_ || sample == 0 || sample > samples_.size()) return;
        const Sample& s = samples_[sample - 1];
        const int mixVolume =
            volume < 0 ? MIX_MAX_VOLUME : std::min(volume, 100) * MIX_MAX_VOLUME / 100;
        // -1 and 0 play once; any other value loops until played again.
        const int loops = (loop == -1 || loop == 0) ? 0 : -1;
        // A voice that has ended lets go of its decoder.
        if (music_ != nullptr && Mix_PlayingMusic() == 0) freeMusic();
        if (s.chunk == nullptr) {
            playStreamed(s, mixVolume, loops);
            return;
        }
        Mix_Volume(s.channel, mixVolume);
        // A balance: the far side is turned down, the near side stays at full gain.
        pan = std::clamp(pan, -100, 100);
        const auto left = static_cast<Uint8>(pan > 0 ? 255 * (100 - pan) / 100 : 255);
        const auto right = static_cast<Uint8>(pan < 0 ? 255 * (100 + pan) / 100 : 255);
        Mix_SetPanning(s.channel, left, right);
        Mix_PlayChannel(s.channel, s.chunk, loops);
    }

    void close() override {
        if (open_) {
            Mix_HaltChannel(-1);
            freeMusic();
            for (const Sample& s : samples_) {
                if (s.chunk != nullptr) Mix_FreeChunk(s.chunk);
            }
            samples_.clear();
            Mix_CloseAudio();
            Mix_Quit();
            open_ = false;
        }
        quitAudioSystem();
    }

private:
    struct Sample {
        Mix_Chunk* chunk = nullptr;  // a WAV's samples, played on `channel`
        int channel = -1;
        std::vector<unsigned char> file;  // a compressed sample's file, decoded as it plays
    };

    static bool isWav(const std::vector<unsigned char>& bytes) {
        return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
               std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
    }

    static SDL_RWops* readerOf(const std::vector<unsigned char>& bytes) {
        return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    }

    // One compressed sample sounds at a time, at the centre: the game plays
    // only its voices this way, one when the picture is whole. Playing one
    // stops the one before.
    void playStreamed(const Sample& s, int volume, int loops) {
        freeMusic();
        music_ = Mix_LoadMUS_RW(readerOf(s.file), 1);
        if (music_ == nullptr) return;
        Mix_VolumeMusic(volume);
        Mix_PlayMusic(music_, loops);
    }

    void freeMusic() {
        if (music_ != nullptr) Mix_FreeMusic(music_);  // halts it first when it plays
        music_ = nullptr;
    }

    void quitAudioSystem() {
        if (audioSystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSystem_ = false;
    }

    std::vector<Sample> samples_;
    Mix_Music* music_ = nullptr;  // the compressed sample playing or last played
    bool audioSystem_ = false;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> createMixerAudioOutput() {
    return std::make_unique<MixerAudioOutput>();
}

}  // namespace platform
