// The model library's costs: loading MS3D files (against Assimp's importer on
// the same files), both repeated in one process and as the first load of a
// fresh process; decoding a 1024 x 1024 24-bit BMP (against stb_image); and
// drawing a 10,000-triangle model in an offscreen GL context, per frame. The
// heap is glibc's default, as in the game. "faults" counts the minor page
// faults of one load (getrusage).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults per iteration, from the count before the loop.
void countFaults(benchmark::State& state, long before) {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(minorFaults() - before),
                                                  benchmark::Counter::kAvgIterations);
}

// One load by `reader` ("ours" or "assimp") of `path`, timed in this process:
// microseconds and minor page faults, printed for the parent to read.
int firstLoad(const std::string& reader, const std::string& path) {
    const long faultsBefore = minorFaults();
    const auto start = std::chrono::steady_clock::now();
    bool loaded = false;
    if (reader == "ours") {
        MS3DModel model;
        loaded = ms3d::loadFile(path.c_str(), model) == nullptr;
#ifdef QUILLMERE_BENCH_ASSIMP
    } else if (reader == "assimp") {
        Assimp::Importer importer;
        loaded = importer.ReadFile(path, 0) != nullptr;
#endif
    }
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("%f %ld\n", micros, minorFaults() - faultsBefore);
    return loaded ? 0 : 1;
}

// The first load of a fresh process: this program runs itself again for each
// iteration and takes the time of the load alone, not of the process start.
// There nearly every page a load writes to costs a fault, and faults are what
// the time goes on: for our reader the model's own arrays (72 bytes a
// triangle, 16 a vertex, 4 a group entry) and the 64 KB read buffer; for
// Assimp its importer (made for the load, as a program would), its file
// buffer and its scene.
void firstLoadInFreshProcess(benchmark::State& state, const char* reader) {
    const std::string& path = pathFor(static_cast<int>(state.range(0)));
    if (!std::filesystem::exists(path))
        return state.SkipWithError("assimp-testmodels is not installed");
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --first-load " + reader + " '" + path + "'";
    double faults = 0;
    for (auto _ : state) {
        std::FILE* child = popen(command.c_str(), "r");
        double micros = 0;
        long childFaults = 0;
        const bool read = child && std::fscanf(child, "%lf %ld", &micros, &childFaults) == 2;
        if (!child || pclose(child) != 0 || !read) return state.SkipWithError("the load failed");
        state.SetIterationTime(micros / 1e6);
        faults += static_cast<double>(childFaults);
    }
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::filesystem::path(path).filename().string());
}

void BM_Ms3dFirstLoad(benchmark::State& state) { firstLoadInFreshProcess(state, "ours"); }
BENCHMARK(BM_Ms3dFirstLoad)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Ms3dLoad(benchmark::State& state) {
    const std::string& path = pathFor(static_cast<int>(state.range(0)));
    if (!std::filesystem::exists(path))
        return state.SkipWithError("assimp-testmodels is not installed");
    const auto size = std::filesystem::file_size(path);
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        MS3DModel model;
        const char* failure = ms3d::loadFile(path.c_str(), model);
        benchmark::DoNotOptimize(failure);
        benchmark::DoNotOptimize(model.triangles.get());
    }
    countFaults(state, faultsBefore);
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
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene) return state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
    countFaults(state, faultsBefore);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.SetLabel(std::filesystem::path(path).filename().string());
}
BENCHMARK(BM_AssimpLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AssimpFirstLoad(benchmark::State& state) { firstLoadInFreshProcess(state, "assimp"); }
BENCHMARK(BM_AssimpFirstLoad)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
#endif

void BM_BmpDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& picture = files().picture;
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        auto image = bmp::decode(picture.data(), picture.size());
        benchmark::DoNotOptimize(image->data.get());
    }
    countFaults(state, faultsBefore);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.size()));
}
BENCHMARK(BM_BmpDecode)->Unit(benchmark::kMicrosecond);

#ifdef QUILLMERE_BENCH_STB
void BM_StbImageDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& picture = files().picture;
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(picture.data(), static_cast<int>(picture.size()),
                                                &width, &height, &channels, 3);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    countFaults(state, faultsBefore);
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

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--first-load") == 0) return firstLoad(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
