// The game seen and played: the real game in Xvfb, started from a saved game,
// played with real key presses, looked at through screenshots and listened to
// through SDL's disk audio driver. Coded pictures (tests/puzzle/coded_picture.h)
// stand in for the real ones where a test must tell tiles apart; the real
// pictures where it shows what a player sees. The screenshots stay under the
// build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "model/bmp_reader.h"
#include "tests/e2e/game_fixture.h"
#include "tests/puzzle/coded_picture.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const fs::path kScreenshots = QUILLMERE_SCREENSHOTS;

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;
constexpr auto kPress = 60ms;
// A slide takes 80 ms; the turn 3.6 s.
constexpr auto kSlid = 500ms;
constexpr auto kTurned = 6s;

// A board as the saved game holds it, [x][y]; -1 is the gap.
using Board = std::array<std::array<std::int16_t, 4>, 4>;

Board solvedBoard() {
    Board board{};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) board[x][y] = static_cast<std::int16_t>(x + 4 * y);
    }
    board[3][3] = -1;
    return board;
}

using Colour = std::array<int, 3>;

Colour colourAt(const Screenshot& shot, int x, int y) {
    const unsigned p = shot.at(x, y);
    return {static_cast<int>(p >> 16), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}

// The average of the 5 x 5 pixels around (x, y).
Colour around(const Screenshot& shot, std::pair<int, int> point) {
    Colour sum{};
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const Colour c = colourAt(shot, point.first + dx, point.second + dy);
            for (int i = 0; i < 3; ++i) sum[i] += c[i];
        }
    }
    for (int& c : sum) c /= 25;
    return sum;
}

std::pair<int, int> project(double boardX, double boardY, double z = 0.5) {
    return pixelShowingBoardPoint(boardX, boardY, z, kWidth, kHeight);
}

// The average colour over the middle of cell (x, y)'s tile.
Colour averageOverCell(const Screenshot& shot, int x, int y) {
    Colour sum{};
    int n = 0;
    for (double dy = -1.2; dy <= 1.21; dy += 0.3) {
        for (double dx = -1.2; dx <= 1.21; dx += 0.3) {
            const Colour c = around(shot, project(4.0 * x + dx, -4.0 * y + dy));
            for (int i = 0; i < 3; ++i) sum[i] += c[i];
            ++n;
        }
    }
    for (int& c : sum) c /= n;
    return sum;
}

std::optional<int> tileInCell(const Screenshot& shot, int x, int y, int picture) {
    return testing_game::codedTileAt(
        [&](double bx, double by) { return around(shot, project(bx, by)); }, 4.0 * x, -4.0 * y,
        picture);
}

// Stretches of sound in a raw recording (16-bit stereo at 44.1 kHz): their
// start and length in milliseconds, pauses under 100 ms bridged.
struct Sound {
    int startMs;
    int lengthMs;
};
std::vector<Sound> soundsIn(const fs::path& recording) {
    std::ifstream file(recording, std::ios::binary | std::ios::ate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(file.tellg()) / 2);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * 2));
    constexpr std::size_t kWindow = 441 * 2;  // 10 ms of both channels
    std::vector<Sound> sounds;
    int quietSince = -1;
    for (std::size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
        double energy = 0;
        for (std::size_t i = start; i < start + kWindow; ++i)
            energy += double(samples[i]) * samples[i];
        const bool loud = std::sqrt(energy / kWindow) > 200.0;
        const int ms = static_cast<int>(start / kWindow) * 10;
        if (loud) {
            if (!sounds.empty() && quietSince >= 0 && ms - quietSince < 100) {
                sounds.back().lengthMs = ms + 10 - sounds.back().startMs;
            } else if (sounds.empty() || quietSince >= 0) {
                sounds.push_back({ms, 10});
            } else {
                sounds.back().lengthMs = ms + 10 - sounds.back().startMs;
            }
            quietSince = -1;
        } else if (quietSince < 0) {
            quietSince = ms;
        }
    }
    return sounds;
}

class PlayOnXvfb : public GameFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameFixture::SetUp());
        if (!fs::exists(runData() / "Tray.ms3d")) GTEST_SKIP() << "the build made no models";
    }

    // The build's models, textures and sounds, with coded pictures 0 and 1.
    void prepareCodedFolder(unsigned char sound) {
        prepareFolderWithoutPictures(settingsFile(sound, 2, 1, 3));
        testing_game::writeCodedPicture(file("data/Game00.bmp"), 0);
        testing_game::writeCodedPicture(file("data/Game01.bmp"), 1);
    }

    void press(const char* key) const { GameFixture::press(key, kPress); }

    // The whole screen, with the game held still while it is read.
    Screenshot fullScreen() const {
        Screenshot shot = screenshot();
        EXPECT_EQ(shot.pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
        shot.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
        shot.width = kWidth;
        shot.height = kHeight;
        return shot;
    }
};

