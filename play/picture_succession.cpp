#include "play/picture_succession.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>

#include "pictures/own_pictures.h"
#include "pictures/photo_imports.h"
#include "play/companion.h"
#include "play/kept_json.h"
#include "play/limits.h"
#include "play/play_state.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"
#include "puzzle/shared_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the first puzzle waits, once the window is up, for its photo
// while the photo reader is still at it (started with the game, it is
// usually done by then); after that it shows what is ready. A photo the
// player opened the game with is waited for longer: it is the one asked for.
constexpr auto kFirstPhotoWait = std::chrono::milliseconds(300);
constexpr auto kAskedPhotoWait = std::chrono::seconds(5);
// How long a puzzle change, its screen black, waits for a photo never
// played before that is still being made ready.
constexpr auto kNewPhotoWait = std::chrono::seconds(2);

// The name of the picture on the tiles, and the pictures played so far, kept
// beside the saved game: the numbers in the 76 bytes move when own pictures
// are added or removed.
constexpr const char* kPictureKey = "picture";
constexpr const char* kPlayedKey = "played";

// The picture the player asked for (quillmere FILE...), shown by the first
// puzzle; empty once shown.
std::string& wishedPicture() {
    static std::string name;
    return name;
}

struct Succession {
    // Set once the window's textures are loaded: until then the first puzzle's
    // picture is only chosen, and made sure of by settleFirstPicture.
    bool playing = false;
    // The first puzzle shows the picture the player asked for.
    bool firstAskedFor = false;
    // When the puzzle change under way began to wait for a new photo.
    std::optional<Clock::time_point> waitingSince;
};

Succession& succession() {
    static Succession state;
    return state;
}

bool played(const std::string& name) { return playState.playedPictures.count(name) != 0; }

// Whether the picture can go on the tiles at once: the built-in ones always,
// an own photo once it is ready.
bool readyNow(const std::string& name) {
    return !isOwnPictureName(name) || photoState(name) == PhotoState::Ready;
}

// The own photos in the order the puzzles will want them: from pictureIndex
// on, those never played before, then the others; the one on show first
// when it still has to be made ready (the first puzzle's).
std::vector<std::string> photoOrder(const GameState& s, bool shownFirst) {
    std::vector<std::string> fresh, others;
    const std::string shown = pictureName(s, s.shownPicture);
    if (shownFirst && isOwnPictureName(shown)) fresh.push_back(shown);
    for (int step = 0; step < s.pictureCount; ++step) {
        const std::string name = pictureName(s, (s.pictureIndex + step) % s.pictureCount);
        if (!isOwnPictureName(name) || (shownFirst && name == shown)) continue;
        (played(name) ? others : fresh).push_back(name);
    }
    fresh.insert(fresh.end(), others.begin(), others.end());
    return fresh;
}

void askForPhotos(bool shownFirst) {
    std::vector<std::string> order;
    {
        std::lock_guard lock(gameMutex);
        order = photoOrder(gameState, shownFirst);
    }
    importPhotos(order);
}

// The pictures as they are now: photos copied into pictures/ since the last
// look are found, removed ones are gone. Numbers follow names, so the
// picture on show keeps its place in the succession; when its own file has
// gone, the succession goes on from where it stood.
void refreshPictureList() {
    std::vector<std::string> names = scanOwnPictures();
    std::lock_guard lock(gameMutex);
    GameState& s = gameState;
    const std::string shown = pictureName(s, s.shownPicture);
    for (const std::string& name : s.pictureNames) {
        if (!isOwnPictureName(name)) names.push_back(name);
    }
    const auto found = std::find(names.begin(), names.end(), shown);
    int next = 0;
    if (found != names.end()) {
        s.shownPicture = static_cast<std::int16_t>(found - names.begin());
        next = s.shownPicture + 1;
    } else if (isOwnPictureName(shown)) {
        const auto ownEnd = std::find_if_not(names.begin(), names.end(), isOwnPictureName);
        next = static_cast<int>(std::lower_bound(names.begin(), ownEnd, shown) - names.begin());
        s.shownPicture = static_cast<std::int16_t>(next);
    }
    s.pictureNames = std::move(names);
    s.pictureCount = static_cast<std::int16_t>(s.pictureNames.size());
    s.pictureIndex = static_cast<std::int16_t>(s.pictureCount > 0 ? next % s.pictureCount : 0);
}

// What a picture change looks for first, from pictureIndex on.
enum class Preference { NewOwnPhoto, NeverPlayed, Any };

bool preferred(const std::string& name, Preference preference) {
    switch (preference) {
        case Preference::NewOwnPhoto:
            return isOwnPictureName(name) && !played(name);
        case Preference::NeverPlayed:
            return !played(name);
        case Preference::Any:
            break;
    }
    return true;
}

// The picture a puzzle change during play puts on the tiles, from
// pictureIndex on: the player's own photo never played before (one just
// copied in), else any picture never played before, else the next one;
// always one that is ready now. An own photo is got ready for its texture
// here. -1 when none is.
int choosePlayedChange() {
    int count = 0, from = 0;
    {
        std::lock_guard lock(gameMutex);
        count = gameState.pictureCount;
        from = gameState.pictureIndex;
    }
    for (Preference preference :
         {Preference::NewOwnPhoto, Preference::NeverPlayed, Preference::Any}) {
        for (int step = 0; step < count; ++step) {
            const int number = (from + step) % count;
            std::string name;
            {
                std::lock_guard lock(gameMutex);
                name = pictureName(gameState, number);
                if (!preferred(name, preference)) continue;
            }
            if (!readyNow(name)) continue;
            if (isOwnPictureName(name) && !prepareOwnPicture(name)) continue;
            return number;
        }
    }
    return -1;
}

