// The settings file "ZEK.cfg" as the game reads it, and the mode tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "game/display.h"

namespace {

using namespace std::chrono_literals;

// Follows the settings from bytes to display mode: parseDisplaySettings turns bytes into indices,
// displayModeFor turns these into size, depth and rate, and readDisplaySettings does the first
// step from a file. Tables of cases drive the two steps in memory; a fixture with a temporary
// folder adds missing, empty, overlong and linked files and entries that are no files. The helper
// here writes the layout by hand, one sound byte and three 32-bit numbers with the low byte first,
// 13 bytes in all, so a change of layout must be made here too.
std::vector<std::uint8_t> settingsBytes(std::uint8_t sound, std::int32_t resolution,
                                        std::int32_t depth, std::int32_t refresh) {
    std::vector<std::uint8_t> bytes{sound};
    for (std::int32_t field : {resolution, depth, refresh}) {
        // Shifting the unsigned value gives the same bytes for negative fields: -1 becomes
        // 0xffffffff and is written as four 0xff.
        const auto value = static_cast<std::uint32_t>(field);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return bytes;
}

struct ModeCase {
    const char* name;
    // The raw indices as they stand in the file, out-of-range ones included; the next line holds
    // what they must become.
    std::int32_t resolution, depth, refresh;
    // A refreshRate of 0 leaves the rate to the display, as index 7 asks.
    int width, height, colorBits, refreshRate;
    // Stays last and has a default, so that only the desktop rows need to name it.
    bool desktop = false;
};

// googletest finds this by argument type, so it must stay in the namespace of ModeCase. Without it
// a failure would print the struct's raw bytes.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class ModeTable : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeTable, MapsIndicesOrFallsBack) {
    const ModeCase& c = GetParam();
    // The bytes go through the parser first, so a row covers both steps. The sound byte is fixed
    // because no field of the mode compared here depends on it.
    const auto bytes = settingsBytes(1, c.resolution, c.depth, c.refresh);
    const DisplayMode mode = displayModeFor(parseDisplaySettings(bytes.data(), bytes.size()));
    EXPECT_EQ(mode.width, c.width);
    EXPECT_EQ(mode.height, c.height);
    EXPECT_EQ(mode.colorBits, c.colorBits);
    EXPECT_EQ(mode.refreshRate, c.refreshRate);
    EXPECT_EQ(mode.desktop, c.desktop);
}

// An index outside its table falls back alone: resolution 7 gives 1024x768 but keeps depth and
// rate, and depth 2 gives 32 bits. The fallbacks equal indices 2, 1 and 3, the same as for a
// missing field. The last argument makes test names from the case names, so these must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, ModeTable,
    testing::Values(ModeCase{"res0", 0, 1, 3, 640, 480, 32, 75},
                    ModeCase{"res1", 1, 1, 3, 800, 600, 32, 75},
                    ModeCase{"res2", 2, 1, 3, 1024, 768, 32, 75},
                    ModeCase{"res3", 3, 1, 3, 1152, 864, 32, 75},
                    ModeCase{"res4", 4, 1, 3, 1280, 1024, 32, 75},
                    ModeCase{"res5", 5, 1, 3, 1600, 1200, 32, 75},
                    // "Desktop": the desktop's own size and rate; the
                    // size an older reader falls back on stays beside it.
                    ModeCase{"res6Desktop", 6, 1, 3, 1024, 768, 32, 75, true},
                    ModeCase{"res6Desktop16Bit", 6, 0, 7, 1024, 768, 16, 0, true},
                    ModeCase{"res7Fallback", 7, 1, 3, 1024, 768, 32, 75},
                    ModeCase{"res9Fallback", 9, 1, 3, 1024, 768, 32, 75},
                    ModeCase{"resMinus1Fallback", -1, 1, 3, 1024, 768, 32, 75},
                    ModeCase{"resHugeFallback", 0x7fffffff, 1, 3, 1024, 768, 32, 75},
                    ModeCase{"depth0", 2, 0, 3, 1024, 768, 16, 75},
                    ModeCase{"depth1", 2, 1, 3, 1024, 768, 32, 75},
                    ModeCase{"depth2Fallback", 2, 2, 3, 1024, 768, 32, 75},
                    ModeCase{"depthMinus1Fallback", 2, -1, 3, 1024, 768, 32, 75},
                    ModeCase{"refresh0", 2, 1, 0, 1024, 768, 32, 60},
                    ModeCase{"refresh1", 2, 1, 1, 1024, 768, 32, 70},
                    ModeCase{"refresh2", 2, 1, 2, 1024, 768, 32, 72},
                    ModeCase{"refresh3", 2, 1, 3, 1024, 768, 32, 75},
                    ModeCase{"refresh4", 2, 1, 4, 1024, 768, 32, 85},
                    ModeCase{"refresh5", 2, 1, 5, 1024, 768, 32, 100},
                    ModeCase{"refresh6", 2, 1, 6, 1024, 768, 32, 120},
                    ModeCase{"refresh7DisplaysOwnRate", 2, 1, 7, 1024, 768, 32, 0},
                    ModeCase{"refresh8Fallback", 2, 1, 8, 1024, 768, 32, 75},
                    ModeCase{"refreshMinus1Fallback", 2, 1, -1, 1024, 768, 32, 75},
                    ModeCase{"largest16Bit120", 5, 0, 6, 1600, 1200, 16, 120}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(Settings, FieldsAreLittleEndianAtOddOffsets) {
    // Written out by hand and not with settingsBytes, so that a mistake shared by helper and
    // parser cannot cancel out. The numbers start at offsets 1, 5 and 9, which rules out reading
    // them through an aligned pointer.
    const std::vector<std::uint8_t> bytes{0x02, 0x04, 0x03, 0x02, 0x01, 0xff, 0xff,
                                          0xff, 0xff, 0x07, 0,    0,    0};
    const DisplaySettings settings = parseDisplaySettings(bytes.data(), bytes.size());
    // The sound byte is kept as read and not reduced to 0 or 1.
    EXPECT_EQ(settings.useSound, 2);
    // The bytes 04 03 02 01 give 0x01020304. That is far outside the table, yet the parser passes
    // it on unchanged: falling back is left to displayModeFor.
    EXPECT_EQ(settings.resolutionIndex, 0x01020304);
    EXPECT_EQ(settings.depthIndex, -1);
    EXPECT_EQ(settings.refreshIndex, 7);
}

// A short file: every field it does not hold whole takes what a missing file gives.
struct ShortCase {
    // How many of the 13 bytes the parser is told about.
    std::size_t length;
    std::uint8_t sound;
    std::int32_t resolution, depth, refresh;
};

void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.length << " bytes"; }

class ShortFile : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortFile, MissingFieldsTakeTheDefaults) {
    const ShortCase& c = GetParam();
    // These values differ from the defaults 1, 2, 1 and 3 in each field, so the result shows
    // whether a field was read or filled in.
    const auto bytes = settingsBytes(0, 5, 0, 6);
    const DisplaySettings settings = parseDisplaySettings(bytes.data(), c.length);
    EXPECT_EQ(settings.useSound, c.sound);
    EXPECT_EQ(settings.resolutionIndex, c.resolution);
    EXPECT_EQ(settings.depthIndex, c.depth);
    EXPECT_EQ(settings.refreshIndex, c.refresh);
}

