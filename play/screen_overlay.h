// What the screen shows beyond the board: the moves and the clock in a
// corner, the prompts, the F1 help card and the first start's hint, the
// whole picture small while Space is held, the sixteenth tile that makes the
// solved picture whole, and the best records per picture. The tick keeps
// the counts (screen_tick.h), screen_counts.h keeps the files; this side
// draws them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct GameModels;
struct GameState;
struct PlayState;

// What the screen draws of a frame, copied with the rest of the frame.
struct ScreenSnapshot {
    std::int32_t moveCount = 0;
    std::int32_t playTicks = 0;
    std::int16_t solved = 0;
    std::int16_t sliding = 0;
    std::int16_t spinState = 0;
    std::int16_t helpShown = 0;
    std::int32_t hintTicks = 0;
    std::int32_t nextPictureAskTicks = 0;
    std::int32_t restartAskTicks = 0;
    std::int32_t boardSizeSaidTicks = 0;  // the board size just chosen shows
    std::int16_t boardSizeSaid = 4;
    bool restartOffered = false;  // the puzzle's first arrangement is known
    std::int32_t wholeTicks = 0;
    bool thinking = false;         // the solver has been asked for a while
    std::int16_t helped = 0;       // as PlayState's
    std::int32_t fewestPossible = 0;
    std::int16_t gapX = 0, gapY = 0;
    std::int16_t boardSize = 4;
    std::int16_t nudgeX = 0, nudgeY = 0;
    std::int32_t nudgeTicks = 0;
    bool pictureHeld = false;
    std::string pictureName;  // the picture on the tiles
};

/// Copies what the screen draws; the caller holds gameMutex.
ScreenSnapshot screenSnapshotOf(const GameState& s, const PlayState& p);
/// The frame's copy is taken: the screen's part of it (gameMutex held).
void takeScreenOfFrame(const GameState& s);
/// The screen's part of the frame under way.
const ScreenSnapshot& screenOfFrame();
/// How far the tile in cell (x, y) stands to the side of its place in the
/// frame under way: a nudged tile's shake, else 0.
float nudgeOfFrame(int x, int y);

/// The sixteenth tile in the gap of a whole picture, settling; drawn in the
/// board frame with the tiles.
void drawSixteenthTile(const ScreenSnapshot& screen, GameModels& models);
/// Text and the small picture over the scene, before the fade.
void drawScreenOverlay(const ScreenSnapshot& screen);

/// The overlay on or off (the benchmark compares the two); on by default.
void setScreenOverlayShown(bool shown);

/// The finished puzzle's line: "This puzzle: 74 moves in 3:12 · fewest
/// possible 48", and whether the solver helped.
std::string finishedLine(const ScreenSnapshot& s);

/// The board size just chosen, as the screen says it: "Board size 5 x 5".
std::string boardSizeText(int size);

/// "1:05", "12:00", "1:02:03" for a clock of `ticks`.
std::string clockText(std::int64_t ticks);
