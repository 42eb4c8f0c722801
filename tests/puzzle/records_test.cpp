// The best records per picture in records.json: what a finished puzzle
// keeps, what survives a restart, and damaged files kept aside.
#include "puzzle/records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/puzzle/game_folder.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

TEST_F(RecordsTest, ADamagedFileIsKeptAsideAndANewOneStarted) {
    for (const char* damaged : {"{\"Game00.bmp\": {\"fewestMoves\": 3", "[1, 2]", ""}) {
        SCOPED_TRACE(damaged);
        for (const char* old : {"records.json.bad", "records.json.bad.1", "records.json.bad.2"})
            fs::remove(old);
        std::ofstream("records.json.bad") << "an earlier damaged file";
        std::ofstream(kRecordsFile) << damaged;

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
