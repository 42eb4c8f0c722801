// The photo reader, through the game's own way of running it: every kind of
// picture players have, made with Debian's tools as cameras, phones and
// image programs write them, comes back as its upright centred square; a
// damaged strip plays as viewers show it; a file cut short, one that is no
// picture, and one that declares more pixels than any photo are refused with
// a reason.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include "pictures/picture_cache.h"
#include "tests/photo/photo_files.h"

namespace {

using namespace testing_photo;

// The photo reader the build made; each test reads with the cache in its own folder.
class PhotoReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
        usePhotoReader(QUILLMERE_PHOTO_READER);
        setenv("XDG_CACHE_HOME", (folder_.path() / "cache").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

    // The square the game gets for `file`; fails the test when there is none.
    static std::unique_ptr<RgbImage> square(const std::string& file) {
        std::string failure;
        std::unique_ptr<RgbImage> image = readOwnPictureFile(file, &failure);
        EXPECT_TRUE(image) << file << ": " << failure;
        return image;
    }
    // Why the game refuses `file`; empty when it does not.
    static std::string refusal(const std::string& file) {
        std::string failure;
        const std::unique_ptr<RgbImage> image = readOwnPictureFile(file, &failure);
        EXPECT_FALSE(image) << file << " was read";
        return failure;
    }

    ScratchFolder folder_;
};

TEST_F(PhotoReaderTest, EveryKindPlays) {
    struct Case {
        const char* file;
        std::string make;  // the shell command that writes it
        Colour left, right;
        int tolerance;
    };
    const std::string halves =
        "convert -size 64x64 xc:'rgb(200,40,40)' -fill 'rgb(40,40,200)' "
        "-draw 'rectangle 32,0 63,63'";
    const std::string greys =
        "convert -size 64x64 xc:'rgb(60,60,60)' -fill 'rgb(190,190,190)' "
        "-draw 'rectangle 32,0 63,63' -colorspace Gray";
    const std::string stripes =
        "convert -size 128x64 xc:black -fill white -draw 'rectangle 32,0 63,63' "
        "-draw 'rectangle 96,0 127,63'";
    const Colour red = {200, 40, 40}, blue = {40, 40, 200}, dark = {60, 60, 60},
                 light = {190, 190, 190}, white = {255, 255, 255}, black = {0, 0, 0},
                 green = {0, 128, 0};
    std::vector<Case> cases = {
        {"camera.jpg", halves + " -quality 92 camera.jpg", red, blue, 24},
        {"progressive.jpg", halves + " -interlace JPEG progressive.jpg", red, blue, 24},
        {"grey.jpg", greys + " grey.jpg", dark, light, 6},
        {"arithmetic.jpg", halves + " ppm:- | cjpeg -arithmetic -outfile arithmetic.jpg", red, blue,
         24},
        {"plain.png", halves + " plain.png", red, blue, 2},
        {"transparent.png",
         "convert -size 64x64 xc:'rgba(255,0,0,0)' -fill 'rgb(40,40,200)' -draw 'rectangle "
         "32,0 63,63' transparent.png",
         white, blue, 2},
        {"deep.png", halves + " -depth 16 PNG48:deep.png", red, blue, 2},
        {"palette.png", halves + " PNG8:palette.png", red, blue, 2},
        {"grey.png", greys + " grey.png", dark, light, 2},
        {"interlaced.png", halves + " -interlace PNG interlaced.png", red, blue, 2},
        {"photo.webp", halves + " -quality 90 photo.webp", red, blue, 24},
        {"lossless.webp", halves + " -define webp:lossless=true lossless.webp", red, blue, 2},
        {"first-frame.gif", halves + " \\( -size 64x64 xc:green \\) first-frame.gif", red, blue, 8},
        {"interlaced.gif", halves + " -interlace GIF interlaced.gif", red, blue, 8},
        {"scan.tiff", halves + " -compress LZW scan.tiff", red, blue, 2},
        {"jpeg-inside.tiff", halves + " -compress JPEG jpeg-inside.tiff", red, blue, 24},
        {"deep.tiff", halves + " -depth 16 deep.tiff", red, blue, 2},
        {"pages.tiff", halves + " \\( -size 64x64 xc:green \\) pages.tiff", red, blue, 2},
        // Wider than high, so the square is cut from the middle: stripes of
        // 32 black, white, black, white leave white on the left, black on the right.
        {"wide-scan.tiff", stripes + " -monochrome -compress Group4 wide-scan.tiff", white, black,
         2},
        {"wide-palette.tiff", stripes + " -colors 2 -depth 4 -type Palette wide-palette.tiff",
         white, black, 2},
        {"wide-photo.tiff", stripes + " -type TrueColor wide-photo.tiff", white, black, 2},
        {"paint.bmp", halves + " paint.bmp", red, blue, 2},
    };
    if (haveTool("img2webp")) {
        cases.push_back({"animated.webp",
                         halves + " frame1.png && convert -size 64x64 xc:green frame2.png && "
                                  "img2webp -lossless frame1.png frame2.png -o animated.webp",
                         red, blue, 2});
    }
    if (haveTool("heif-enc")) {
        cases.push_back({"phone.heic",
                         halves + " PNG24:halves.png && heif-enc -q 90 halves.png -o phone.heic",
                         red, blue, 24});
        cases.push_back({"phone.avif",
                         halves + " PNG24:halves.png && heif-enc -A -q 90 halves.png -o phone.avif",
                         red, blue, 24});
    }
    // Green, the second frame or page everywhere, must never show.
    (void)green;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(run(c.make)) << c.make;
        const std::unique_ptr<RgbImage> image = square(c.file);
        if (!image) continue;
        EXPECT_EQ(image->width, 64);
        expectColour(pixelFromTop(*image, 8, 32), c.left, c.tolerance, "left");
        expectColour(pixelFromTop(*image, 56, 32), c.right, c.tolerance, "right");
    }
}

