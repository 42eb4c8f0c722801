// Boards of other sizes beside the saved game, in a folder of the test's own
// with the build's models and pictures: the 76-byte saved game only ever
// holds a 4 x 4 game, a size file comes back as it was written, a damaged
// one is kept aside with one line on standard error and a new puzzle of its
// size starts, and switching sizes keeps each size's game.
#include "play/board_sizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "play/companion.h"
#include "play/restart.h"
#include "play/saved_game_companion.h"
#include "play/sized_game_file.h"
#include "puzzle/assets.h"
#include "puzzle/saved_game.h"
#include "tests/file_contents.h"
#include "tests/play/play_fixture.h"
#include "tests/puzzle/saved_game_bytes.h"
#include "tests/said_lines.h"

namespace {

namespace fs = std::filesystem;
using test_files::contentsOf;
using Bytes = std::vector<unsigned char>;

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

using test_text::linesNaming;

// A board's side and cells, column by column, as the test compares them.
std::vector<int> cellsOf(const BoardGrid& grid) {
    std::vector<int> cells{grid.side};
    cells.insert(cells.end(), grid.cells, grid.cells + grid.side * grid.side);
    return cells;
}

int countLines(const std::string& said) {
    return static_cast<int>(std::count(said.begin(), said.end(), '\n'));
}

class BoardSizeFiles : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        if (!fs::exists(fs::path(QUILLMERE_RUN_DATA) / "Block3x3_00.ms3d"))
            GTEST_SKIP() << "the build made no models";
        original_ = fs::current_path();
        char pattern[] = "/tmp/quillmere-sizes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        fs::current_path(folder_);
        fs::create_directory_symlink(QUILLMERE_RUN_DATA, "data");
        soundEnabled = false;
        seedRandom(2026);
        start();
    }
    void TearDown() override {
        if (!folder_.empty()) {
            fs::current_path(original_);
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
        PlayTest::TearDown();
    }
    // Start-up as the game goes through it, up to the tick.
    static void start() {
        scanPictures();
        createGameModels();
        loadSavedGame();
        carryUndoHistoryAcrossRuns();
        carryFirstArrangementAcrossRuns();
        carryBoardSizeAcrossRuns();
    }
    // N's question on screen, the key of `size` pressed and let go, and the
    // turn's half, where the main thread puts on the game of that size.
    static void chooseSize(int size) {
        {
            std::lock_guard lock(gameMutex);
            playState.nextPictureAskTicks = 100;
            inputState.keys['0' + size] = 1;
            processBoardSizeKeys(gameState, playState);
            inputState.keys['0' + size] = 0;
            processBoardSizeKeys(gameState, playState);
            ASSERT_EQ(playState.nextPictureAskTicks, 0) << "the question stays";
            if (size == boardSizeOf(gameState)) return;
            ASSERT_EQ(gameState.spinState, 1) << "no turn";
        }
        ASSERT_TRUE(takeBoardSizeChange());
        std::lock_guard lock(gameMutex);
        gameState.spinState = 0;
    }
    // One slide from the gap's left or right neighbour, landed.
    static void slideOnce() {
        std::lock_guard lock(gameMutex);
        auto slide = slideIntoGap(gameState, gameState.blankX > 0 ? -1 : 1, 0);
        ASSERT_TRUE(slide);
        ASSERT_EQ(applySlide(gameState, *slide), SlideVerdict::Started);
        rememberSlide(playState, *slide);
        landSlideSilently(gameState);
    }
    // A fresh puzzle of `size`: every tile once, the gap in the last cell,
    // not solved, nothing played.
    static void expectFreshPuzzle(int size) {
        std::lock_guard lock(gameMutex);
        const GameState& s = gameState;
        ASSERT_EQ(boardSizeOf(s), size);
        EXPECT_EQ(s.solved, 0);
        EXPECT_EQ(playState.moveCount, 0);
        if (size != kBoardSize) {
            EXPECT_EQ(s.blankX, size - 1);
            EXPECT_EQ(s.blankY, size - 1);
        }
        std::vector<int> tiles(s.board.cells, s.board.cells + size * size);
        std::sort(tiles.begin(), tiles.end());
        for (int i = 0; i < size * size; ++i) EXPECT_EQ(tiles[i], i - 1);
    }
    static std::vector<int> board() {
        std::lock_guard lock(gameMutex);
        return cellsOf(gameState.board);
    }

    fs::path original_, folder_;
};

