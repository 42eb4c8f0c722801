// The limits of what the extras count and keep, in one place: the counts stop
// where no game reaches, the histories keep the latest slides, and the files
// kept beside the saved game are refused beyond what the game ever writes.
#pragma once

#include <cstddef>
#include <cstdint>

// The move counter stops here: about as many slides as the clock's 99 days
// hold at one slide each 80 ms, and far from what an int32 holds.
constexpr std::int32_t kMostMoves = 99'999'999;
// The clock stops here: an int32 of ticks holds some 99 days.
constexpr std::int32_t kMostPlayTicks = INT32_MAX;
// The longest undo history kept; older slides drop out of it.
constexpr std::size_t kMostUndoSlides = 100000;
// A companion of the saved game is small; anything larger is not ours.
constexpr std::size_t kMostCompanionBytes = 1 << 20;
// The pictures played so far take at most this share of a companion (beyond
// it, a few more photos count as never played, which costs nothing but their
// turn coming early).
constexpr std::size_t kMostPlayedBytes = kMostCompanionBytes / 4;
// Records are small; a larger file is not ours.
constexpr std::size_t kMostRecordsBytes = 4 << 20;
// Objects and arrays one inside another, at most, in a kept JSON file: the
// game writes three levels (records: the file's object, a picture's, a board size's); a
// file edited by hand may nest a little more, but nothing the game reads is
// deeper.
constexpr int kMostKeptJsonDepth = 8;
