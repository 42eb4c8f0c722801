// What a change of picture costs, the way the game did it before and the way
// it does it now, side by side in one run with the game's real models in an
// offscreen GL context (Mesa's llvmpipe): each model reading and uploading
// the picture for itself, against the models sharing one read and one
// texture. Each way runs many times in a random interleaving, so that a
// noisy moment weighs on both alike; the medians decide. Also a player's
// photo, once in the cache, against a built-in picture of the same size.
// Exits 1 when a goal is missed.
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/repetitions.h"
#include "bench/scene/offscreen_bench.h"
#include "game/display.h"
#include "model/texture.h"
#include "pictures/own_pictures.h"
#include "pictures/photo_imports.h"
#include "pictures/picture_cache.h"
#include "play/extras.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"
#include "puzzle/shared_state.h"
#include "tests/model/bmp_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int repetitions = 15;                 // of each way; --repetitions=N
constexpr double kChangeGoal = 5.0;   // times faster
constexpr double kStartupGoal = 3.0;  // times faster
constexpr double kCachedGoal =
    1.2;  // a cached photo at most this much slower than a built-in picture

// A picture with detail everywhere, as a photo has.
std::vector<std::uint8_t> photoLike(int size, int seed) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
    std::minstd_rand noise(static_cast<unsigned>(seed));
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>((i / 3 % size + seed * 40) ^ (noise() & 31));
    return rgb;
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The game's models, each releasing its textures and loading them anew from
// disk with a texture of its own, as every model did before they shared.
void reloadEachForItself(Model& model) {
    for (int i = 0; i < model.materialCount; ++i) {
        ModelMaterial& material = model.materials[i];
        for (auto [texture, name] :
             {std::pair{&material.texture, &material.textureFileName},
              std::pair{&material.alphaTexture, &material.alphaMapFileName}}) {
            if (name->empty()) continue;
            const GLuint old = *texture;
            if (old != 0) glDeleteTextures(1, &old);
            *texture = loadTexture(name->c_str());
        }
    }
}

struct Figures {
    std::vector<double> ms;
    double median() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double least() const { return *std::min_element(ms.begin(), ms.end()); }
    double most() const { return *std::max_element(ms.begin(), ms.end()); }
};

