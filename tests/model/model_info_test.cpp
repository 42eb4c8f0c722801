// The model-info tool as its users run it: JSON on standard output, the
// readers' messages on standard error, and its exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "ms3d_fixtures.h"
#include "test_files.h"

namespace {

// What one run of the tool leaves behind. The exit code and standard output come straight from the
// command; the error text takes a detour through a file that run() reads back.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

// Single quotes keep the shell from touching spaces, backslashes and double quotes. The text
// itself must hold no single quote, which would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs model-info in `folder`, where it looks for the textures' files.
ToolRun run(const std::string& arguments, const testing_files::TemporaryFolder& folder) {
    // The next run in the same folder writes over this file, so its text is copied into the result
    // before returning.
    const std::string errorsFile = (folder.path() / "stderr.txt").string();
    // The cd happens in the command's own shell, so the test process keeps its working folder.
    // `arguments` goes in unquoted so that it can hold several words; callers quote the paths in
    // it. Standard error is kept apart because a message mixed into standard output would break
    // the JSON.
    const testing_files::CommandRun command = testing_files::runCommand(
        "cd " + quoted(folder.path().string()) + " && " + std::string(MODEL_INFO) + " " +
        arguments + " 2>" + quoted(errorsFile));
    ToolRun result{command.exitCode, command.out, {}};
    const auto errors = testing_files::readFile(errorsFile);
    result.errors.assign(errors.begin(), errors.end());
    return result;
}

// Checks the JSON's shape with Python's own parser; returns its complaint, or "".
std::string shapeProblem(const std::string& json, const testing_files::TemporaryFolder& folder,
                         bool picture) {
    const std::string file =
        folder.write("out.json", std::vector<std::uint8_t>(json.begin(), json.end()));
    // The keys are compared with >=, so a model may carry extra ones such as "corners", while
    // counts, groups and joints must have exactly the keys named. The model script wants every
    // table even when "loaded" is false, so a refused model must still print counts that agree
    // with its lists. With corners, a group of 2 triangles needs 3 x 2 = 6 entries of 8 numbers
    // each.
    const std::string check = picture ? R"PY(
import json, sys
d = json.load(open(sys.argv[1]))
assert set(d) >= {"file", "loaded", "error"}, d.keys()
assert isinstance(d["loaded"], bool)
if d["loaded"]: assert d["error"] is None and d["width"] > 0 and d["height"] > 0
else: assert isinstance(d["error"], str) and d["error"]
)PY"
                                      : R"PY(
import json, sys
d = json.load(open(sys.argv[1]))
assert set(d) >= {"file", "loaded", "error", "counts", "materials", "groups", "joints"}, d.keys()
assert isinstance(d["loaded"], bool)
assert (d["error"] is None) == d["loaded"]
c = d["counts"]
assert set(c) == {"vertices", "triangles", "groups", "materials", "joints"}
assert len(d["materials"]) == c["materials"] and len(d["groups"]) == c["groups"] and len(d["joints"]) == c["joints"]
for m in d["materials"]:
    for k in ("ambient", "diffuse", "specular", "emissive"): assert len(m[k]) == 4
    assert isinstance(m["shininess"], (int, float)) and isinstance(m["texture"], str) and isinstance(m["alphaMap"], str)
    for k in ("textureFile", "alphaMapFile"): assert m[k] is None or m[k].startswith("data/"), m[k]
for g in d["groups"]: assert set(g) == {"material", "triangles"}
for j in d["joints"]: assert set(j) == {"parent"}
if "corners" in d:
    assert len(d["corners"]) == c["groups"]
    for g, corners in zip(d["groups"], d["corners"]):
        assert len(corners) == 3 * g["triangles"]
        for corner in corners: assert len(corner) == 8
)PY";
    const std::string script =
        folder.write("check.py", std::vector<std::uint8_t>(check.begin(), check.end()));
    // Python reports a failed assertion on standard error; joining it to standard output brings
    // the traceback into the pipe as the complaint.
    const std::string command = "python3 " + quoted(script) + " " + quoted(file) + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string complaint;
    char buffer[4096];
    // Read to the end before pclose, so that the script can finish writing and its whole complaint
    // is kept.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        complaint.append(buffer, got);
    // The status is zero only when the script ran to its end without a failed assertion.
    return pclose(pipe) == 0 ? "" : complaint;
}