// One move from solved: tile 14 one cell left of its place, Left finishes it.
Board oneMoveFromSolved() {
    Board board = solvedBoard();
    board[2][3] = -1;
    board[3][3] = 14;
    return board;
}

// Two moves from solved: tiles 13 and 14 one cell right of their places.
Board twoMovesFromSolved() {
    Board board = solvedBoard();
    board[1][3] = -1;
    board[2][3] = 13;
    board[3][3] = 14;
    return board;
}

TEST_F(PlayOnXvfb, SolvingShowsTheSignCheersAndTheTurnBringsTheNextPicture) {
    prepareCodedFolder(1);
    const Board board = twoMovesFromSolved();
    writeSavedGame(board, 1, 3, 0);
    const fs::path recording = gameFolder() / "sound.raw";
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn(
        {.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording.string()}}));

    const Screenshot resumed = fullScreen();
    resumed.save(kScreenshots, "1-resumed");
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const auto expected = board[x][y] < 0 ? std::nullopt : std::optional<int>(board[x][y]);
            EXPECT_EQ(tileInCell(resumed, x, y, 0), expected) << "cell " << x << ", " << y;
        }
    }

    press("Left");  // tile 13 home: a click
    std::this_thread::sleep_for(kSlid);
    press("Left");  // tile 14 home: a click, the picture is whole, a voice
    std::this_thread::sleep_for(kSlid + 1s);
    const Screenshot solved = fullScreen();
    solved.save(kScreenshots, "2-solved");
    // The sign stands across the middle of the board: pixels there that are
    // no part of the picture, where before there were tiles.
    auto signPixels = [](const Screenshot& shot) {
        int count = 0;
        for (int y = kHeight / 3; y < 2 * kHeight / 3; ++y) {
            for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x) {
                const Colour c = colourAt(shot, x, y);
                const bool lit = std::max({c[0], c[1], c[2]}) > 60;
                count += lit && testing_game::quadrantBit(c, 0) < 0 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(signPixels(solved), signPixels(resumed) + kWidth * kHeight / 40)
        << "no sign in front of the solved board";
    EXPECT_EQ(tileInCell(solved, 2, 3, 0), 14);
    EXPECT_EQ(tileInCell(solved, 3, 0, 0), 3);

    press("Return");
    // The screen goes dark at the half turn, and is lit and steady again once
    // the tray has come round with the next puzzle (the turn takes 3.6 s).
    EXPECT_TRUE(waitForScreen([](const Screenshot& shot) { return shot.dark(); }, kTurned))
        << "the tray did not turn";
    // The turn is over once the tray has come round far enough for its tiles
    // to be told apart: the fade-in can end while it still turns.
    auto tilesOfThe = [](const Screenshot& shot, int picture) {
        int count = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                count += tileInCell(shot, x, y, picture).has_value() ? 1 : 0;
        return count;
    };
    // Looked at on the shot that first tells them apart: on a loaded machine
    // the tray's sway can turn a few out of reach of the next shot.
    Screenshot next;
    EXPECT_TRUE(waitForScreen(
        [&](const Screenshot& shot) {
            next = shot;
            return tilesOfThe(shot, 1) >= 12;
        },
        kTurned))
        << "the turn did not end";
    next.save(kScreenshots, "3-next-puzzle");
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(tileInCell(next, x, y, 0), std::nullopt)
                << "the old picture in " << x << ", " << y;
        }
    }
    EXPECT_GE(tilesOfThe(next, 1), 12) << "the tiles do not show the next picture";

    expectEnd(0, Close::Escape);

    // What reached the speakers: a click alone, then a click with a voice
    // that goes on well past it. The click lasts about 0.1 s; the shortest
    // voice, "Well done!", sounds for about half a second, its last 10 ms
    // window loud enough or not depending on where the windows fall.
    const auto sounds = soundsIn(recording);
    ASSERT_GE(sounds.size(), 2u) << "expected two moves' sounds";
    EXPECT_LT(sounds[0].lengthMs, 300) << "the first move's click";
    EXPECT_GT(sounds[1].lengthMs, 400) << "the voice after the second click";
    EXPECT_GT(sounds[1].startMs, sounds[0].startMs + 300);
}

