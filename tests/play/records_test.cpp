// The best records per picture in records.json: what a finished puzzle
// keeps, what survives a restart, and damaged files kept aside.
#include "play/records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "play/kept_json.h"
#include "puzzle/game_state.h"
#include "tests/file_contents.h"
#include "tests/puzzle/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_files::contentsOf;

class RecordsTest : public testing::Test {
protected:
    testing_game::GameFolder folder_;
};

TEST_F(RecordsTest, EachRecordKeepsTheBestOfItsOwnAndSurvivesARestart) {
    Records records = Records::load();
    EXPECT_FALSE(records.best("Game00.bmp").has_value()) << "no file, no records";

    records.add("Game00.bmp", 40, 90.5, "2026-01-01T10:00:00Z");
    records.add("Game00.bmp", 30, 120.0, "2026-01-02T10:00:00Z");  // fewer moves, slower
    records.add("Game00.bmp", 50, 60.25, "2026-01-03T10:00:00Z");  // faster, more moves
    records.add("Game00.bmp", 35, 100.0, "2026-01-04T10:00:00Z");  // beats neither
    records.add("Game01.bmp", 7, 9.0, "2026-01-05T10:00:00Z");
    ASSERT_TRUE(records.save());

    const Records again = Records::load();
    const auto best = again.best("Game00.bmp");
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->fewestMoves, 30);
    EXPECT_EQ(best->fewestMovesWhen, "2026-01-02T10:00:00Z");
    EXPECT_DOUBLE_EQ(best->shortestSeconds, 60.25);
    EXPECT_EQ(best->shortestTimeWhen, "2026-01-03T10:00:00Z");
    EXPECT_EQ(again.best("Game01.bmp")->fewestMoves, 7);
    EXPECT_FALSE(again.best("Game02.bmp").has_value());
}

TEST_F(RecordsTest, TheFewestPossibleGoWithTheFewestMovesAndOldFilesStillRead) {
    // A file from before the fewest possible were kept.
    std::ofstream(kRecordsFile) << R"({"Game00.bmp": {"fewestMoves": 60, "shortestTime": 90.0}})";
    Records records = Records::load();
    EXPECT_EQ(records.best("Game00.bmp")->fewestMoves, 60);
    EXPECT_EQ(records.best("Game00.bmp")->fewestPossible, 0);

    records.add("Game00.bmp", 52, 120.0, "2026-01-01T10:00:00Z", 48);
    records.add("Game00.bmp", 55, 80.0, "2026-01-02T10:00:00Z", 40);  // not fewer moves
    ASSERT_TRUE(records.save());
    auto best = Records::load().best("Game00.bmp");
    EXPECT_EQ(best->fewestMoves, 52);
    EXPECT_EQ(best->fewestPossible, 48) << "the puzzle's that set the record";

    // A record from a puzzle whose fewest were not known keeps none of another's.
    records.add("Game00.bmp", 50, 200.0, "2026-01-03T10:00:00Z", 0);
    EXPECT_EQ(records.best("Game00.bmp")->fewestPossible, 0);

    // Values no puzzle gives count as none.
    const std::pair<const char*, int> cases[] = {
        {R"({"A.bmp": {"fewestMoves": 30, "fewestPossible": 31}})", 0},
        {R"({"A.bmp": {"fewestMoves": 30, "fewestPossible": -4}})", 0},
        {R"({"A.bmp": {"fewestMoves": 30, "fewestPossible": "28"}})", 0},
        {R"({"A.bmp": {"fewestMoves": 30, "fewestPossible": 28}})", 28},
    };
    for (const auto& [text, fewest] : cases) {
        const auto read = Records::fromBytes(reinterpret_cast<const std::uint8_t*>(text),
                                             std::char_traits<char>::length(text));
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(read->best("A.bmp")->fewestPossible, fewest) << text;
    }
}

// Each board size keeps its own records for a picture; the 4 x 4 ones stay
// where an older game reads them, the others under "3x3", "5x5" and "6x6"
// in the picture's entry, which an older file simply does not have.
TEST_F(RecordsTest, EachBoardSizeKeepsItsOwnRecordsBesideTheFourByFourOnes) {
    std::ofstream(kRecordsFile) << R"({"Game00.bmp": {"fewestMoves": 60, "shortestTime": 90.0}})";
    Records records = Records::load();
    for (int size : {3, 5, 6}) EXPECT_FALSE(records.best("Game00.bmp", size)) << size;

    records.add("Game00.bmp", 12, 20.0, "2026-01-01T10:00:00Z", 9, 3);
    records.add("Game00.bmp", 200, 600.0, "2026-01-02T10:00:00Z", 0, 5);
    records.add("Game00.bmp", 150, 700.0, "2026-01-03T10:00:00Z", 0, 5);
    records.add("Game01.bmp", 14, 25.0, "2026-01-04T10:00:00Z", 0, 3);
    ASSERT_TRUE(records.save());

    const Records again = Records::load();
    EXPECT_EQ(again.best("Game00.bmp")->fewestMoves, 60) << "the 4 x 4 record as it was";
    EXPECT_EQ(again.best("Game00.bmp", 4)->fewestMoves, 60);
    EXPECT_EQ(again.best("Game00.bmp", 3)->fewestMoves, 12);
    EXPECT_EQ(again.best("Game00.bmp", 3)->fewestPossible, 9);
    EXPECT_EQ(again.best("Game00.bmp", 5)->fewestMoves, 150);
    EXPECT_DOUBLE_EQ(again.best("Game00.bmp", 5)->shortestSeconds, 600.0);
    EXPECT_FALSE(again.best("Game00.bmp", 6));
    EXPECT_FALSE(again.best("Game01.bmp")) << "a picture played only at 3 x 3 has no 4 x 4 record";
    EXPECT_EQ(again.best("Game01.bmp", 3)->fewestMoves, 14);

    const nlohmann::json file = nlohmann::json::parse(contentsOf(kRecordsFile));
    EXPECT_EQ(file["Game00.bmp"]["fewestMoves"], 60);
    EXPECT_EQ(file["Game00.bmp"]["3x3"]["fewestMoves"], 12);
    EXPECT_EQ(file["Game00.bmp"]["5x5"]["shortestTime"], 600.0);
}

