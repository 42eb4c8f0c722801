// Boards of other sizes in the real game in Xvfb, chosen with real key presses
// while N asks and looked at through screenshots: a picture coded for the
// size on show tells which of its ninths (or twenty-fifths) each cell shows.
// The 4 x 4 game stays in its 76 bytes, byte for byte, while another size
// is played; a damaged size file is kept aside and a fresh puzzle starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/game_fixture.h"
#include "tests/file_contents.h"
#include "tests/model/bmp_writer.h"
#include "tests/puzzle/coded_picture.h"
#include "tests/said_lines.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using test_files::contentsOf;
using namespace std::chrono_literals;
using saved_bytes::Grid;

const fs::path kScreenshots = QUILLMERE_SCREENSHOTS;
// A turn takes 3.6 s; on a loaded machine much longer.
constexpr auto kTurned = 30s;
constexpr auto kSlid = 15s;

using Colour = std::array<int, 3>;

// A picture coded for a size x size board: each cell of it is split into
// 2 x 2 quadrants whose colours are the tile id's digits in base 3 (the
// quadrant qx + 2 qy, qy = 0 at the top, the digit of 3 to that power):
// blue 0, red 1, yellow 2.
constexpr std::array<std::uint8_t, 3> kDigitColours[] = {
    {20, 20, 230}, {230, 20, 20}, {220, 220, 20}};
constexpr int kPictureSide = 256;

void writeSizedCodedPicture(const fs::path& path, int size) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kPictureSide) * kPictureSide * 3);
    for (int row = 0; row < kPictureSide; ++row) {
        const int fromTop = kPictureSide - 1 - row;  // rows are stored bottom first
        for (int x = 0; x < kPictureSide; ++x) {
            const int cellX = x * size / kPictureSide, cellY = fromTop * size / kPictureSide;
            const int qx = x * size * 2 / kPictureSide % 2;
            const int qy = fromTop * size * 2 / kPictureSide % 2;
            int digit = cellX + size * cellY;
            for (int k = 0; k < qx + 2 * qy; ++k) digit /= 3;
            const auto& colour = kDigitColours[digit % 3];
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(row) * kPictureSide + x) * 3 + c] = colour[c];
        }
    }
    const auto bytes = testing_bmp::write(kPictureSide, kPictureSide, rgb);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The digit a lit pixel of such a picture stands for; -1 for none.
int digitOf(const Colour& pixel) {
    const auto [r, g, b] = pixel;
    const int brightest = std::max({r, g, b});
    if (brightest < 40) return -1;
    if (r > 2 * g && r > 2 * b) return 1;
    if (b > 2 * r && b > 2 * g) return 0;
    if (r > 2 * b && g > 2 * b && std::abs(r - g) < brightest / 3) return 2;
    return -1;
}

Colour around(const Screenshot& shot, std::pair<int, int> point) {
    Colour sum{};
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const unsigned p = shot.at(point.first + dx, point.second + dy);
            sum[0] += static_cast<int>(p >> 16);
            sum[1] += static_cast<int>((p >> 8) & 0xff);
            sum[2] += static_cast<int>(p & 0xff);
        }
    }
    for (int& c : sum) c /= 25;
    return sum;
}

std::pair<int, int> pixelOf(double boardX, double boardY) {
    return pixelShowingBoardPoint(boardX, boardY, 0.5, kScreenWidth, kScreenHeight);
}

// Where the middle of cell (x, y) of a size x size board lies in the frame of
// the 4 x 4 board: every size fills the same 16 units of the tray.
std::pair<double, double> cellMiddle(int size, int x, int y) {
    const double cell = 16.0 / size, shift = (cell - 4.0) / 2.0;
    return {shift + cell * x, -(shift + cell * y)};
}

// The tile whose part of the coded picture cell (x, y) shows; nothing when
// none shows there (the gap, or a tile turned out of reach by the sway).
std::optional<int> tileInCell(const Screenshot& shot, int size, int x, int y) {
    const auto [middleX, middleY] = cellMiddle(size, x, y);
    const double offset = 0.95 * 16.0 / size / 4.0;
    int tile = 0, power = 1;
    for (int q = 0; q < 4; ++q) {
        const int qx = q % 2, qy = q / 2;
        const int digit = digitOf(around(shot, pixelOf(middleX + (qx == 0 ? -offset : offset),
                                                       middleY + (qy == 0 ? offset : -offset))));
        if (digit < 0) return std::nullopt;
        tile += digit * power;
        power *= 3;
    }
    return tile;
}

