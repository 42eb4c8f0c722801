// The 4 ms tick while the main loop renders: over 5 s it must deliver 1250
// ticks within 0.5 %, and tick n must stay close to start + 4 ms x n (no
// drift). The main loop draws into a real GL context (SDL's offscreen driver
// unless SDL_VIDEODRIVER says otherwise) and shares a lock with the tick as
// the game does. Prints its figures; exits 1 when a goal is missed (judged on
// the medians when --repetitions=N asks for several runs).
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "bench/repetitions.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTickMs = 4;
constexpr auto kRunTime = std::chrono::seconds(5);
constexpr int kExpectedTicks = 1250;

double milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

void drawFrame(int frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>((i * 37 + frame) % 200) / 100.0f - 1.0f;
        glColor3f(0.2f, 0.5f, 0.8f);
        glVertex3f(x, -0.5f, -0.5f);
        glVertex3f(x + 0.1f, 0.5f, -0.5f);
        glVertex3f(x - 0.1f, 0.5f, -0.5f);
    }
    glEnd();
}

// What one run of 5 s found.
struct Run {
    double errorPercent = 100, drift = 0;  // a run without a window misses
    bool met = false;
};

Run runOnce() {
    Run run;
    if (!platform::openWindow("tick timer bench", platform::DisplayMode{1024, 768, 32, 0})) {
        std::fprintf(stderr, "no window for the render loop\n");
        return run;
    }

    std::mutex shared;
    std::vector<Clock::time_point> tickTimes;
    tickTimes.reserve(4 * kExpectedTicks);
    const Clock::time_point start = Clock::now();
    platform::PeriodicTimer timer;
    timer.start(kTickMs, [&] {
        std::lock_guard lock(shared);
        tickTimes.push_back(Clock::now());
    });

    int frames = 0;
    while (Clock::now() - start < kRunTime) {
        platform::Message message;
        while (platform::peekMessage(message)) {
        }
        {
            std::lock_guard lock(shared);  // the frame's snapshot under the game's lock
        }
        drawFrame(frames++);
        platform::presentFrame();
    }
    const Clock::time_point end = Clock::now();
    timer.stop();
    platform::closeWindow();

    // Only ticks whose deadline fell inside the run count.
    std::vector<Clock::time_point> inRun;
    for (auto t : tickTimes) {
        if (t <= end) inRun.push_back(t);
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    const double expected = seconds * 1000.0 / kTickMs;
    const auto delivered = static_cast<double>(inRun.size());
    const double errorPercent = 100.0 * (delivered - expected) / expected;

    // Lateness of tick n against its ideal time start + 4 ms x (n + 1).
    std::vector<double> lateness;
    for (std::size_t n = 0; n < inRun.size(); ++n) {
        const auto ideal = start + std::chrono::milliseconds(kTickMs) * static_cast<int>(n + 1);
        lateness.push_back(milliseconds(inRun[n] - ideal));
    }
    auto meanOf = [](const std::vector<double>& values, std::size_t from, std::size_t to) {
        double sum = 0.0;
        for (std::size_t i = from; i < to; ++i) sum += values[i];
        return to > from ? sum / static_cast<double>(to - from) : 0.0;
    };
    // Medians over the first and the last second: a busy machine's stray late
    // ticks do not count as drift, a clock that slips steadily does.
    auto medianOf = [](const std::vector<double>& values, std::size_t from, std::size_t to) {
        std::vector<double> part(values.begin() + static_cast<std::ptrdiff_t>(from),
                                 values.begin() + static_cast<std::ptrdiff_t>(to));
        if (part.empty()) return 0.0;
        std::nth_element(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(part.size() / 2),
                         part.end());
        return part[part.size() / 2];
    };
    const std::size_t window = std::min<std::size_t>(250, lateness.size());
    const double earlyLateness = medianOf(lateness, 0, window);
    const double lateLateness = medianOf(lateness, lateness.size() - window, lateness.size());
    const double drift = lateLateness - earlyLateness;
    const double worst =
        lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end());

    std::vector<double> intervals;
    for (std::size_t n = 1; n < inRun.size(); ++n)
        intervals.push_back(milliseconds(inRun[n] - inRun[n - 1]));
    const double meanInterval = meanOf(intervals, 0, intervals.size());
    double variance = 0.0;
    for (double v : intervals) variance += (v - meanInterval) * (v - meanInterval);
    const double deviation =
        intervals.empty() ? 0.0 : std::sqrt(variance / static_cast<double>(intervals.size()));

    const bool countOk = std::fabs(errorPercent) <= 0.5;
    const bool driftOk = std::fabs(drift) <= 1.0;
    std::printf("tick timer over %.3f s while rendering %d frames (%.0f fps)\n", seconds, frames,
                frames / seconds);
    std::printf(
        "  ticks delivered   %zu (expected %.1f, error %+.3f %%, goal 1250 within 0.5 %%) %s\n",
        inRun.size(), expected, errorPercent, countOk ? "ok" : "MISSED");
    std::printf("  interval          mean %.4f ms, deviation %.4f ms\n", meanInterval, deviation);
    std::printf(
        "  lateness          median over the first second %.4f ms, over the last %.4f ms, worst "
        "%.3f ms\n",
        earlyLateness, lateLateness, worst);
    std::printf("  drift over run    %+.4f ms (goal within 1 ms) %s\n", drift,
                driftOk ? "ok" : "MISSED");
    run.errorPercent = errorPercent;
    run.drift = drift;
    run.met = countOk && driftOk;
    return run;
}

}  // namespace

// Runs --repetitions=N times (1 by default); the goals are judged on the
// medians of the runs, so that one stray run on a busy machine decides nothing.
int main(int argc, char** argv) {
    const int repetitions = repetitionsFrom(argc, argv, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLMERE_NO_MESSAGE_BOXES", "1", 0);
    std::vector<double> errors, drifts;
    for (int n = 0; n < repetitions; ++n) {
        const Run run = runOnce();
        errors.push_back(run.errorPercent);
        drifts.push_back(run.drift);
    }
    const Spread error = spreadOf(errors), drift = spreadOf(drifts);
    const bool met = std::fabs(error.median) <= 0.5 && std::fabs(drift.median) <= 1.0;
    if (repetitions > 1) {
        std::printf(
            "over %d runs: median tick count error %+.3f %% (%+.3f to %+.3f), median drift "
            "%+.4f ms (%+.4f to %+.4f) %s\n",
            repetitions, error.median, error.least, error.most, drift.median, drift.least,
            drift.most, met ? "ok" : "MISSED");
    }
    return met ? 0 : 1;
}