// The lengths stand on both sides of each number's end. With 4 bytes the resolution has three of
// its four and stays at the default 2; with 5 it is whole and reads 5. In the same way 8 and 9
// bracket the depth, 12 and 13 the refresh rate.
INSTANTIATE_TEST_SUITE_P(Settings, ShortFile,
                         testing::Values(ShortCase{0, 1, 2, 1, 3}, ShortCase{1, 0, 2, 1, 3},
                                         ShortCase{4, 0, 2, 1, 3}, ShortCase{5, 0, 5, 1, 3},
                                         ShortCase{8, 0, 5, 1, 3}, ShortCase{9, 0, 5, 0, 3},
                                         ShortCase{12, 0, 5, 0, 3}, ShortCase{13, 0, 5, 0, 6}));

// The file on disk, in a folder of its own.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Only the name is set. The file does not exist until a test makes it, which is what the
        // test for a missing file relies on.
        path_ = folder_ / "ZEK.cfg";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A failed ASSERT here leaves only this helper, not the test that called it, and it needs the
    // void return type.
    void write(const std::vector<std::uint8_t>& bytes) {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // fopen has already made the file, so an empty vector leaves a file of zero bytes, which
        // is a different case from a missing one. Its data() may be null and is not passed on.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    std::filesystem::path folder_;
    std::filesystem::path path_;
};

TEST_F(SettingsFile, MissingFileIsReportedAndLeavesSettingsAlone) {
    DisplaySettings settings;
    // 7 is not the default 1, so a reader that fills in defaults before it fails would be noticed.
    settings.useSound = 7;
    EXPECT_FALSE(readDisplaySettings(path_.c_str(), settings));
    EXPECT_EQ(settings.useSound, 7);
}

// Whatever the file on disk holds, the game reads at most its first 13 bytes
// and gives every field the file does not hold its default.
struct FileCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int sound, resolution, depth, refresh;
};