// A board's cells column by column, -1 the gap, as the size files hold it.
using Cells = std::vector<int>;

// How the screen agrees with `cells`: how many tiles read as expected, and
// whether any cell read as another tile.
struct Agreement {
    int read = 0;
    bool wrong = false;
};

Agreement agreement(const Screenshot& shot, int size, const Cells& cells) {
    Agreement result;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const int expected = cells[static_cast<std::size_t>(x * size + y)];
            const auto seen = tileInCell(shot, size, x, y);
            if (!seen) continue;
            if (*seen == expected) {
                ++result.read;
            } else {
                result.wrong = true;
            }
        }
    }
    return result;
}

using test_text::linesNaming;

// One move from solved on the 4 x 4 board: tile 14 one cell right of the gap.
Grid fourByFourOneMoveAway() {
    Grid board = saved_bytes::solvedGrid();
    board[2][3] = -1;
    board[3][3] = 14;
    return board;
}

class BoardSizesOnXvfb : public GameFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameFixture::SetUp());
        if (!fs::exists(runData() / "Block5x5_00.ms3d")) GTEST_SKIP() << "the build made no models";
        prepareFolderWithoutPictures(settingsFile(0, 2, 1, 3));
    }
    // N, and while it asks, the key that chooses a size.
    void chooseSize(const std::string& key) const {
        press("n", 80ms);
        press(key, 80ms);
    }
    // The turn a size change makes: dark at its half, then lit and steady once
    // the tray has come round (its back shows the whole picture meanwhile,
    // which must not be taken for a board).
    bool waitForTurn() const {
        return waitForScreen([](const Screenshot& shot) { return shot.dark(); }, kTurned) &&
               waitUntilFadedIn(kTurned);
    }
    // Waits until the board on screen is `cells` of a size x size board: every
    // tile but at most `unread` read (the sway may turn a few out of reach),
    // none read as another.
    bool waitForBoard(int size, const Cells& cells, std::chrono::milliseconds limit, int unread = 1,
                      Screenshot* seen = nullptr) const {
        return waitForScreen(
            [&](const Screenshot& shot) {
                const Agreement a = agreement(shot, size, cells);
                if (seen) *seen = shot;
                return !a.wrong && a.read >= size * size - 1 - unread;
            },
            limit);
    }
    // The 4 x 4 board of the green and magenta coded picture.
    bool waitForFourByFour(const Grid& board, std::chrono::milliseconds limit) const {
        return waitForScreen(
            [&](const Screenshot& shot) {
                int read = 0;
                for (int x = 0; x < 4; ++x) {
                    for (int y = 0; y < 4; ++y) {
                        const auto [bx, by] = cellMiddle(4, x, y);
                        const auto seen = testing_game::codedTileAt(
                            [&](double px, double py) { return around(shot, pixelOf(px, py)); }, bx,
                            by, 1);
                        if (!seen) continue;
                        if (*seen != board[x][y]) return false;
                        ++read;
                    }
                }
                return read >= 14;
            },
            limit);
    }
};