// The sixteenth of a picture that belongs in cell (x, y): its average colour.
Colour averageOfSixteenth(const RgbImage& picture, int x, int y) {
    const int side = picture.width / 4;
    long sum[3] = {};
    for (int row = 0; row < side; ++row) {
        const int fromBottom = picture.height - 1 - (y * side + row);
        for (int column = x * side; column < (x + 1) * side; ++column) {
            const std::uint8_t* p =
                &picture.data[(static_cast<std::size_t>(fromBottom) * picture.width + column) * 3];
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
    }
    const long n = static_cast<long>(side) * side;
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
            static_cast<int>(sum[2] / n)};
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double meanA = 0, meanB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) meanA += a[i], meanB += b[i];
    meanA /= static_cast<double>(a.size());
    meanB /= static_cast<double>(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return ab / std::sqrt(aa * bb);
}

TEST_F(PlayOnXvfb, AResumedPuzzleShowsTheRealPictureOnItsTiles) {
    prepareFolder(settingsFile(1, 2, 1, 3));
    // A few moves from solved, on the first picture, with the moves and time
    // of a puzzle well under way kept beside it (the screenshot is the README's).
    Board board = solvedBoard();
    board[3][3] = 11, board[3][2] = 10, board[2][2] = 14, board[2][3] = -1;
    writeSavedGame(board, 2, 3, 0);
    writeCompanion({{"moves", 86}, {"time", 214.0}});
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());
    const Screenshot shot = fullScreen();
    shot.save(kScreenshots, "resumed-puzzle");
    expectEnd(0, Close::Escape);

    // Every tile's colour follows the colour of its sixteenth of the picture.
    std::ifstream file(runData() / "Game00.bmp", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    const auto picture = bmp::decode(bytes.data(), bytes.size());
    ASSERT_NE(picture, nullptr);
    std::vector<double> shown, expected;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int tile = board[x][y];
            if (tile < 0) continue;
            const Colour onScreen = averageOverCell(shot, x, y);
            const Colour inPicture = averageOfSixteenth(*picture, tile % 4, tile / 4);
            for (int c = 0; c < 3; ++c) {
                shown.push_back(onScreen[c]);
                expected.push_back(inPicture[c]);
            }
        }
    }
    EXPECT_GT(correlation(shown, expected), 0.8);
}

// Bright pixels in a band of rows: text, which the scene never draws so white.
int brightPixelsInRows(const Screenshot& shot, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Colour c = colourAt(shot, x, y);
            count += std::min({c[0], c[1], c[2]}) > 200 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(PlayOnXvfb, TheLastMoveMakesThePictureWholeSetsARecordAndAsksForTheNext) {
    prepareCodedFolder(0);
    writeSavedGame(oneMoveFromSolved(), 2, 3, 0);
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());
    const Screenshot before = fullScreen();
    EXPECT_EQ(tileInCell(before, 3, 3, 0), 14);

    press("Left");
    const nlohmann::json records = readJson("records.json", 5s);
    std::this_thread::sleep_for(kSlid);  // the sixteenth tile settles in 0.4 s
    const Screenshot whole = fullScreen();
    whole.save(kScreenshots, "screen-whole-picture");

    // The gap holds the picture's last sixteenth; the rest is as it was.
    EXPECT_EQ(tileInCell(whole, 3, 3, 0), 15) << "no sixteenth tile in the gap";
    EXPECT_EQ(tileInCell(whole, 2, 3, 0), 14);
    EXPECT_EQ(tileInCell(whole, 0, 0, 0), 0);
    ASSERT_TRUE(records.is_object()) << "no records file";
    EXPECT_EQ(records["Game00.bmp"]["fewestMoves"], 1) << records.dump();
    EXPECT_GT(records["Game00.bmp"]["shortestTime"].get<double>(), 0.0);
    // "Press Enter for the next picture" along the bottom edge, below the tray.
    EXPECT_LT(brightPixelsInRows(before, kHeight - 64, kHeight), 20);
    EXPECT_GT(brightPixelsInRows(whole, kHeight - 64, kHeight), 400) << "no prompt on screen";

    expectEnd(0, Close::Escape);
}