TEST(ModelInfo, DescribesAModelAndItsCornersAsDrawn) {
    testing_files::TemporaryFolder folder;
    testing_ms3d::File file = testing_ms3d::quad();
    // This corner hangs on joint 0, which stands 5 along x. The output must still say 6: a 1 would
    // mean the joint's offset was only taken off, an 11 that it was added on top of the file
    // position.
    file.vertices[2] = {{6, 1, 0}, 0};
    // The arm names its parent "Root" while the joint is called "root", yet parent 0 is expected
    // below, so parents are matched ignoring case. A joint with an empty parent name gets -1.
    file.joints = {{"root", "", {}, {5, 0, 0}}, {"arm", "Root", {}, {0, 2, 0}}};
    testing_ms3d::Material material;
    // Both names start with a folder prefix that the expected output no longer has. The double
    // quotes inside the name must come out escaped, or the JSON would not parse.
    material.texture = "..\\wood \"light\".bmp";
    material.alphaMap = ".\\mask.bmp";
    material.shininess = 12.5f;
    file.materials = {material};
    file.groups[0].material = 0;
    const std::string path = folder.write("skinned.ms3d", file.bytes());

    const ToolRun result = run("--corners " + quoted(path), folder);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(shapeProblem(result.out, folder, false), "") << result.out;
    // These are plain substrings, so they also fix the order of the keys and the spacing. A change
    // of layout fails here even when the JSON stays valid.
    for (const char* expected :
         {"\"loaded\": true, \"error\": null",
          "\"vertices\": 4, \"triangles\": 2, \"groups\": 1, \"materials\": 1, \"joints\": 2",
          "\"shininess\": 12.5", "\"texture\": \"wood \\\"light\\\".bmp\"",
          "\"alphaMap\": \"mask.bmp\"", "{\"material\": 0, \"triangles\": 2}",
          "[{\"parent\": -1}, {\"parent\": 0}]",
          // corner 2 of the first triangle: back at its file position, normal of length 1
          "[6, 1, 0, 0, 0, 1, 1, 1]"}) {
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    }
}

