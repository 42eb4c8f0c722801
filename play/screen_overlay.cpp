#include "play/screen_overlay.h"

#include <GL/gl.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "play/play_state.h"
#include "play/screen_counts.h"
#include "play/screen_tick.h"
#include "play/solver_help.h"
#include "play/text_pass.h"
#include "play/tile_nudge.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"
#include "puzzle/input_state.h"
#include "puzzle/key_table.h"

namespace {

constexpr const char* kNextPicturePrompt = "Press Enter for the next picture";
constexpr const char* kNextPictureAsk = "Press N again for the next picture · 3 4 5 6: board size";
constexpr const char* kRestartAsk = "Press R again to restart this puzzle";
constexpr const char* kRestartRefused = "This saved puzzle cannot be restarted";
constexpr const char* kHint = "F1: help";
constexpr const char* kThinking = "Thinking…";
// The sixteenth tile drops from this far in front of the tray.
constexpr float kSixteenthTileDropHeight = 6.0f;

// The help card: the key table's heading, then a line a row.
const std::vector<std::string>& helpLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> made{kKeyTableHeading};
        for (const KeyHelp& key : kKeyTable) made.push_back(keyLabel(key) + ": " + key.brief);
        return made;
    }();
    return lines;
}

struct ScreenState {
    bool overlayShown = true;
    // What the screen draws of the frame under way, copied with the board.
    ScreenSnapshot frame;
};

ScreenState& screen() {
    static ScreenState state;
    return state;
}

// Sizes follow the window's height, so the text reads alike at every size.
int sizeFor(int windowHeight, int divisor) { return std::max(10, windowHeight / divisor); }

std::string movesText(std::int32_t moves) {
    return std::to_string(moves) + (moves == 1 ? " move" : " moves");
}

// The GL texture the tiles show: the shown picture, found on tile 0.
std::uint32_t shownPictureTexture(const std::string& name) {
    const Model& tile = gameModels().tileModels[0];
    for (int m = 0; m < tile.materialCount; ++m) {
        const ModelMaterial& material = tile.materials[m];
        if (!name.empty() && strcasecmp(material.textureFileName.c_str(), name.c_str()) == 0) {
            return material.texture;
        }
    }
    return 0;
}

void drawCorner(const ScreenSnapshot& s, TextExtent window) {
    const int size = sizeFor(window.height, 34);
    const int margin = window.height / 40;
    drawText("moves", "Moves " + std::to_string(s.moveCount), size, margin, margin);
    drawText("time", "Time " + clockText(s.playTicks), size, margin, margin + size * 5 / 4);
    if (s.hintTicks > 0 && s.helpShown == 0) {
        drawText("hint", kHint, size, window.width - margin, margin, TextAlign::Right);
    }
}

// A prompt along the bottom edge, below the tray.
void drawPrompt(const char* slot, const char* text, TextExtent window) {
    const int size = sizeFor(window.height, 24);
    drawText(slot, text, size, window.width / 2, window.height - window.height / 40 - size * 6 / 5,
             TextAlign::Centre);
}

// This puzzle beside the best ones, along the top edge above the tray; the
// prompt along the bottom.
void drawSolvedPrompt(const ScreenSnapshot& s, TextExtent window, bool withPrompt) {
    const int size = sizeFor(window.height, 34);
    const int centre = window.width / 2;
    const int top = window.height / 40;
    drawText("finished", finishedLine(s), size, centre, top, TextAlign::Centre);
    if (const auto best = keptRecords().best(s.pictureName, s.boardSize)) {
        const auto bestTicks =
            static_cast<std::int64_t>(std::llround(best->shortestSeconds * kTicksPerSecond));
        drawText("best", "Best: " + movesText(best->fewestMoves) + ", " + clockText(bestTicks),
                 size, centre, top + size * 5 / 4, TextAlign::Centre);
    }
    if (withPrompt) drawPrompt("prompt", kNextPicturePrompt, window);
}

void drawHelpCard(TextExtent window) {
    const int size = sizeFor(window.height, 36);
    const int line = size * 3 / 2;
    int widest = 0;
    int index = 0;
    for (const std::string& text : helpLines()) {
        widest = std::max(widest, placeText("help" + std::to_string(index++), text, size).width);
    }
    if (widest == 0) return;  // no font: no card either
    const int count = static_cast<int>(helpLines().size());
    const int padding = size;
    const int width = widest + 2 * padding;
    const int height = count * line + 2 * padding - (line - size);
    const int left = (window.width - width) / 2;
    const int top = (window.height - height) / 2;
    drawPanel(left, top, width, height, 0.8f);
    index = 0;
    for (const std::string& text : helpLines()) {
        drawText("help" + std::to_string(index), text, size, left + padding,
                 top + padding + index * line);
        ++index;
    }
}

// On the right, a third of the window's height, large enough to hold a tile
// against it: in the middle third of the height, between the texts along the
// top and the prompts along the bottom, a twenty-fourth of the height in from
// the right edge (narrowed where the window is narrower than that).
void drawPictureSmall(const ScreenSnapshot& s, TextExtent window) {
    const int margin = std::max(8, window.height / 24);
    const int side = std::max(0, std::min(window.height / 3, window.width - 2 * margin));
    drawPicture(shownPictureTexture(s.pictureName), window.width - side - margin,
                (window.height - side) / 2, side, side);
}

}  // namespace