TEST_F(RecordsTest, WhatTheGameDoesNotKnowInTheFileIsKept) {
    std::ofstream(kRecordsFile) << R"({"Game00.bmp": {"fewestMoves": 12, "note": "by hand"},
                                      "Other.bmp": [1, 2, 3]})";
    Records records = Records::load();
    EXPECT_EQ(records.best("Game00.bmp")->fewestMoves, 12);
    records.add("Game00.bmp", 20, 30.0, "2026-01-01T10:00:00Z");
    ASSERT_TRUE(records.save());
    const auto saved = nlohmann::json::parse(contentsOf(kRecordsFile));
    EXPECT_EQ(saved["Game00.bmp"]["fewestMoves"], 12);
    EXPECT_EQ(saved["Game00.bmp"]["shortestTime"], 30.0);
    EXPECT_EQ(saved["Game00.bmp"]["note"], "by hand");
    EXPECT_EQ(saved["Other.bmp"], nlohmann::json({1, 2, 3}));
}

// Nested as deep as `depth` objects, the innermost holding a record.
std::string nestedRecords(int depth) {
    std::string text;
    for (int level = 0; level < depth; ++level) text += "{\"a\": ";
    text += "1";
    for (int level = 0; level < depth; ++level) text += "}";
    return text;
}

TEST_F(RecordsTest, ADamagedFileIsKeptAsideAndANewOneStarted) {
    const std::string damagedFiles[] = {
        "{\"Game00.bmp\": {\"fewestMoves\": 3",
        "[1, 2]",
        "",
        // Deeper than any records file: refused at once, never built in memory.
        std::string(100'000, '[') + std::string(100'000, ']'),
        nestedRecords(10'000),
        nestedRecords(kMostKeptJsonDepth + 1),
        "{\"a\": " + std::string(kMostKeptJsonDepth, '[') + std::string(kMostKeptJsonDepth, ']') +
            "}",
        // Larger than any records file.
        "{\"Game00.bmp\": {}" + std::string(kMostRecordsBytes, ' ') + "}",
        // Text that is not UTF-8.
        "{\"caf\xe9.png\": {\"fewestMoves\": 3}}",
    };
    for (const std::string& damaged : damagedFiles) {
        SCOPED_TRACE(damaged.substr(0, 40));
        for (const char* old : {"records.json.bad", "records.json.bad.1", "records.json.bad.2"})
            fs::remove(old);
        std::ofstream("records.json.bad") << "an earlier damaged file";
        std::ofstream(kRecordsFile, std::ios::binary) << damaged;

        std::string failure;
        Records records = Records::load(&failure);
        EXPECT_NE(failure.find("records.json.bad.1"), std::string::npos) << failure;
        EXPECT_FALSE(records.best("Game00.bmp").has_value());
        EXPECT_EQ(contentsOf("records.json.bad.1"), damaged);
        EXPECT_EQ(contentsOf("records.json.bad"), "an earlier damaged file");

        records.add("Game00.bmp", 5, 6.0, "2026-01-01T10:00:00Z");
        ASSERT_TRUE(records.save());
        EXPECT_EQ(Records::load().best("Game00.bmp")->fewestMoves, 5);
    }
}

TEST_F(RecordsTest, AFileAsDeepAsTheGameReadsIsReadAndWrittenInOneShape) {
    // An entry edited by hand to the deepest level read: kept, and written
    // one picture a line, never indented deeper.
    std::ofstream(kRecordsFile) << "{\"Game00.bmp\": {\"fewestMoves\": 9, \"note\": "
                                << nestedRecords(kMostKeptJsonDepth - 2) << "}}";
    Records records = Records::load();
    ASSERT_TRUE(records.best("Game00.bmp").has_value()) << "a file the game reads was refused";
    EXPECT_EQ(records.best("Game00.bmp")->fewestMoves, 9);
    records.add("Game01.bmp", 4, 5.0, "2026-01-01T10:00:00Z");
    ASSERT_TRUE(records.save());
    std::istringstream lines(contentsOf(kRecordsFile));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_LE(line.find_first_not_of(' '), 2u) << line;
    }
    EXPECT_EQ(count, 4);  // "{", a line per picture, "}"
    EXPECT_EQ(Records::load().best("Game00.bmp")->fewestMoves, 9);
}

// Names are bytes: one that is not UTF-8 (as old cameras and Windows shares
// write them) is kept in a form JSON holds and found again; a name that is
// UTF-8 is written as it stands, so files written before still match.
TEST_F(RecordsTest, PictureNamesThatAreNotUtf8AreKeptAndFoundAgain) {
    struct Case {
        std::string name;
        const char* kept;  // the key in the file
    };
    const Case cases[] = {
        {"pictures/caf\xe9.png", "\\u0000pictures/caf%E9.png"},
        {"pictures/100%\xff.png", "\\u0000pictures/100%25%FF.png"},
        {"pictures/caf\xc3\xa9.png", "pictures/caf\xc3\xa9.png"},
        {"pictures/%E9.png", "pictures/%E9.png"},
        {std::string("\x80\x80", 2), "\\u0000%80%80"},
    };
    Records records;
    int moves = 10;
    for (const Case& c : cases) records.add(c.name, moves++, 20.0, "2026-01-01T10:00:00Z");
    ASSERT_TRUE(records.save());

    const std::string text = contentsOf(kRecordsFile);
    const auto written = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(written.is_object()) << text;
    const Records again = Records::load();
    moves = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        EXPECT_NE(text.find(std::string("\"") + c.kept + "\""), std::string::npos) << text;
        EXPECT_EQ(fileNameFromJson(fileNameForJson(c.name)), c.name);
        ASSERT_TRUE(again.best(c.name).has_value());
        EXPECT_EQ(again.best(c.name)->fewestMoves, moves++);
    }
    // Text that only looks like a kept name stands for itself.
    for (const std::string& hand :
         {std::string("\0caf%E", 6), std::string("\0caf%G1", 7), std::string("\0a\0b", 4)}) {
        EXPECT_EQ(fileNameFromJson(hand), hand);
    }
}

