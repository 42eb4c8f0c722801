// The sound rules, seen through a recording audio output: what reaches the
// output, in which order and with which arguments.
#include "puzzle_fixture.h"

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSound();
        soundEnabled = true;
    }
    void TearDown() override {
        resetSound();
        soundEnabled = false;
    }
    AudioLog audio;
};

TEST_F(SoundTest, StartOpensTheOutputAndLoadsTheFourSoundsInOrder) {
    installAudioOutput(std::make_unique<RecordingAudio>(audio));
    startSound();
    const char* files[] = {"./data/sound/sample.wav", "./data/sound/Vocal0.mp3",
                           "./data/sound/Vocal1.mp3", "./data/sound/Vocal2.mp3"};
    ASSERT_EQ(audio.calls.size(), 1u + 2 * 4);
    EXPECT_EQ(audio.calls[0].what, "open");
    EXPECT_EQ(audio.calls[0].frequency, 44100);
    for (int n = 0; n < 4; ++n) {
        const AudioCall& load = audio.calls[1 + 2 * n];
        const AudioCall& info = audio.calls[2 + 2 * n];
        EXPECT_EQ(load.what, "load");
        EXPECT_EQ(load.path, files[n]);
        EXPECT_EQ(load.maxPlaybacks, 1u);
        EXPECT_EQ(load.flags, 0x20000u);
        EXPECT_EQ(info.what, "info");
        EXPECT_EQ(info.sample, load.sample);
        EXPECT_EQ(info.word, 7);
        EXPECT_EQ(info.value, 35.0f);
    }
    EXPECT_EQ(soundBank.count, 4);
    EXPECT_EQ(soundBank.entries, (std::vector<platform::SampleHandle>{101, 102, 103, 104}));
}

TEST_F(SoundTest, WithSoundOffNothingReachesTheOutputAtAll) {
    soundEnabled = false;
    installAudioOutput(std::make_unique<RecordingAudio>(audio));
    startSound();
    loadSound("./data/sound/sample.wav", 1, 0x20000);
    playSound(0, 0, -1, -1, 0, kDefaultLoop);
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_EQ(soundBank.count, 0);
    EXPECT_TRUE(soundBank.entries.empty());
}

TEST_F(SoundTest, PlayRequestBeforeTheSettingsAreReadDoesNothing) {
    // Sound is switched on by the settings, which are read after the saved game
    // was restored: a voice requested by that restore must stay silent.
    soundEnabled = false;
    installAudioOutput(std::make_unique<RecordingAudio>(audio));
    playSound(1, 0, -1, -1, 0, kDefaultLoop);
    soundEnabled = true;
    startSound();
    audio.calls.clear();
    playSound(1, 0, -1, -1, 0, kDefaultLoop);
    ASSERT_EQ(audio.plays().size(), 1u);
}

TEST_F(SoundTest, MissingFileKeepsItsNumberSoTheOthersStayPut) {
    audio.missingFiles = {"./data/sound/Vocal1.mp3"};
    installAudioOutput(std::make_unique<RecordingAudio>(audio));
    startSound();
    EXPECT_EQ(soundBank.count, 4);
    EXPECT_EQ(soundBank.entries, (std::vector<platform::SampleHandle>{101, 102, 0, 103}));
    audio.calls.clear();
    for (std::uint32_t number = 0; number < 4; ++number) {
        playSound(number, 0, -1, -1, 0, kDefaultLoop);
    }
    const auto plays = audio.plays();
    ASSERT_EQ(plays.size(), 4u);
    const platform::SampleHandle expected[] = {101, 102, 0, 103};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(plays[n].sample, expected[n]) << "sound " << n;
}

TEST_F(SoundTest, NumberBeyondTheBankPlaysNothing) {
    installAudioOutput(std::make_unique<RecordingAudio>(audio));
    startSound();
    audio.calls.clear();
    playSound(4, 0, -1, -1, 0, kDefaultLoop);
    playSound(0xffffffffu, 0, -1, -1, 0, kDefaultLoop);
    EXPECT_TRUE(audio.plays().empty());
}

TEST_F(SoundTest, PanIsClampedToTheOutputsRange) {
    installAudioOutput(std::make_unique<RecordingAudio>(audio));
    startSound();
    const std::pair<std::int16_t, int> cases[] = {
        {150, 100}, {-150, -100}, {101, 100}, {-101, -100}, {100, 100},     {-100, -100},
        {0, 0},     {60, 60},     {-37, -37}, {32767, 100}, {-32768, -100},
    };
    for (auto [pan, expected] : cases) {
        audio.calls.clear();
        playSound(0, 0, -1, -1, pan, kDefaultLoop);
        const auto plays = audio.plays();
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].pan, expected) << "pan " << pan;
    }
}

TEST_F(SoundTest, ArgumentsPassWithTheirSign) {
    installAudioOutput(std::make_unique<RecordingAudio>(audio));
    startSound();
    audio.calls.clear();
    playSound(3, 0, -1, -1, -20, kDefaultLoop);
    playSound(0, 0, 22050, 50, 20, 1);
    const auto plays = audio.plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].sample, 104u);
    EXPECT_EQ(plays[0].frequency, -1);
    EXPECT_EQ(plays[0].volume, -1);
    EXPECT_EQ(plays[0].pan, -20);
    EXPECT_EQ(plays[0].loop, -1);
    EXPECT_EQ(plays[1].frequency, 22050);
    EXPECT_EQ(plays[1].volume, 50);
    EXPECT_EQ(plays[1].loop, 1);
}

}  // namespace