ScreenSnapshot screenSnapshotOf(const GameState& s, const PlayState& p) {
    ScreenSnapshot screen;
    screen.moveCount = p.moveCount;
    screen.playTicks = p.playTicks;
    screen.solved = s.solved;
    screen.sliding = s.sliding;
    screen.spinState = s.spinState;
    screen.helpShown = p.helpShown;
    screen.hintTicks = p.hintTicks;
    screen.nextPictureAskTicks = p.nextPictureAskTicks;
    screen.restartAskTicks = p.restartAskTicks;
    screen.boardSizeSaidTicks = p.boardSizeSaidTicks;
    screen.boardSizeSaid = p.boardSizeSaid;
    screen.restartOffered = p.firstBoardKnown == 1;
    screen.wholeTicks = p.wholeTicks;
    screen.thinking = (p.hintWaiting == 1 || p.selfSolving == 1) && p.solverWaitTicks > kThinkingTicks;
    screen.helped = p.helped;
    screen.fewestPossible = p.fewestPossible;
    screen.gapX = s.blankX;
    screen.boardSize = static_cast<std::int16_t>(boardSizeOf(s));
    screen.gapY = s.blankY;
    screen.nudgeX = p.nudgeX;
    screen.nudgeY = p.nudgeY;
    screen.nudgeTicks = p.nudgeTicks;
    screen.pictureHeld = inputState.keys[VK_SPACE] != 0;
    screen.pictureName = pictureName(s, s.shownPicture);
    return screen;
}

void takeScreenOfFrame(const GameState& s) { screen().frame = screenSnapshotOf(s, playState); }

const ScreenSnapshot& screenOfFrame() { return screen().frame; }

float nudgeOfFrame(int x, int y) {
    const ScreenSnapshot& frame = screen().frame;
    if (frame.nudgeTicks <= 0 || frame.nudgeX != x || frame.nudgeY != y) return 0.0f;
    return nudgeOffset(frame.nudgeTicks);
}

void drawSixteenthTile(const ScreenSnapshot& s, GameModels& models) {
    // From the tick that first saw the picture whole.
    if (s.solved != 1 || s.sliding != 0 || s.wholeTicks == 0) return;
    // It drops from in front of the tray and slows as it lands.
    const float left =
        1.0f - static_cast<float>(std::min(s.wholeTicks, kSixteenthTileSettleTicks)) /
                   kSixteenthTileSettleTicks;
    MS3DModel* tiles = tileModelsOf(models, s.boardSize);
    if (!tiles) return;
    const float cell = cellSizeOf(s.boardSize);
    glPushMatrix();
    glTranslatef(cell * static_cast<float>(s.gapX), -cell * static_cast<float>(s.gapY),
                 kSixteenthTileDropHeight * left * left);
    tiles[s.boardSize * s.boardSize - 1].draw();
    glPopMatrix();
}

void drawScreenOverlay(const ScreenSnapshot& s) {
    if (!screen().overlayShown) return;
    const TextExtent window = beginScreenPass();
    drawCorner(s, window);
    // A question just asked takes the bottom edge, also from the solved prompt.
    const char* question = nullptr;
    std::string sizeSaid;
    if (s.restartAskTicks > 0 && s.restartAskTicks >= s.nextPictureAskTicks) {
        question = s.restartOffered ? kRestartAsk : kRestartRefused;
    } else if (s.nextPictureAskTicks > 0) {
        question = kNextPictureAsk;
    } else if (s.boardSizeSaidTicks > 0) {
        sizeSaid = boardSizeText(s.boardSizeSaid);
        question = sizeSaid.c_str();
    }
    if (s.solved == 1 && s.spinState == 0) drawSolvedPrompt(s, window, question == nullptr);
    if (question != nullptr) {
        drawPrompt("ask", question, window);
    } else if (s.thinking) {
        drawPrompt("thinking", kThinking, window);
    }
    if (s.helpShown == 1) drawHelpCard(window);
    // The picture the player holds Space for comes over everything else.
    if (s.pictureHeld) drawPictureSmall(s, window);
    endScreenPass();
}

void setScreenOverlayShown(bool shown) { screen().overlayShown = shown; }

std::string finishedLine(const ScreenSnapshot& s) {
    std::string line = "This puzzle: " + movesText(s.moveCount) + " in " + clockText(s.playTicks);
    if (s.fewestPossible > 0) line += " · fewest possible " + std::to_string(s.fewestPossible);
    if (s.helped == 1) line += " · with a hint, so no record";
    if (s.helped == 2) line += " · solved by itself, so no record";
    return line;
}

std::string boardSizeText(int size) {
    return "Board size " + std::to_string(size) + " x " + std::to_string(size);
}

std::string clockText(std::int64_t ticks) {
    const std::int64_t seconds = std::max<std::int64_t>(ticks, 0) / kTicksPerSecond;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(
            text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}
