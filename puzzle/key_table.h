// The game's keys, the mouse and the gamepad, and what each does: the one
// table the help card, --help and the manual page are made from (the README's
// key table is checked against it). Header only, so that the command line
// reads it without linking the puzzle.
#pragma once

#include <string>

struct KeyHelp {
    const char* keys;     // as the player names them, several joined by ", " and " or "
    const char* how;      // "twice", "held", or empty for one press
    const char* gamepad;  // what does the same on a gamepad, or empty
    const char* brief;    // a few words: a line of the help card and of --help
    const char* manual;   // in full, a sentence or so a line: the manual page
};

// Above the keys on the help card and in --help.
inline constexpr const char* kKeyTableHeading = "Keys (the gamepad in brackets):";

inline constexpr KeyHelp kKeyTable[] = {
    {"Arrow keys", "", "D-pad or left stick", "slide a tile into the gap",
     "Slide the tile beside the gap into it: Right moves the tile left of the gap\n"
     "to the right, and so on."},
    {"Left click", "", "", "slide a tile in the gap's row or column",
     "On a tile in the gap's row or column: slide it and every tile between it and\n"
     "the gap, one after another; any other tile only nudges.\n"
     "The pointer shows when the mouse moves and hides after two seconds still;\n"
     "it comes back where it was left."},
    {"Backspace, U or Ctrl+Z", "", "Y", "undo the last move",
     "Undo: slide the tile that moved last back, again and again back to the start\n"
     "of the puzzle.\n"
     "Once the picture is whole its moves can no longer be undone."},
    {"Ctrl+Y or Shift+U", "", "RB", "redo what was undone",
     "Redo: make the slide the last undo took back, again and again; any other\n"
     "slide ends what is left to redo."},
    {"H", "", "LB", "a hint: one slide towards the solution",
     "Hint: slide one tile along a shortest solution from the board as it stands\n"
     "(on 5 x 5 and 6 x 6 along a quick one), as a move like any other. While the\n"
     "game works it out the screen says it is thinking. A puzzle finished with a\n"
     "hint sets no record."},
    {"Shift+H", "", "right stick pressed in", "the tray solves itself",
     "Let the tray solve itself from where it stands, one slide after another; any\n"
     "key or click stops it and gives the board back. A puzzle that solved itself\n"
     "sets no record."},
    {"Enter", "", "A", "the next picture, once this one is whole",
     "Once the picture is solved, turn the tray to the next puzzle."},
    {"N", "twice", "", "the next picture now (twice within 3 s)",
     "N, then N again within three seconds: give up this puzzle and turn the tray\n"
     "to the next picture."},
    {"3, 4, 5 or 6", "after N", "LB or RB", "board size: 3 x 3 up to 6 x 6",
     "While N asks for the next picture: 3, 4, 5 or 6 (the main row or the keypad)\n"
     "turns the tray to a board of that many tiles a side, to the game kept for that\n"
     "size or else a fresh puzzle of the picture on show; a gamepad's LB or RB\n"
     "chooses one size smaller or larger. Each size keeps its own game and its own\n"
     "records; the size played last comes back at the next start."},
    {"R", "twice", "", "restart this puzzle as it first was",
     "R, then R again within three seconds: restart this puzzle from the\n"
     "arrangement it started from, on the same picture, with no moves and no time.\n"
     "A restart sets no record.\n"
     "A puzzle saved by a game that did not yet keep its first arrangement cannot\n"
     "be restarted."},
    {"Escape", "", "B or Start", "quit (the puzzle is kept)",
     "Darken the screen and end the game."},
    {"F11", "", "", "full screen or a window",
     "Switch between full screen and a resizable window; the pointer is free in\n"
     "the window."},
    {"F1", "", "Back", "show or hide the help card",
     "Show or hide the help card: every key, the mouse and the gamepad."},
    {"Space", "held", "X", "see the whole picture",
     "Held: see the whole picture, a third of the screen's height, at its right."},
    {"Alt+F4", "", "", "quit at once", "End the game at once."},
};

// A row's keys as the help card and --help name them: "N twice",
// "Backspace, U or Ctrl+Z (Y)".
inline std::string keyLabel(const KeyHelp& key) {
    std::string label = key.keys;
    if (*key.how != '\0') label = label + " " + key.how;
    if (*key.gamepad != '\0') label = label + " (" + key.gamepad + ")";
    return label;
}
