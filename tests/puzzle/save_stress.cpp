// Crash safety of the saved game: a child process saves over and over with a
// board that changes before each save, and is killed with SIGKILL at a random
// moment, again and again. After every kill Quillmere.sav must be one
// complete save, either the one the child was writing or the one before it,
// never a mixture, a short file or nothing.
//
//   save_stress [kills]   (300 by default)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/game_state.h"
#include "puzzle/saved_game.h"
#include "saved_game_bytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The child's n-th save of a round: the board after n rounds of shuffle
// steps from a round's own seed, with n as the picture shown, so that every
// save differs from the one before it. The parent replays the same steps.
class SaveSequence {
public:
    explicit SaveSequence(unsigned round) {
        gameState = GameState{};
        seedRandom(round);
        resetBoard();
        gameState.pictureCount = 1;
    }
    void advance() {
        for (int step = 0; step < 7; ++step) shuffleStep();
        ++count_;
        gameState.shownPicture = static_cast<std::int16_t>(count_ & 0x7fff);
    }
    Bytes bytes() const { return saved_bytes::encode(saved_bytes::fieldsOf(gameState)); }
    long count() const { return count_; }

private:
    long count_ = 0;
};

// Tells the parent, through `announce`, the number of each save before it starts.
[[noreturn]] void saveForever(unsigned round, int announce) {
    SaveSequence sequence(round);
    for (;;) {
        sequence.advance();
        const long number = sequence.count();
        if (write(announce, &number, sizeof number) != sizeof number) _exit(2);
        saveGame();
    }
}

// The number of the last save the child had started, from all it announced.
long lastAnnounced(int channel) {
    long number = 0;
    long last = 0;
    while (read(channel, &number, sizeof number) == sizeof number) last = number;
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 300;
    char pattern[] = "/tmp/quillmere-stress-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path folder = pattern;
    fs::current_path(folder);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> waitMicroseconds(0, 40000);
    Bytes before;  // the saved game as the previous round left it (none at first)
    int failures = 0;
    int keptEarlier = 0, tookNew = 0, temporariesLeft = 0;
    long savesStarted = 0;
    int killed = 0;

    for (int round = 1; round <= kills && failures == 0; ++round) {
        int channel[2];
        if (pipe(channel) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            saveForever(static_cast<unsigned>(round), channel[1]);
        }
        close(channel[1]);
        // Kills land before the first save, in the middle of one, or between two.
        std::this_thread::sleep_for(std::chrono::microseconds(waitMicroseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ++killed;
        fcntl(channel[0], F_SETFL, O_NONBLOCK);
        const long started = lastAnnounced(channel[0]);
        close(channel[0]);
        savesStarted += started;

        // The save that was under way, and the complete one before it.
        SaveSequence sequence(static_cast<unsigned>(round));
        Bytes previous = before;
        Bytes current = before;
        for (long n = 1; n <= started; ++n) {
            sequence.advance();
            previous = current;
            current = sequence.bytes();
        }
        const Bytes found = saved_bytes::readFile(kSavedGameFile);
        if (started > 0 && found == current) {
            ++tookNew;
        } else if (found == previous) {
            ++keptEarlier;
        } else {
            std::fprintf(stderr,
                         "kill %d, during save %ld: Quillmere.sav holds %zu bytes that are "
                         "neither that save nor the one before it\n",
                         round, started, found.size());
            ++failures;
        }
        if (fs::exists(kSavedGameTemporaryFile)) ++temporariesLeft;
        before = found;
    }

    // The next orderly save clears a temporary file a killed save left behind.
    SaveSequence last(0);
    last.advance();
    saveGame();
    if (saved_bytes::readFile(kSavedGameFile) != last.bytes() ||
        fs::exists(kSavedGameTemporaryFile)) {
        std::fprintf(stderr, "the save after the kills did not replace the file cleanly\n");
        ++failures;
    }
    std::printf(
        "%d kills during %ld saves: %d left the save being written, %d the one before it; "
        "%d left a temporary file for the next save to clear\n",
        killed, savesStarted, tookNew, keptEarlier, temporariesLeft);
    fs::current_path("/");
    fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
