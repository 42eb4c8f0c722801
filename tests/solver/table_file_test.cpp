// The table file in the cache folder: read back as written, refused and
// rebuilt when damaged, cut short or someone else's, never written through a
// link, and written whole or not at all. A partition of one tile a group keeps
// the tables tiny and quick to build.
#include "solver/table_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "solver_fixture.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using solver::Partition;

Partition tinyPartition() {
    Partition partition;
    for (int tile = 1; tile <= 15; ++tile) partition.groups.push_back({tile});
    return partition;
}

using Bytes = std::vector<std::uint8_t>;

// Writes (or overwrites) a file anywhere below the scratch folder.
void overwrite(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class SolverTableFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        folder_ = scratch_.path() / "cache" / "quillmere";
        file_ = folder_ / solver::kTableFileName;
    }

    // Builds (or loads) the tiny tables, as the game would.
    solver::LoadedTables load() { return solver::loadOrBuildTables(folder_, tinyPartition()); }

    testing_files::TemporaryFolder scratch_;
    fs::path folder_, file_;
    std::string why_;
};

TEST_F(SolverTableFile, MadeOnceThenReadBack) {
    const solver::LoadedTables first = load();
    ASSERT_TRUE(first.tables);
    EXPECT_TRUE(first.built);
    EXPECT_EQ(first.note, "");
    // The folder is made private, the file too.
    struct stat status {};
    ASSERT_EQ(::stat(folder_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

    const solver::LoadedTables second = load();
    ASSERT_TRUE(second.tables);
    EXPECT_FALSE(second.built);
    EXPECT_TRUE(std::ranges::equal(second.tables->bytes(), first.tables->bytes()));
    EXPECT_TRUE(first.inFile);
    EXPECT_TRUE(second.inFile);
}

TEST_F(SolverTableFile, ABadFileIsRefusedAndRebuilt) {
    ASSERT_TRUE(load().tables);
    const Bytes good = testing_files::readFile(file_);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reasonPart;
    };
    Bytes damaged = good, truncated = good, foreign = good, empty;
    damaged[damaged.size() - 3] ^= 0x10;
    truncated.resize(truncated.size() - 1);
    foreign[20] ^= 1;  // the header names another partition
    const Case cases[] = {
        {"damaged", damaged, "damaged"},
        {"cut short", truncated, "wrong size"},
        {"another partition", foreign, "not a table file"},
        {"empty", empty, "wrong size"},
        {"some other file", Bytes(good.size(), 'x'), "not a table file"},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        overwrite(file_, bad.bytes);
        std::string why;
        EXPECT_FALSE(solver::readTableFile(folder_, tinyPartition(), &why));
        EXPECT_NE(why.find(bad.reasonPart), std::string::npos) << why;
        const solver::LoadedTables again = load();
        ASSERT_TRUE(again.tables);
        EXPECT_TRUE(again.built);
        EXPECT_NE(again.note.find(bad.reasonPart), std::string::npos) << again.note;
        EXPECT_EQ(testing_files::readFile(file_), good);
    }
}

TEST_F(SolverTableFile, NeverWrittenThroughALink) {
    ASSERT_TRUE(solver::makeCacheFolder(folder_, &why_));
    const fs::path elsewhere = scratch_.path() / "precious";
    overwrite(elsewhere, {'k', 'e', 'e', 'p'});
    fs::create_symlink(elsewhere, file_);
    std::string why;
    EXPECT_FALSE(solver::readTableFile(folder_, tinyPartition(), &why));
    const solver::LoadedTables loaded = load();
    ASSERT_TRUE(loaded.tables);
    EXPECT_TRUE(loaded.built);
    // The link itself was replaced by the file; what it pointed at is untouched.
    EXPECT_FALSE(fs::is_symlink(file_));
    EXPECT_TRUE(fs::is_regular_file(file_));
    EXPECT_EQ(testing_files::readFile(elsewhere), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(SolverTableFile, AFifoInItsPlaceDoesNotHang) {
    ASSERT_TRUE(solver::makeCacheFolder(folder_, &why_));
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    std::string why;
    EXPECT_FALSE(solver::readTableFile(folder_, tinyPartition(), &why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    const solver::LoadedTables loaded = load();
    EXPECT_TRUE(loaded.tables);
    EXPECT_TRUE(fs::is_regular_file(file_));
}

TEST_F(SolverTableFile, AFileOthersMayWriteIsNotTrusted) {
    ASSERT_TRUE(load().tables);
    ASSERT_EQ(::chmod(file_.c_str(), 0666), 0);
    std::string why;
    EXPECT_FALSE(solver::readTableFile(folder_, tinyPartition(), &why));
    EXPECT_NE(why.find("others may write"), std::string::npos) << why;
    const solver::LoadedTables again = load();
    EXPECT_TRUE(again.built);
    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SolverTableFile, TablesWorkWhenTheFolderCannotBeMade) {
    overwrite(scratch_.path() / "cache", {'x'});  // a file where the folder's parent should be
    const solver::LoadedTables loaded = load();
    ASSERT_TRUE(loaded.tables);
    EXPECT_TRUE(loaded.built);
    EXPECT_NE(loaded.note.find("not saved"), std::string::npos) << loaded.note;
    EXPECT_FALSE(loaded.inFile);  // nowhere to read them from again: they must be kept
}

TEST_F(SolverTableFile, AReaderSeesTheOldFileOrTheNewOneNeverHalfOfEither) {
    ASSERT_TRUE(solver::makeCacheFolder(folder_, &why_));
    const std::vector<std::uint8_t> older(120, 3), newer(120, 7);
    ASSERT_TRUE(solver::writeTableFile(folder_, tinyPartition(), older, &why_)) << why_;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::string why;
        for (int round = 0; round < 300; ++round)
            solver::writeTableFile(folder_, tinyPartition(), round % 2 ? older : newer, &why);
        done = true;
    });
    int reads = 0;
    while (!done || reads == 0) {
        std::string why;
        const auto read = solver::readTableFile(folder_, tinyPartition(), &why);
        ASSERT_TRUE(read) << why;
        EXPECT_TRUE(*read == older || *read == newer);
        ++reads;
    }
    writer.join();
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(SolverTableFile, TemporaryFilesOfWritersThatDiedAreCleared) {
    ASSERT_TRUE(solver::makeCacheFolder(folder_, &why_));
    // A process that cannot be running (its number is above the system's limit) left one behind.
    const fs::path stale = folder_ / (std::string(solver::kTableFileName) + ".tmp.2147483647.0");
    overwrite(stale, {'h', 'a', 'l', 'f'});
    ASSERT_TRUE(load().tables);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::is_regular_file(file_));
}

}  // namespace
