// The photo reader as a process the game runs. A reader that dies, fails,
// answers wrong or too much, or never answers costs that one photo a reason
// and nothing else; the next photo reads as before. The reader gets the
// photo as its standard input and nothing of the game's environment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "pictures/picture_cache.h"
#include "platform/helper_run.h"
#include "tests/photo/photo_files.h"

namespace {

using namespace testing_photo;
using namespace std::chrono_literals;
using Ended = platform::HelperRun::Ended;

// A stand-in reader: a shell script running `body`.
fs::path standIn(const std::string& name, const std::string& body) {
    const fs::path path = fs::absolute(name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

class ReaderProcess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
        setenv("XDG_CACHE_HOME", (folder_.path() / "cache").c_str(), 1);
        ASSERT_TRUE(run("convert -size 64x64 xc:'rgb(200,40,40)' photo.png"));
    }
    void TearDown() override {
        usePhotoReader(QUILLMERE_PHOTO_READER);
        unsetenv("XDG_CACHE_HOME");
    }

    // What `program` does with photo.png as its input.
    static platform::HelperRun runOnPhoto(const fs::path& program, std::chrono::milliseconds limit,
                                          const std::atomic<bool>& giveUp) {
        const int photo = ::open("photo.png", O_RDONLY | O_CLOEXEC);
        platform::HelperRun run =
            platform::runHelper(program.string(), {"1024"}, photo, 1 << 20, limit, giveUp);
        ::close(photo);
        return run;
    }

    ScratchFolder folder_;
};

TEST_F(ReaderProcess, AReaderThatDoesWrongCostsThatPhotoAReasonAndNothingElse) {
    struct Case {
        const char* name;
        const char* body;  // nullptr: no program there at all
        const char* said;
    };
    const Case cases[] = {
        {"killed", "head -c 100 >/dev/null; kill -KILL $$", "the photo reader stopped on it"},
        {"failing", "exit 3", "exit code 3"},
        {"garbled", "printf 'QMSQUARE and then nonsense'", "answer was damaged"},
        {"talkative", "head -c 4000000 /dev/zero", "answer was damaged"},
        {"missing", nullptr, "cannot be started"},
        // One named without a folder would be found in the working folder: never run.
        {"photo-reader", "exit 0", "cannot be found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path reader = c.body ? standIn(c.name, c.body) : fs::absolute("nowhere/photo-reader");
        if (std::string(c.name) == "photo-reader") reader = reader.filename();
        usePhotoReader(reader);
        std::string failure;
        EXPECT_FALSE(readOwnPictureFile("photo.png", &failure));
        EXPECT_NE(failure.find(c.said), std::string::npos) << failure;
    }
    EXPECT_FALSE(fs::exists(folder_.path() / "cache" / "quillmere")) << "nothing is kept";
    // The real reader reads the same photo as if nothing had happened.
    usePhotoReader(QUILLMERE_PHOTO_READER);
    std::string failure;
    const std::unique_ptr<RgbImage> image = readOwnPictureFile("photo.png", &failure);
    ASSERT_TRUE(image) << failure;
    expectColour(pixelFromTop(*image, 32, 32), {200, 40, 40}, 2, "the photo");
}

TEST_F(ReaderProcess, OneThatNeverAnswersIsStoppedAtItsTimeLimitOrWhenTheGameGivesUp) {
    const std::atomic<bool> never{false};
    const fs::path sleeper = standIn("sleeper", "exec sleep 60");
    EXPECT_EQ(runOnPhoto(sleeper, 300ms, never).ended, Ended::TimedOut);
    // One that answers and then lingers is stopped too.
    const fs::path lingerer = standIn("lingerer", "printf answer; exec >&-; exec sleep 60");
    EXPECT_EQ(runOnPhoto(lingerer, 300ms, never).ended, Ended::TimedOut);

    std::atomic<bool> giveUp{false};
    std::thread game([&] {
        std::this_thread::sleep_for(100ms);
        giveUp = true;
    });
    EXPECT_EQ(runOnPhoto(sleeper, 60s, giveUp).ended, Ended::GivenUp);
    game.join();
}

// Its standard input is the photo, its standard error leads nowhere, and it
// sees none of the game's environment.
TEST_F(ReaderProcess, TheReaderSeesThePhotoAndNothingOfTheGame) {
    const std::atomic<bool> never{false};
    setenv("QUILLMERE_SECRET", "the game's own", 1);
    testing::internal::CaptureStderr();
    const platform::HelperRun echo = runOnPhoto(
        standIn("echo",
                "echo noise >&2; cat; env | grep -c . >&2; env | grep -q SECRET && exit 9; "
                "exit 0"),
        10s, never);
    const std::string errors = testing::internal::GetCapturedStderr();
    unsetenv("QUILLMERE_SECRET");
    ASSERT_EQ(echo.ended, Ended::Answered) << "exit " << echo.code;
    EXPECT_EQ(echo.answer, fileBytes("photo.png"));
    EXPECT_EQ(errors, "");
}

}  // namespace