// The 76 bytes never hold another size: leaving 4 x 4 saves it there, a
// 3 x 3 game then goes into a file of its own at the end and leaves them as
// they were, the game alone saves nothing of it, and a restore always gives
// a 4 x 4 board.
TEST_F(BoardSizeFiles, TheSavedGameOnlyEverHoldsTheFourByFourGame) {
    slideOnce();
    ASSERT_NO_FATAL_FAILURE(chooseSize(3));
    const Bytes saved = saved_bytes::readFile(kSavedGameFile);
    ASSERT_EQ(saved.size(), saved_bytes::kFileBytes);
    EXPECT_FALSE(readSavedGameCompanion(saved).contains("boardSize"))
        << "a 4 x 4 game's companion as it always was";
    ASSERT_NO_FATAL_FAILURE(slideOnce());
    EXPECT_EQ(saveGame(), "");
    EXPECT_EQ(saved_bytes::readFile(kSavedGameFile), saved);
    const auto kept = readSizedGame(3);
    ASSERT_TRUE(kept);
    EXPECT_EQ(cellsOf(kept->board), board());
    EXPECT_EQ(kept->moves, 1);
    EXPECT_EQ(readSavedGameCompanion(saved).value("boardSize", 0), 3);

    removeExtras();
    fs::remove(sizedGameFile(3));
    EXPECT_EQ(saveGame(), "");
    EXPECT_EQ(saved_bytes::readFile(kSavedGameFile), saved);
    EXPECT_FALSE(fs::exists(sizedGameFile(3)));

    loadSavedGame();
    EXPECT_EQ(boardSizeOf(gameState), kBoardSize);
    EXPECT_EQ(saved_bytes::fieldsOf(gameState), saved_bytes::decode(saved));
}

TEST_F(BoardSizeFiles, ASizeFileComesBackAsItWasWritten) {
    SizedGame game;
    game.board.side = 5;
    // The solved 5 x 5 board with the last tile but one of the last column slid down.
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) game.board[x][y] = static_cast<std::int16_t>(x + 5 * y);
    }
    game.board[4][4] = 19;
    game.board[4][3] = -1;
    game.picture = "pictures/caf\xe9.png";
    game.moves = 12;
    game.playTicks = 2500;
    game.first = std::vector<int>(game.board.cells, game.board.cells + 25);
    game.undo = "D";
    game.helped = 1;
    const std::string text = sizedGameText(game);
    const auto back =
        sizedGameFrom(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 5);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(cellsOf(back->board), cellsOf(game.board));
    EXPECT_EQ(back->picture, game.picture);
    EXPECT_EQ(back->moves, 12);
    EXPECT_EQ(back->playTicks, 2500);
    EXPECT_EQ(back->first, game.first);
    EXPECT_EQ(back->undo, "D");
    EXPECT_EQ(back->helped, 1);
    // Read for another size's file it is not.
    EXPECT_FALSE(sizedGameFrom(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 6));

    ASSERT_TRUE(writeSizedGame(game));
    EXPECT_EQ(contentsOf(sizedGameFile(5)), text);
    EXPECT_TRUE(readSizedGame(5));
}

// A file that is not what the game writes is not used and not lost: kept
// aside as .bad, one line on standard error.
struct DamagedCase {
    const char* name;
    int size;  // the file's: Quillmere-<size>x<size>.json
    std::string text;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

std::string sizedText(int size, const std::string& board) {
    return "{\"size\": " + std::to_string(size) + ", \"board\": " + board + "}";
}

const std::string kSolved3 = "[0, 3, 6, 1, 4, 7, 2, 5, -1]";

class DamagedSizeFile : public BoardSizeFiles, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSizeFile, IsKeptAsideWithOneLineAndANewPuzzleOfItsSizeStarts) {
    const DamagedCase& c = GetParam();
    const std::string name = sizedGameFile(c.size);
    writeText(name, c.text);
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(chooseSize(c.size));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(name));
    EXPECT_EQ(contentsOf(name + ".bad"), c.text);
    EXPECT_EQ(countLines(said), 1) << said;
    EXPECT_EQ(linesNaming(said, name + " is damaged; kept as " + name + ".bad"), 1) << said;
    ASSERT_NO_FATAL_FAILURE(expectFreshPuzzle(c.size));
}

std::string deepText() {
    std::string text = "{\"size\": 3, \"board\": " + kSolved3 + ", \"x\": ";
    for (int level = 0; level < 10; ++level) text += "[";
    for (int level = 0; level < 10; ++level) text += "]";
    return text + "}";
}

