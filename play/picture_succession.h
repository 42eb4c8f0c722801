// The succession of pictures with the player's own (pictures/): own photos
// play before the built-in pictures; after the first puzzle the next picture
// is the player's own photo never played before (one just copied in), else
// the first picture never played before, else the one after the picture on
// show; always one that is ready: a change never waits for a photo to be
// decoded. A picture asked for on the command line is shown by the first
// puzzle, a fresh one. The pictures played so far are kept beside the saved
// game, and so is the name of the picture on show. Main thread unless said.
#pragma once

#include <string>
#include <vector>

#include "puzzle/extras_hook.h"

struct GameState;
struct PlayState;

// The picture of this name (as pictureNames holds it) is shown by the first
// puzzle, a fresh one: a saved puzzle is not resumed. Called before scanPictures.
void showPictureNext(std::string name);
// Whether a picture was asked for that the first puzzle shows.
bool pictureAskedFor();

// The turns the game gives the succession (extras_hook.h).
// At every scan: the player's own pictures, in file name order.
std::vector<std::string> ownPicturesFirst();
// The picture the next puzzle shows; -1 keeps the one on show.
int chooseNextPicture();
// At a puzzle change: false while a photo never played before is made
// ready, for a while.
bool nextOwnPictureReady();
// The window is up: the first puzzle's photo is shown when it is ready,
// after a short wait while the photo reader is at it; else the next picture
// that is ready.
void settleFirstPicture();
// A puzzle has begun (gameMutex held): its picture counts as played once
// the game is in play, and a picture asked for has been shown.
void pictureBegan(GameState& s, PlayState& p, PuzzleStart start);
// A puzzle's picture is on: the photos the next puzzles will want are made
// ready in the background, in the order they will be wanted.
void askForNextPhotos();
// The number of the picture a kept game of another board size resumes on:
// its own, when it is still found and (during play) an own photo is ready
// now; -1 keeps the picture on show.
int keptGamePicture(const std::string& name);
// What the succession keeps beside the saved game from now on.
void keepPicturesBesideSavedGame();
// The saved game's companion was read: the pictures played so far come back,
// and the saved puzzle's picture by name when it was kept.
SavedGameChoice resumedPictures();
