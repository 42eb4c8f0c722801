// Paints the game's puzzle pictures: 512 x 512, 24-bit BMP files named
// Game00.bmp, Game01.bmp, ... in the folder given. Every picture is drawn from
// formulas and a fixed seed, so a build always makes the same files, and each
// has enough going on in every sixteenth that the tiles can be told apart.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 512;
constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A small fixed random source, the same on every machine.
struct Random {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

double hash2(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffffff) / 16777216.0;
}

// Smooth value noise in [0, 1], summed over a few octaves.
double noise(double x, double y) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = hash2(ix, iy), b = hash2(ix + 1, iy), c = hash2(ix, iy + 1), d = hash2(ix + 1, iy + 1);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

double fractalNoise(double x, double y, int octaves) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += noise(x, y) * amplitude;
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

// x and y run from 0 to 1, y from the top.
using Painter = std::function<Colour(double x, double y)>;

Colour sunsetLake(double x, double y) {
    const double horizon = 0.62;
    auto sky = [&](double sy) {
        Colour c = mix({0.98, 0.55, 0.20}, {0.30, 0.15, 0.45}, 1 - sy / horizon);
        const double sun = std::hypot(x - 0.68, (sy - 0.45) * 1.0);
        c = mix(c, {1.0, 0.92, 0.60}, 1 - smoothstep(0.07, 0.08, sun));
        c = mix(c, {1.0, 0.75, 0.35}, 0.5 * (1 - smoothstep(0.08, 0.25, sun)));
        const double cloud = fractalNoise(x * 6, sy * 18, 4);
        return mix(c, {0.95, 0.60, 0.55}, smoothstep(0.55, 0.75, cloud) * 0.6);
    };
    auto ridge = [&](double offset, double height, double frequency) {
        return horizon - height * (0.5 + 0.5 * std::sin(x * frequency + offset)) -
               0.05 * fractalNoise(x * 8 + offset, offset, 4);
    };
    if (y < horizon) {
        Colour c = sky(y);
        if (y > ridge(1.0, 0.22, 5.0)) c = mix({0.35, 0.20, 0.40}, c, 0.25);
        if (y > ridge(4.0, 0.12, 9.0)) c = {0.18, 0.10, 0.25};
        return c;
    }
    // The lake mirrors the sky, rippled, and darkens towards the viewer.
    const double depth = (y - horizon) / (1 - horizon);
    const double ripple = 0.01 * std::sin(y * 220 + 6 * fractalNoise(x * 10, y * 40, 3));
    double my = horizon - (y - horizon) + ripple;
    Colour c = sky(std::max(my, 0.0));
    if (my > ridge(4.0, 0.12, 9.0)) c = {0.15, 0.09, 0.22};
    return scale(mix(c, {0.10, 0.10, 0.25}, depth * 0.6), 0.9);
}

Colour mandelbrot(double x, double y) {
    const double cr = -0.7436 + (x - 0.5) * 0.012, ci = 0.1318 + (y - 0.5) * 0.012;
    double zr = 0, zi = 0;
    int n = 0;
    const int limit = 600;
    while (n < limit && zr * zr + zi * zi < 256) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2 * zr * zi + ci;
        zr = t;
        ++n;
    }
    if (n == limit) return {0.05, 0.02, 0.10};
    const double smooth = n + 1 - std::log2(std::log2(zr * zr + zi * zi));
    const double t = smooth * 0.02 + x * 0.3;
    return {0.5 + 0.5 * std::cos(2 * kPi * (t + 0.00)), 0.5 + 0.5 * std::cos(2 * kPi * (t + 0.15)),
            0.5 + 0.5 * std::cos(2 * kPi * (t + 0.30))};
}

Colour stainedGlass(double x, double y) {
    static std::vector<std::pair<double, double>> seeds;
    static std::vector<Colour> colours;
    if (seeds.empty()) {
        Random random{20261217};
        const Colour palette[] = {{0.80, 0.10, 0.15}, {0.10, 0.30, 0.75}, {0.95, 0.75, 0.10},
                                  {0.10, 0.55, 0.30}, {0.55, 0.15, 0.60}, {0.95, 0.45, 0.10},
                                  {0.20, 0.70, 0.80}};
        for (int i = 0; i < 90; ++i) {
            seeds.push_back({random.next(), random.next()});
            Colour c = palette[static_cast<int>(random.next() * 7)];
            colours.push_back(scale(c, 0.75 + 0.35 * random.next()));
        }
    }
    double best = 1e9, second = 1e9;
    int index = 0;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const double d = std::hypot(x - seeds[i].first, y - seeds[i].second);
        if (d < best) {
            second = best;
            best = d;
            index = static_cast<int>(i);
        } else if (d < second) {
            second = d;
        }
    }
    const double edge = second - best;
    // Light falls through the glass brighter near the top left.
    Colour glass = scale(colours[index], 0.85 + 0.3 * (1 - (x + y) / 2) + 0.1 * noise(x * 40, y * 40));
    return mix({0.08, 0.07, 0.06}, glass, smoothstep(0.006, 0.012, edge));
}