INSTANTIATE_TEST_SUITE_P(
    BoardSizeFiles, DamagedSizeFile,
    testing::Values(
        DamagedCase{"not_a_permutation", 3, sizedText(3, "[0, 3, 6, 1, 4, 7, 2, 2, -1]")},
        DamagedCase{"no_gap", 3, sizedText(3, "[0, 3, 6, 1, 4, 7, 2, 5, 8]")},
        DamagedCase{"too_few_cells", 3, sizedText(3, "[0, 3, 6, 1, 4, 7, 2, -1]")},
        // Two tiles swapped: the gap stands where no slides can bring it.
        DamagedCase{"gap_where_it_cannot_be", 3, sizedText(3, "[3, 0, 6, 1, 4, 7, 2, 5, -1]")},
        DamagedCase{"size_two", 3, sizedText(2, "[0, 1, 2, -1]")},
        DamagedCase{"size_seven", 3, sizedText(7, "[" + std::string(48 * 3, ' ') + "-1]")},
        DamagedCase{"size_not_the_name_s", 5, sizedText(3, kSolved3)},
        DamagedCase{"not_json", 6, "size 6, board solved"}, DamagedCase{"not_an_object", 6, "[6]"},
        DamagedCase{"too_deep", 3, deepText()}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// A gamepad's shoulder buttons while N asks step the size (RB one larger, LB
// one smaller, never past 3 or 6) and, held, make no redo or hint meanwhile.
TEST_F(BoardSizeFiles, AGamepadsShouldersStepTheSizeWhileNAsksAndMakeNoRedo) {
    ASSERT_NO_FATAL_FAILURE(slideOnce());
    auto tick = [](int count) {
        for (int n = 0; n < count; ++n) gameTick();
    };
    inputState.keys[VK_BACK] = 1;
    tick(2);
    inputState.keys[VK_BACK] = 0;
    tick(40);
    ASSERT_EQ(playState.redoHistory.size(), 1u) << "a redo waits";

    playState.nextPictureAskTicks = 100;
    inputState.keys[VK_GAMEPAD_REDO] = 1;
    tick(60);
    EXPECT_EQ(playState.boardSizeChangeTo, 5);
    EXPECT_EQ(gameState.spinState, 1);
    EXPECT_EQ(playState.redoHistory.size(), 1u) << "RB chose the size and redid nothing";
    EXPECT_EQ(playState.moveCount, 0);
    inputState.keys[VK_GAMEPAD_REDO] = 0;
    tick(1);
    EXPECT_EQ(playState.shouldersTaken, 0);

    // At the smallest size LB only closes the question, saying the size.
    playState.boardSizeChangeTo = 0;
    gameState.spinState = 0;
    setBoardSize(gameState, 3);
    playState.nextPictureAskTicks = 100;
    inputState.keys[VK_GAMEPAD_HINT] = 1;
    tick(3);
    inputState.keys[VK_GAMEPAD_HINT] = 0;
    tick(1);
    EXPECT_EQ(playState.boardSizeChangeTo, 0);
    EXPECT_EQ(gameState.spinState, 0);
    EXPECT_EQ(playState.nextPictureAskTicks, 0);
    EXPECT_EQ(playState.boardSizeSaid, 3);
    EXPECT_GT(playState.boardSizeSaidTicks, 0);
}

// Switching to 5 x 5 and back resumes the 4 x 4 game where it was, moves,
// undo and first arrangement with it; the 5 x 5 one is in its file, and the
// next start goes back to the size last played with its game.
TEST_F(BoardSizeFiles, EachSizeKeepsItsGameAcrossSwitchesAndRuns) {
    ASSERT_NO_FATAL_FAILURE(slideOnce());
    const std::vector<int> fourByFour = board();
    ASSERT_NO_FATAL_FAILURE(chooseSize(5));
    ASSERT_NO_FATAL_FAILURE(expectFreshPuzzle(5));
    ASSERT_NO_FATAL_FAILURE(slideOnce());
    ASSERT_NO_FATAL_FAILURE(slideOnce());
    const std::vector<int> fiveByFive = board();

    ASSERT_NO_FATAL_FAILURE(chooseSize(4));
    EXPECT_EQ(board(), fourByFour);
    EXPECT_EQ(playState.moveCount, 1);
    EXPECT_EQ(playState.undoHistory.size(), 1u);
    EXPECT_EQ(playState.firstBoardKnown, 1);
    const auto kept = readSizedGame(5);
    ASSERT_TRUE(kept);
    EXPECT_EQ(cellsOf(kept->board), fiveByFive);
    EXPECT_EQ(kept->moves, 2);

    // Choosing the size on show only closes the question.
    ASSERT_NO_FATAL_FAILURE(chooseSize(4));
    EXPECT_EQ(board(), fourByFour);

    ASSERT_NO_FATAL_FAILURE(chooseSize(5));
    EXPECT_EQ(board(), fiveByFive);
    EXPECT_EQ(playState.moveCount, 2);
    EXPECT_EQ(playState.undoHistory.size(), 2u);
    EXPECT_EQ(saveGame(), "");

    // The next run: 4 x 4 from the saved game first, then the size last played.
    {
        std::lock_guard lock(gameMutex);
        setBoardSize(gameState, kBoardSize);
        playState = PlayState{};
    }
    start();
    EXPECT_EQ(board(), fiveByFive);
    EXPECT_EQ(playState.moveCount, 2);
    EXPECT_EQ(playState.firstBoardKnown, 1);
    ASSERT_NO_FATAL_FAILURE(chooseSize(4));
    EXPECT_EQ(board(), fourByFour);
}

}  // namespace
