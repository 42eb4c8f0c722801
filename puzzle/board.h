// The board and its rules: the grid of tiles with one gap, the arrangement
// that counts as solved, the shuffle step of a new puzzle, and the one door
// through which every slide goes. applySlide checks a slide against the rules
// and starts its glide; landSlide puts the tile down and says what the
// player hears. Nothing here plays a sound, reads a key or knows who asked
// for a slide. All of it works on gameState; after start-up the caller holds
// gameMutex.
#pragma once

#include <cstdint>
#include <optional>

#include "puzzle/slide.h"

struct GameState;

// Where the gap moves in a shuffle step.
enum class ShuffleDirection : std::int16_t {
    GapLeft = 0,
    GapRight = 1,
    GapDown = 2,
    GapUp = 3,
};

// What the rules made of a slide.
enum class SlideVerdict {
    Started,          // the tile glides into the gap, which moves to the tile's cell
    OffTheBoard,      // a cell of it lies outside the board
    NotIntoTheGap,    // `to` is not the gap
    NotBesideTheGap,  // `from` is not a neighbour of the gap
    NotThatTile,      // `from` holds another tile
    TileGliding,      // a tile still glides: one slide at a time
};

// The door for every slide: on Started the tile leaves its cell for the slide
// fields, its cell becomes the gap, and the glide begins; otherwise nothing
// changes.
SlideVerdict applySlide(GameState& s, const Slide& slide);
// The slide of the tile (dx, dy) from the gap into it, as the board stands;
// nothing when that cell lies off the board.
std::optional<Slide> slideIntoGap(const GameState& s, int dx, int dy);

// What the player hears of a landing: the click, panned by where the tile
// lands (0, 20, 40 or 60 for columns 0 to 3 of the design's board; 0 to 60
// in even steps on the others), and whether the picture has
// just become whole, which a voice cheers.
struct Landing {
    std::int16_t clickPan = 0;
    bool justSolved = false;
};
// The gliding tile goes into its landing cell, the glide ends, and the board
// is judged (checkSolved).
Landing landSlide(GameState& s);
// The same without judging the board: the board holds one gap and every tile
// again (before the game is saved, with the tick stopped). Nothing when no
// tile glides.
void landSlideSilently(GameState& s);

// Random gap moves that shuffle every new puzzle on the design's board.
constexpr int kShuffleSteps = 1000;

// One random gap move that never undoes the one before it; no animation, no sound.
void shuffleStep();
// Judges the board against the solved arrangement. True when it has just
// become solved, which a voice cheers; false while it stays solved, or is not.
bool checkSolved();

// True for a cell of the board, at its size.
bool insideBoard(int x, int y);
// The solved arrangement at the board's size (tile x + size * y in cell
// (x, y), the gap in the last cell) on the board and as the reference, not
// solved yet, with no slide running: the board part of a new puzzle.
void resetBoard();
// The shuffle of a board other than the design's, from the solved
// arrangement: every arrangement with the gap in the last cell that can be
// solved, but the solved one, equally likely.
void shuffleWholeBoard();
// The shuffle of a new puzzle from the solved arrangement: kShuffleSteps gap
// moves on the design's board, shuffleWholeBoard on the others.
void shuffleNewPuzzle();