// A 3 x 3 game kept one move from solved: chosen from N's question it comes
// back on its own picture, Left makes it whole and the last ninth settles into
// the gap, the record goes under 3x3; meanwhile the 4 x 4 game's 76 bytes do
// not change, and switching back resumes its board.
TEST_F(BoardSizesOnXvfb, AThreeByThreeGameSolvedBesideTheFourByFourOneThatStaysAsItWas) {
    testing_game::writeCodedPicture(file("data/Game00.bmp"), 1);
    writeSizedCodedPicture(file("data/Game01.bmp"), 3);
    const Grid fourByFour = fourByFourOneMoveAway();
    writeSavedGame(fourByFour, 2, 3, 0);
    const Cells oneMoveAway = {0, 3, 6, 1, 4, -1, 2, 5, 7};  // tile 7 right of the gap
    std::ofstream(file("Quillmere-3x3.json")) << nlohmann::json{
        {"size", 3},  {"board", oneMoveAway}, {"picture", "Game01.bmp"},
        {"moves", 5}, {"time", 12.0},         {"first", oneMoveAway},
        {"undo", ""}, {"helped", 0}}.dump();
    const std::string savedBefore = contentsOf(file("Quillmere.sav"));
    ASSERT_EQ(savedBefore.size(), 76u);
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());
    EXPECT_TRUE(waitForFourByFour(fourByFour, kSlid)) << "the saved 4 x 4 board does not show";

    chooseSize("3");
    EXPECT_TRUE(waitForTurn()) << "the tray did not turn";
    Screenshot shot;
    EXPECT_TRUE(waitForBoard(3, oneMoveAway, kTurned, 0, &shot)) << "no 3 x 3 board";
    shot.save(kScreenshots, "sizes-3x3-chosen");
    EXPECT_EQ(contentsOf(file("Quillmere.sav")), savedBefore) << "leaving 4 x 4 changed its bytes";

    press("Left", 80ms);
    // The sign stands in front of the middle row; the bottom row is whole,
    // the last ninth settled into the gap.
    EXPECT_TRUE(waitForScreen(
        [&](const Screenshot& seen) {
            shot = seen;
            return tileInCell(seen, 3, 0, 2) == 6 && tileInCell(seen, 3, 1, 2) == 7 &&
                   tileInCell(seen, 3, 2, 2) == 8;
        },
        kSlid))
        << "the 3 x 3 picture is not whole";
    shot.save(kScreenshots, "sizes-3x3-whole");
    const nlohmann::json records = readJson("records.json", 10s);
    ASSERT_TRUE(records.contains("Game01.bmp")) << records;
    EXPECT_EQ(records["Game01.bmp"].value("3x3", nlohmann::json()).value("fewestMoves", 0), 6)
        << records;
    EXPECT_FALSE(records["Game01.bmp"].contains("fewestMoves")) << "a 4 x 4 record: " << records;
    EXPECT_EQ(contentsOf(file("Quillmere.sav")), savedBefore) << "playing 3 x 3 changed its bytes";

    chooseSize("4");
    EXPECT_TRUE(waitForTurn()) << "the tray did not turn";
    EXPECT_TRUE(waitForFourByFour(fourByFour, kTurned)) << "the 4 x 4 board did not come back";
    expectEnd(0, Close::Escape);
    EXPECT_EQ(contentsOf(file("Quillmere.sav")), savedBefore);
    const nlohmann::json kept = readJson("Quillmere-3x3.json");
    EXPECT_EQ(kept.value("board", Cells{}), (Cells{0, 3, 6, 1, 4, 7, 2, 5, -1})) << kept;
    EXPECT_EQ(kept.value("moves", 0), 6) << kept;
    // Ended at 4 x 4: the companion is as a 4 x 4 game has always written it.
    EXPECT_FALSE(readJson("Quillmere.sav.json").contains("boardSize"));
}

