// The MS3D reader: header checks, what each record becomes, joint parents,
// damaged files, the failure report, and the real files other programs wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model.h"
#include "model/ms3d_reader.h"
#include "model/report.h"
#include "ms3d_fixtures.h"
#include "test_files.h"

using testing_ms3d::File;

namespace {

// A file with one textured triangle, one group, one material and no joints.
File triangleFile() {
    File file;
    file.vertices = {{{0, 0, 0}, -1}, {{1, 0, 0}, -1}, {{0, 1, 0}, -1}};
    testing_ms3d::Triangle triangle;
    // These are file values, which the reader turns into 1 - t: 0.25 becomes 0.75, 1 becomes 0 and
    // 0 becomes 1. All are exact in binary, so tests can compare them for equality.
    triangle.t[0] = 0.25f, triangle.t[1] = 1.0f, triangle.t[2] = 0.0f;
    triangle.s[0] = 0.5f;
    file.triangles = {triangle};
    file.groups = {{"g", {0}, 0}};
    file.materials = {testing_ms3d::Material{}};
    file.materials[0].texture = "wood.bmp";
    file.materials[0].shininess = 17;
    return file;
}

// A skinned triangle for joint tests: every vertex on joint 0.
File jointFile(std::vector<testing_ms3d::Joint> joints) {
    File file = triangleFile();
    // Joint 0 must exist for these vertices: an empty list of joints gives a file that is refused
    // with kBadIndex.
    for (auto& vertex : file.vertices) vertex.joint = 0;
    file.joints = std::move(joints);
    return file;
}

// Returns nullptr for success, else one of the ms3d failure constants. Tests compare it with
// EXPECT_EQ, which for const char* compares addresses and not text, so the reader has to return
// the constant itself.
const char* readInto(Model& model, const std::vector<std::uint8_t>& bytes) {
    return ms3d::read(bytes.data(), bytes.size(), model);
}

// A refused file must leave no half-built model, even when the fault lies behind records that were
// already read. A missing parent is the exception: it keeps the model, so this check does not
// apply to kNoParent.
void expectEmpty(const Model& model) {
    EXPECT_EQ(model.vertexCount, 0);
    EXPECT_EQ(model.triangleCount, 0);
    EXPECT_EQ(model.groupCount, 0);
    EXPECT_EQ(model.materialCount, 0);
    EXPECT_EQ(model.jointCount, 0);
    EXPECT_EQ(model.vertices, nullptr);
    EXPECT_EQ(model.groups, nullptr);
}

TEST(Ms3dReader, HeaderIdAndVersion) {
    struct Case {
        const char* id;
        std::int32_t version;
        const char* failure;
    };
    // Version 3 is the lowest accepted here, and 1000 still passes. The version is signed: -1 and
    // INT32_MIN count as old, where an unsigned comparison would let them through.
    const Case cases[] = {
        {"MS3D000000", 4, nullptr},
        {"MS3D000000", 3, nullptr},
        {"MS3D000000", 1000, nullptr},
        {"MS3D000001", 4, ms3d::kNotMs3d},
        {"ms3d000000", 4, ms3d::kNotMs3d},
        {"MS3D000000", 2, ms3d::kOldVersion},
        {"MS3D000000", 0, ms3d::kOldVersion},
        {"MS3D000000", -1, ms3d::kOldVersion},
        {"MS3D000000", INT32_MIN, ms3d::kOldVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " v" + std::to_string(c.version));
        File file = triangleFile();
        file.id = c.id;
        file.version = c.version;
        MS3DModel model;
        EXPECT_EQ(readInto(model, file.bytes()), c.failure);
        if (c.failure) {
            expectEmpty(model);
        } else {
            EXPECT_EQ(model.triangleCount, 1);
        }
    }
}

TEST(Ms3dReader, RecordsBecomeModelFields) {
    File file = triangleFile();
    file.vertices[1].position[2] = -3.5f;
    file.groups[0].material = 0;
    MS3DModel model;
    ASSERT_EQ(readInto(model, file.bytes()), nullptr);
    ASSERT_EQ(model.vertexCount, 3);
    EXPECT_EQ(model.vertices[1].position[0], 1.0f);
    EXPECT_EQ(model.vertices[1].position[2], -3.5f);
    EXPECT_EQ(model.vertices[1].jointIndex, -1);
    const ModelTriangle& triangle = model.triangles[0];
    // t is stored flipped: 1 - the file's value.
    EXPECT_EQ(triangle.t[0], 0.75f);
    EXPECT_EQ(triangle.t[1], 0.0f);
    EXPECT_EQ(triangle.t[2], 1.0f);
    EXPECT_EQ(triangle.s[0], 0.5f);
    EXPECT_EQ(triangle.vertexNormals[2][2], 1.0f);
    EXPECT_EQ(triangle.vertexIndices[2], 2);
    ASSERT_EQ(model.groupCount, 1);
    EXPECT_EQ(model.groups[0].materialIndex, 0);
    ASSERT_EQ(model.groups[0].triangleCount, 1);
    EXPECT_EQ(model.groups[0].triangleIndices[0], 0);
    ASSERT_EQ(model.materialCount, 1);
    EXPECT_EQ(model.materials[0].shininess, 17.0f);
    EXPECT_EQ(model.materials[0].diffuse[0], 0.8f);
    EXPECT_EQ(model.materials[0].textureFileName, "wood.bmp");
    EXPECT_EQ(model.materials[0].texture, 0u);
    EXPECT_EQ(model.materials[0].alphaTexture, 0u);
    EXPECT_EQ(model.jointCount, 0);
}

TEST(Ms3dReader, VertexIndicesAboveInt16AreWidenedWithoutSign) {
    File file;
    file.vertices.resize(40000);
    // 39999 does not fit a signed 16-bit integer: sign extension would turn it into 39999 - 65536
    // = -25537. The other two corners keep their default indices 1 and 2, which need vertices as
    // well.
    file.vertices[39999].position[0] = 7;
    testing_ms3d::Triangle triangle;
    triangle.vertices[0] = 39999;
    file.triangles = {triangle};
    MS3DModel model;
    ASSERT_EQ(readInto(model, file.bytes()), nullptr);
    EXPECT_EQ(model.triangles[0].vertexIndices[0], 39999);
}

TEST(Ms3dReader, TextureNamesAreStripped) {
    struct Case {
        std::string stored;
        std::string expected;
    };
    // A leading run of dots and backslashes is dropped and the first other character ends it, so
    // ../x.bmp keeps its slash. A name made of nothing else is left as it is. The cut to 128 bytes
    // comes before the stripping: three characters and 130 b's are cut to three and 125, and then
    // lose the three.
    const Case cases[] = {
        {"..\\..\\wood.bmp", "wood.bmp"},
        {".\\pic.bmp", "pic.bmp"},
        {".hidden.bmp", "hidden.bmp"},
        {"../x.bmp", "/x.bmp"},
        {"tex/wood.bmp", "tex/wood.bmp"},
        {"..\\", "..\\"},
        {"", ""},
        {"Game01.BMP", "Game01.BMP"},
        // A name filling its whole field has no NUL: it is cut at the field's end.
        {std::string(140, 'a'), std::string(128, 'a')},
        {"..\\" + std::string(130, 'b'), std::string(125, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        File file = triangleFile();
        file.fieldFill = 'Z';  // stray bytes after the NUL are not part of the name
        file.materials[0].texture = c.stored;
        file.materials[0].alphaMap = c.stored;
        MS3DModel model;
        ASSERT_EQ(readInto(model, file.bytes()), nullptr);
        EXPECT_EQ(model.materials[0].textureFileName, c.expected);
        EXPECT_EQ(model.materials[0].alphaMapFileName, c.expected);
    }
}

TEST(Ms3dReader, ParentsAreFoundByNameIgnoringCase) {
    using testing_ms3d::Joint;
    struct Case {
        const char* what;
        std::vector<Joint> joints;
        std::vector<int> parents;
    };
    // Parents are indices in file order. The first match wins, so arm gets 0 and not 1. A joint
    // may name itself or a later one, so the search must cover the whole table. The 40 n's are cut
    // to 32 and then match 32 capitals.
    const Case cases[] = {
        {"a root", {{"root", ""}}, {-1}},
        {"case-blind", {{"SPINE", ""}, {"arm", "Spine"}}, {-1, 0}},
        {"first of two equal names", {{"bone", ""}, {"BONE", ""}, {"arm", "bone"}}, {-1, -1, 0}},
        {"itself", {{"loop", "loop"}}, {0}},
        {"a later joint", {{"child", "late"}, {"late", ""}}, {1, -1}},
        {"names cut at their field's end",
         {{std::string(40, 'n'), ""}, {"x", std::string(32, 'N')}},
         {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File file = jointFile(c.joints);
        // An empty parent is stored as a NUL and 31 of these. A reader that went on past the NUL
        // would look for a joint of that name instead of taking this one for a root.
        file.fieldFill = '!';
        MS3DModel model;
        ASSERT_EQ(readInto(model, file.bytes()), nullptr);
        ASSERT_EQ(model.jointCount, static_cast<int>(c.parents.size()));
        for (std::size_t j = 0; j < c.parents.size(); ++j)
            EXPECT_EQ(model.joints[j].parent, c.parents[j]) << j;
    }
}

TEST(Ms3dReader, JointFieldsKeysAndTrailingBytes) {
    // The root has 3 + 2 keys of 16 bytes, so 80 bytes lie between its record and that of tip. If
    // they were not stepped over exactly, the second joint would be read from the wrong place.
    File file = jointFile(
        {{"root", "", {0.1f, 0.2f, 0.3f}, {1, 2, 3}, 3, 2}, {"tip", "ROOT", {}, {0, 4, 0}, 0, 5}});
    file.trailing = std::vector<std::uint8_t>(500, 0xEE);
    MS3DModel model;
    ASSERT_EQ(readInto(model, file.bytes()), nullptr);
    ASSERT_EQ(model.jointCount, 2);
    EXPECT_EQ(model.joints[0].angles[2], 0.3f);
    EXPECT_EQ(model.joints[0].translation[1], 2.0f);
    EXPECT_EQ(model.joints[1].translation[1], 4.0f);
    EXPECT_EQ(model.joints[1].parent, 0);
}

TEST(Ms3dReader, FFBytesMeanNone) {
    File file = triangleFile();
    file.groups[0].material = -1;  // written as 0xFF
    file.vertices[0].joint = -1;
    MS3DModel model;
    ASSERT_EQ(readInto(model, file.bytes()), nullptr);
    // The byte 0xFF must be read as -1 and not as 255, which would lie far past the one material.
    EXPECT_EQ(model.groups[0].materialIndex, -1);
    EXPECT_EQ(model.vertices[0].jointIndex, -1);
}

TEST(Ms3dReader, MissingParentKeepsWhatWasReadInFilePose) {
    // No joint is called nobody. Unlike a bad index or a short file, this failure keeps the model:
    // root is complete, while the other two stay at their defaults. The joint after has a valid
    // parent and a translation of 1 in the file, so its -1 and 0 show that joints behind the
    // failing one are not filled in.
    File file = jointFile(
        {{"root", "", {0, 0, 1}, {5, 0, 0}}, {"lost", "nobody"}, {"after", "root", {}, {1, 1, 1}}});
    MS3DModel model;
    EXPECT_EQ(readInto(model, file.bytes()), ms3d::kNoParent);
    ASSERT_EQ(model.jointCount, 3);
    EXPECT_EQ(model.joints[0].translation[0], 5.0f);
    for (int j = 1; j < 3; ++j) {
        EXPECT_EQ(model.joints[j].parent, -1);
        EXPECT_EQ(model.joints[j].translation[0], 0.0f);
    }
    // Neither setupJoints nor restart ran: file positions, identity matrices.
    EXPECT_EQ(model.vertices[1].position[0], 1.0f);
    // In the file the root is turned by 1 and moved by 5, so identity values in its matrices show
    // that its pose was not worked in.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(model.joints[j].final.m[12], 0.0f);
        EXPECT_EQ(model.joints[j].absolute.m[0], 1.0f);
    }
    EXPECT_EQ(model.materialCount, 1);
}

TEST(Ms3dReader, IndicesOutsideTheirTablesAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(File&);
    };
    // The starting file has three vertices, one triangle, one material and one joint, so 3, 1, 1
    // and 1 are the first indices past each table. Clearing the joints leaves the vertices on
    // joint 0 of an empty table. While -1 means no joint, -2 is refused like an index too high.
    const Case cases[] = {
        {"vertex index", [](File& f) { f.triangles[0].vertices[2] = 3; }},
        {"triangle index", [](File& f) { f.groups[0].triangles[0] = 1; }},
        {"material index", [](File& f) { f.groups[0].material = 1; }},
        {"joint index past the joints", [](File& f) { f.vertices[0].joint = 1; }},
        {"joint index without joints", [](File& f) { f.joints.clear(); }},
        {"negative joint index other than -1", [](File& f) { f.vertices[2].joint = -2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File file = jointFile({{"root", ""}});
        c.damage(file);
        MS3DModel model;
        EXPECT_EQ(readInto(model, file.bytes()), ms3d::kBadIndex);
        expectEmpty(model);
    }
}

TEST(Ms3dReader, EveryCutOfAGoodFileIsRefused) {
    // Two groups, two joints and three keys make 822 bytes. There are no trailing bytes: the last
    // byte belongs to arm's key count, so even a cut of one byte takes something the reader needs.
    File file = jointFile({{"root", "", {}, {}, 2, 1}, {"arm", "root"}});
    file.groups.push_back({"second", {0}, -1});
    const std::vector<std::uint8_t> whole = file.bytes();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        // Exactly sized copies, so that a read past the end shows under the sanitizer.
        std::vector<std::uint8_t> cut(whole.begin(),
                                      whole.begin() + static_cast<std::ptrdiff_t>(size));
        MS3DModel model;
        const char* failure = ms3d::read(cut.data(), cut.size(), model);
        // The id is 10 bytes long, and a shorter file cannot hold it. From 10 bytes on the id is
        // right and the failure is the missing data, as with 12 bytes, which end inside the
        // version.
        EXPECT_EQ(failure, size < 10 ? ms3d::kNotMs3d : ms3d::kTooShort);
        expectEmpty(model);
    }
}

TEST(Ms3dReader, NoJointsLeavesTheModelAsRead) {
    File file = triangleFile();
    file.vertices[2].position[1] = 9;
    MS3DModel model;
    ASSERT_EQ(readInto(model, file.bytes()), nullptr);
    EXPECT_EQ(model.jointCount, 0);
    EXPECT_EQ(model.vertices[2].position[1], 9.0f);
    EXPECT_EQ(model.triangles[0].vertexNormals[0][2], 1.0f);
}

TEST(Ms3dLoad, FailureTextThenMessageBox) {
    testing_files::TemporaryFolder folder;
    File notMs3d = triangleFile();
    notMs3d.id = "MS3D000001";
    const std::string badPath = folder.write("bad.ms3d", notMs3d.bytes());
    const std::string goodPath = folder.write("good.ms3d", triangleFile().bytes());
    const std::string missing = (folder.path() / "missing.ms3d").string();
    struct Case {
        std::string path;
        const char* failure;
    };
    const Case cases[] = {{goodPath, nullptr},
                          {badPath, ms3d::kNotMs3d},
                          {missing, ms3d::kCannotOpen},
                          {folder.path().string(), ms3d::kCannotOpen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MS3DModel model;
        testing::internal::CaptureStderr();
        const bool loaded = model.load(c.path.c_str());
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.failure == nullptr);
        if (!c.failure) {
            EXPECT_EQ(errors, "");
            continue;
        }
        const std::string box = "Couldn't load the model " + c.path;
        const auto text = errors.find(std::string(c.failure) + "\n");
        const auto boxAt = errors.find(box);
        ASSERT_NE(text, std::string::npos) << errors;
        // Without this check a missing box message would go unnoticed: npos is the largest size_t,
        // so the comparison below would hold.
        ASSERT_NE(boxAt, std::string::npos) << errors;
        EXPECT_LT(text, boxAt);
        if (c.failure != ms3d::kNotMs3d) expectEmpty(model);
    }
}

TEST(Ms3dLoad, MessageFitsItsBufferForAnyPath) {
    const std::string prefix = "Couldn't load the model ";
    // The prefix has 24 characters and the longest message 199, which leaves 175 for the path: 175
    // is the longest kept whole and 176 the first to be shortened.
    for (std::size_t length : {0u, 1u, 174u, 175u, 176u, 200u, 5000u}) {
        SCOPED_TRACE(length);
        std::string path(length, 'p');
        // The last character differs from the rest, so the final check can tell the path's tail
        // from its beginning. An empty path has no last character to change.
        if (length > 0) path.back() = 'Z';
        const std::string message = modelFailureMessage(path.c_str());
        EXPECT_LE(message.size(), 199u);
        if (length <= 175) {
            EXPECT_EQ(message, prefix + path);
        } else {
            EXPECT_EQ(message.substr(0, prefix.size() + 3), prefix + "...");
            EXPECT_EQ(message.back(), 'Z');  // the file's own name survives
        }
    }
}

void expectRealFilesRead(const std::filesystem::path& folder) {
    const auto files = testing_files::filesIn(folder, ".ms3d");
    ASSERT_FALSE(files.empty()) << folder;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        const auto bytes = testing_files::readFile(path);
        MS3DModel model;
        const char* failure = readInto(model, bytes);
        // These two files hold an index outside its table and are expected to be refused. Another
        // such file in either folder has to be named here, or its refusal counts as a test
        // failure.
        const bool damaged = path.filename() == "InvalidMaterialIndex.ms3d" ||
                             path.filename() == "assimp-a8a1ca9_Wuson.ms3d";
        if (damaged) {
            EXPECT_EQ(failure, ms3d::kBadIndex);
            expectEmpty(model);
            continue;
        }
        EXPECT_EQ(failure, nullptr);
        EXPECT_GT(model.triangleCount, 0);
        EXPECT_GT(model.groupCount, 0);
        // Every index of a loaded model lies inside its tables.
        for (int g = 0; g < model.groupCount; ++g) {
            const ModelGroup& group = model.groups[g];
            // A group without a material has -1, which passes here even when there are no
            // materials.
            EXPECT_LT(group.materialIndex, model.materialCount);
            for (int i = 0; i < group.triangleCount; ++i) {
                ASSERT_LT(group.triangleIndices[i], model.triangleCount);
                for (int index : model.triangles[group.triangleIndices[i]].vertexIndices)
                    ASSERT_LT(index, model.vertexCount);
            }
        }
    }
}

TEST(Ms3dRealFiles, DebianTestModels) {
    const std::filesystem::path folder = "/usr/share/assimp/models/MS3D";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    expectRealFilesRead(folder);
}

TEST(Ms3dRealFiles, SharedTestData) {
    const auto data = testing_files::testData();
    if (data.empty()) GTEST_SKIP() << "the shared test data folder is absent";
    expectRealFilesRead(data / "ms3d");
    // Known contents of two of them.
    MS3DModel box, holeBox;
    ASSERT_EQ(ms3d::loadFile((data / "ms3d/Box.ms3d").c_str(), box), nullptr);
    EXPECT_EQ(box.vertexCount, 8);
    EXPECT_EQ(box.triangleCount, 12);
    EXPECT_EQ(box.groupCount, 2);
    EXPECT_EQ(box.materialCount, 0);
    ASSERT_EQ(ms3d::loadFile((data / "ms3d/BigHoleBox2.ms3d").c_str(), holeBox), nullptr);
    ASSERT_EQ(holeBox.materialCount, 1);
    EXPECT_EQ(holeBox.materials[0].textureFileName, "ashwood.jpg");
}

}  // namespace