// Takes the parameter from WithParamInterface because TestWithParam would bring in testing::Test a
// second time beside SettingsFile.
class SettingsFileContents : public SettingsFile, public testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileContents, AreReadFieldByField) {
    const FileCase& c = GetParam();
    write(c.bytes);
    DisplaySettings settings;
    settings.resolutionIndex = 4;  // whatever was there before is replaced
    // Even the empty file must count as read: its fields are all defaults, but the answer is true.
    ASSERT_TRUE(readDisplaySettings(path_.c_str(), settings));
    EXPECT_EQ(settings.useSound, c.sound);
    EXPECT_EQ(settings.resolutionIndex, c.resolution);
    EXPECT_EQ(settings.depthIndex, c.depth);
    EXPECT_EQ(settings.refreshIndex, c.refresh);
}

// Thirteen zero bytes, which differ from the defaults, and then 0xAB up to 4096; resize fills only
// the bytes it adds. The file is far longer than the reader needs and must still be accepted.
std::vector<std::uint8_t> longFile() {
    auto bytes = settingsBytes(0, 0, 0, 0);
    bytes.resize(4096, 0xAB);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFileContents,
    testing::Values(
        FileCase{"DocumentedExample", {1, 5, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0}, 1, 5, 0, 6},
        FileCase{"Empty", {}, 1, 2, 1, 3},
        FileCase{"LongIsReadOnlyForItsFirstThirteenBytes", longFile(), 0, 0, 0, 0}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, DocumentedExampleGivesItsMode) {
    // The bytes hold resolution 5, depth 0 and refresh 6, which the tables turn into 1600x1200, 16
    // bits and 120 Hz.
    write({1, 5, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0});
    DisplaySettings settings;
    ASSERT_TRUE(readDisplaySettings(path_.c_str(), settings));
    const DisplayMode mode = displayModeFor(settings);
    EXPECT_EQ(mode.width, 1600);
    EXPECT_EQ(mode.height, 1200);
    EXPECT_EQ(mode.colorBits, 16);
    EXPECT_EQ(mode.refreshRate, 120);
}

// Something that is not a regular file in the file's place is no settings
// file: it reads as missing (the game then starts config), and reading it
// never waits, not even on a FIFO nobody writes to.
struct NotAFileCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // path as their argument.
    void (*make)(const std::filesystem::path& path);
};

void PrintTo(const NotAFileCase& c, std::ostream* out) { *out << c.name; }

class NotARegularFile : public SettingsFile, public testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotARegularFile, ReadsAsMissingWithoutWaiting) {
    GetParam().make(path_);
    DisplaySettings settings;
    settings.useSound = 7;
    // Reads in a second thread so that this one can give up waiting. settings is declared before
    // the future, whose destructor waits for the thread, so the reference stays valid until the
    // reader is done.
    auto reading = std::async(std::launch::async,
                              [&] { return readDisplaySettings(path_.c_str(), settings); });
    // Ten seconds is the most a failing reader can cost; a good one ends the wait at once.
    const bool ended = reading.wait_for(10s) == std::future_status::ready;
    if (!ended) {
        // Free the stuck reader so the test can end: a writer lets a FIFO's open return.
        const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails instead of waiting when no reader has the FIFO open, so
        // there may be nothing to close.
        if (writer >= 0) close(writer);
    }
    // Comes after the rescue above because leaving the test destroys the future, and that waits
    // for the reader to end.
    ASSERT_TRUE(ended) << "the game waits on " << GetParam().name;
    EXPECT_FALSE(reading.get());
    EXPECT_EQ(settings.useSound, 7);
}

INSTANTIATE_TEST_SUITE_P(Settings, NotARegularFile,
                         testing::Values(NotAFileCase{"Fifo",
                                                      [](const std::filesystem::path& path) {
                                                          ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                                                      }},
                                         NotAFileCase{"Folder",
                                                      [](const std::filesystem::path& path) {
                                                          std::filesystem::create_directory(path);
                                                      }},
                                         NotAFileCase{"Device",
                                                      [](const std::filesystem::path& path) {
                                                          // /dev/zero opens at once and delivers as many bytes
                                                          // as asked for, so only a check of the file type can
                                                          // turn it down.
                                                          std::filesystem::create_symlink(
                                                              "/dev/zero", path);
                                                      }}),
                         [](const testing::TestParamInfo<NotAFileCase>& info) {
                             return std::string(info.param.name);
                         });

// The counterpart to the device case: a link is no reason to refuse, what it leads to decides.
TEST_F(SettingsFile, ALinkToARegularFileIsRead) {
    const auto target = folder_ / "real.cfg";
    std::FILE* file = std::fopen(target.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Sound 0, resolution 4 and refresh 5 are not the defaults, so the checks below can pass only
    // if the target was read.
    const auto bytes = settingsBytes(0, 4, 0, 5);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::filesystem::create_symlink(target, path_);
    DisplaySettings settings;
    ASSERT_TRUE(readDisplaySettings(path_.c_str(), settings));
    EXPECT_EQ(settings.useSound, 0);
    EXPECT_EQ(settings.resolutionIndex, 4);
    EXPECT_EQ(settings.refreshIndex, 5);
}

}  // namespace
