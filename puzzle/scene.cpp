// The frame: the tray turned and swayed, the tiles in their cells, the
// gliding tile between two cells, the sign while the picture is whole, and
// the fade.
#include "puzzle/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <mutex>

#include "platform/platform.h"
#include "puzzle/assets.h"
#include "puzzle/extras_hook.h"
#include "puzzle/game_state.h"
#include "puzzle/shared_state.h"
#include "puzzle/tray_view.h"

namespace {

// The fade's quad lies in the plane z = 0 and covers the whole view.
constexpr float kFadeQuadHalfSize = 100.0f;

// Every tile in its cell, row by row from the top: the whole model, or only
// group `group` of each.
void drawTilesInCells(const FrameSnapshot& frame, MS3DModel* tiles, int group) {
    const ExtrasHook& extras = installedExtras();
    const int size = frame.boardSize;
    const float cell = cellSizeOf(size);
    const int tileCount = size * size;
    const auto drawTile = [&](MS3DModel& tile) {
        if (group < 0) {
            tile.draw();
        } else {
            tile.drawGroup(group);
        }
    };
    glPushMatrix();
    for (int y = 0; y < size; ++y) {
        glPushMatrix();
        for (int x = 0; x < size; ++x) {
            const int tile = frame.board[x][y] < tileCount ? frame.board[x][y] : -1;
            // The extras may shift a tile to the side of its place (a nudge).
            const float offset = extras.tileOffset ? extras.tileOffset(x, y) : 0.0f;
            if (tile >= 0 && offset != 0.0f) {
                glPushMatrix();
                glTranslatef(offset, 0.0f, 0.0f);
                drawTile(tiles[tile]);
                glPopMatrix();
            } else if (tile >= 0) {
                drawTile(tiles[tile]);
            }
            glTranslatef(cell, 0.0f, 0.0f);
        }
        glPopMatrix();
        glTranslatef(0.0f, -cell, 0.0f);
    }
    glPopMatrix();
}

// True when every tile of the board draws each group with the first tile's
// material and textures, none of them in two passes.
bool tilesShareMaterials(const FrameSnapshot& frame, MS3DModel* tiles) {
    const int tileCount = frame.boardSize * frame.boardSize;
    for (int n = 1; n < tileCount; ++n) {
        if (!tiles[n].sameGroupMaterials(tiles[0])) return false;
    }
    for (int group = 0; group < tiles[0].groupCount; ++group) {
        const int material = tiles[0].groups[group].materialIndex;
        if (material >= 0 && tiles[0].materials[material].alphaTexture != 0) return false;
    }
    return true;
}

void drawBoard(const FrameSnapshot& frame, GameModels& models) {
    const ExtrasHook& extras = installedExtras();
    const int size = frame.boardSize;
    MS3DModel* tiles = tileModelsOf(models, size);
    if (!tiles) return;
    const int tileCount = size * size;
    if (tilesShareMaterials(frame, tiles)) {
        // Group by group: the picture faces of all the tiles with one material
        // and texture set, then their bodies. A state change costs a software
        // renderer more than the few triangles of a tile, and a 6 x 6 board
        // would otherwise make two of them per tile. The depth test leaves the
        // frame as tile by tile would.
        const bool texturing = glIsEnabled(GL_TEXTURE_2D);
        for (int group = 0; group < tiles[0].groupCount; ++group) {
            tiles[0].setGroupMaterial(group);
            drawTilesInCells(frame, tiles, group);
        }
        if (texturing) {
            glEnable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
    } else {
        drawTilesInCells(frame, tiles, -1);
    }
    if (frame.sliding == 1 && frame.slidingTile >= 0 && frame.slidingTile < tileCount) {
        glPushMatrix();
        glTranslatef(frame.slidePosX, frame.slidePosY, 0.0f);
        tiles[frame.slidingTile].draw();
        glPopMatrix();
    }
    if (extras.drawInBoardFrame) extras.drawInBoardFrame();
}

void drawFrame(const FrameSnapshot& frame) {
    GameModels& models = gameModels();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, kEyeDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    glPushMatrix();
    glTranslatef(frame.trayOffsetX, frame.trayOffsetY, 0.0f);
    // Before the turns: the sign neither spins nor sways.
    if (frame.solved == 1) models.signModel.draw();
    TrayPose pose;
    pose.spinAngle = frame.spinAngle;
    pose.swayAngleX = frame.swayAngleX;
    pose.swayAngleY = frame.swayAngleY;
    glMultMatrixf(trayTurnMatrix(pose).m);
    models.trayModel.draw();
    const float shift = boardFrameShift(frame.boardSize);
    glTranslatef(kBoardFrameX + shift, kBoardFrameY - shift, 0.0f);
    drawBoard(frame, models);
    glPopMatrix();

    const ExtrasHook& extras = installedExtras();
    if (extras.drawOverScene) extras.drawOverScene();
    if (frame.fadeAlpha != 0.0f) drawFade(frame.fadeAlpha);
}

}  // namespace

FrameSnapshot takeFrameSnapshot() {
    std::lock_guard lock(gameMutex);
    const GameState& s = gameState;
    FrameSnapshot frame{};
    frame.boardSize = static_cast<std::int16_t>(boardSizeOf(s));
    frame.board = s.board;
    frame.sliding = s.sliding;
    frame.slidingTile = s.slidingTile;
    frame.slidePosX = s.slidePosX;
    frame.slidePosY = s.slidePosY;
    frame.solved = s.solved;
    frame.spinAngle = s.spinAngle;
    frame.swayAngleX = s.swayAngleX;
    frame.swayAngleY = s.swayAngleY;
    frame.fadeAlpha = s.fadeAlpha;
    frame.trayOffsetX = s.trayOffsetX;
    frame.trayOffsetY = s.trayOffsetY;
    frame.newPuzzleRequested = s.newPuzzleRequested;
    const ExtrasHook& extras = installedExtras();
    if (extras.frameTaken) extras.frameTaken(s);
    return frame;
}

void startRequestedPuzzle() {
    {
        std::lock_guard lock(gameMutex);
        gameState.newPuzzleBusy = 1;
    }
    // Asked again at the next frame, still black, until the picture is ready.
    if (!nextPuzzlePictureReady()) return;
    // Takes the lock for the board, works on textures without it; the
    // extras may set up the next puzzle themselves (another board size).
    const ExtrasHook& extras = installedExtras();
    if (!extras.puzzleChangeTaken || !extras.puzzleChangeTaken()) startNewPuzzle();
    std::lock_guard lock(gameMutex);
    gameState.newPuzzleBusy = 0;
    gameState.fadingIn = 1;
}

void drawFade(float alpha) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Every pixel is multiplied by 1 - alpha: the quad's colour plays no part.
    // Lighting is on, so the alpha reaches the blend as the lit material's
    // diffuse alpha.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    const GLfloat colour[] = {0.0f, 0.0f, 0.0f, alpha};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    // Counter-clockwise seen from the eye, so back-face culling keeps it.
    glBegin(GL_QUADS);
    glVertex3f(-kFadeQuadHalfSize, -kFadeQuadHalfSize, 0.0f);
    glVertex3f(kFadeQuadHalfSize, -kFadeQuadHalfSize, 0.0f);
    glVertex3f(kFadeQuadHalfSize, kFadeQuadHalfSize, 0.0f);
    glVertex3f(-kFadeQuadHalfSize, kFadeQuadHalfSize, 0.0f);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

void renderScene() {
    const FrameSnapshot frame = takeFrameSnapshot();
    if (platform::glContextCurrent()) drawFrame(frame);
    // After the frame is drawn (black by now: the fade-out is complete at the
    // half turn), so the new picture is in place for the fade-in that follows.
    if (frame.newPuzzleRequested == 1) startRequestedPuzzle();
}