// A damaged 5 x 5 file at the switch (the keypad's 5): kept aside, one line
// on standard error, a fresh 5 x 5 puzzle of the picture on show with the gap
// in its corner; a click slides two tiles, Backspace takes one back; the end
// keeps the board in the 5 x 5 file and the size for the next start.
TEST_F(BoardSizesOnXvfb, ADamagedFiveByFiveFileGivesAFreshPuzzleThatClicksAndUndoesPlay) {
    writeSizedCodedPicture(file("data/Game00.bmp"), 5);
    writeSizedCodedPicture(file("data/Game01.bmp"), 3);
    writeSavedGame(fourByFourOneMoveAway(), 2, 3, 0);
    const std::string damaged = R"({"size": 5, "board": [1, 2, 3]})";
    std::ofstream(file("Quillmere-5x5.json")) << damaged;
    const std::string savedBefore = contentsOf(file("Quillmere.sav"));
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());

    chooseSize("KP_5");
    EXPECT_TRUE(waitForTurn()) << "the tray did not turn";
    // A fresh puzzle: every tile read once, the gap in the bottom-right cell,
    // not solved.
    Cells fresh;
    EXPECT_TRUE(waitForScreen(
        [&](const Screenshot& shot) {
            Cells cells(25, -1);
            std::set<int> tiles;
            for (int x = 0; x < 5; ++x) {
                for (int y = 0; y < 5; ++y) {
                    if (x == 4 && y == 4) continue;
                    const auto tile = tileInCell(shot, 5, x, y);
                    if (!tile || *tile > 23) return false;
                    tiles.insert(*tile);
                    cells[static_cast<std::size_t>(x * 5 + y)] = *tile;
                }
            }
            if (tiles.size() != 24 || tileInCell(shot, 5, 4, 4)) return false;
            bool solved = true;
            for (int x = 0; x < 5; ++x) {
                for (int y = 0; y < 5; ++y)
                    solved = solved && (x + y == 8 ||
                                        cells[static_cast<std::size_t>(x * 5 + y)] == x + 5 * y);
            }
            if (solved) return false;
            shot.save(kScreenshots, "sizes-5x5-fresh");
            fresh = cells;
            return true;
        },
        kTurned))
        << "no fresh 5 x 5 puzzle";
    ASSERT_EQ(fresh.size(), 25u);
    EXPECT_TRUE(fs::exists(file("Quillmere-5x5.json.bad")));
    EXPECT_EQ(contentsOf(file("Quillmere-5x5.json.bad")), damaged);

    // Cell (2, 4), two left of the gap: it and the tile beside it slide right.
    auto at = [](int x, int y) { return static_cast<std::size_t>(x * 5 + y); };
    Cells clicked = fresh;
    clicked[at(4, 4)] = fresh[at(3, 4)];
    clicked[at(3, 4)] = fresh[at(2, 4)];
    clicked[at(2, 4)] = -1;
    const auto [middleX, middleY] = cellMiddle(5, 2, 4);
    const auto [x, y] = pixelOf(middleX, middleY);
    moveMouseTo(x, y);
    EXPECT_TRUE(waitForPointer(false, 5s)) << "the pointer did not show when it moved";
    click();
    EXPECT_TRUE(waitForBoard(5, clicked, kSlid)) << "the click slid no tiles";

    press("BackSpace", 80ms);
    Cells undone = clicked;
    undone[at(2, 4)] = fresh[at(2, 4)];
    undone[at(3, 4)] = -1;
    EXPECT_TRUE(waitForBoard(5, undone, kSlid)) << "the undo took nothing back";

    const std::string said = expectEnd(0, Close::Escape);
    EXPECT_EQ(linesNaming(said, "Quillmere-5x5.json"), 1) << said;
    EXPECT_NE(said.find("Quillmere-5x5.json is damaged; kept as Quillmere-5x5.json.bad"),
              std::string::npos)
        << said;
    const nlohmann::json kept = readJson("Quillmere-5x5.json");
    EXPECT_EQ(kept.value("size", 0), 5) << kept;
    EXPECT_EQ(kept.value("board", Cells{}), undone) << kept;
    EXPECT_EQ(kept.value("moves", -1), 1) << kept;
    EXPECT_EQ(contentsOf(file("Quillmere.sav")), savedBefore);
    EXPECT_EQ(readJson("Quillmere.sav.json").value("boardSize", 0), 5);
}

// A size change keeps the picture on show: its file is read once, at the
// start, however often the size changes, and each size's tiles once, when
// that size is first played (strace counts the opens).
TEST_F(BoardSizesOnXvfb, SizeChangesReadThePictureNoMoreAndEachSizesTilesOnce) {
    if (std::system("command -v strace >/dev/null") != 0) GTEST_SKIP() << "no strace";
    writeSizedCodedPicture(file("data/Game00.bmp"), 3);
    writeSizedCodedPicture(file("data/Game01.bmp"), 5);
    const fs::path log = folder() / "opens.txt";
    GameStart start;
    start.launcher = {"strace", "-f", "-e", "trace=openat", "-o", log.string()};
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn(start));
    // Each change keeps the game left: its file shows the half turn is done.
    // Under strace the fade-in can look over while the tray still comes
    // round, and a turning tray asks nothing: the choice is made again until
    // the file is there (N asks nothing while the tray turns, and the size
    // on show chosen again only closes the question).
    const std::pair<const char*, const char*> changes[] = {
        {"3", "Quillmere.sav"}, {"5", "Quillmere-3x3.json"}, {"4", "Quillmere-5x5.json"}};
    for (const auto& [key, left] : changes) {
        SCOPED_TRACE(key);
        bool kept = false;
        for (int attempt = 0; attempt < 4 && !kept; ++attempt) {
            chooseSize(key);
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            while (!(kept = fs::exists(file(left))) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(kept) << left << " was not written";
        EXPECT_TRUE(waitUntilFadedIn(kTurned)) << "the tray did not come round";
    }
    expectEnd(0, Close::Escape, 30s);

    std::map<std::string, int> opens;
    std::istringstream lines(contentsOf(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("= -1") != std::string::npos) continue;
        for (const char* name : {"Game00.bmp", "Block3x3_00.ms3d", "Block5x5_00.ms3d"})
            opens[name] += line.find(name) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(opens["Game00.bmp"], 1) << "the picture read again at a size change";
    EXPECT_EQ(opens["Block3x3_00.ms3d"], 1);
    EXPECT_EQ(opens["Block5x5_00.ms3d"], 1);
}

}  // namespace