// A portrait photo 1200 x 1600, stored as each EXIF orientation says a camera
// stores it: every one comes back as the upright picture's centre square, cut
// to 1024 (never raised to 2048).
TEST_F(PhotoReaderTest, EveryCameraOrientationShowsUpright) {
    cellsPpm("upright.ppm", 600, 800);
    const char* stored[] = {"",           "-flop",       "-rotate 180", "-flip",
                            "-transpose", "-rotate -90", "-transverse", "-rotate 90"};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        ASSERT_TRUE(run(std::string("convert upright.ppm ") + stored[orientation - 1] +
                        " -quality 95 stored.jpg"));
        const std::string name = "photo-" + std::to_string(orientation) + ".jpg";
        writeBytes(name, withExifOrientation(fileBytes("stored.jpg"), orientation));
        const std::unique_ptr<RgbImage> image = square(name);
        if (!image) continue;
        EXPECT_EQ(image->width, 1024);
        expectCells(*image, 24);
    }
    // The other formats that carry an orientation: PNG's eXIf, WebP's EXIF, TIFF's own tag.
    ASSERT_TRUE(run("convert upright.ppm -rotate -90 sideways.ppm"));
    if (haveTool("exiftool")) {
        for (const char* name : {"sideways.png", "sideways.webp"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(run(std::string("convert sideways.ppm -quality 95 ") + name +
                            " && exiftool -q -overwrite_original -Orientation#=6 " + name));
            if (const auto image = square(name)) {
                expectCells(*image, 24);
            }
        }
    }
    ASSERT_TRUE(run("convert sideways.ppm -orient RightTop sideways.tiff"));
    if (const auto image = square("sideways.tiff")) {
        expectCells(*image, 4);
    }
}

// A JPEG of inks from libjpeg itself, as Photoshop and printers' tools write
// them: Adobe's marker, inks stored inverted, as plain CMYK or as YCCK.
void writeInkJpeg(const char* name, const std::vector<std::uint8_t>& rgb, int side, bool ycck) {
    std::vector<std::uint8_t> inks;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        const int black = 255 - std::max({rgb[i], rgb[i + 1], rgb[i + 2]});
        for (int c = 0; c < 3; ++c) {
            const int ink = black == 255 ? 0 : (255 - rgb[i + c] - black) * 255 / (255 - black);
            inks.push_back(static_cast<std::uint8_t>(255 - ink));
        }
        inks.push_back(static_cast<std::uint8_t>(255 - black));
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    FILE* out = std::fopen(name, "wb");
    jpeg_stdio_dest(&info, out);
    info.image_width = info.image_height = static_cast<JDIMENSION>(side);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = inks.data() + static_cast<std::size_t>(info.next_scanline) * side * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

// Scans and print exports: their cells show the colours of the RGB original,
// the black ink never read as transparency, red never swapped with blue.
TEST_F(PhotoReaderTest, CmykAndYcckJpegsShowTheColoursOfTheRgbOriginal) {
    constexpr int kSide = 256;
    cellsPpm("cells.ppm", kSide, kSide);
    ASSERT_TRUE(run("convert cells.ppm -colorspace CMYK -quality 95 imagemagick-cmyk.jpg"));
    const std::vector<std::uint8_t> rgb = cellsPicture(kSide, kSide);
    writeInkJpeg("adobe-cmyk.jpg", rgb, kSide, false);
    writeInkJpeg("adobe-ycck.jpg", rgb, kSide, true);
    for (const char* name : {"imagemagick-cmyk.jpg", "adobe-cmyk.jpg", "adobe-ycck.jpg"}) {
        SCOPED_TRACE(name);
        if (const auto image = square(name)) {
            expectCells(*image, 12);
        }
    }
}

// A phone's HEIC as an iPhone writes it: the picture stored sideways, with
// the file's own rotation (irot) and the same turn in its EXIF. It shows
// upright, turned once, not twice.
TEST_F(PhotoReaderTest, APhonesHeicShowsUpright) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code !=
        heif_error_Ok) {
        heif_context_free(context);
        GTEST_SKIP() << "libheif has no HEVC encoder here";
    }
    cellsPpm("upright.ppm", 480, 640);
    ASSERT_TRUE(run("convert upright.ppm -rotate -90 sideways.ppm"));
    const std::vector<std::uint8_t> ppm = fileBytes("sideways.ppm");
    constexpr int kWidth = 640, kHeight = 480;
    heif_image* image = nullptr;
    heif_image_create(kWidth, kHeight, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, kWidth, kHeight, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const std::uint8_t* pixels = ppm.data() + ppm.size() - kWidth * kHeight * 3;
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(plane + static_cast<std::size_t>(y) * stride, pixels + y * kWidth * 3,
                    kWidth * 3);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation_rotate_90_cw;
    heif_image_handle* handle = nullptr;
    ASSERT_EQ(heif_context_encode_image(context, image, encoder, options, &handle).code,
              heif_error_Ok);
    const std::vector<std::uint8_t> exif = exifOrientationBlock(6);
    heif_context_add_exif_metadata(context, handle, exif.data(), static_cast<int>(exif.size()));
    ASSERT_EQ(heif_context_write_to_file(context, "iphone.heic").code, heif_error_Ok);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);

    if (const auto square480 = square("iphone.heic")) {
        EXPECT_EQ(square480->width, 512);
        expectCells(*square480, 24);
    }
}