// Records no game can reach (edited by hand, or written by a game that
// counted wrong) count as none, and the next finished puzzle takes their place.
TEST_F(RecordsTest, RecordsOutsideWhatAGameCanReachCountAsNone) {
    const char* entries[] = {
        R"({"fewestMoves": 2147483648, "shortestTime": 1e300})",
        R"({"fewestMoves": 1e300, "shortestTime": -5})",
        R"({"fewestMoves": -3, "shortestTime": 0})",
        R"({"fewestMoves": 100000000, "shortestTime": 8589935})",
        R"({"fewestMoves": "12", "shortestTime": [1]})",
    };
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        std::ofstream(kRecordsFile) << R"({"Game00.bmp": )" << entry << "}";
        Records records = Records::load();
        EXPECT_FALSE(records.best("Game00.bmp").has_value());
        records.add("Game00.bmp", 30, 40.0, "2026-01-01T10:00:00Z");
        const auto best = records.best("Game00.bmp");
        ASSERT_TRUE(best.has_value());
        EXPECT_EQ(best->fewestMoves, 30);
        EXPECT_DOUBLE_EQ(best->shortestSeconds, 40.0);
    }
    // The most a game can reach is a record like any other.
    std::ofstream(kRecordsFile) << R"({"Game00.bmp": {"fewestMoves": )" << kMostMoves << "}}";
    EXPECT_EQ(Records::load().best("Game00.bmp")->fewestMoves, kMostMoves);
}

// A records file the player cannot read may hold every record: it is left
// exactly as it is and never written over, and the game says why.
TEST_F(RecordsTest, ARecordsFileThatCannotBeReadIsNeverWrittenOver) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file (the end-to-end test plays as nobody)";
    std::ofstream(kRecordsFile) << R"({"Game00.bmp": {"fewestMoves": 12}})";
    fs::permissions(kRecordsFile, fs::perms::none);
    Records records = Records::load();
    EXPECT_NE(records.keptAsItIs().find("cannot be read"), std::string::npos);
    records.add("Game00.bmp", 5, 6.0, "2026-01-01T10:00:00Z");
    std::string failure;
    EXPECT_FALSE(records.save(&failure));
    EXPECT_NE(failure.find("does not write over it"), std::string::npos) << failure;
    fs::permissions(kRecordsFile, fs::perms::owner_read);
    EXPECT_EQ(contentsOf(kRecordsFile), R"({"Game00.bmp": {"fewestMoves": 12}})");
    EXPECT_FALSE(fs::exists("records.json.bad"));
}

TEST_F(RecordsTest, ARecordsFileThatCannotBeWrittenSaysWhyAndStaysAsItWas) {
    fs::create_directory(kRecordsFile);  // a folder where the file would go
    Records records;
    records.add("Game00.bmp", 5, 6.0, "2026-01-01T10:00:00Z");
    std::string failure;
    EXPECT_FALSE(records.save(&failure));
    EXPECT_FALSE(failure.empty());
    EXPECT_TRUE(fs::is_directory(kRecordsFile));
}

}  // namespace
