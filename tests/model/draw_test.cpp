// Drawing models and managing their textures in a real GL context, and the
// same calls made before any context exists.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bmp_writer.h"
#include "gl_context.h"
#include "model/model.h"
#include "model/ms3d_reader.h"
#include "model/texture.h"
#include "model/texture_file.h"
#include "ms3d_fixtures.h"
#include "test_files.h"
#include "tests/said_lines.h"

namespace {

using Colour = std::array<int, 3>;

// A picture of one colour.
std::vector<std::uint8_t> plainBmp(int width, int height, Colour colour) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) {
        for (int c : colour) rgb.push_back(static_cast<std::uint8_t>(c));
    }
    return testing_bmp::write(width, height, rgb);
}

// A 2 x 2 picture, bottom row first: red, green / blue, white.
const std::vector<std::uint8_t> kFourColours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Runs in a temporary folder of its own, whose data/ the textures come from.
class ModelDrawing : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        folder_.write("data/four.bmp", testing_bmp::write(2, 2, kFourColours));
        folder_.write("data/red.bmp", plainBmp(4, 4, {255, 0, 0}));
        folder_.write("data/blue.bmp", plainBmp(4, 4, {0, 0, 255}));
        folder_.write("data/half.bmp", plainBmp(4, 4, {128, 128, 128}));
        folder_.write("data/dim.bmp", plainBmp(4, 4, {20, 40, 60}));
        // Widths that are not a multiple of 4: rows packed without padding.
        folder_.write("data/odd.bmp", testing_bmp::write(3, 2,
                                                         {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0,
                                                          255, 255, 0, 0, 255, 255}));
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // A quad over the whole window with one material naming these textures.
    static void makeQuad(Model& model, const char* texture, const char* alphaMap,
                         bool withMaterial = true) {
        testing_ms3d::File file = testing_ms3d::quad();
        if (withMaterial) {
            testing_ms3d::Material material;
            material.texture = texture;
            material.alphaMap = alphaMap;
            file.materials = {material};
            file.groups[0].material = 0;
        }
        const auto bytes = file.bytes();
        ASSERT_EQ(ms3d::read(bytes.data(), bytes.size(), model), nullptr);
    }

    static void expectColour(Colour actual, Colour expected, int tolerance = 3) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
    }

    testing_files::TemporaryFolder folder_;
    std::filesystem::path previous_;
};

class ModelDrawingInContext : public ModelDrawing {
protected:
    void SetUp() override {
        ModelDrawing::SetUp();
        if (!context_.ready()) GTEST_SKIP() << "no offscreen GL context: " << context_.error();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
    testing_gl::OffscreenContext context_;
};

TEST_F(ModelDrawingInContext, TexturedQuadShowsItsPicture) {
    MS3DModel model;
    makeQuad(model, "four.bmp", "");
    model.reloadTextures();
    ASSERT_NE(model.materials[0].texture, 0u);
    model.draw();
    // The picture's first row is its bottom row, at the bottom of the window.
    const int quarter = context_.width() / 4, three = 3 * context_.width() / 4;
    expectColour(context_.pixel(quarter, quarter), {255, 0, 0}, 12);
    expectColour(context_.pixel(three, quarter), {0, 255, 0}, 12);
    expectColour(context_.pixel(quarter, three), {0, 0, 255}, 12);
    expectColour(context_.pixel(three, three), {255, 255, 255}, 12);
}

TEST_F(ModelDrawingInContext, OddWidthsUploadWithoutPadding) {
    MS3DModel model;
    makeQuad(model, "odd.bmp", "");
    GLint alignmentBefore = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignmentBefore);
    model.reloadTextures();
    GLint alignmentAfter = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignmentAfter);
    EXPECT_EQ(alignmentAfter, alignmentBefore);
    model.draw();
    // Texel centres of the 3 x 2 picture: top row black, yellow, cyan; bottom row red, green, blue.
    expectColour(context_.pixel(53, 48), {0, 255, 255}, 12);
    expectColour(context_.pixel(32, 48), {255, 255, 0}, 12);
    expectColour(context_.pixel(10, 16), {255, 0, 0}, 12);
    expectColour(context_.pixel(53, 16), {0, 0, 255}, 12);
}