// The picture the first puzzle shows, chosen before the window exists: the
// one asked for, else the one at pictureIndex (resumed, or the first),
// unless it is a photo already known to be unreadable; then the next that
// is not.
int chooseFirstPicture() {
    std::lock_guard lock(gameMutex);
    const GameState& s = gameState;
    const int wished = pictureNumber(s, wishedPicture());
    const int from = wished >= 0 ? wished : s.pictureIndex;
    for (int step = 0; step < s.pictureCount; ++step) {
        const int number = (from + step) % s.pictureCount;
        const std::string name = pictureName(s, number);
        if (!isOwnPictureName(name) || photoState(name) != PhotoState::Unreadable) return number;
    }
    return from;
}

nlohmann::json playedPictureNames() {
    std::lock_guard lock(gameMutex);
    nlohmann::json names = nlohmann::json::array();
    std::size_t bytes = 0;
    for (const std::string& name : playState.playedPictures) {
        if (pictureNumber(gameState, name) < 0) continue;
        std::string kept = fileNameForJson(name);
        bytes += kept.size() + 4;
        if (bytes > kMostPlayedBytes) break;
        names.push_back(std::move(kept));
    }
    return names;
}

}  // namespace

void showPictureNext(std::string name) { wishedPicture() = std::move(name); }

bool pictureAskedFor() {
    std::lock_guard lock(gameMutex);
    return !wishedPicture().empty() && pictureNumber(gameState, wishedPicture()) >= 0;
}

std::vector<std::string> ownPicturesFirst() {
    succession() = Succession{};
    return scanOwnPictures();
}

int chooseNextPicture() {
    if (!succession().playing) return chooseFirstPicture();
    refreshPictureList();
    return choosePlayedChange();
}

bool nextOwnPictureReady() {
    Succession& state = succession();
    if (!state.playing) return true;
    if (!state.waitingSince) {
        refreshPictureList();
        askForPhotos(false);
        state.waitingSince = Clock::now();
    }
    // The first own photo never played before: worth the wait while it is made ready.
    std::string fresh;
    {
        std::lock_guard lock(gameMutex);
        const GameState& s = gameState;
        for (int step = 0; step < s.pictureCount && fresh.empty(); ++step) {
            const std::string name = pictureName(s, (s.pictureIndex + step) % s.pictureCount);
            if (preferred(name, Preference::NewOwnPhoto) &&
                photoState(name) != PhotoState::Unreadable)
                fresh = name;
        }
    }
    if (!fresh.empty() && !readyNow(fresh) && Clock::now() - *state.waitingSince < kNewPhotoWait)
        return false;
    state.waitingSince.reset();
    return true;
}

void settleFirstPicture() {
    std::string shown;
    {
        std::lock_guard lock(gameMutex);
        shown = pictureName(gameState, gameState.shownPicture);
    }
    if (isOwnPictureName(shown)) {
        const Succession& state = succession();
        waitForPhoto(
            shown, Clock::now() + (state.firstAskedFor ? std::chrono::milliseconds(kAskedPhotoWait)
                                                       : kFirstPhotoWait));
        if (!prepareOwnPicture(shown)) {
            const int number = choosePlayedChange();
            if (number >= 0) showPicture(number);
        }
    }
    {
        std::lock_guard lock(gameMutex);
        playState.playedPictures.insert(pictureName(gameState, gameState.shownPicture));
    }
    succession().playing = true;
    askForPhotos(false);
}

void pictureBegan(GameState& s, PlayState& p, PuzzleStart start) {
    Succession& state = succession();
    if (state.playing) p.playedPictures.insert(pictureName(s, s.shownPicture));
    if (start == PuzzleStart::Fresh && !state.playing && !wishedPicture().empty())
        state.firstAskedFor = true;
    wishedPicture().clear();
}

void askForNextPhotos() { askForPhotos(!succession().playing); }

int keptGamePicture(const std::string& name) {
    int number = -1;
    {
        std::lock_guard lock(gameMutex);
        number = pictureNumber(gameState, name);
    }
    // Before the window the first puzzle's photo is made sure of by
    // settleFirstPicture; during play only a photo ready now goes on.
    if (number < 0 || !succession().playing || !isOwnPictureName(name)) return number;
    return readyNow(name) && prepareOwnPicture(name) ? number : -1;
}

void keepPicturesBesideSavedGame() {
    keepBesideSavedGame(kPictureKey, [] {
        std::lock_guard lock(gameMutex);
        return nlohmann::json(fileNameForJson(pictureName(gameState, gameState.shownPicture)));
    });
    keepBesideSavedGame(kPlayedKey, playedPictureNames);
}

SavedGameChoice resumedPictures() {
    const nlohmann::json& kept = resumedCompanion();
    if (const auto names = kept.find(kPlayedKey); names != kept.end() && names->is_array()) {
        std::lock_guard lock(gameMutex);
        for (const nlohmann::json& name : *names) {
            if (name.is_string())
                playState.playedPictures.insert(fileNameFromJson(name.get<std::string>()));
        }
    }
    SavedGameChoice choice;
    // The picture the player opened shows at once, in a fresh puzzle; the
    // saved one is left unfinished and sets no record.
    if (pictureAskedFor()) {
        choice.freshPuzzle = true;
        return choice;
    }
    if (const auto name = kept.find(kPictureKey); name != kept.end() && name->is_string())
        choice.pictureName = fileNameFromJson(name->get<std::string>());
    return choice;
}
