// Writes the click of a landing tile: a short knock of wood on wood, made
// from a few damped resonances struck by a brief burst of noise. Mono,
// 16-bit, 44100 Hz; the same bytes on every run.
//
//   make_click <output.wav>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kLengthSeconds = 0.11;
constexpr double kPi = 3.14159265358979323846;

// A block of hardwood rings at a few inharmonic frequencies that die away fast.
struct Mode {
    double frequency;  // Hz
    double decay;      // seconds to fall to 1/e
    double gain;
};
constexpr Mode kModes[] = {
    {820.0, 0.022, 1.0},
    {1980.0, 0.012, 0.55},
    {3350.0, 0.007, 0.35},
    {5100.0, 0.004, 0.2},
};

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_click <output.wav>\n");
        return 2;
    }
    const int frames = static_cast<int>(kLengthSeconds * kRate);
    std::vector<double> signal(frames, 0.0);

    std::uint32_t noiseState = 12345;
    double smoothed = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double value = 0.0;
        for (const Mode& mode : kModes) {
            value +=
                mode.gain * std::exp(-t / mode.decay) * std::sin(2.0 * kPi * mode.frequency * t);
        }
        // The strike itself: 3 ms of softened noise.
        noiseState = noiseState * 1664525u + 1013904223u;
        const double noise = static_cast<double>(noiseState >> 8) / (1u << 24) * 2.0 - 1.0;
        smoothed += 0.35 * (noise - smoothed);
        value += 0.6 * smoothed * std::exp(-t / 0.003);
        // A 1 ms rise keeps the start from popping.
        value *= std::min(1.0, t / 0.001);
        signal[i] = value;
    }

    double peak = 0.0;
    for (double v : signal) peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0.0 ? 0.7 * 32767.0 / peak : 0.0;

    std::vector<std::uint8_t> wav;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 2;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    putLittleEndian(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittleEndian(wav, 16, 4);         // format chunk size
    putLittleEndian(wav, 1, 2);          // PCM
    putLittleEndian(wav, 1, 2);          // mono
    putLittleEndian(wav, kRate, 4);      // frames per second
    putLittleEndian(wav, kRate * 2, 4);  // bytes per second
    putLittleEndian(wav, 2, 2);          // bytes per frame
    putLittleEndian(wav, 16, 2);         // bits per sample
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    putLittleEndian(wav, dataBytes, 4);
    for (double v : signal) {
        const auto sample = static_cast<std::int16_t>(std::lround(v * scale));
        putLittleEndian(wav, static_cast<std::uint16_t>(sample), 2);
    }

    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(wav.data(), 1, wav.size(), file) == wav.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_click: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