Colour aurora(double x, double y) {
    Colour c = mix({0.02, 0.03, 0.10}, {0.05, 0.12, 0.25}, y);
    if (hash2(static_cast<int>(x * 700), static_cast<int>(y * 700)) > 0.996)
        c = mix(c, {1, 1, 0.9}, 0.9);
    for (int band = 0; band < 3; ++band) {
        const double centre = 0.28 + band * 0.12 + 0.08 * std::sin(x * (5 + band) + band * 1.7) +
                              0.04 * fractalNoise(x * 4, band * 3.0, 3);
        const double glow = std::exp(-std::pow((y - centre) / (0.035 + 0.02 * band), 2));
        const double curtain = 0.6 + 0.4 * std::sin(x * 90 + band * 4 + 3 * noise(x * 8, band));
        const Colour tint = band == 1 ? Colour{0.55, 0.25, 0.80} : Colour{0.20, 0.95, 0.55};
        c = mix(c, tint, glow * curtain * 0.85);
    }
    const double hills = 0.78 + 0.06 * std::sin(x * 7 + 1) + 0.04 * fractalNoise(x * 6, 2, 4);
    if (y > hills) c = mix({0.03, 0.05, 0.06}, {0.08, 0.12, 0.10}, (y - hills) * 3);
    const double snow = 0.88 + 0.03 * std::sin(x * 13);
    if (y > snow) c = mix({0.55, 0.62, 0.75}, {0.30, 0.35, 0.50}, (y - snow) * 6);
    return c;
}

Colour kaleidoscope(double x, double y) {
    const double dx = x - 0.5, dy = y - 0.5;
    const double radius = std::hypot(dx, dy);
    double angle = std::atan2(dy, dx);
    const double sector = 2 * kPi / 12;
    angle = std::fabs(std::fmod(angle + 2 * kPi, sector) - sector / 2);
    const double px = radius * std::cos(angle) * 9, py = radius * std::sin(angle) * 9;
    const double petals = std::sin(px * 2.1 + std::sin(py * 3.3)) * std::cos(py * 2.7 - px);
    const double rings = std::sin(radius * 60);
    // The colours drift across the picture so that mirrored tiles still differ.
    const Colour warm = mix({0.95, 0.85, 0.55}, {0.60, 0.90, 0.70}, x);
    const Colour deep = mix({0.75, 0.15, 0.25}, {0.20, 0.20, 0.70}, y);
    Colour c = mix(warm, deep, 0.5 + 0.5 * petals);
    c = mix(c, mix({0.10, 0.35, 0.55}, {0.55, 0.25, 0.05}, x * y), smoothstep(0.3, 0.9, rings) * 0.6);
    c = mix(c, {0.98, 0.97, 0.92}, 1 - smoothstep(0.02, 0.05, radius));
    return scale(c, 1.05 - radius * 0.5);
}

Colour tulipFields(double x, double y) {
    const double horizon = 0.38;
    if (y < horizon) {
        Colour sky = mix({0.55, 0.78, 0.98}, {0.85, 0.92, 1.0}, y / horizon);
        const double cloud = fractalNoise(x * 5, y * 12, 5);
        sky = mix(sky, {1, 1, 1}, smoothstep(0.5, 0.7, cloud));
        // A windmill on the horizon.
        const double mx = x - 0.22, my = y - 0.27;
        if (std::fabs(mx) < 0.025 - my * 0.05 && my > -0.06 && y < horizon) sky = {0.35, 0.25, 0.20};
        const double blade = std::atan2(my + 0.07, mx);
        if (std::hypot(mx, my + 0.07) < 0.11 && std::fabs(std::sin(2 * (blade + 0.3))) > 0.93)
            sky = {0.30, 0.22, 0.18};
        return sky;
    }
    // Stripes of flowers run towards the horizon in perspective.
    const double depth = (y - horizon) / (1 - horizon);
    const double lane = (x - 0.5) / (0.05 + depth) * 1.2;
    const int stripe = static_cast<int>(std::floor(lane + 100));
    const Colour flowers[] = {{0.90, 0.10, 0.15}, {0.98, 0.85, 0.15}, {0.95, 0.45, 0.70},
                              {0.55, 0.20, 0.65}, {0.98, 0.55, 0.10}};
    const double inLane = lane - std::floor(lane);
    Colour c = flowers[stripe % 5];
    c = mix({0.20, 0.45, 0.15}, c, smoothstep(0.08, 0.18, inLane) * (1 - smoothstep(0.82, 0.92, inLane)));
    const double speckle = noise(x * 300 * (0.3 + depth), y * 300);
    return scale(c, 0.7 + 0.3 * speckle + 0.2 * depth);
}

bool writeBmp(const std::string& path, const Painter& paint) {
    const int rowBytes = kSize * 3;  // 512 * 3 is already a multiple of 4
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * kSize);
    std::vector<std::uint8_t> file(54 + imageBytes);
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        file[at] = v & 0xff;
        file[at + 1] = (v >> 8) & 0xff;
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, kSize);
    put32(22, kSize);
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    put32(38, 2835);
    put32(42, 2835);
    // Rows bottom first, pixels blue, green, red; each pixel averages 2 x 2 samples.
    for (int row = 0; row < kSize; ++row) {
        const int y = kSize - 1 - row;
        for (int x = 0; x < kSize; ++x) {
            Colour sum{0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                const Colour c = paint((x + 0.25 + 0.5 * (s & 1)) / kSize, (y + 0.25 + 0.5 * (s >> 1)) / kSize);
                sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
            }
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            std::uint8_t* pixel = &file[54 + static_cast<std::size_t>(row) * rowBytes + x * 3];
            pixel[0] = byte(sum.b);
            pixel[1] = byte(sum.g);
            pixel[2] = byte(sum.r);
        }
    }
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\nPaints Game00.bmp, Game01.bmp, ... into FOLDER.\n", argv[0]);
        return 2;
    }
    const Painter pictures[] = {sunsetLake, mandelbrot, stainedGlass, aurora, kaleidoscope, tulipFields};
    int number = 0;
    for (const Painter& paint : pictures) {
        char name[32];
        std::snprintf(name, sizeof name, "/Game%02d.bmp", number++);
        const std::string path = std::string(argv[1]) + name;
        if (!writeBmp(path, paint)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
