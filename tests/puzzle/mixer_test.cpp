// The real audio output: SDL2_mixer on SDL's disk audio driver, which writes
// what would reach the speakers to a file as raw interleaved samples. The
// game's own sounds are loaded from the run folder, the way the game does.
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "puzzle_fixture.h"

namespace {

namespace fs = std::filesystem;

struct ChannelEnergy {
    double left = 0.0;
    double right = 0.0;
};

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSound();
        original_ = fs::current_path();
        folder_ = fs::temp_directory_path() /
                  ("quillmere-mixer-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        if (!fs::exists(fs::path(QUILLMERE_RUN_DIR) / "data/sound/sample.wav")) {
            GTEST_SKIP() << "the game's sounds have not been built";
        }
        // The game finds its sounds relative to the working directory.
        fs::current_path(QUILLMERE_RUN_DIR);
        soundEnabled = true;
    }
    void TearDown() override {
        resetSound();
        soundEnabled = false;
        fs::current_path(original_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // Starts the sounds with their output going to `file`.
    void startSoundInto(const fs::path& file) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        startSound();
    }

    // Plays the click at `pan`, lets it run out, closes the device and sums
    // the energy that reached each side.
    ChannelEnergy clickEnergy(int pan) {
        const fs::path file = folder_ / ("pan" + std::to_string(pan) + ".raw");
        startSoundInto(file);
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1) << "no device opened";
        EXPECT_EQ(format, AUDIO_S16SYS);
        EXPECT_EQ(channels, 2);
        playSound(kClickSound, 0, -1, -1, static_cast<std::int16_t>(pan), kDefaultLoop);
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        resetSound();  // closes the device, so the file is complete

        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        ChannelEnergy energy;
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
        const size_t count = bytes.size() / sizeof(std::int16_t);
        for (size_t i = 0; i + 1 < count; i += 2) {
            energy.left += double(samples[i]) * samples[i];
            energy.right += double(samples[i + 1]) * samples[i + 1];
        }
        return energy;
    }

    fs::path original_;
    fs::path folder_;
};

TEST_F(MixerTest, TheGamesOwnWavAndMp3FilesAllLoad) {
    startSoundInto(folder_ / "load.raw");
    ASSERT_EQ(soundBank.count, 4);
    for (int n = 0; n < 4; ++n) EXPECT_NE(soundBank.entries[n], 0u) << "sound " << n;
}

// Sound files that are not what they seem: a pipe nobody writes to, a link
// to an endless device, a file far larger than any sound. Each is refused at
// once with one line on standard error and plays as silence; the others load.
TEST_F(MixerTest, SoundFilesThatAreNotWhatTheySeemStaySilent) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* said;
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"a huge file",
         [](const fs::path& p) {
             std::ofstream(p) << "RIFF";
             fs::resize_file(p, 64u << 20);
         },
         "larger than a sound file can be"},
    };
    const fs::path run = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSound();
        fs::remove_all(folder_ / "data");
        fs::create_directories(folder_ / "data/sound");
        for (const char* name : {"sample.wav", "Vocal1.mp3", "Vocal2.mp3"})
            fs::create_symlink(run / "data/sound" / name, folder_ / "data/sound" / name);
        c.make(folder_ / "data/sound/Vocal0.mp3");
        fs::current_path(folder_);
        testing::internal::CaptureStderr();
        const auto started = std::chrono::steady_clock::now();
        startSoundInto(folder_ / "guard.raw");
        const auto took = std::chrono::steady_clock::now() - started;
        const std::string said = testing::internal::GetCapturedStderr();
        fs::current_path(run);
        ASSERT_EQ(soundBank.count, 4);
        EXPECT_EQ(soundBank.entries[1], 0u);
        for (int n : {0, 2, 3}) EXPECT_NE(soundBank.entries[n], 0u) << "sound " << n;
        EXPECT_NE(said.find(std::string("Vocal0.mp3: ") + c.said), std::string::npos) << said;
        // (The disk driver says its own piece as well.)
        EXPECT_EQ(said.find("stays silent"), said.rfind("stays silent")) << "more than one line";
        EXPECT_LT(took, std::chrono::seconds(5)) << "the guard read far more than a sound";
    }
}

