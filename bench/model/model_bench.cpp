// The model library's costs: loading MS3D files (against Assimp's importer on
// the same files), decoding a 1024 x 1024 24-bit BMP (against stb_image), and
// drawing a 10,000-triangle model in an offscreen GL context, per frame.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/bmp_reader.h"
#include "model/model.h"
#include "model/ms3d_reader.h"
#include "tests/model/bmp_writer.h"
#include "tests/model/gl_context.h"
#include "tests/model/ms3d_fixtures.h"
#include "tests/model/test_files.h"

#ifdef QUILLMERE_BENCH_ASSIMP
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#endif
#ifdef QUILLMERE_BENCH_STB
#include <stb/stb_image.h>
#endif

namespace {

const std::string kWuson = "/usr/share/assimp/models/MS3D/Wuson.ms3d";

// Files written once for the whole run, in a folder of their own.
struct Files {
    testing_files::TemporaryFolder folder;
    std::string generated;              // 20,000 triangles
    std::vector<std::uint8_t> picture;  // 1024 x 1024, 24 bits

    Files() {
        generated = folder.write("grid20000.ms3d", testing_ms3d::grid(20000).bytes());
        picture = testing_bmp::write(1024, 1024, testing_bmp::pattern(1024, 1024));
    }
};

Files& files() {
    static Files instance;
    return instance;
}

const std::string& pathFor(int which) { return which == 0 ? kWuson : files().generated; }

void BM_Ms3dLoad(benchmark::State& state) {
    const std::string& path = pathFor(static_cast<int>(state.range(0)));
    if (!std::filesystem::exists(path))
        return state.SkipWithError("assimp-testmodels is not installed");
    const auto size = std::filesystem::file_size(path);
    for (auto _ : state) {
        MS3DModel model;
        const char* failure = ms3d::loadFile(path.c_str(), model);
        benchmark::DoNotOptimize(failure);
        benchmark::DoNotOptimize(model.triangles.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.SetLabel(std::filesystem::path(path).filename().string());
}
BENCHMARK(BM_Ms3dLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#ifdef QUILLMERE_BENCH_ASSIMP
void BM_AssimpLoad(benchmark::State& state) {
    const std::string& path = pathFor(static_cast<int>(state.range(0)));
    if (!std::filesystem::exists(path))
        return state.SkipWithError("assimp-testmodels is not installed");
    const auto size = std::filesystem::file_size(path);
    Assimp::Importer importer;
    for (auto _ : state) {
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene) return state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.SetLabel(std::filesystem::path(path).filename().string());
}
BENCHMARK(BM_AssimpLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

void BM_BmpDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& picture = files().picture;
    for (auto _ : state) {
        auto image = bmp::decode(picture.data(), picture.size());
        benchmark::DoNotOptimize(image->data.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.size()));
}
BENCHMARK(BM_BmpDecode)->Unit(benchmark::kMicrosecond);

#ifdef QUILLMERE_BENCH_STB
void BM_StbImageDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& picture = files().picture;
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(picture.data(), static_cast<int>(picture.size()),
                                                &width, &height, &channels, 3);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.size()));
}
BENCHMARK(BM_StbImageDecode)->Unit(benchmark::kMicrosecond);
#endif

// draw() of a 10,000-triangle model and glFinish(), so the frame's GL work counts.
// Argument 1: every vertex on a joint, paying a matrix transform per corner.
void BM_Draw(benchmark::State& state) {
    testing_gl::OffscreenContext context(256, 256);
    if (!context.ready()) return state.SkipWithError("no offscreen GL context");
    testing_ms3d::File file = testing_ms3d::grid(10000);
    if (state.range(0) == 1) {
        for (auto& vertex : file.vertices) vertex.joint = 0;
        file.joints = {{"root", "", {0.1f, 0.2f, 0.3f}, {1, 2, 3}}};
    }
    testing_ms3d::Material material;
    file.materials = {material};
    file.groups[0].material = 0;
    const auto bytes = file.bytes();
    MS3DModel model;
    if (ms3d::read(bytes.data(), bytes.size(), model)) return state.SkipWithError("model refused");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 128, 0, 128, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        model.draw();
        glFinish();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10000));
    state.SetLabel(state.range(0) ? "skinned" : "unskinned");
}
BENCHMARK(BM_Draw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// glibc hands memory back to the system whenever the free space at the top of
// the heap passes a threshold; a load of a few hundred kilobytes sits right at
// that edge, so each repeat would fault its pages in afresh and the figure
// would measure the page faults of this machine, not the reader. A game loads
// each model once. Both readers run with the heap kept, unless
// QUILLMERE_BENCH_TRIM_HEAP is set to see the cold figure.
int main(int argc, char** argv) {
    if (!std::getenv("QUILLMERE_BENCH_TRIM_HEAP")) {
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