TEST_F(PlayOnXvfb, MovesAndTimeSurviveARestartButNotAChangedSavedGame) {
    prepareCodedFolder(0);
    writeSavedGame(twoMovesFromSolved(), 1, 3, 0);

    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());
    press("Left");
    std::this_thread::sleep_for(kSlid + 1s);
    expectEnd(0, Close::Sigterm);
    const nlohmann::json first = readJson("Quillmere.sav.json", 5s);
    ASSERT_TRUE(first.is_object()) << "nothing kept beside the saved game";
    EXPECT_EQ(first["moves"], 1);
    const double firstTime = first.value("time", 0.0);
    EXPECT_GT(firstTime, 1.0);

    // Started again, the last move finishes the picture with both runs' moves and time.
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());
    press("Left");
    const nlohmann::json records = readJson("records.json", 5s);
    ASSERT_TRUE(records.is_object()) << "no records file";
    EXPECT_EQ(records["Game00.bmp"]["fewestMoves"], 2);
    EXPECT_GT(records["Game00.bmp"]["shortestTime"].get<double>(), firstTime);
    expectEnd(0, Close::Sigterm);

    // The saved game changed while the game was not running: what lies beside
    // it belongs to another game, and this one starts at no moves.
    writeSavedGame(oneMoveFromSolved(), 2, 3, 0);
    fs::remove(file("records.json"));
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());
    press("Left");
    const nlohmann::json fresh = readJson("records.json", 5s);
    ASSERT_TRUE(fresh.is_object()) << "no records file";
    EXPECT_EQ(fresh["Game00.bmp"]["fewestMoves"], 1) << "the other game's moves were kept";
    expectEnd(0, Close::Sigterm);
}

TEST_F(PlayOnXvfb, TheClockStandsStillWhileTheWindowIsMinimised) {
    prepareCodedFolder(0);
    writeSavedGame(twoMovesFromSolved(), 1, 3, 0);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());
    press("Right");  // the first move starts the clock
    std::this_thread::sleep_for(kSlid);
    server().unmap(window());
    std::this_thread::sleep_for(3s);
    server().map(window());
    EXPECT_TRUE(waitUntilLit());
    expectEnd(0, Close::Sigterm);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const nlohmann::json kept = readJson("Quillmere.sav.json", 5s);
    ASSERT_TRUE(kept.is_object()) << "nothing kept beside the saved game";
    EXPECT_GT(kept.value("time", 0.0), 0.3) << "the clock never ran";
    EXPECT_LT(kept.value("time", 0.0), elapsed - 2.5) << "the clock ran while minimised";
}

// F11, then the window made tall and narrow: the tray is fitted into the
// window's width, so its frame's left and right edges stand inside the window
// with the black background beyond them, all the way down the tray.
TEST_F(PlayOnXvfb, TheTrayFitsATallNarrowWindow) {
    prepareFolder();
    Board board = solvedBoard();
    board[3][3] = 11, board[3][2] = 10, board[2][2] = 14, board[2][3] = -1;
    writeSavedGame(board, 2, 3, 0);
    ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn());
    xdotool({"key", "F11"});
    std::this_thread::sleep_for(500ms);
    const XWindowId window = waitForWindow(6s);
    ASSERT_NE(window, 0u);
    constexpr int kNarrow = 400;
    constexpr int kTall = 700;
    xdotool({"windowsize", std::to_string(window), std::to_string(kNarrow), std::to_string(kTall)});

    // The lit span of each row through the tray's middle third.
    struct Span {
        int left = kNarrow, right = -1;
    };
    auto traySpan = [&](const Screenshot& shot) {
        Span span;
        for (int y = kTall / 3; y < 2 * kTall / 3; ++y) {
            for (int x = 0; x < kNarrow; ++x) {
                const Colour c = colourAt(shot, x, y);
                if (std::max({c[0], c[1], c[2]}) <= 40) continue;
                span.left = std::min(span.left, x);
                span.right = std::max(span.right, x);
            }
        }
        return span;
    };
    Screenshot shot;
    Span span;
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    do {
        std::this_thread::sleep_for(200ms);
        shot = screenshot();
        if (shot.pixels.size() != static_cast<std::size_t>(kNarrow) * kTall) continue;
        span = traySpan(shot);
    } while ((span.left < 3 || span.right > kNarrow - 4) &&
             std::chrono::steady_clock::now() < giveUp);
    ASSERT_EQ(shot.pixels.size(), static_cast<std::size_t>(kNarrow) * kTall)
        << "the window never became 400 x 700";
    shot.save(kScreenshots, "narrow-window");
    EXPECT_GE(span.left, 3) << "the tray's left side is cut";
    EXPECT_LE(span.right, kNarrow - 4) << "the tray's right side is cut";
    EXPECT_GT(span.right - span.left, kNarrow / 2) << "the tray is not there at all";
    expectEnd(0, Close::Escape);
}

}  // namespace