TEST_F(MixerTest, ClickPannedSixtyIsLouderOnTheRight) {
    const ChannelEnergy energy = clickEnergy(60);
    ASSERT_GT(energy.right, 0.0) << "nothing was heard";
    // The left gain is 40 % of the right: its energy about a sixth.
    EXPECT_NEAR(energy.left / energy.right, 0.16, 0.03);
}

TEST_F(MixerTest, ClickPannedZeroIsCentred) {
    const ChannelEnergy energy = clickEnergy(0);
    ASSERT_GT(energy.right, 0.0) << "nothing was heard";
    EXPECT_NEAR(energy.left / energy.right, 1.0, 0.01);
}

TEST_F(MixerTest, ClickPannedFullyLeftIsHeardOnlyOnTheLeft) {
    const ChannelEnergy energy = clickEnergy(-150);  // clamped to -100
    ASSERT_GT(energy.left, 0.0) << "nothing was heard";
    EXPECT_EQ(energy.right, 0.0);
}

TEST_F(MixerTest, PlayingASampleAgainRestartsItInsteadOfLayering) {
    startSoundInto(folder_ / "restart.raw");
    playSound(1, 0, -1, -1, 0, kDefaultLoop);
    playSound(kClickSound, 0, -1, -1, 0, kDefaultLoop);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    playSound(kClickSound, 0, -1, -1, 0, kDefaultLoop);
    playSound(kClickSound, 0, -1, -1, 0, kDefaultLoop);
    playSound(1, 0, -1, -1, 0, kDefaultLoop);
    // The click on its channel; the voice, decoded as it plays, on the music.
    EXPECT_EQ(Mix_Playing(-1), 1) << "one click";
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "one voice";
}

// A voice is kept as its file and decoded while it plays: all of it reaches
// the speakers, and a click in the middle of it leaves it sounding.
TEST_F(MixerTest, AVoiceSoundsToItsEndWithAClickInTheMiddle) {
    const fs::path file = folder_ / "voice.raw";
    startSoundInto(file);
    playSound(kFirstVoiceSound, 0, -1, -1, 0, kDefaultLoop);  // "Well done!", 0.7 s
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    playSound(kClickSound, 0, -1, -1, 0, kDefaultLoop);
    // Both are mixed to their ends, however far the driver's thread lags.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((Mix_PlayingMusic() != 0 || Mix_Playing(-1) != 0) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    resetSound();  // closes the device, so the file is complete

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
    constexpr std::size_t kWindow = 441 * 2;  // 10 ms of both channels
    int loudWindows = 0;
    for (std::size_t start = 0; start + kWindow <= bytes.size() / 2; start += kWindow) {
        double energy = 0;
        for (std::size_t i = start; i < start + kWindow; ++i)
            energy += double(samples[i]) * samples[i];
        loudWindows += std::sqrt(energy / kWindow) > 200.0 ? 1 : 0;
    }
    // The click alone is about 0.1 s; the voice sounds for about half a second.
    EXPECT_GE(loudWindows, 40) << "the voice was cut short";
}

TEST_F(MixerTest, NoAudioDeviceMeansSilenceWithoutAWord) {
    struct Case {
        const char* name;
        const char* driver;
        const char* device;  // what SDL's ALSA driver is asked to open
    };
    const Case cases[] = {
        {"no audio driver at all", "no-such-driver", nullptr},
        {"a sound card that is not there", "alsa", "quillmere-no-such-device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSound();
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.device) setenv("AUDIODEV", c.device, 1);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        startSound();
        for (std::uint32_t n = 0; n < 4; ++n) playSound(n, 0, -1, -1, 0, kDefaultLoop);
        const std::string said =
            testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
        unsetenv("AUDIODEV");
        EXPECT_EQ(said, "");
        EXPECT_EQ(soundBank.count, 4) << "the numbers stay as they are";
        for (int n = 0; n < 4; ++n) EXPECT_EQ(soundBank.entries[n], 0u);
    }
}

}  // namespace
