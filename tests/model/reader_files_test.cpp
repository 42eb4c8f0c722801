// The readers on files that are not what they seem: FIFOs, devices and
// folders given as models or pictures are refused at once, never waited on;
// and huge sparse files are read in little memory: only the bytes their
// headers call for are touched, and a run-length stream, which may go on to
// the file's end, gives back its pages as it is read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "model/model.h"
#include "model/ms3d_reader.h"
#include "model/texture.h"
#include "ms3d_fixtures.h"
#include "test_files.h"

namespace {

// The paths of things that are no regular file; the FIFO has no writer, so
// any read or blocking open of it would wait for ever.
struct NotFiles {
    testing_files::TemporaryFolder folder;
    std::string fifo = (folder.path() / "pipe").string();
    std::string directory = (folder.path() / "folder.bmp").string();

    NotFiles() {
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_directory(directory);
    }
    std::vector<std::string> paths() const { return {fifo, directory, "/dev/zero"}; }
};

TEST(ReaderFiles, ModelPathsThatAreNoRegularFileCannotBeOpened) {
    const NotFiles notFiles;
    for (const std::string& path : notFiles.paths()) {
        SCOPED_TRACE(path);
        MS3DModel model;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(model.load(path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "quillmere: " + std::string(ms3d::kCannotOpen) +
                      "\nquillmere: Error: Couldn't load the model " + path + "\n");
        EXPECT_EQ(model.vertexCount, 0);
    }
}

TEST(ReaderFiles, PicturePathsThatAreNoRegularFileAreMissingOrUnreadable) {
    const NotFiles notFiles;
    for (const std::string& path : notFiles.paths()) {
        SCOPED_TRACE(path);
        // As a texture or picture: silent, like a missing file.
        testing::internal::CaptureStderr();
        EXPECT_EQ(loadBmp(path.c_str()), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Asked for by name (model-info): refused as unreadable.
        std::string failure;
        testing::internal::CaptureStderr();
        EXPECT_EQ(readBmp(path.c_str(), &failure), nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(failure, "the file cannot be opened");
    }
}

// Everything a load leaves in a model, for comparing two loads.
std::string contents(const Model& model) {
    std::string out;
    auto bytes = [&](const void* data, std::size_t size) {
        out.append(static_cast<const char*>(data), size);
    };
    const int counts[] = {model.vertexCount, model.triangleCount, model.groupCount,
                          model.materialCount, model.jointCount};
    bytes(counts, sizeof counts);
    for (int i = 0; i < model.vertexCount; ++i) {
        bytes(&model.vertices[i].jointIndex, 1);
        bytes(model.vertices[i].position, sizeof model.vertices[i].position);
    }
    bytes(model.triangles.get(),
          sizeof(ModelTriangle) * static_cast<std::size_t>(model.triangleCount));
    for (int i = 0; i < model.groupCount; ++i) {
        bytes(&model.groups[i].materialIndex, 4);
        bytes(model.groups[i].triangleIndices.get(),
              4 * static_cast<std::size_t>(model.groups[i].triangleCount));
    }
    for (int i = 0; i < model.materialCount; ++i)
        out += model.materials[i].textureFileName + "|" + model.materials[i].alphaMapFileName + "|";
    for (int i = 0; i < model.jointCount; ++i) {
        bytes(&model.joints[i].parent, 4);
        bytes(&model.joints[i].final, sizeof model.joints[i].final);
    }
    return out;
}

// A file is read from the disk piece by piece; it must come out exactly as
// the same bytes read from memory, whatever its records' sizes and wherever
// it is cut short.
TEST(ReaderFiles, ModelFilesReadLikeTheirBytesInMemory) {
    std::vector<std::vector<std::uint8_t>> files;
    testing_ms3d::File skinned = testing_ms3d::quad();
    testing_ms3d::Material material;
    material.texture = "..\\wood.bmp";
    skinned.materials = {material};
    skinned.groups[0].material = 0;
    for (auto& vertex : skinned.vertices) vertex.joint = 1;
    // Keys to step over that are larger than the reader's buffer.
    skinned.joints = {{"root", "", {0.1f, 0.2f, 0.3f}, {5, 0, 0}, 3000, 2000},
                      {"arm", "ROOT", {}, {0, 2, 0}, 1, 0}};
    const std::vector<std::uint8_t> small = skinned.bytes();
    // Cut inside every record before the keys, and every kilobyte or so among them.
    for (std::size_t size = 0; size <= small.size(); size += size < 1200 ? 7 : 1009)
        files.emplace_back(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(size));
    files.push_back(small);
    // One group whose triangle list alone is larger than the reader's buffer.
    files.push_back(testing_ms3d::grid(40000).bytes());
    for (const auto& folder : {testing_files::testData() / "ms3d",
                               std::filesystem::path("/usr/share/assimp/models/MS3D")}) {
        for (const auto& path : testing_files::filesIn(folder, ".ms3d"))
            files.push_back(testing_files::readFile(path));
    }

    testing_files::TemporaryFolder folder;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i) + ", " + std::to_string(files[i].size()) +
                     " bytes");
        const std::string path = folder.write("model.ms3d", files[i]);
        MS3DModel fromFile, fromMemory;
        const char* fileFailure = ms3d::loadFile(path.c_str(), fromFile);
        const char* memoryFailure = ms3d::read(files[i].data(), files[i].size(), fromMemory);
        EXPECT_STREQ(fileFailure ? fileFailure : "", memoryFailure ? memoryFailure : "");
        EXPECT_EQ(contents(fromFile), contents(fromMemory));
    }
}

// The process's peak resident memory so far, in megabytes.
long peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A file of `size` bytes that begins with `head` and is a hole after it: it
// takes no room on the disk.
std::string sparseFile(const testing_files::TemporaryFolder& folder, const char* name,
                       const std::vector<std::uint8_t>& head, std::uint64_t size) {
    const std::string path = folder.write(name, head);
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
}

TEST(ReaderFiles, AHugeModelFileIsReadInLittleMemory) {
    testing_files::TemporaryFolder folder;
    // A valid header; every count after it is 0, and so are the 5 GB behind them.
    std::vector<std::uint8_t> head = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0', 4, 0, 0, 0};
    const std::string path = sparseFile(folder, "huge.ms3d", head, std::uint64_t{5} << 30);
    const long before = peakMegabytes();
    MS3DModel model;
    EXPECT_EQ(ms3d::loadFile(path.c_str(), model), nullptr);
    EXPECT_EQ(model.vertexCount, 0);
    EXPECT_EQ(model.jointCount, 0);
    EXPECT_LT(peakMegabytes() - before, 16);
}

TEST(ReaderFiles, AHugePictureFileTouchesOnlyItsPixels) {
    testing_files::TemporaryFolder folder;
    // The headers of a 4096 x 4096 24-bit picture; its 48 MB of pixels and the
    // rest of the 3 GB file are a hole, read as black.
    std::vector<std::uint8_t> head =
        testing_bmp::write(4096, 1, std::vector<std::uint8_t>(3 * 4096));
    head.resize(54);
    head[22] = 0, head[23] = 0x10;  // height 4096
    const std::string path = sparseFile(folder, "huge.bmp", head, std::uint64_t{3} << 30);
    const long before = peakMegabytes();
    const auto image = loadBmp(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4096);
    EXPECT_EQ(image->height, 4096);
    EXPECT_EQ(image->data[3 * 4096 * 4096 - 1], 0);
    // The picture itself (48 MB) and the file's pages it was read from (48 MB).
    EXPECT_LT(peakMegabytes() - before, 160);
}

// What AddressSanitizer adds to the memory of reading `megabytes` of a mapped
// file: a shadow byte for every 8 bytes read, which it keeps.
constexpr long sanitizerShadow(long megabytes) {
#if defined(__SANITIZE_ADDRESS__)
    return megabytes / 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return megabytes / 8;
#endif
#endif
    static_cast<void>(megabytes);
    return 0;
}

TEST(ReaderFiles, AHugeRunLengthPictureIsReadInLittleMemory) {
    // The headers of a 4096 x 4096 RLE8 picture with a grey palette and a run of
    // ten pixels of grey 7; the rest of the 3 GB file is a hole, zero bytes read
    // as ends of lines. Past the top row they do no harm, but a run there would
    // be refused: the reader goes through all 3 GB to know, and must give back
    // the pages it has passed.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> last;  // the file's last bytes
        const char* failure;             // nullptr when the picture is read
    };
    const Case cases[] = {
        {"ends of lines to the end", {}, nullptr},
        {"a run in the last two bytes", {1, 5}, "its run-length data runs outside the picture"},
    };
    testing_bmp::Options paletted;
    paletted.bits = 8;
    std::vector<std::uint8_t> head =
        testing_bmp::write(4096, 1, std::vector<std::uint8_t>(3 * 4096), paletted);
    head.resize(14 + 40 + 4 * 256);
    head[22] = 0, head[23] = 0x10;  // height 4096
    head[30] = 1;                   // RLE8
    head.insert(head.end(), {10, 7});
    const std::uint64_t size = std::uint64_t{3} << 30;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_files::TemporaryFolder folder;
        const std::string path = sparseFile(folder, "huge.bmp", head, size);
        {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(size - c.last.size()));
            file.write(reinterpret_cast<const char*>(c.last.data()),
                       static_cast<std::streamsize>(c.last.size()));
        }
        const long before = peakMegabytes();
        std::string failure;
        testing::internal::CaptureStderr();
        const auto image = readBmp(path.c_str(), &failure);
        testing::internal::GetCapturedStderr();
        if (c.failure) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(failure, c.failure);
        } else {
            ASSERT_NE(image, nullptr) << failure;
            EXPECT_EQ(image->height, 4096);
            const std::uint8_t* pixels = image->data.get();
            EXPECT_EQ(std::vector<std::uint8_t>(pixels + 27, pixels + 33),
                      (std::vector<std::uint8_t>{7, 7, 7, 0, 0, 0}));
            EXPECT_EQ(pixels[3 * 4096 * 4096 - 1], 0);
        }
        // The picture (48 MB) and a few megabytes of the file at a time.
        EXPECT_LT(peakMegabytes() - before, 160 + sanitizerShadow(3072));
    }
}

}  // namespace