// Bytes into the entropy-coded data of a JPEG's first scan, `fraction` of the way through it.
std::size_t intoScan(const std::vector<std::uint8_t>& jpeg, double fraction) {
    for (std::size_t at = 2; at + 3 < jpeg.size();) {
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xDA) {
            const std::size_t start = at + 2 + length;
            return start +
                   static_cast<std::size_t>(static_cast<double>(jpeg.size() - start) * fraction);
        }
        at += 2 + length;
    }
    return 0;
}

// A camera JPEG (restart markers after every row of blocks, as cameras
// write them) with a few bytes of its picture data overwritten plays as
// every viewer shows it: one strip smeared, the rest as it was. One cut in
// half is refused, saying so.
TEST_F(PhotoReaderTest, ADamagedStripPlaysAndAFileCutShortIsRefused) {
    cellsPpm("cells.ppm", 1024, 768);
    ASSERT_TRUE(run("cjpeg -quality 90 -restart 1 -outfile camera.jpg cells.ppm"));
    std::vector<std::uint8_t> damaged = fileBytes("camera.jpg");
    const std::size_t at = intoScan(damaged, 0.5);
    ASSERT_GT(at, 0u);
    for (std::size_t i = 0; i < 12; ++i) damaged[at + i] = static_cast<std::uint8_t>(0x35 + 17 * i);
    writeBytes("damaged.jpg", damaged);
    if (const auto image = square("damaged.jpg")) {
        EXPECT_GE(cellsShown(*image, 24), 15);
    }

    const std::vector<std::uint8_t> whole = fileBytes("camera.jpg");
    writeBytes("half.jpg", {whole.begin(), whole.begin() + whole.size() / 2});
    EXPECT_NE(refusal("half.jpg").find("cut short"), std::string::npos);
}

// A PNG whose header declares 60,000 x 60,000 pixels (a few hundred bytes on
// disk) is refused from its header, before anything is decoded.
TEST_F(PhotoReaderTest, APngDeclaringAHugeSizeIsRefusedFromItsHeader) {
    ASSERT_TRUE(run("convert -size 8x8 xc:red small.png"));
    writeBytes("huge.png", declaringSize(fileBytes("small.png"), 60000, 60000));
    EXPECT_NE(refusal("huge.png").find("60000 x 60000"), std::string::npos);
}

// Files cut in half of every kind, and files that are no picture: each is
// refused with a reason of its own, never by a reader that stopped.
TEST_F(PhotoReaderTest, WhatCannotBeReadIsRefusedWithAReason) {
    const std::string halves = "convert -size 256x256 plasma:fractal ";
    std::vector<std::string> files = {"cut.png", "cut.gif", "cut.webp", "cut.tiff", "cut.bmp"};
    for (const std::string& file : files) {
        ASSERT_TRUE(run(halves + "whole-" + file));
        const std::vector<std::uint8_t> whole = fileBytes("whole-" + file);
        writeBytes(file, {whole.begin(), whole.begin() + whole.size() / 2});
    }
    if (haveTool("heif-enc")) {
        ASSERT_TRUE(run(halves + "PNG24:whole.png && heif-enc whole.png -o whole.heic"));
        const std::vector<std::uint8_t> whole = fileBytes("whole.heic");
        writeBytes("cut.heic", {whole.begin(), whole.begin() + whole.size() / 2});
        files.push_back("cut.heic");
    }
    writeBytes("notes.jpg", {'n', 'o', 't', 'e', 's', '\n'});
    writeBytes("empty.png", {});
    files.insert(files.end(), {"notes.jpg", "empty.png"});
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string why = refusal(file);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(why.find("photo reader"), std::string::npos) << why;
    }
}

}  // namespace