// Exit code 1 means the file was refused and JSON still says why; 2 means the command line was
// wrong, with the reason on standard error.
TEST(ModelInfo, ExitCodesAndRefusals) {
    testing_files::TemporaryFolder folder;
    testing_ms3d::File damaged = testing_ms3d::quad();
    // The quad has no material with index 3, so the reader must refuse the file.
    damaged.groups[0].material = 3;
    const std::string damagedPath = folder.write("damaged.ms3d", damaged.bytes());
    const std::string picture =
        folder.write("p.bmp", testing_bmp::write(3, 2, testing_bmp::pattern(3, 2)));
    struct Case {
        std::string arguments;
        int exitCode;
        // An empty string is found in any text, so "" here or in inErrors means that stream is not
        // checked, not that it must be empty.
        const char* inOutput;
        const char* inErrors;
    };
    // The .ms3d names in the usage rows don't exist in the folder. Their code must still be 2 and
    // not 1, so the command line is judged before a missing file is reported.
    const Case cases[] = {
        {quoted(damagedPath), 1, "\"error\": \"The model file has an index outside its tables.\"",
         "Couldn't load the model"},
        {quoted((folder.path() / "none.ms3d").string()), 1,
         "\"error\": \"Couldn't open the model file.\"", ""},
        {"--help", 0, "Usage: model-info", ""},
        {"", 2, "", "give a file"},
        {"--bogus x.ms3d", 2, "", "unknown option"},
        {"a.ms3d b.ms3d", 2, "", "give one file"},
        {"--rgb", 2, "", "--rgb needs"},
        {"--corners " + quoted(picture), 2, "", "--corners is for models"},
        {"--rgb out.rgb " + quoted(damagedPath), 2, "", "--rgb is for pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun result = run(c.arguments, folder);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.out.find(c.inOutput), std::string::npos) << result.out;
        EXPECT_NE(result.errors.find(c.inErrors), std::string::npos) << result.errors;
        // Only the rows with code 1 print JSON to check; the help text, for one, would fail the
        // parser.
        if (c.exitCode == 1) {
            EXPECT_EQ(shapeProblem(result.out, folder, false), "") << result.out;
        }
    }
}

TEST(ModelInfo, PicturesAndTheirDecodedRows) {
    testing_files::TemporaryFolder folder;
    const std::vector<std::uint8_t> rgb = testing_bmp::pattern(5, 3);
    const std::string topDown =
        folder.write("top.BMP", testing_bmp::write(5, 3, rgb, {.topDown = true}));
    const std::string broken = folder.write("broken.bmp", {'B', 'M', 0, 0});
    // An absolute path in the test's folder, so that the test can read back the rows the tool
    // writes there.
    const std::string out = (folder.path() / "rows.rgb").string();

    const ToolRun good = run("--rgb " + quoted(out) + " " + quoted(topDown), folder);
    EXPECT_EQ(good.exitCode, 0) << good.errors;
    EXPECT_EQ(shapeProblem(good.out, folder, true), "") << good.out;
    EXPECT_NE(good.out.find("\"width\": 5, \"height\": 3"), std::string::npos) << good.out;
    // Equality byte for byte also rules out row padding: 5 x 3 pixels of three bytes give 45 bytes
    // and no more.
    EXPECT_EQ(testing_files::readFile(out), rgb);  // bottom row first, also for a top-down file

    // The file stops after four bytes. The refusal must show up twice: as a non-empty "error" in
    // picture-shaped JSON and as a message on standard error.
    const ToolRun bad = run(quoted(broken), folder);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(shapeProblem(bad.out, folder, true), "") << bad.out;
    EXPECT_NE(bad.errors.find("Couldn't read the picture"), std::string::npos) << bad.errors;
}

TEST(ModelInfo, NamesTheFileTheGameWouldOpenForEachTexture) {
    testing_files::TemporaryFolder folder;
    folder.write("data/textures/wood.bmp", testing_bmp::write(2, 2, testing_bmp::pattern(2, 2)));
    testing_ms3d::File file = testing_ms3d::quad();
    // One name matches the file on disk only when case is ignored, the other as soon as its
    // backslash is turned. The missing picture must not fail the run: it gives null and exit code
    // 0, as does an empty alpha map name.
    testing_ms3d::Material found, missing;
    found.texture = "Textures\\Wood.BMP";
    found.alphaMap = "textures\\wood.bmp";
    missing.texture = "Textures\\Oak.BMP";
    file.materials = {found, missing};
    file.groups[0].material = 0;
    // The model lies in models/, away from data/, so its textures are found from the working
    // folder and not from beside the model.
    const std::string path = folder.write("models/wood.ms3d", file.bytes());

    const ToolRun result = run(quoted(path), folder);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(shapeProblem(result.out, folder, false), "") << result.out;
    // Four backslashes here are two in the JSON and one in the name. The stored name is printed
    // unchanged, while the file's path has slashes and the letter case on disk.
    for (const char* expected :
         {"\"texture\": \"Textures\\\\Wood.BMP\", \"textureFile\": \"data/textures/wood.bmp\"",
          "\"alphaMap\": \"textures\\\\wood.bmp\", \"alphaMapFile\": \"data/textures/wood.bmp\"",
          "\"texture\": \"Textures\\\\Oak.BMP\", \"textureFile\": null",
          "\"alphaMap\": \"\", \"alphaMapFile\": null"}) {
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    }
}

// Pictures are told from models by their first bytes, whatever their names end in.
TEST(ModelInfo, TellsPicturesFromModelsByTheirFirstBytes) {
    testing_files::TemporaryFolder folder;
    const std::vector<std::uint8_t> rgb = testing_bmp::pattern(3, 2);
    const std::vector<std::uint8_t> model = testing_ms3d::quad().bytes();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* inOutput;
    };
    // The bare pictures lack the file header and must be known by the header that follows it. The
    // bytes "xyz" fit neither kind, so there the name decides: .rle gets the model reader's error,
    // .bmp the picture reader's.
    const Case cases[] = {
        {"picture.rle", testing_bmp::write(3, 2, rgb), "\"width\": 3, \"height\": 2"},
        {"bare", testing_bmp::write(3, 2, rgb, {.fileHeader = false}), "\"width\": 3"},
        {"bare-core.dat", testing_bmp::write(3, 2, rgb, {.fileHeader = false, .coreHeader = true}),
         "\"width\": 3"},
        {"model.bmp", model, "\"counts\": {\"vertices\": 4"},
        {"model", model, "\"counts\": {\"vertices\": 4"},
        {"other.rle", {'x', 'y', 'z'}, "\"error\": \"Not an MS3D file.\""},
        {"other.bmp", {'x', 'y', 'z'}, "\"error\": \"the file ends inside its header\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun result = run(quoted(folder.write(c.name, c.bytes)), folder);
        EXPECT_NE(result.out.find(c.inOutput), std::string::npos) << result.out;
    }
    // A FIFO is judged by its name and refused at once, never waited on.
    const std::string fifo = (folder.path() / "pipe.bmp").string();
    // Nobody writes to this FIFO, so an ordinary open for reading would block and the run would
    // hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ToolRun result = run(quoted(fifo), folder);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("\"error\": \"the file cannot be opened\""), std::string::npos)
        << result.out;
}

TEST(ModelInfo, RealFilesGiveWellFormedJson) {
    std::vector<std::filesystem::path> files;
    // Either folder may have no models; the test is skipped only when both come up empty.
    for (const auto& folder : {testing_files::testData() / "ms3d",
                               std::filesystem::path("/usr/share/assimp/models/MS3D")}) {
        const auto found = testing_files::filesIn(folder, ".ms3d");
        files.insert(files.end(), found.begin(), found.end());
    }
    if (files.empty()) GTEST_SKIP() << "neither the shared test data nor assimp-testmodels is here";
    // There is no data/ in this folder, so texture files may come out as null, which the shape
    // check allows.
    testing_files::TemporaryFolder folder;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        const ToolRun result = run("--corners " + quoted(path.string()), folder);
        // Damaged files are known by their exact names. Another one added to either folder must be
        // listed here, or its exit code 1 counts as a failure.
        const bool damaged = path.filename() == "InvalidMaterialIndex.ms3d" ||
                             path.filename() == "assimp-a8a1ca9_Wuson.ms3d";
        EXPECT_EQ(result.exitCode, damaged ? 1 : 0) << result.errors;
        // This holds for the damaged files too: their JSON must still have all its tables.
        EXPECT_EQ(shapeProblem(result.out, folder, false), "");
    }
}

}  // namespace
