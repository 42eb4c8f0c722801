// A sound file is read into a buffer of its own size, never one of the
// limit's: what the reader holds is measured by the vector's capacity.
#include "platform/sound_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SoundFile : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-sound-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A file of `size` bytes, each its offset's low byte.
    fs::path fileOf(std::size_t size) {
        const fs::path path = folder_ / ("sound-" + std::to_string(size));
        std::string bytes(size, '\0');
        for (std::size_t n = 0; n < size; ++n) bytes[n] = static_cast<char>(n & 0xff);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(size));
        return path;
    }

    fs::path folder_;
};

TEST_F(SoundFile, IsReadWholeIntoABufferOfItsOwnSize) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{9746},
                                   std::size_t{21076}, platform::kMostSoundFileBytes}) {
        SCOPED_TRACE(size);
        const auto bytes = platform::readSoundFile(fileOf(size).c_str());
        ASSERT_TRUE(bytes.has_value());
        ASSERT_EQ(bytes->size(), size);
        // One byte more than the file, to see it still growing; never the limit's 8 MB.
        EXPECT_LE(bytes->capacity(), size + 1);
        if (size > 0) {
            EXPECT_EQ((*bytes)[size - 1], static_cast<unsigned char>((size - 1) & 0xff));
        }
    }
}

TEST_F(SoundFile, BeyondTheLimitOrNotAFileItIsRefusedWithOneLine) {
    struct Case {
        const char* name;
        fs::path path;
        const char* said;  // nullptr: nothing
    };
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Case cases[] = {
        {"one byte over the limit", fileOf(platform::kMostSoundFileBytes + 1),
         "larger than a sound file can be"},
        {"a pipe", fifo, "not a regular file"},
        {"a folder", folder_, "not a regular file"},
        {"missing", folder_ / "missing.wav", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::readSoundFile(c.path.c_str()).has_value());
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.said == nullptr) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said, "quillmere: " + c.path.string() + ": " + c.said +
                                "; this sound stays silent.\n");
        }
    }
}

}  // namespace