TEST_F(ModelDrawingInContext, AlphaMapMultipliesThenAdds) {
    MS3DModel model;
    makeQuad(model, "dim.bmp", "half.bmp");
    model.reloadTextures();
    ASSERT_NE(model.materials[0].alphaTexture, 0u);
    glClearColor(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);  // the two-pass path textures only when the caller has texturing on
    glDisable(GL_DEPTH_TEST);
    model.draw();
    // frame x 0.5 + colour texture
    expectColour(context_.pixel(32, 32), {100 + 20, 50 + 40, 25 + 60});
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
}

TEST_F(ModelDrawingInContext, AlphaMapWithoutColourTextureBindsNoneInTheSecondPass) {
    MS3DModel model;
    makeQuad(model, "", "half.bmp");
    model.reloadTextures();
    EXPECT_EQ(model.materials[0].texture, 0u);
    glEnable(GL_TEXTURE_2D);
    model.draw();
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(ModelDrawingInContext, UntexturedGroupsUseTheCurrentColourAndMaterial) {
    struct Case {
        const char* what;
        bool material;
        const char* texture;
    };
    const Case cases[] = {
        {"no material", false, ""},
        {"a material without texture", true, ""},
        {"a texture file that is missing", true, "missing.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MS3DModel model;
        makeQuad(model, c.texture, "", c.material);
        model.reloadTextures();
        if (c.material) {
            EXPECT_EQ(model.materials[0].texture, 0u);
        }
        // A texture is bound and enabled; an untextured group must not show it.
        MS3DModel other;
        makeQuad(other, "red.bmp", "");
        other.reloadTextures();
        glBindTexture(GL_TEXTURE_2D, other.materials[0].texture);
        glEnable(GL_TEXTURE_2D);
        glColor3f(0, 1, 0);
        model.draw();
        expectColour(context_.pixel(32, 32), {0, 255, 0});
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST_F(ModelDrawingInContext, TextureSwitchIsPutBack) {
    MS3DModel textured, plain;
    makeQuad(textured, "red.bmp", "");
    makeQuad(plain, "", "", false);
    textured.reloadTextures();
    for (bool enabled : {false, true}) {
        for (Model* model : {static_cast<Model*>(&textured), static_cast<Model*>(&plain)}) {
            SCOPED_TRACE(enabled);
            if (enabled) {
                glEnable(GL_TEXTURE_2D);
            } else {
                glDisable(GL_TEXTURE_2D);
            }
            model->draw();
            EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, enabled);
        }
    }
}

TEST_F(ModelDrawingInContext, RenamedTexturesShowTheNewPictureAfterReleaseAndReload) {
    MS3DModel model;
    makeQuad(model, "red.bmp", "");
    model.reloadTextures();
    const std::uint32_t first = model.materials[0].texture;
    ASSERT_NE(first, 0u);
    model.draw();
    expectColour(context_.pixel(32, 32), {255, 0, 0});

    model.renameTexture("RED.BMP", "blue.bmp");
    EXPECT_EQ(model.materials[0].texture, first);  // no GL effect until reloaded
    model.releaseTextures();
    EXPECT_EQ(model.materials[0].texture, 0u);
    EXPECT_FALSE(glIsTexture(first));
    model.reloadTextures();
    ASSERT_NE(model.materials[0].texture, 0u);
    model.draw();
    expectColour(context_.pixel(32, 32), {0, 0, 255});
}

// Counts the times a file is opened, by anyone, from now on.
class OpenCounter {
public:
    explicit OpenCounter(const char* path)
        : queue_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch_(inotify_add_watch(queue_, path, IN_OPEN)) {}
    ~OpenCounter() { ::close(queue_); }
    bool watching() const { return watch_ >= 0; }
    int opens() {
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(queue_, events, sizeof events)) > 0;) {
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->mask & IN_OPEN) ++opens_;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens_;
    }

private:
    int queue_;
    int watch_;
    int opens_ = 0;
};

// The puzzle's picture change on seventeen models that name one picture: each
// model renames, releases and reloads in turn. The picture is read once, the
// models share one texture, and the old one goes when the last lets go of it.
TEST_F(ModelDrawingInContext, ModelsNamingOneFileShareOneReadAndOneTexture) {
    constexpr int kModels = 17;
    std::vector<std::unique_ptr<MS3DModel>> models;
    for (int n = 0; n < kModels; ++n) {
        models.push_back(std::make_unique<MS3DModel>());
        // Names that differ in case stand for the same file.
        makeQuad(*models.back(), n % 2 ? "red.bmp" : "RED.BMP", "");
    }
    OpenCounter redOpens("data/red.bmp"), blueOpens("data/blue.bmp");
    ASSERT_TRUE(redOpens.watching() && blueOpens.watching());
    for (auto& model : models) model->reloadTextures();
    const std::uint32_t red = models[0]->materials[0].texture;
    ASSERT_NE(red, 0u);
    for (auto& model : models) EXPECT_EQ(model->materials[0].texture, red);
    EXPECT_EQ(redOpens.opens(), 1);

    for (int n = 0; n < kModels; ++n) {
        models[n]->renameTexture("red.bmp", "blue.bmp");
        models[n]->releaseTextures();
        models[n]->reloadTextures();
        // The red texture stays for the models that still show it.
        EXPECT_EQ(glIsTexture(red) == GL_TRUE, n + 1 < kModels) << "after model " << n;
    }
    const std::uint32_t blue = models[0]->materials[0].texture;
    ASSERT_NE(blue, 0u);
    for (auto& model : models) EXPECT_EQ(model->materials[0].texture, blue);
    EXPECT_EQ(blueOpens.opens(), 1);
    EXPECT_EQ(redOpens.opens(), 1);
    models[0]->draw();
    expectColour(context_.pixel(32, 32), {0, 0, 255});
}

// A picture the reader refuses is read and reported once per change of
// picture, however many models name it, and leaves them untextured.
TEST_F(ModelDrawingInContext, APictureThatCannotBeReadIsReportedOncePerChange) {
    folder_.write("data/damaged.bmp", {'B', 'M', 1, 2, 3});
    std::vector<std::unique_ptr<MS3DModel>> models;
    for (int n = 0; n < 17; ++n) {
        models.push_back(std::make_unique<MS3DModel>());
        makeQuad(*models.back(), "red.bmp", "");
    }
    const auto change = [&](const char* from, const char* to) {
        testing::internal::CaptureStderr();
        for (auto& model : models) {
            model->renameTexture(from, to);
            model->releaseTextures();
            model->reloadTextures();
        }
        return testing::internal::GetCapturedStderr();
    };
    const auto countOf = [](const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    };
    const std::string first = change("red.bmp", "damaged.bmp");
    EXPECT_EQ(countOf(first, "Couldn't read the picture"), 1) << first;
    for (auto& model : models) EXPECT_EQ(model->materials[0].texture, 0u);
    change("damaged.bmp", "red.bmp");
    const std::string again = change("red.bmp", "damaged.bmp");
    EXPECT_EQ(countOf(again, "Couldn't read the picture"), 1) << again;
}

// Pictures read ahead, as the game reads its first puzzle's while its window
// shows: the texture made next takes the picture read then (here the file is
// replaced meanwhile), a file that could not be read ahead is read again and
// reported once when its texture is made, and a picture no texture took is
// let go.
TEST_F(ModelDrawingInContext, APictureReadAheadIsTheOneItsTextureShows) {
    folder_.write("data/damaged.bmp", {'B', 'M', 1, 2, 3});
    folder_.write("data/green.bmp", plainBmp(4, 4, {0, 255, 0}));
    MS3DModel red, damaged, blue;
    makeQuad(red, "red.bmp", "");
    makeQuad(damaged, "damaged.bmp", "");
    makeQuad(blue, "blue.bmp", "");
    OpenCounter redOpens("data/red.bmp"), blueOpens("data/blue.bmp");
    ASSERT_TRUE(redOpens.watching() && blueOpens.watching());

    testing::internal::CaptureStderr();
    red.readTexturesAhead();
    damaged.readTexturesAhead();
    blue.readTexturesAhead();
    // Once the read ahead has the file open, red.bmp becomes a green picture.
    for (int wait = 0; wait < 500 && redOpens.opens() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(redOpens.opens(), 1);
    std::filesystem::rename("data/green.bmp", "data/red.bmp");
    red.reloadTextures();
    damaged.reloadTextures();
    const std::string said = testing::internal::GetCapturedStderr();
    red.draw();
    expectColour(context_.pixel(32, 32), {255, 0, 0});
    EXPECT_EQ(damaged.materials[0].texture, 0u);
    EXPECT_EQ(test_text::linesNaming(said, "Couldn't read the picture"), 1) << said;

    dropPicturesAhead();
    EXPECT_EQ(blueOpens.opens(), 1) << "read ahead";
    blue.reloadTextures();
    EXPECT_EQ(blueOpens.opens(), 2) << "let go, then read again for its texture";
    blue.draw();
    expectColour(context_.pixel(32, 32), {0, 0, 255});
}

TEST_F(ModelDrawingInContext, SkinnedModelDrawsInItsFilePose) {
    testing_ms3d::File file = testing_ms3d::quad(0.5f);
    for (auto& vertex : file.vertices) vertex.joint = 0;
    file.joints = {{"root", "", {0, 0, 1.2f}, {0.25f, 0.25f, 0}}};
    const auto bytes = file.bytes();
    MS3DModel model;
    ASSERT_EQ(ms3d::read(bytes.data(), bytes.size(), model), nullptr);
    glColor3f(1, 1, 0);
    model.draw();
    expectColour(context_.pixel(16, 16), {255, 255, 0});  // inside the quad's corner (0..0.5)
    expectColour(context_.pixel(48, 48), {0, 0, 0});      // outside it
}

// A model made on the original platform names its texture with backslashes
// and in its own letter case; on disk the file is data/textures/wood.bmp.
TEST_F(ModelDrawingInContext, TextureNamedOnTheOriginalPlatformLoads) {
    folder_.write("data/textures/wood.bmp", plainBmp(4, 4, {0, 0, 255}));
    MS3DModel model;
    makeQuad(model, "Textures\\Wood.BMP", "");
    EXPECT_EQ(model.materials[0].textureFileName, "Textures\\Wood.BMP");  // kept as stored
    model.reloadTextures();
    ASSERT_NE(model.materials[0].texture, 0u);
    EXPECT_TRUE(glIsTexture(model.materials[0].texture));
    model.draw();
    expectColour(context_.pixel(32, 32), {0, 0, 255});
}

TEST_F(ModelDrawingInContext, NamesThatWouldLeaveTheDataFolderOpenNothing) {
    // A picture beside data/ and one at an absolute path: neither may be reached.
    folder_.write("secret.bmp", plainBmp(4, 4, {255, 0, 0}));
    folder_.write("data/textures/wood.bmp", plainBmp(4, 4, {0, 0, 255}));
    const std::string absolute = (folder_.path() / "secret.bmp").string();
    for (const std::string& name : std::vector<std::string>{
             "..\\secret.bmp", "textures\\..\\..\\secret.bmp", "textures/../../secret.bmp",
             "../secret.bmp", absolute, "/etc/hostname"}) {
        SCOPED_TRACE(name);
        MS3DModel model;
        makeQuad(model, name.c_str(), "");
        model.reloadTextures();
        EXPECT_EQ(model.materials[0].texture, 0u);
        EXPECT_EQ(loadTexture(name.c_str()), 0u);
    }
}

TEST_F(ModelDrawing, TextureFilesAreFoundAsTheOriginalPlatformWouldFindThem) {
    folder_.write("secret.bmp", plainBmp(1, 1, {1, 2, 3}));
    folder_.write("data/Textures/Wood.bmp", plainBmp(1, 1, {1, 2, 3}));
    folder_.write("data/textures/wood.bmp", plainBmp(1, 1, {1, 2, 3}));
    folder_.write("data/Sub/Inner/Leaf.BMP", plainBmp(1, 1, {1, 2, 3}));
    folder_.write("data/dir.bmp/keep", {});
    ASSERT_EQ(::mkfifo("data/pipe.bmp", 0600), 0);
    struct Case {
        const char* name;
        const char* file;  // "" for none
    };
    const Case cases[] = {
        {"red.bmp", "data/red.bmp"},
        {"RED.BMP", "data/red.bmp"},
        {".\\red.bmp", "data/red.bmp"},
        {"Textures\\Wood.BMP", "data/Textures/Wood.bmp"},
        {"textures/wood.bmp", "data/textures/wood.bmp"},  // as it stands
        // Two entries that differ only in case: the first in byte order.
        {"TEXTURES\\WOOD.bmp", "data/Textures/Wood.bmp"},
        {"sub\\inner\\leaf.bmp", "data/Sub/Inner/Leaf.BMP"},
        {"sub//inner\\.\\leaf.bmp", "data/Sub/Inner/Leaf.BMP"},
        {"/red.bmp", "data//red.bmp"},  // under data/ like any other name
        {"missing.bmp", ""},
        {"textures\\missing.bmp", ""},
        {"", ""},
        {"dir.bmp", ""},   // a folder
        {"pipe.bmp", ""},  // a FIFO: never opened, never waited on
        {"..\\secret.bmp", ""},
        {"sub\\..\\..\\secret.bmp", ""},
        {"textures/../red.bmp", ""},  // ".." even where it would stay inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findTextureFile(c.name), c.file);
    }
}

TEST_F(ModelDrawing, WithoutAContextTexturesAreNamesOnly) {
    MS3DModel model;
    makeQuad(model, "red.bmp", "half.bmp");
    model.materials[0].texture = 7;  // as if left by an earlier context
    model.releaseTextures();
    EXPECT_EQ(model.materials[0].texture, 0u);
    model.reloadTextures();  // makes nothing, reads nothing
    EXPECT_EQ(model.materials[0].texture, 0u);
    EXPECT_EQ(model.materials[0].alphaTexture, 0u);
    EXPECT_EQ(loadTexture("red.bmp"), 0u);
    model.draw();
}

TEST(RenameTexture, MatchesNonEmptyColourTextureNamesIgnoringCase) {
    testing_ms3d::File file = testing_ms3d::quad();
    const std::vector<std::pair<std::string, std::string>> materials = {
        {"Game01.BMP", ""},
        {"game01.bmp", "game01.bmp"},
        {"", "game01.bmp"},
        {"other.bmp", ""},
        {"game01.bmpx", ""}};
    for (const auto& [texture, alphaMap] : materials) {
        testing_ms3d::Material material;
        material.texture = texture;
        material.alphaMap = alphaMap;
        file.materials.push_back(material);
    }
    const auto bytes = file.bytes();
    MS3DModel model;
    ASSERT_EQ(ms3d::read(bytes.data(), bytes.size(), model), nullptr);
    model.renameTexture("game01.bmp", "Game07.bmp");
    model.renameTexture("", "never.bmp");
    const char* expected[] = {"Game07.bmp", "Game07.bmp", "", "other.bmp", "game01.bmpx"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(model.materials[i].textureFileName, expected[i]) << i;
    EXPECT_EQ(model.materials[1].alphaMapFileName, "game01.bmp");
    EXPECT_EQ(model.materials[2].alphaMapFileName, "game01.bmp");
}

}  // namespace