// Runs each way `repetitions` times in a shuffled order; `before` sets the scene up untimed.
std::vector<Figures> interleaved(const std::vector<std::function<void()>>& ways,
                                 const std::function<void(std::size_t)>& before) {
    std::vector<std::size_t> order;
    for (std::size_t way = 0; way < ways.size(); ++way)
        order.insert(order.end(), static_cast<std::size_t>(repetitions), way);
    std::shuffle(order.begin(), order.end(), std::mt19937(2026));
    std::vector<Figures> figures(ways.size());
    for (std::size_t way : order) {
        before(way);
        glFinish();
        const auto start = Clock::now();
        ways[way]();
        glFinish();
        figures[way].ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return figures;
}

void print(const char* what, const Figures& figures) {
    std::printf("  %-44s median %7.2f ms  (%.2f to %.2f over %zu runs)\n", what, figures.median(),
                figures.least(), figures.most(), figures.ms.size());
}

// The picture-carrying models in the order the game changes them.
std::vector<Model*> pictureModels() {
    GameModels& models = gameModels();
    std::vector<Model*> list;
    for (MS3DModel& tile : models.tileModels) list.push_back(&tile);
    list.push_back(&models.trayModel);
    return list;
}

std::vector<Model*> allModels() {
    std::vector<Model*> list{&gameModels().signModel};
    for (Model* model : pictureModels()) list.push_back(model);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    installPlayExtras();
    repetitions = repetitionsFrom(argc, argv, repetitions);
    const fs::path runData = QUILLMERE_RUN_DATA;
    const fs::path folder = offscreenBenchFolder("texture-bench");
    if (folder.empty()) return 1;
    fs::create_directory(folder / "data");
    for (const auto& entry : fs::directory_iterator(runData)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Game", 0) != 0) fs::create_symlink(entry.path(), folder / "data" / name);
    }
    constexpr int kSide = 1024;
    for (int n = 0; n < 2; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "data/Game%02d.bmp", n);
        writeFile(folder / name, testing_bmp::write(kSide, kSide, photoLike(kSide, n)));
    }
    fs::current_path(folder);
    seedRandom(1);
    scanPictures();
    createGameModels();
    if (!createRenderWindow("Quillmere", DisplayMode{640, 480, 32, 60})) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    loadGameTextures();

    // A puzzle change: every tile and the tray turn from one picture to the other.
    int shown = 0;
    const auto turnNames = [&] {
        const char* from = shown ? "Game01.bmp" : "Game00.bmp";
        const char* to = shown ? "Game00.bmp" : "Game01.bmp";
        for (Model* model : pictureModels()) model->renameTexture(from, to);
        shown = 1 - shown;
    };
    const std::vector<Figures> change = interleaved({[&] {
                                                         for (Model* model : pictureModels())
                                                             reloadEachForItself(*model);
                                                     },
                                                     [&] {
                                                         for (Model* model : pictureModels()) {
                                                             model->releaseTextures();
                                                             model->reloadTextures();
                                                         }
                                                     }},
                                                    [&](std::size_t way) {
                                                        // Each way starts from textures of its own
                                                        // kind.
                                                        for (Model* model : allModels()) {
                                                            if (way == 0)
                                                                reloadEachForItself(*model);
                                                            model->releaseTextures();
                                                        }
                                                        loadGameTextures();
                                                        turnNames();
                                                    });

    // The textures of all 18 models once the window opens, from none.
    const std::vector<Figures> startup =
        interleaved({[&] {
                         for (Model* model : allModels()) reloadEachForItself(*model);
                     },
                     [&] { loadGameTextures(); }},
                    [&](std::size_t) {
                        for (Model* model : allModels()) {
                            for (int i = 0; i < model->materialCount; ++i) {
                                for (std::uint32_t* texture : {&model->materials[i].texture,
                                                               &model->materials[i].alphaTexture}) {
                                    const GLuint name = *texture;
                                    if (name != 0) glDeleteTextures(1, &name);
                                }
                            }
                            model->releaseTextures();
                        }
                    });
    // A phone's photo, 2048 x 1536, as a JPEG: its centre square becomes 1024 x 1024.
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    makeOwnPicturesFolder();
    {
        constexpr int kWidth = 2048, kHeight = 1536;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
        std::minstd_rand noise(7);
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<std::uint8_t>((i / 3 % kWidth / 8) ^ (noise() & 15));
        std::ofstream ppm("photo.ppm", std::ios::binary);
        ppm << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        ppm.write(reinterpret_cast<const char*>(rgb.data()),
                  static_cast<std::streamsize>(rgb.size()));
    }
    if (std::system("convert photo.ppm -quality 92 pictures/photo.jpg") != 0) {
        std::fprintf(stderr, "ImageMagick's convert could not make the photo\n");
        return 1;
    }
    scanPictures();
    usePhotoReader(QUILLMERE_PHOTO_READER);

    // A photo's first read decodes it and fills the cache; later ones take the cache.
    const auto firstStart = Clock::now();
    std::string failure;
    const bool photoRead = readOwnPictureFile("pictures/photo.jpg", &failure) != nullptr;
    const double firstReadMs =
        std::chrono::duration<double, std::milli>(Clock::now() - firstStart).count();
    importPhotos({"pictures/photo.jpg"});
    waitForPhotoImports(Clock::now() + std::chrono::seconds(60));
    const std::vector<Figures> cached = interleaved(
        {[] { glDeleteTextures(1, std::array<GLuint, 1>{loadTexture("Game00.bmp")}.data()); },
         [] {
             glDeleteTextures(1, std::array<GLuint, 1>{loadTexture("pictures/photo.jpg")}.data());
         }},
        [](std::size_t) {});
    stopPhotoImports();
    closeDisplay();
    fs::current_path("/");
    fs::remove_all(folder);

    const double changeSpeedUp = change[0].median() / change[1].median();
    const double startupSpeedUp = startup[0].median() / startup[1].median();
    std::printf(
        "texture loading with %d x %d pictures, llvmpipe, %d runs of each way interleaved\n", kSide,
        kSide, repetitions);
    print("puzzle change, each model reads for itself", change[0]);
    print("puzzle change, the models share one read", change[1]);
    std::printf("  %-44s %.1f times faster   goal >= %.0f\n", "", changeSpeedUp, kChangeGoal);
    print("start-up textures, each model for itself", startup[0]);
    print("start-up textures, shared", startup[1]);
    std::printf("  %-44s %.1f times faster   goal >= %.0f\n", "", startupSpeedUp, kStartupGoal);
    const double cachedRatio = cached[1].median() / cached[0].median();
    std::printf("  %-44s %7.2f ms (decoded, cut, scaled, cached)%s\n",
                "a 2048 x 1536 photo's first read", firstReadMs, photoRead ? "" : failure.c_str());
    print("a built-in 1024 x 1024 picture's texture", cached[0]);
    print("the cached photo's 1024 x 1024 texture", cached[1]);
    std::printf("  %-44s %.2f times the built-in's   goal <= %.1f\n", "", cachedRatio, kCachedGoal);
    return changeSpeedUp >= kChangeGoal && startupSpeedUp >= kStartupGoal && photoRead &&
                   cachedRatio <= kCachedGoal
               ? 0
               : 1;
}
