#include "engine/image_loader.h"
#include "engine/picture_library.h"

#include "engine/picture_decoder.h"

#include "picture_fixtures.h"
#include "tests/support/crash_test.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

using namespace fixtures;

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

class PictureFiles : public ::testing::Test {
protected:
    std::string Path(const std::string &name) const
    {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }

    std::string Write(const std::string &name, const std::string &bytes) const
    {
        WriteFile(Path(name), bytes);
        return Path(name);
    }

    // The four-quarter JPEG with an EXIF block of the given entries.
    std::string QuartersWithExif(const std::string &name, const std::vector<IfdEntry> &entries) const
    {
        const Bitmap quarters(MakeQuarters());
        return Write(name, WithExif(JpegBytes(quarters.get(), Path("scratch.jpg")), TiffBlock(entries)));
    }

    QTemporaryDir folder;
};

// --- orientation -------------------------------------------------------------------------------

struct OrientationCase {
    const char *name;
    std::uint16_t orientation;
    unsigned width, height;
    const char *quarters; // top left, top right, bottom left, bottom right
};

// The stored picture is 48 x 32: R G over B W. Worked out from the EXIF meaning of each value.
const OrientationCase kOrientations[] = {
    {"o0_unknown_value_unchanged", 0, 48, 32, "RGBW"},
    {"o1_upright", 1, 48, 32, "RGBW"},
    {"o2_mirrored_left_right", 2, 48, 32, "GRWB"},
    {"o3_turned_180", 3, 48, 32, "WBGR"},
    {"o4_mirrored_top_bottom", 4, 48, 32, "BWRG"},
    {"o5_main_diagonal_top_left_stays", 5, 32, 48, "RBGW"},
    {"o6_turned_clockwise_to_view", 6, 32, 48, "BRWG"},
    {"o7_other_diagonal_top_left_to_bottom_right", 7, 32, 48, "WGBR"},
    {"o8_turned_anticlockwise_to_view", 8, 32, 48, "GWRB"},
    {"o9_out_of_range_unchanged", 9, 48, 32, "RGBW"},
};

class Orientation : public PictureFiles, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(Orientation, LoadsUpright)
{
    const auto &c = GetParam();
    const Bitmap bitmap(LoadImageFile(QuartersWithExif("o.jpg", {OrientationEntry(c.orientation)}).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), c.width);
    EXPECT_EQ(FreeImage_GetHeight(bitmap.get()), c.height);
    EXPECT_EQ(Quarters(bitmap.get()), c.quarters);
    // The turned picture must not say "turn me" again when it is saved.
    FITAG *tag = nullptr;
    EXPECT_FALSE(FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap.get(), "Orientation", &tag));
}

INSTANTIATE_TEST_SUITE_P(AllValues, Orientation, ::testing::ValuesIn(kOrientations),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PictureFiles, OrientationNotStoredAsShortIsIgnored)
{
    const Bitmap asLong(LoadImageFile(QuartersWithExif("long.jpg", {{0x0112, 4, 1, Long(6)}}).c_str()));
    ASSERT_TRUE(asLong);
    EXPECT_EQ(FreeImage_GetWidth(asLong.get()), 48u);
    EXPECT_EQ(Quarters(asLong.get()), "RGBW");
    const Bitmap noCount(LoadImageFile(QuartersWithExif("zero.jpg", {{0x0112, 3, 0, Short(6)}}).c_str()));
    ASSERT_TRUE(noCount);
    EXPECT_EQ(Quarters(noCount.get()), "RGBW");
}

TEST_F(PictureFiles, ExifWithoutOrientationLoadsUnchanged)
{
    const Bitmap bitmap(
        LoadImageFile(QuartersWithExif("d.jpg", {{0x010E, 2, 5, std::string("Bay\0", 4) + '\0'}}).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Quarters(bitmap.get()), "RGBW");
}

TEST_F(PictureFiles, FullSizePictureTurnedBySixSwapsItsSides)
{
    const Bitmap big(MakeQuarters(4000, 3000));
    const std::string path =
        Write("big.jpg", WithExif(JpegBytes(big.get(), Path("s.jpg")), TiffBlock({OrientationEntry(6)})));
    const Bitmap bitmap(LoadImageFile(path.c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 3000u);
    EXPECT_EQ(FreeImage_GetHeight(bitmap.get()), 4000u);
    EXPECT_EQ(Quarters(bitmap.get()), "BRWG");
}

// --- previews -----------------------------------------------------------------------------------

struct PreviewCase {
    const char *name;
    const char *format; // "jpg" or "png"
    unsigned storedWidth, storedHeight;
    std::uint16_t orientation; // 0: no EXIF block
    unsigned boxWidth, boxHeight;
    unsigned width, height;         // as it comes, upright
    unsigned fullWidth, fullHeight; // upright at full scale
    const char *quarters;
};

// Each side must cover the longer side of the box, as the picture may be turned; libjpeg rounds a
// scaled side up, so 1705 / 8 gives 214.
const PreviewCase kPreviews[] = {
    {"eighth_covers_the_box", "jpg", 2400, 1800, 0, 214, 160, 300, 225, 2400, 1800, "RGBW"},
    {"eighth_just_covers_the_longer_box_side", "jpg", 1705, 1705, 0, 214, 160, 214, 214, 1705, 1705, "RGBW"},
    {"one_pixel_less_takes_a_quarter", "jpg", 1704, 1704, 0, 214, 160, 426, 426, 1704, 1704, "RGBW"},
    {"shorter_side_decides", "jpg", 1800, 1350, 0, 214, 160, 450, 338, 1800, 1350, "RGBW"},
    {"turned_by_six_covers_the_box_turned", "jpg", 2000, 1500, 6, 214, 160, 375, 500, 1500, 2000, "BRWG"},
    {"larger_box_takes_a_half", "jpg", 1800, 1350, 0, 600, 400, 900, 675, 1800, 1350, "RGBW"},
    {"too_small_to_reduce", "jpg", 400, 300, 0, 214, 160, 400, 300, 400, 300, "RGBW"},
    {"no_box_is_full_size", "jpg", 1800, 1350, 0, 0, 0, 1800, 1350, 1800, 1350, "RGBW"},
    {"other_formats_at_full_size", "png", 1800, 1350, 0, 214, 160, 1800, 1350, 1800, 1350, "RGBW"},
};

class Preview : public PictureFiles, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(Preview, CoversTheBoxUprightAndKnowsItsFullSize)
{
    const auto &c = GetParam();
    const Bitmap quarters(MakeQuarters(static_cast<int>(c.storedWidth), static_cast<int>(c.storedHeight)));
    std::string path = Path(std::string("p.") + c.format);
    if (std::string(c.format) == "png") {
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, quarters.get(), path.c_str(), PNG_Z_BEST_SPEED));
    } else {
        const std::string jpeg = JpegBytes(quarters.get(), Path("s.jpg"));
        Write("p.jpg", c.orientation ? WithExif(jpeg, TiffBlock({OrientationEntry(c.orientation)})) : jpeg);
    }
    unsigned fullWidth = 1, fullHeight = 1;
    const Bitmap preview(LoadPreviewFile(path.c_str(), c.boxWidth, c.boxHeight, fullWidth, fullHeight));
    ASSERT_TRUE(preview);
    EXPECT_EQ(FreeImage_GetWidth(preview.get()), c.width);
    EXPECT_EQ(FreeImage_GetHeight(preview.get()), c.height);
    EXPECT_EQ(fullWidth, c.fullWidth);
    EXPECT_EQ(fullHeight, c.fullHeight);
    EXPECT_EQ(Quarters(preview.get()), c.quarters);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Preview, ::testing::ValuesIn(kPreviews),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PictureFiles, PreviewOfWhatCannotBeLoadedIsNullWithoutASize)
{
    const Bitmap big(MakeQuarters(1800, 1350));
    const std::string jpeg = JpegBytes(big.get(), Path("s.jpg"));
    // Cut before the first scan: the header is there, the picture is not.
    const std::string header = Write("header-only.jpg", jpeg.substr(0, jpeg.find("\xFF\xDA")));
    for (const std::string &path : {header, Write("text.jpg", "no picture"), Path("missing.jpg")}) {
        SCOPED_TRACE(path);
        unsigned fullWidth = 1, fullHeight = 1;
        EXPECT_EQ(LoadPreviewFile(path.c_str(), 214, 160, fullWidth, fullHeight), nullptr);
        EXPECT_EQ(fullWidth, 0u);
        EXPECT_EQ(fullHeight, 0u);
        EXPECT_EQ(LoadImageFile(path.c_str()), nullptr) << "the full-size path gives the same answer";
    }
}

TEST(ApplyExifOrientation, MirrorsInPlaceAndTurnsIntoANewBitmap)
{
    const auto withOrientation = [](std::uint16_t value) {
        FIBITMAP *bitmap = MakeQuarters();
        FITAG *tag = FreeImage_CreateTag();
        FreeImage_SetTagKey(tag, "Orientation");
        FreeImage_SetTagType(tag, FIDT_SHORT);
        FreeImage_SetTagCount(tag, 1);
        FreeImage_SetTagLength(tag, 2);
        FreeImage_SetTagValue(tag, &value);
        FreeImage_SetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", tag);
        FreeImage_DeleteTag(tag);
        return bitmap;
    };
    const Bitmap mirrored(withOrientation(2));
    EXPECT_EQ(ApplyExifOrientation(mirrored.get()), mirrored.get());
    EXPECT_EQ(Quarters(mirrored.get()), "GRWB");

    const Bitmap original(withOrientation(8));
    const Bitmap turned(ApplyExifOrientation(original.get()));
    ASSERT_TRUE(turned);
    EXPECT_NE(turned.get(), original.get());
    EXPECT_EQ(Quarters(turned.get()), "GWRB");
    EXPECT_EQ(Quarters(original.get()), "RGBW");

    EXPECT_EQ(ApplyExifOrientation(nullptr), nullptr);
}

// --- metadata ----------------------------------------------------------------------------------

TEST(Captions, SurviveWithTheirTextInUtf8)
{
    // Made with exiftool: COM "Beach at dawn", EXIF ImageDescription in UTF-8, IPTC
    // Caption-Abstract "Café at noon" in ISO-8859-1 (exiftool's default), stored without a NUL.
    const Bitmap bitmap(LoadImageFile(GALVIZER_TEST_DATA "/captions-utf8-exif-latin1-iptc.jpg"));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(PictureLibrary::ReadCaptionTag(bitmap.get(), FIMD_COMMENTS, "Comment"), "Beach at dawn");
    EXPECT_EQ(PictureLibrary::ReadCaptionTag(bitmap.get(), FIMD_EXIF_MAIN, "ImageDescription"),
              "Sunrise \xC3\xBC"
              "ber the bay");
    EXPECT_EQ(PictureLibrary::ReadCaptionTag(bitmap.get(), FIMD_IPTC, "Caption-Abstract"),
              "Caf\xC3\xA9 at noon");
    // Only the three captions came across, one per model.
    EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, bitmap.get()), 1u);
    EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_IPTC, bitmap.get()), 1u);
    EXPECT_EQ(FirstMetadataModel(bitmap.get(), 0), FIMD_COMMENTS);
    EXPECT_EQ(FirstMetadataModel(bitmap.get(), 1), FIMD_EXIF_MAIN);
    EXPECT_EQ(FirstMetadataModel(bitmap.get(), 2), FIMD_IPTC);
    EXPECT_EQ(FirstMetadataModel(bitmap.get(), 7), FIMD_CUSTOM);
}

TEST(Captions, WithoutUtf8AreReadAsWindows1252)
{
    // Made with exiftool: IPTC Caption-Abstract "“Harbour” – noon €5" and COM "“Beach” – dawn", both
    // in Windows-1252 bytes, with no character-set marker.
    const Bitmap bitmap(LoadImageFile(GALVIZER_TEST_DATA "/captions-cp1252-16x12.jpg"));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(PictureLibrary::ReadCaptionTag(bitmap.get(), FIMD_IPTC, "Caption-Abstract"),
              "\xE2\x80\x9CHarbour\xE2\x80\x9D \xE2\x80\x93 noon \xE2\x82\xAC"
              "5");
    EXPECT_EQ(PictureLibrary::ReadCaptionTag(bitmap.get(), FIMD_COMMENTS, "Comment"),
              "\xE2\x80\x9C"
              "Beach\xE2\x80\x9D \xE2\x80\x93 dawn");
}

TEST_F(PictureFiles, PictureWithoutCaptionsHasNoMetadata)
{
    const Bitmap bitmap(LoadImageFile(QuartersWithExif("o.jpg", {OrientationEntry(3)}).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FirstMetadataModel(bitmap.get(), 0), FIMD_CUSTOM);
    EXPECT_EQ(PictureLibrary::ReadCaptionTag(bitmap.get(), FIMD_COMMENTS, "Comment"), std::nullopt);
}

TEST(FirstMetadataModel, NullBitmapOrEndModelAnswersTen)
{
    EXPECT_EQ(FirstMetadataModel(nullptr, 0), 10);
    const Bitmap bitmap(MakeQuarters());
    PictureLibrary::WriteCaptionTag(bitmap.get(), FIMD_COMMENTS, "Comment", "x");
    EXPECT_EQ(FirstMetadataModel(bitmap.get(), 10), 10);
    EXPECT_EQ(FirstMetadataModel(bitmap.get(), 11), 10);
    EXPECT_EQ(FirstMetadataModel(bitmap.get(), 0), 0);
}

TEST(ToUtf8, KeepsUtf8AndReadsTheRestAsWindows1252)
{
    EXPECT_EQ(PictureLibrary::ToUtf8("plain"), "plain");
    EXPECT_EQ(PictureLibrary::ToUtf8("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(PictureLibrary::ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(PictureLibrary::ToUtf8("\xC3"), "\xC3\x83");                             // cut sequence
    EXPECT_EQ(PictureLibrary::ToUtf8("\xC0\xAF"), "\xC3\x80\xC2\xAF");                 // overlong "/"
    EXPECT_EQ(PictureLibrary::ToUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC"); // surrogate
    EXPECT_EQ(PictureLibrary::ToUtf8("\xF0\x9F\x93\xB7"), "\xF0\x9F\x93\xB7");         // camera emoji
    // Quotes, dashes and the euro sign, not C1 controls; the unassigned 0x81 is a replacement character.
    EXPECT_EQ(PictureLibrary::ToUtf8("\x93"
                                     "A\x94 \x96 \x97 \x85 \x80 \x81 \x9F"),
              "\xE2\x80\x9C"
              "A\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\x94 \xE2\x80\xA6 \xE2\x82\xAC \xEF\xBF\xBD \xC5\xB8");
}

// --- formats and damaged files -----------------------------------------------------------------

TEST_F(PictureFiles, FormatFromContentsElseFromTheName)
{
    const Bitmap quarters(MakeQuarters());
    FreeImage_Save(FIF_PNG, quarters.get(), Path("png-with-jpg-extension.jpg").c_str(), 0);
    const Bitmap png(LoadImageFile(Path("png-with-jpg-extension.jpg").c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(Quarters(png.get()), "RGBW"); // lossless: the PNG decoder read it

    // A footer-less TGA whose colour map fields fail the library's content test, 2 x 1 red.
    const std::string tga = std::string("\0\x01\x02\0\0\0\0\x18\0\0\0\0\x02\0\x01\0\x18\0", 18)
                            + std::string("\0\0\xFF\0\0\xFF", 6);
    ASSERT_EQ(FreeImage_GetFileType(Write("odd.tga", tga).c_str(), 0), FIF_UNKNOWN);
    const Bitmap byName(LoadImageFile(Path("odd.tga").c_str()));
    ASSERT_TRUE(byName);
    EXPECT_EQ(FreeImage_GetWidth(byName.get()), 2u);
    EXPECT_EQ(LoadImageFile(Write("odd.dat", tga).c_str()), nullptr);
}

// --- BMPs with the newer info headers ---------------------------------------------------------

// Rows of `rowBytes` bytes numbered from 1 up, padded to 4 bytes.
std::string Rows(int rows, int rowBytes, std::uint8_t step = 29)
{
    std::string bits;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < rowBytes; ++x)
            bits += static_cast<char>(1 + step * (y * rowBytes + x));
        bits += std::string((4 - rowBytes % 4) % 4, '\0');
    }
    return bits;
}

const std::array<std::uint32_t, 4> kArgbMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
const std::array<std::uint32_t, 4> kXrgbMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0};

struct NewerBmpCase {
    const char *name;
    BmpPicture picture;
    int topLeftAlpha; // -1: not a 32-bit picture
};

const NewerBmpCase kNewerBmps[] = {
    {"rgb24", {3, 2, 24, 0, {}, {}, Rows(2, 9)}, -1},
    {"argb32_alpha_mask", {3, 2, 32, 3, kArgbMasks, {}, Rows(2, 12, 64)}, 0xC1},
    {"xrgb32_padding_without_alpha",
     {3,
      2,
      32,
      3,
      {0xFF0000, 0xFF00, 0xFF, 0},
      {},
      [] {
          std::string bits = Rows(2, 12);
          for (std::size_t i = 3; i < bits.size(); i += 4)
              bits[i] = 0;
          return bits;
      }()},
     0xFF},
    {"rgb565", {3, 2, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, {}, Rows(2, 6)}, -1},
    {"palette8",
     {3,
      2,
      8,
      0,
      {},
      std::string("\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0\x80\x80\x80\0", 16),
      std::string("\0\x01\x02\0\x03\x02\x01\0", 8)},
     -1},
    {"top_down24", {3, -2, 24, 0, {}, {}, Rows(2, 9)}, -1},
};

struct NewerBmpRow {
    NewerBmpCase bmp;
    std::uint32_t headerBytes;
};

class NewerBmpHeader : public PictureFiles, public ::testing::WithParamInterface<NewerBmpRow> {};

TEST_P(NewerBmpHeader, GivesThePixelsOfTheFortyByteHeader)
{
    const NewerBmpCase &c = GetParam().bmp;
    const Bitmap basic(LoadImageFile(Write("basic.bmp", BmpFile(c.picture, 40)).c_str()));
    const std::string newer = Write("newer.bmp", BmpFile(c.picture, GetParam().headerBytes));
    ASSERT_EQ(FreeImage_Load(FIF_BMP, newer.c_str(), 0), nullptr); // the library alone refuses it
    const Bitmap loaded(LoadImageFile(newer.c_str()));
    ASSERT_TRUE(basic);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(FreeImage_GetWidth(loaded.get()), 3u);
    ASSERT_EQ(FreeImage_GetHeight(loaded.get()), 2u);
    ASSERT_EQ(FreeImage_GetBPP(loaded.get()), FreeImage_GetBPP(basic.get()));
    ASSERT_EQ(FreeImage_GetPitch(loaded.get()), FreeImage_GetPitch(basic.get()));
    const auto bits = [](FIBITMAP *bitmap) {
        return std::string(reinterpret_cast<const char *>(FreeImage_GetBits(bitmap)),
                           FreeImage_GetPitch(bitmap) * FreeImage_GetHeight(bitmap));
    };
    EXPECT_EQ(bits(loaded.get()), bits(basic.get()));
    EXPECT_EQ(FreeImage_GetRedMask(loaded.get()), FreeImage_GetRedMask(basic.get()));
    EXPECT_EQ(FreeImage_GetGreenMask(loaded.get()), FreeImage_GetGreenMask(basic.get()));
    EXPECT_EQ(FreeImage_GetBlueMask(loaded.get()), FreeImage_GetBlueMask(basic.get()));
    const unsigned colours = FreeImage_GetColorsUsed(loaded.get());
    ASSERT_EQ(colours, FreeImage_GetColorsUsed(basic.get()));
    if (colours > 0) {
        EXPECT_EQ(std::memcmp(FreeImage_GetPalette(loaded.get()), FreeImage_GetPalette(basic.get()),
                              colours * sizeof(RGBQUAD)),
                  0);
    }
    if (c.topLeftAlpha >= 0) { // the alpha of the mask kept, the padding of the other made opaque
        RGBQUAD topLeft{};
        ASSERT_TRUE(FreeImage_GetPixelColor(loaded.get(), 0, 1, &topLeft));
        EXPECT_EQ(topLeft.rgbReserved, c.topLeftAlpha);
    }
}

std::vector<NewerBmpRow> NewerBmpRows()
{
    std::vector<NewerBmpRow> rows;
    for (const NewerBmpCase &bmp : kNewerBmps)
        for (const std::uint32_t headerBytes : {52U, 56U, 108U, 124U})
            rows.push_back({bmp, headerBytes});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Pictures, NewerBmpHeader, ::testing::ValuesIn(NewerBmpRows()), [](const auto &info) {
    const std::uint32_t headerBytes = info.param.headerBytes;
    return std::string(info.param.bmp.name)
           + (headerBytes == 108   ? "_v4"
              : headerBytes == 124 ? "_v5"
                                   : "_" + std::to_string(headerBytes) + "_byte_header");
});

// A V5 BMP of 3 x 2 pixels of 8 bits with its offsets or its end changed.
std::string DamagedV5(const std::function<void(std::string &)> &damage)
{
    std::string file = BmpFile(kNewerBmps[4].picture, 124);
    damage(file);
    return file;
}

struct DamagedCase {
    const char *name;
    std::string bytes;
};

class Damaged : public PictureFiles, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(Damaged, LoadsAsNull)
{
    EXPECT_EQ(LoadImageFile(Write(GetParam().name, GetParam().bytes).c_str()), nullptr);
}

const DamagedCase kDamaged[] = {
    {"empty.jpg", ""},
    {"text-named.png", "this is no picture at all"},
    {"no-extension", "GIF8"},
    {"png-signature-only.png", "\x89PNG\r\n\x1A\n"},
    {"zero-width.bmp", Bmp(0, 16, 24, 0, std::string(48, '\0'))},
    {"v5-pixels-inside-its-header.bmp", DamagedV5([](std::string &f) { f[10] = 100; })},
    {"v5-pixels-past-its-end.bmp", DamagedV5([](std::string &f) { f[12] = 1; })},
    {"v5-cut-in-its-header.bmp", DamagedV5([](std::string &f) { f.resize(80); })},
    {"v5-palette-of-1000-colours.bmp", DamagedV5([](std::string &f) { f.replace(46, 2, "\xE8\x03"); })},
    // Uncompressed pixel data shorter than the rows need.
    {"10000x10000-in-138-bytes.bmp", Bmp(10000, 10000, 24, 0, std::string(84, '\0'))},
    {"a-byte-short.bmp", Bmp(3, 2, 24, 0, std::string(12 + 8, '\x40'))},
    {"v5-argb-a-row-short.bmp", BmpFile({3, 2, 32, 3, kArgbMasks, {}, std::string(12, '\x40')}, 108)},
    // Formats the library reads but the program refuses: their loaders crash on damaged files.
    {"bits.xbm", "#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n0x01 };\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, Damaged, ::testing::ValuesIn(kDamaged), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

// --- BMPs in forms the library reads wrongly or not at all --------------------------------------

struct BmpPixelsCase {
    const char *name;
    std::string file;
    // Each pixel as blue, green, red, alpha, rows in the order the bitmap keeps them (bottom up).
    std::vector<RGBQUAD> pixels;
};

// An RLE8 picture of 2 x 2 as ImageMagick writes it: every row, the last one too, ends in end
// of line, and end of bitmap follows. Colours: 0 blue, 1 red, 2 green.
const std::string kMagickRle = std::string("\x02\x01\0\0\x01\x00\x01\x02\0\0\0\x01", 12);
const std::string kThreeColours = std::string("\xFF\0\0\0\0\0\xFF\0\0\xFF\0\0", 12);

// 32 x 6 in RLE8 of one-pixel runs in the even columns with a move of one pixel (0 2 1 0) between
// them: 94 bytes a row, more than two a pixel. The odd columns, moved over, keep colour 0 (the
// bitmap starts cleared). With `endOfLine` the last row too ends in end of line before the end of
// the bitmap.
BmpPixelsCase OnePixelRunsBetweenMoves(const char *name, bool endOfLine)
{
    const auto colour = [](int index) {
        return RGBQUAD{static_cast<BYTE>(index), static_cast<BYTE>(255 - index), static_cast<BYTE>(index * 3),
                       0};
    };
    std::string palette, codes;
    for (int i = 0; i < 256; ++i)
        palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 3), '\0'};
    std::vector<RGBQUAD> pixels;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 32; x += 2) {
            const int index = 1 + x / 2 + 16 * y;
            codes += {'\x01', static_cast<char>(index)};
            if (x < 30)
                codes += std::string("\0\x02\x01\0", 4);
            pixels.push_back(colour(index));
            pixels.push_back(colour(0));
        }
        if (y < 5 || endOfLine)
            codes += std::string(2, '\0');
    }
    codes += std::string("\0\x01", 2);
    return {name, BmpFile({32, 6, 8, 1, {}, palette, codes}, 40), pixels};
}

const BmpPixelsCase kBmpPixels[] = {
    // 0x8F3C: alpha 8, red F, green 3, blue C; each 4-bit level is 17 steps of 8 bits.
    {"v5_argb4444",
     BmpFile({2, 1, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, LittleFields(2, {0x8F3C, 0x1234})}, 124),
     {{204, 51, 255, 136}, {68, 51, 34, 17}}},
    {"v4_a8b8g8r8",
     BmpFile(
         {2, 1, 32, 3, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {}, LittleFields(4, {0x80112233, 0xFF0000FF})},
         108),
     {{0x11, 0x22, 0x33, 0x80}, {0, 0, 0xFF, 0xFF}}},
    {"v5_r8g8b8a8",
     BmpFile(
         {2, 1, 32, 3, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {}, LittleFields(4, {0x11223380, 0xFF0000FF})},
         124),
     {{0x33, 0x22, 0x11, 0x80}, {0, 0, 0xFF, 0xFF}}},
    // 0xFE01: alpha 1, red 31, green 16 (16 * 255 / 31 = 131.6), blue 1 (8.2).
    {"v5_argb1555",
     BmpFile({2, 1, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, LittleFields(2, {0xFE01, 0x7FFF})}, 124),
     {{8, 132, 255, 255}, {255, 255, 255, 0}}},
    {"alpha_bit_fields_argb1555",
     BmpFile({2, 1, 16, 6, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, LittleFields(2, {0xFE01, 0x7FFF})}, 40),
     {{8, 132, 255, 255}, {255, 255, 255, 0}}},
    {"rgb444",
     BmpFile({2, 1, 16, 3, {0x0F00, 0x00F0, 0x000F, 0}, {}, LittleFields(2, {0x0F00, 0x0123})}, 40),
     {{0, 0, 255, 255}, {51, 34, 17, 255}}},
    // Stored top down: the bitmap's bottom row is the file's second.
    {"top_down_r8g8b8a8",
     BmpFile(
         {1, -2, 32, 3, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {}, LittleFields(4, {0x112233FF, 0x445566FF})},
         124),
     {{0x66, 0x55, 0x44, 0xFF}, {0x33, 0x22, 0x11, 0xFF}}},
    {"magick_rle8",
     BmpFile({2, 2, 8, 1, {}, kThreeColours, kMagickRle}, 40),
     {{0, 0, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}}},
    {"magick_rle8_v5",
     BmpFile({2, 2, 8, 1, {}, kThreeColours, kMagickRle}, 124),
     {{0, 0, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}}},
    OnePixelRunsBetweenMoves("rle8_one_pixel_runs_between_moves", false),
    OnePixelRunsBetweenMoves("rle8_one_pixel_runs_between_moves_end_of_line_last", true),
};

class BmpPixels : public PictureFiles, public ::testing::WithParamInterface<BmpPixelsCase> {};

TEST_P(BmpPixels, ComeOutAsTheFileMeansThem)
{
    const BmpPixelsCase &c = GetParam();
    const Bitmap loaded(LoadImageFile(Write("picture.bmp", c.file).c_str()));
    ASSERT_TRUE(loaded);
    const unsigned width = FreeImage_GetWidth(loaded.get()), height = FreeImage_GetHeight(loaded.get());
    ASSERT_EQ(width * height, c.pixels.size());
    const bool palette = FreeImage_GetBPP(loaded.get()) <= 8;
    for (unsigned i = 0; i < c.pixels.size(); ++i) {
        RGBQUAD got{};
        if (palette) {
            BYTE index = 0;
            ASSERT_TRUE(FreeImage_GetPixelIndex(loaded.get(), i % width, i / width, &index));
            got = FreeImage_GetPalette(loaded.get())[index];
        } else {
            ASSERT_EQ(FreeImage_GetBPP(loaded.get()), 32u);
            ASSERT_TRUE(FreeImage_GetPixelColor(loaded.get(), i % width, i / width, &got));
        }
        const RGBQUAD &want = c.pixels[i];
        EXPECT_EQ(std::vector<int>({got.rgbBlue, got.rgbGreen, got.rgbRed, got.rgbReserved}),
                  std::vector<int>({want.rgbBlue, want.rgbGreen, want.rgbRed, want.rgbReserved}))
            << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BmpPixels, ::testing::ValuesIn(kBmpPixels),
                         [](const auto &info) { return std::string(info.param.name); });

// --- pictures read a few bytes at a time ---------------------------------------------------------

// 3000 x 2000 as RLE8 of single-pixel runs, as ImageMagick ends it: 12 MB.
std::string BigRle8()
{
    std::string codes;
    codes.reserve(2 * 3001 * 2000 + 2);
    for (int y = 0; y < 2000; ++y) {
        for (int x = 0; x < 3000; ++x)
            codes += {'\x01', static_cast<char>((x * 7 + y) & 0xFF)};
        codes += std::string(2, '\0');
    }
    codes += std::string("\0\x01", 2);
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 3), '\0'};
    return BmpFile({3000, 2000, 8, 1, {}, palette, codes}, 40);
}

// 2000 x 1500 grey as numbers in text: 9 MB that the library reads a character at a time.
std::string BigTextPgm()
{
    std::string text = "P2\n2000 1500\n255\n";
    text.reserve(9'000'000);
    for (int i = 0; i < 2000 * 1500; ++i)
        text += std::to_string(100 + i % 100) + ((i + 1) % 2000 ? " " : "\n");
    return text;
}

struct BigCase {
    const char *name;
    std::string (*make)();
    unsigned width, height;
};

const BigCase kBig[] = {{"rle8.bmp", BigRle8, 3000, 2000}, {"text.pgm", BigTextPgm, 2000, 1500}};

class ReadInSmallPieces : public PictureFiles, public ::testing::WithParamInterface<BigCase> {};

TEST_P(ReadInSmallPieces, LoadsWithinAFewSeconds)
{
    const std::string path = Write(GetParam().name, GetParam().make());
    const auto start = std::chrono::steady_clock::now();
    const Bitmap loaded(LoadImageFile(path.c_str()));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(FreeImage_GetWidth(loaded.get()), GetParam().width);
    EXPECT_EQ(FreeImage_GetHeight(loaded.get()), GetParam().height);
    // Read a byte per system call, each took tens of seconds.
    EXPECT_LT(took, std::chrono::seconds(8 * sanitizers::kTimeScale));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadInSmallPieces, ::testing::ValuesIn(kBig), [](const auto &info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

// --- alpha as the file declares it -------------------------------------------------------------

// A 2 x 2 TGA of 32 bits whose descriptor gives `alphaBits`; every pixel blue, green, red, alpha.
std::string Tga(int alphaBits, RGBQUAD pixel)
{
    std::string tga = std::string("\0\0\x02", 3) + std::string(9, '\0') + Le16(2) + Le16(2);
    tga += {'\x20', static_cast<char>(alphaBits)};
    for (int i = 0; i < 4; ++i)
        tga += {static_cast<char>(pixel.rgbBlue), static_cast<char>(pixel.rgbGreen),
                static_cast<char>(pixel.rgbRed), static_cast<char>(pixel.rgbReserved)};
    return tga;
}

// A 2 x 2 TIFF of 8-bit red, green, blue and an extra sample; `extraSample` is the ExtraSamples
// value, -1 for a file without the tag.
std::string RgbaTiff(bool bigEndian, int extraSample, RGBQUAD pixel)
{
    const auto put = [bigEndian](std::string &out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * (bigEndian ? bytes - 1 - i : i))) & 0xFF);
    };
    std::string tiff = bigEndian ? "MM" : "II";
    put(tiff, 42, 2);
    put(tiff, 8 + 16, 4); // the directory follows the pixels
    for (int i = 0; i < 4; ++i)
        tiff += {static_cast<char>(pixel.rgbRed), static_cast<char>(pixel.rgbGreen),
                 static_cast<char>(pixel.rgbBlue), static_cast<char>(pixel.rgbReserved)};
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    std::vector<Entry> entries = {{256, 3, 1, 2},  {257, 3, 1, 2}, {258, 3, 4, 0}, {259, 3, 1, 1},
                                  {262, 3, 1, 2},  {273, 4, 1, 8}, {277, 3, 1, 4}, {278, 3, 1, 2},
                                  {279, 4, 1, 16}, {284, 3, 1, 1}};
    if (extraSample >= 0)
        entries.push_back({338, 3, 1, static_cast<std::uint32_t>(extraSample)});
    const auto bitsAt = static_cast<std::uint32_t>(24 + 2 + 12 * entries.size() + 4);
    entries[2].value = bitsAt;
    put(tiff, static_cast<std::uint32_t>(entries.size()), 2);
    for (const Entry &e : entries) {
        put(tiff, e.tag, 2);
        put(tiff, e.type, 2);
        put(tiff, e.count, 4);
        if (e.type == 3 && e.count == 1) {
            put(tiff, e.value, 2);
            put(tiff, 0, 2);
        } else {
            put(tiff, e.value, 4);
        }
    }
    put(tiff, 0, 4);
    for (int i = 0; i < 4; ++i)
        put(tiff, 8, 2);
    return tiff;
}

struct AlphaCase {
    const char *name;
    std::string file;
    BYTE red, green, blue; // shown on white
};

// Every pixel is red 10, green 20, blue 30 with 127 in its fourth byte; as alpha, on white that is
// (c * 127 + 255 * 128) / 255 rounded: 133, 138, 143. As premultiplied colour (associated alpha)
// it is c + 255 - 127: 138, 148, 158.
constexpr RGBQUAD kHalf{30, 20, 10, 127};
constexpr RGBQUAD kPadded{30, 20, 10, 0};

// 2 x 2 pixels of 5-6-5 bits: red 31 of 31, green 42 of 63, blue 0 are 255, 170, 0.
BmpPicture Rgb565Orange()
{
    return {2, 2, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, {}, LittleFields(2, {0xFD40, 0xFD40, 0xFD40, 0xFD40})};
}

// 2 x 2 pixels of 32 bits, red 10, green 20, blue 30 and `top` in the top byte, with these masks.
BmpPicture Bgrx32(std::array<std::uint32_t, 4> masks, std::uint32_t top)
{
    const std::uint32_t pixel = top << 24 | 0x0A141E;
    return {2, 2, 32, 3, masks, {}, LittleFields(4, {pixel, pixel, pixel, pixel})};
}

const AlphaCase kAlpha[] = {
    {"tga_without_alpha_bits.tga", Tga(0, kHalf), 10, 20, 30},
    {"tga_with_8_alpha_bits.tga", Tga(8, kHalf), 133, 138, 143},
    {"tiff_extra_sample_unspecified.tif", RgbaTiff(true, 0, kHalf), 10, 20, 30},
    {"tiff_extra_sample_unspecified_little_endian.tif", RgbaTiff(false, 0, kHalf), 10, 20, 30},
    {"tiff_extra_sample_unassociated_alpha.tif", RgbaTiff(false, 2, kHalf), 133, 138, 143},
    // Associated alpha: the colour is premultiplied, c + 255 - a on white.
    {"tiff_extra_sample_associated_alpha.tif", RgbaTiff(false, 1, kHalf), 138, 148, 158},
    {"tiff_associated_red_200_at_half_alpha.tif", RgbaTiff(true, 1, {0, 0, 100, 128}), 227, 127, 127},
    {"tiff_associated_transparent.tif", RgbaTiff(false, 1, {0, 0, 0, 0}), 255, 255, 255},
    {"tiff_associated_opaque.tif", RgbaTiff(false, 1, {30, 20, 10, 255}), 10, 20, 30},
    {"tiff_associated_colour_above_its_alpha.tif", RgbaTiff(false, 1, {0, 20, 200, 100}), 255, 175, 155},
    // Without the tag the file does not say: a fourth byte of 0 everywhere is no alpha.
    {"tiff_without_extra_samples_zeros.tif", RgbaTiff(true, -1, kPadded), 10, 20, 30},
    {"tiff_without_extra_samples.tif", RgbaTiff(true, -1, kHalf), 133, 138, 143},
    {"bmp_32_bits_zeros.bmp",
     BmpFile({2, 2, 32, 0, {}, {}, LittleFields(4, {0x0A141E, 0x0A141E, 0x0A141E, 0x0A141E})}, 40), 10, 20,
     30},
    {"bmp_56_byte_header_rgb565.bmp", BmpFile(Rgb565Orange(), 56), 255, 170, 0},
    {"bmp_52_byte_header_rgb565.bmp", BmpFile(Rgb565Orange(), 52), 255, 170, 0},
    {"bmp_56_byte_header_argb_alpha_mask.bmp", BmpFile(Bgrx32(kArgbMasks, 0x7F), 56), 133, 138, 143},
    {"bmp_56_byte_header_no_alpha_mask.bmp", BmpFile(Bgrx32(kXrgbMasks, 0x7F), 56), 10, 20, 30},
    // The 52-byte header has no alpha mask: as with the 40-byte one, a fourth byte not 0 is alpha.
    {"bmp_52_byte_header_fourth_byte_zeros.bmp", BmpFile(Bgrx32(kXrgbMasks, 0), 52), 10, 20, 30},
    {"bmp_52_byte_header_fourth_byte.bmp", BmpFile(Bgrx32(kXrgbMasks, 0x7F), 52), 133, 138, 143},
    {"bmp_32_bits_with_a_fourth_byte.bmp",
     BmpFile({2, 2, 32, 0, {}, {}, LittleFields(4, {0x7F0A141E, 0x7F0A141E, 0x7F0A141E, 0x7F0A141E})}, 40),
     133, 138, 143},
};

class DeclaredAlpha : public PictureFiles, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(DeclaredAlpha, DecidesHowThePictureShowsOnWhite)
{
    const AlphaCase &c = GetParam();
    const Bitmap loaded(LoadImageFile(Write(c.name, c.file).c_str()));
    ASSERT_TRUE(loaded);
    const Bitmap shown(PictureLibrary::ConvertTo24BitsOnWhite(loaded.get()));
    ASSERT_TRUE(shown);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 2; ++x) {
            RGBQUAD got{};
            ASSERT_TRUE(FreeImage_GetPixelColor(shown.get(), x, y, &got));
            EXPECT_EQ(std::vector<int>({got.rgbRed, got.rgbGreen, got.rgbBlue}),
                      std::vector<int>({c.red, c.green, c.blue}))
                << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Files, DeclaredAlpha, ::testing::ValuesIn(kAlpha), [](const auto &info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

TEST_F(PictureFiles, RefusedFormatWouldLoadInProcess)
{
    // Shows that the XBM row above is refused by the program, not by the library.
    const std::string path =
        Write("bits.xbm", "#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n0x01 };\n");
    const Bitmap direct(FreeImage_Load(FIF_XBM, path.c_str(), 0));
    EXPECT_TRUE(direct);
}

TEST_F(PictureFiles, TruncatedJpegKeepsWhatTheLibraryRecovers)
{
    const Bitmap quarters(MakeQuarters(64, 64));
    const std::string whole = JpegBytes(quarters.get(), Path("s.jpg"));
    // Cut halfway through the entropy-coded data that follows the start-of-scan marker.
    const std::size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    const std::string cut = whole.substr(0, scan + (whole.size() - scan) / 2);
    const Bitmap half(LoadImageFile(Write("truncated-half.jpg", cut).c_str()));
    ASSERT_TRUE(half);
    EXPECT_EQ(FreeImage_GetWidth(half.get()), 64u);
    EXPECT_EQ(QuarterAt(half.get(), 0, 0), Red); // the first rows arrived
    EXPECT_EQ(LoadImageFile(Write("truncated-header.jpg", whole.substr(0, 20)).c_str()), nullptr);
}

// An EXIF block with the caption "abc" whose IFD1 gives `thumbnail` as its JPEG-compressed
// thumbnail.
std::string ExifWithThumbnail(const std::string &thumbnail)
{
    std::string tiff = TiffBlock({{0x010E, 2, 4, std::string("abc", 4)}}); // ImageDescription
    const auto ifd1 = static_cast<std::uint32_t>(tiff.size());
    tiff.replace(8 + 2 + 12, 4, Long(ifd1)); // IFD0's next-IFD offset
    PutBig(tiff, 3, 2);
    for (const auto &[tag, type, value] :
         {std::tuple{0x0103, 3, 6U << 16}, std::tuple{0x0201, 4, ifd1 + 2 + 3 * 12 + 4},
          std::tuple{0x0202, 4, static_cast<std::uint32_t>(thumbnail.size())}}) {
        PutBig(tiff, static_cast<std::uint32_t>(tag), 2);
        PutBig(tiff, static_cast<std::uint32_t>(type), 2);
        PutBig(tiff, 1, 4);
        PutBig(tiff, value, 4);
    }
    PutBig(tiff, 0, 4);
    return tiff + thumbnail;
}

struct ComplaintCase {
    const char *name;
    std::function<std::string(const std::string &whole)> damage; // of the quarters as a JPEG
    const char *note;                                            // what the picture carries; null: none
};

const ComplaintCase kComplaints[] = {
    {"whole", [](const std::string &whole) { return whole; }, nullptr},
    {"cut_in_its_coded_data",
     [](const std::string &whole) {
         const std::size_t scan = whole.find("\xFF\xDA");
         return whole.substr(0, scan + (whole.size() - scan) / 2);
     },
     "Premature end of JPEG file"},
    {"bytes_before_its_scan",
     [](const std::string &whole) {
         const std::size_t scan = whole.find("\xFF\xDA");
         return whole.substr(0, scan) + "abc" + whole.substr(scan);
     },
     "Corrupt JPEG data: 3 extraneous bytes before marker 0xda"},
    {"whole_with_a_broken_exif_thumbnail",
     [](const std::string &whole) { return WithExif(whole, ExifWithThumbnail("<Dthis is no JPEG")); },
     nullptr},
    // A thumbnail cut short is no damage to the picture around it.
    {"whole_with_a_cut_exif_thumbnail",
     [](const std::string &whole) {
         return WithExif(whole, ExifWithThumbnail(whole.substr(0, whole.size() / 2)));
     },
     nullptr},
    {"whole_with_a_cut_jfxx_thumbnail",
     [](const std::string &whole) { return WithJfxxThumbnail(whole, whole.substr(0, whole.size() / 2)); },
     nullptr},
};

class Complaint : public PictureFiles, public ::testing::WithParamInterface<ComplaintCase> {};

// The decoder passes on what the library said of a picture it loaded all the same.
TEST_P(Complaint, OfTheLibraryIsCarriedByThePicture)
{
    const Bitmap quarters(MakeQuarters(64, 64));
    const std::string path =
        Write("picture.jpg", GetParam().damage(JpegBytes(quarters.get(), Path("s.jpg"))));
    const Bitmap loaded(LoadImageFile(path.c_str()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(QuarterAt(loaded.get(), 0, 0), Red);
    const auto &damage = PictureLibrary::kDamageTag;
    const std::optional<std::string> note =
        PictureLibrary::ReadCaptionTag(loaded.get(), damage.model, damage.key);
    ASSERT_EQ(note.has_value(), GetParam().note != nullptr);
    if (note) {
        EXPECT_EQ(*note, GetParam().note);
    }
}

INSTANTIATE_TEST_SUITE_P(Jpegs, Complaint, ::testing::ValuesIn(kComplaints),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PictureFiles, FolderAndMissingFileAreNull)
{
    EXPECT_EQ(LoadImageFile(folder.path().toStdString().c_str()), nullptr);
    EXPECT_EQ(LoadImageFile(Path("missing.jpg").c_str()), nullptr);
    EXPECT_EQ(LoadImageFile(""), nullptr);
    EXPECT_EQ(LoadImageFile(nullptr), nullptr);
}

// --- JPEGs of many scans -----------------------------------------------------------------------

// Loads the picture at `path` full size and as a preview, each within a second, and hands each
// answer to `check` (null when it was refused).
void LoadBothWaysWithinASecond(const std::string &path, const std::function<void(FIBITMAP *)> &check)
{
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "full size");
        unsigned fullWidth = 0, fullHeight = 0;
        const auto started = std::chrono::steady_clock::now();
        const Bitmap loaded(preview ? LoadPreviewFile(path.c_str(), 200, 150, fullWidth, fullHeight)
                                    : LoadImageFile(path.c_str()));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        check(loaded.get());
    }
}

// The quarters at `path` load, full size and as a preview, or are refused (`loads` false), each
// within a second.
void ExpectDecidedWithinASecond(const std::string &path, bool loads)
{
    LoadBothWaysWithinASecond(path, [loads](FIBITMAP *loaded) {
        ASSERT_EQ(loaded != nullptr, loads);
        if (loaded) {
            EXPECT_EQ(Quarters(loaded), "RGBW");
        }
    });
}

// Where the library reads on while a walk that took every length as given would stop or skip.
const std::string kEmptyApp1("\xFF\xE1\0\0", 4);
const std::string kShortComment("\xFF\xFE\0\1", 4);
const std::string kEmptyDnl("\xFF\xDC\0\0", 4);

// A progressive JPEG of the quarters as the library writes it, with `scans` scans: its first scan
// (the DC scan of every component) repeated, the copies behind the bytes `before` and, with a
// `wrap` marker, each behind that marker with a length that would cover the copy. A `side` other
// than 0 patches the size it claims.
std::string ProgressiveJpeg(int scans, std::uint16_t side, const std::string &scratchPath,
                            const std::string &before = {}, int wrap = 0)
{
    const Bitmap quarters(MakeQuarters(16, 16));
    FreeImage_Save(FIF_JPEG, quarters.get(), scratchPath.c_str(), JPEG_PROGRESSIVE | JPEG_QUALITYSUPERB);
    std::string jpeg = ReadFile(scratchPath);
    const std::size_t frame = jpeg.find("\xFF\xC2");
    const std::size_t scan = jpeg.find("\xFF\xDA");
    if (frame == std::string::npos || scan == std::string::npos)
        return {};
    if (side != 0)
        jpeg.replace(frame + 5, 4, Short(side) + Short(side));
    std::size_t end =
        scan + 2
        + ((static_cast<unsigned char>(jpeg[scan + 2]) << 8) | static_cast<unsigned char>(jpeg[scan + 3]));
    while (end + 1 < jpeg.size()
           && (static_cast<unsigned char>(jpeg[end]) != 0xFF || jpeg[end + 1] == 0
               || (static_cast<unsigned char>(jpeg[end + 1]) & 0xF8) == 0xD0))
        ++end;
    const std::string first = jpeg.substr(scan, end - scan);
    int written = 0;
    for (std::size_t at = scan; at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2))
        ++written; // 0xFF in coded data is followed by 0x00
    std::string copies = before;
    for (int i = written; i < scans; ++i) {
        if (wrap != 0)
            copies += std::string("\xFF") + static_cast<char>(wrap)
                      + Short(static_cast<std::uint16_t>(first.size() + 2));
        copies += first;
    }
    return jpeg.insert(end, copies);
}

struct ScansCase {
    const char *name;
    int scans;          // 0: as written
    std::uint16_t side; // claimed width and height; 0: as made, 16
    std::string before; // what the copied scans follow
    int wrap;           // a marker the library does not know, before each copy; 0: none
    bool loads;
};

const ScansCase kScans[] = {
    {"progressive_as_written", 0, 0, {}, 0, true},
    {"hundred_scans", 100, 0, {}, 0, true},
    {"hundred_and_one_scans", 101, 0, {}, 0, false},
    {"three_thousand_empty_scans_over_10000x10000", 3000, 10000, {}, 0, false},
    {"hundred_scans_behind_an_empty_app1", 100, 0, kEmptyApp1, 0, true},
    {"hundred_and_one_scans_behind_an_empty_app1", 101, 0, kEmptyApp1, 0, false},
    {"three_thousand_scans_behind_an_empty_app1_over_10000x10000", 3000, 10000, kEmptyApp1, 0, false},
    {"hundred_scans_behind_a_short_comment", 100, 0, kShortComment, 0, true},
    {"hundred_and_one_scans_behind_a_short_comment", 101, 0, kShortComment, 0, false},
    {"three_thousand_scans_behind_a_short_comment_over_10000x10000", 3000, 10000, kShortComment, 0, false},
    {"hundred_scans_behind_an_empty_dnl", 100, 0, kEmptyDnl, 0, true},
    {"hundred_and_one_scans_behind_an_empty_dnl", 101, 0, kEmptyDnl, 0, false},
    {"three_thousand_scans_behind_an_empty_dnl_over_10000x10000", 3000, 10000, kEmptyDnl, 0, false},
    {"hundred_scans_in_unknown_markers", 100, 0, {}, 0x02, true},
    {"hundred_and_one_scans_in_unknown_markers", 101, 0, {}, 0x02, false},
    {"three_thousand_scans_in_unknown_markers_over_10000x10000", 3000, 10000, {}, 0x02, false},
    {"hundred_and_one_scans_in_dhp_markers", 101, 0, {}, 0xDE, false},
    {"three_thousand_scans_in_dhp_markers_over_10000x10000", 3000, 10000, {}, 0xDE, false},
    {"hundred_and_one_scans_in_jpg0_markers", 101, 0, {}, 0xF0, false},
    {"three_thousand_scans_in_jpg0_markers_over_10000x10000", 3000, 10000, {}, 0xF0, false},
};

class ManyScans : public PictureFiles, public ::testing::WithParamInterface<ScansCase> {};

TEST_P(ManyScans, AreRefusedAtOnceAndRealProgressiveJpegsLoad)
{
    const ScansCase &c = GetParam();
    const std::string path =
        Write("scans.jpg", ProgressiveJpeg(c.scans, c.side, Path("s.jpg"), c.before, c.wrap));
    ASSERT_GT(ReadFile(path).size(), 100u);
    ExpectDecidedWithinASecond(path, c.loads);
}

INSTANTIATE_TEST_SUITE_P(Files, ManyScans, ::testing::ValuesIn(kScans),
                         [](const auto &info) { return std::string(info.param.name); });

// Other codings whose scans the count walks: arithmetic coded (sequential and progressive) and a
// baseline picture with one scan per component, each of the quarters as jpegtran writes them.
TEST_F(PictureFiles, ArithmeticAndMultiScanJpegsLoad)
{
    for (const char *name : {"arithmetic-quarters-16x16.jpg", "arithmetic-progressive-quarters-16x16.jpg",
                             "three-scans-baseline-quarters-16x16.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(GALVIZER_TEST_DATA "/") + name;
        unsigned fullWidth = 0, fullHeight = 0;
        const Bitmap full(LoadImageFile(path.c_str()));
        const Bitmap preview(LoadPreviewFile(path.c_str(), 200, 150, fullWidth, fullHeight));
        ASSERT_TRUE(full);
        ASSERT_TRUE(preview);
        EXPECT_EQ(Quarters(full.get()), "RGBW");
        EXPECT_EQ(Quarters(preview.get()), "RGBW");
    }
}

// --- JPEGs of many kept segments --------------------------------------------------------------

struct CommentsCase {
    const char *name;
    int comments; // of one byte each, after the start of image, before the JFIF header (kept too)
    bool loads;
};

const CommentsCase kComments[] = {
    {"as_many_as_are_kept", 4095, true},
    {"one_too_many", 4096, false},
    {"forty_thousand", 40000, false},
};

class ManyComments : public PictureFiles, public ::testing::WithParamInterface<CommentsCase> {};

TEST_P(ManyComments, AreDecidedWithinASecond)
{
    const CommentsCase &c = GetParam();
    const Bitmap quarters(MakeQuarters(16, 16));
    std::string jpeg = JpegBytes(quarters.get(), Path("scratch.jpg"));
    std::string comments;
    for (int i = 0; i < c.comments; ++i)
        comments += std::string("\xFF\xFE\0\3c", 5);
    const std::string path = Write("comments.jpg", jpeg.insert(2, comments));
    ExpectDecidedWithinASecond(path, c.loads);
}

INSTANTIATE_TEST_SUITE_P(Files, ManyComments, ::testing::ValuesIn(kComments),
                         [](const auto &info) { return std::string(info.param.name); });

// --- what the library decodes inside a JPEG ----------------------------------------------------

// The header of a JPEG that claims `side` x `side` pixels, up to its first scan's header: no data.
std::string JpegHeaderWithoutData(std::uint16_t side, const std::string &scratchPath)
{
    const std::string jpeg = JpegClaiming(side, side, scratchPath);
    const std::size_t scan = jpeg.find("\xFF\xDA");
    return jpeg.substr(0, scan + 2 + ((static_cast<unsigned char>(jpeg[scan + 2]) << 8) | jpeg[scan + 3]));
}

// The quarters JPEG whose Exif directory holds only a maker note of the camera maker "Canon": its
// directory, in the big-endian order of the block, of these entries (tag, type, count, value).
std::string ExifWithCanonMakerNote(const std::vector<IfdEntry> &entries)
{
    std::string makerNote;
    PutBig(makerNote, static_cast<std::uint32_t>(entries.size()), 2);
    for (const IfdEntry &e : entries) {
        PutBig(makerNote, e.tag, 2);
        PutBig(makerNote, e.type, 2);
        PutBig(makerNote, e.count, 4);
        makerNote += e.value + std::string(4 - e.value.size(), '\0');
    }
    PutBig(makerNote, 0, 4);
    std::string tiff = TiffBlock({{0x010E, 2, 4, std::string("abc", 4)},   // ImageDescription
                                  {0x010F, 2, 6, std::string("Canon", 6)}, // Make
                                  {0x8769, 4, 1, Long(0)}});               // the Exif directory
    const auto exif = static_cast<std::uint32_t>(tiff.size());
    tiff.replace(8 + 2 + 2 * 12 + 8, 4, Long(exif));
    PutBig(tiff, 1, 2);
    PutBig(tiff, 0x927C, 2); // MakerNote, UNDEFINED
    PutBig(tiff, 7, 2);
    PutBig(tiff, static_cast<std::uint32_t>(makerNote.size()), 4);
    PutBig(tiff, exif + 2 + 12 + 4, 4);
    PutBig(tiff, 0, 4);
    return tiff + makerNote;
}

struct InsideCase {
    const char *name;
    // The quarters as hostile bytes hold them; `scratch` is a path for the library's writes.
    std::function<std::string(FIBITMAP *quarters, const std::string &scratch)> make;
    bool caption; // whether it carries the EXIF caption "abc"
};

std::string Repeated(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const InsideCase kInsides[] = {
    {"jfxx_thumbnail_of_3000_scans_over_10000x10000",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         return WithJfxxThumbnail(quarters, ProgressiveJpeg(3000, 10000, scratch));
     },
     false},
    {"exif_thumbnail_of_3000_scans_over_10000x10000",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         return WithExif(quarters, ExifWithThumbnail(ProgressiveJpeg(3000, 10000, scratch)));
     },
     true},
    {"exif_thumbnail_of_99_scans_over_10000x10000",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         return WithExif(quarters, ExifWithThumbnail(ProgressiveJpeg(99, 10000, scratch)));
     },
     true},
    {"sixteen_jfxx_thumbnails_of_8000x8000_without_data",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         std::string jpeg = quarters;
         for (int i = 0; i < 16; ++i)
             jpeg = WithJfxxThumbnail(jpeg, JpegHeaderWithoutData(8000, scratch));
         return jpeg;
     },
     false},
    {"fifteen_thumbnails_of_16000_comments",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         const std::string thumbnail =
             quarters.substr(0, 2) + Repeated(std::string("\xFF\xFE\0\2", 4), 16000) + quarters.substr(2);
         std::string jpeg = quarters;
         for (int i = 0; i < 15; ++i)
             jpeg = WithJfxxThumbnail(jpeg, thumbnail);
         return jpeg;
     },
     false},
    {"a_megabyte_of_unknown_markers",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         return quarters.substr(0, 2) + Repeated("\xFF\x02", 512 * 1024) + quarters.substr(2);
     },
     false},
    {"canon_maker_note_of_a_typeless_entry_of_3492610048_values",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         return WithExif(quarters, ExifWithCanonMakerNote({{0x0001, 0, 3492610048U, {}}}));
     },
     true},
    {"sound_canon_maker_note",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         return WithExif(quarters, ExifWithCanonMakerNote({{0x0001, 3, 2, Short(1) + Short(2)}}));
     },
     true},
    {"sound_exif_thumbnail",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         const std::string quarters = JpegBytes(bitmap, scratch);
         return WithExif(quarters, ExifWithThumbnail(quarters));
     },
     true},
    // The library reads a WebP's EXIF chunk as a JPEG's EXIF block.
    {"webp_exif_thumbnail_of_3000_scans_over_10000x10000",
     [](FIBITMAP *bitmap, const std::string &scratch) {
         return WebpWithExif(bitmap, ExifWithThumbnail(ProgressiveJpeg(3000, 10000, scratch)));
     },
     true},
};

class Inside : public PictureFiles, public ::testing::WithParamInterface<InsideCase> {};

// The JPEGs and directories inside a picture hold the decoder no longer than the picture itself.
TEST_P(Inside, IsDecidedWithinASecondAndThePictureKeepsItsCaption)
{
    const Bitmap quarters(MakeQuarters(16, 16));
    const std::string path = Write("inside", GetParam().make(quarters.get(), Path("s.jpg")));
    ExpectDecidedWithinASecond(path, true);
    const Bitmap loaded(LoadImageFile(path.c_str()));
    ASSERT_TRUE(loaded);
    const std::optional<std::string> caption =
        PictureLibrary::ReadCaptionTag(loaded.get(), FIMD_EXIF_MAIN, PictureLibrary::kDescriptionKey);
    EXPECT_EQ(caption, GetParam().caption ? std::optional<std::string>("abc") : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Jpegs, Inside, ::testing::ValuesIn(kInsides),
                         [](const auto &info) { return std::string(info.param.name); });

// --- hostile files -----------------------------------------------------------------------------

// IFD0 claims 65535 entries in a block of a few bytes: the library reads the next-IFD offset
// three quarters of a megabyte past the block.
std::string ExifIfdPastItsEnd(const std::string &jpeg)
{
    return WithExif(jpeg, TiffBlock({OrientationEntry(1)}, 0xFFFF));
}

TEST_F(PictureFiles, ExifIfdPastItsEndCrashesTheLibraryInProcess)
{
    SKIP_CRASH_TEST_UNDER_SANITIZERS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Bitmap quarters(MakeQuarters(8, 8));
    const std::string path =
        Write("exif-ifd-past-end.jpg", ExifIfdPastItsEnd(JpegBytes(quarters.get(), Path("s.jpg"))));
    EXPECT_EXIT(FreeImage_Load(FIF_JPEG,
                               crash_test::OpenAndRemoveFolder(path, folder.path().toStdString()).c_str(), 0),
                ::testing::KilledBySignal(SIGSEGV), "");
}

TEST_F(PictureFiles, CrashingFileCostsOnlyItselfAndTheNextPictureLoads)
{
    const Bitmap quarters(MakeQuarters(8, 8));
    const std::string jpeg = JpegBytes(quarters.get(), Path("s.jpg"));
    const std::string hostile = Write("exif-ifd-past-end.jpg", ExifIfdPastItsEnd(jpeg));
    const std::string good = Write("good.jpg", jpeg);
    for (int round = 0; round < 2; ++round) {
        // Whether the over-read faults depends on what lies past the block in the decoder's
        // heap: when it does the picture is null, else it is whole. Either way this process
        // lives on, where loading it in process killed it above.
        const Bitmap result(LoadImageFile(hostile.c_str()));
        if (result) {
            EXPECT_EQ(FreeImage_GetWidth(result.get()), 8u);
        }
        const Bitmap next(LoadImageFile(good.c_str()));
        ASSERT_TRUE(next);
        EXPECT_EQ(FreeImage_GetWidth(next.get()), 8u);
    }
}

struct BombCase {
    const char *name;
    std::string bytes;
};

class Bomb : public PictureFiles, public ::testing::WithParamInterface<BombCase> {};

TEST_P(Bomb, RefusedBeforeItsPixelsAreAllocated)
{
    const std::string path = Write(GetParam().name, GetParam().bytes);
    // In process too: a bitmap here would mean the pixels had been allocated.
    EXPECT_EQ(LoadImageFileInProcess(path.c_str()), nullptr);
    EXPECT_EQ(LoadImageFile(path.c_str()), nullptr);
}

std::string GifHeader(std::uint16_t screenWidth, std::uint16_t screenHeight, std::uint16_t width,
                      std::uint16_t height)
{
    const auto le = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    return "GIF89a" + le(screenWidth) + le(screenHeight) + std::string("\x80\0\0", 3) + std::string(6, '\0')
           + std::string("\x21\xF9\x04\0\0\0\0\0", 8) // a graphic control extension before the frame
           + "\x2C" + le(0) + le(0) + le(width) + le(height) + std::string("\0\x02\x02\x4C\x01\0\x3B", 7);
}

const BombCase kBombs[] = {
    // Each would load in process: RLE and LZW data end early and the rest is left blank.
    {"bmp_rle8_20001x10000", Bmp(20001, 10000, 8, 1, std::string("\0\x01", 2))},
    {"gif_frame_20001x10000", GifHeader(10, 10, 20001, 10000)},
    // Under the pixel limit, but gigabytes of bits.
    {"tiff_rgba_float_14142", Tiff(14142, 14142, 4, 32, 3, 16)},
    {"ppm_16bit_14142", "P6\n14142 14142\n65535\n" + std::string(64, '\0')},
    {"bmp_32bit_14142", Bmp(14142, 14142, 32, 0, std::string(64, '\0'))},
    {"bmp_v5_32bit_14142", BmpFile({14142, 14142, 32, 3, kArgbMasks, {}, std::string(64, '\0')}, 124)},
    {"tga_32bit_14142", Tga32(14142, 14142)},
    {"jpeg_14142", JpegClaiming(14142, 14142, QTemporaryDir().filePath("s.jpg").toStdString())},
    {"png_rgba16_14142", PngRgba16(14142, 14142)},
};

INSTANTIATE_TEST_SUITE_P(Claims, Bomb, ::testing::ValuesIn(kBombs),
                         [](const auto &info) { return std::string(info.param.name); });

// --- GIFs, PNMs and TGAs that hold part of their pixels or none ----------------------------------

// The quarters of 480 x 320 as a GIF, a PNM or a TGA, with the library's flags for it (it writes
// TGAs bottom up, GIFs and PNMs top down): the GIF's LZW data is most of its file.
std::string QuartersAs(FREE_IMAGE_FORMAT format, int flags, const std::string &scratchPath)
{
    const Bitmap quarters(MakeQuarters(480, 320));
    const Bitmap eightBits(format == FIF_GIF ? FreeImage_ColorQuantize(quarters.get(), FIQ_WUQUANT)
                                             : nullptr);
    FreeImage_Save(format, eightBits ? eightBits.get() : quarters.get(), scratchPath.c_str(), flags);
    return ReadFile(scratchPath);
}

std::string FirstHalf(const std::string &bytes) { return bytes.substr(0, bytes.size() / 2); }

// A TGA header of 10000 x 10000 pixels of 24 bits, raw (2) or run-length (10), and nothing more.
std::string TgaHeaderAlone(char type)
{
    return std::string("\0\0", 2) + type + std::string(9, '\0') + Le16(10000) + Le16(10000) + "\x18" + '\0';
}

// A raw PNM header of 10000 x 10000 pixels ("P4" bitmap, "P5" grey, "P6" colour), and nothing more.
std::string PnmHeaderAlone(const std::string &kind)
{
    return kind + "\n10000 10000\n" + (kind == "P4" ? "" : "255\n");
}

// A GIF frame of 480 x 320 (or 10000 x 10000) whose LZW data of code size 2 is `codes`, in one
// sub-block, of 3-bit codes from the low bits up.
std::string GifOfCodes(const std::string &codes, std::uint16_t side = 0)
{
    const std::string gif = GifHeader(10, 10, side ? side : 480, side ? side : 320);
    return gif.substr(0, gif.size() - 5) + static_cast<char>(codes.size()) + codes + std::string("\0\x3B", 2);
}

struct HeldCase {
    const char *name;
    std::function<std::string(const std::string &scratchPath)> make;
    bool loads;
    const char *note; // the damage note; null: none
    // Of the 480 x 320 picture, as they come, '?' where the file holds no pixels, '.' not looked at;
    // null: neither they nor the size are looked at.
    const char *quarters;
};

const HeldCase kHeld[] = {
    {"tga_whole", [](const std::string &s) { return QuartersAs(FIF_TARGA, 0, s); }, true, nullptr, "RGBW"},
    {"tga_rle_whole", [](const std::string &s) { return QuartersAs(FIF_TARGA, TARGA_SAVE_RLE, s); }, true,
     nullptr, "RGBW"},
    {"gif_whole", [](const std::string &s) { return QuartersAs(FIF_GIF, 0, s); }, true, nullptr, "RGBW"},
    {"tga_header_alone_10000x10000", [](const std::string &) { return TgaHeaderAlone(2); }, false, nullptr,
     nullptr},
    {"tga_rle_header_alone_10000x10000", [](const std::string &) { return TgaHeaderAlone(10); }, false,
     nullptr, nullptr},
    {"gif_frame_without_data_10000x10000",
     [](const std::string &) {
         const std::string gif = GifHeader(10, 10, 10000, 10000);
         return gif.substr(0, gif.size() - 5) + std::string("\0\x3B", 2); // the empty sub-block at once
     },
     false, nullptr, nullptr},
    {"tga_cut_half_way", [](const std::string &s) { return FirstHalf(QuartersAs(FIF_TARGA, 0, s)); }, true,
     "Premature end of TGA file", "??BW"},
    {"tga_rle_cut_half_way",
     [](const std::string &s) { return FirstHalf(QuartersAs(FIF_TARGA, TARGA_SAVE_RLE, s)); }, true,
     "Premature end of TGA file", "??BW"},
    {"gif_cut_half_way", [](const std::string &s) { return FirstHalf(QuartersAs(FIF_GIF, 0, s)); }, true,
     "Premature end of GIF file", "RG.."}, // half the LZW data gives more than half the rows
    // Clear (4), end (5); clear, the root 0, end: no pixel, and one, of a black frame.
    {"gif_codes_of_no_pixel_10000x10000", [](const std::string &) { return GifOfCodes("\x2C", 10000); },
     false, nullptr, nullptr},
    {"gif_codes_of_one_pixel", [](const std::string &) { return GifOfCodes("\x4C\x01"); }, true,
     "Premature end of GIF file", "????"},
    {"ppm_whole", [](const std::string &s) { return QuartersAs(FIF_PPMRAW, PNM_SAVE_RAW, s); }, true, nullptr,
     "RGBW"},
    {"ppm_text_whole", [](const std::string &s) { return QuartersAs(FIF_PPM, PNM_SAVE_ASCII, s); }, true,
     nullptr, "RGBW"},
    {"pbm_header_alone_10000x10000", [](const std::string &) { return PnmHeaderAlone("P4"); }, false, nullptr,
     nullptr},
    {"pgm_header_alone_10000x10000", [](const std::string &) { return PnmHeaderAlone("P5"); }, false, nullptr,
     nullptr},
    {"ppm_header_alone_10000x10000", [](const std::string &) { return PnmHeaderAlone("P6"); }, false, nullptr,
     nullptr},
    {"pbm_a_few_bytes_of_10000x10000",
     [](const std::string &) { return PnmHeaderAlone("P4") + std::string(30, '\x0F'); }, true,
     "Premature end of PNM file", nullptr}, // the library reads on past the end a byte at a time
    // The library would decode every row claimed, a sample at a time (more than a second for these);
    // the blank picture of the size claimed is what remains.
    {"pgm_one_pixel_of_10000x2500", [](const std::string &) { return std::string("P5\n10000 2500\n255\np"); },
     true, "Premature end of PNM file", nullptr},
    {"pbm_text_one_pixel_of_10000x10000",
     [](const std::string &) { return std::string("P1\n10000 10000\n1\n"); }, true,
     "Premature end of PNM file", nullptr},
    {"ppm_cut_half_way",
     [](const std::string &s) { return FirstHalf(QuartersAs(FIF_PPMRAW, PNM_SAVE_RAW, s)); }, true,
     "Premature end of PNM file", "RG??"},
    {"ppm_text_cut_half_way",
     [](const std::string &s) { return FirstHalf(QuartersAs(FIF_PPM, PNM_SAVE_ASCII, s)); }, true,
     "Premature end of PNM file", "RG??"}, // the samples past the end are 0
};

class HeldPixels : public PictureFiles, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldPixels, NoneAreRefusedAtOnceAndPartAreNoted)
{
    const HeldCase &c = GetParam();
    const std::string path = Write(c.name, c.make(Path("scratch")));
    LoadBothWaysWithinASecond(path, [&c](FIBITMAP *loaded) {
        ASSERT_EQ(loaded != nullptr, c.loads);
        if (!loaded)
            return;
        if (c.quarters) {
            EXPECT_EQ(FreeImage_GetWidth(loaded), 480u);
            EXPECT_EQ(FreeImage_GetHeight(loaded), 320u);
            const Bitmap shown(PictureLibrary::ConvertTo24BitsOnWhite(loaded));
            std::string quarters = Quarters(shown.get());
            for (std::size_t i = 0; i < quarters.size(); ++i)
                if (c.quarters[i] == '.')
                    quarters[i] = '.';
            EXPECT_EQ(quarters, c.quarters);
        }
        const auto &damage = PictureLibrary::kDamageTag;
        EXPECT_EQ(PictureLibrary::ReadCaptionTag(loaded, damage.model, damage.key),
                  c.note ? std::optional<std::string>(c.note) : std::nullopt);
    });
}

INSTANTIATE_TEST_SUITE_P(Files, HeldPixels, ::testing::ValuesIn(kHeld),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PictureFiles, TenGigabyteClaimIsNull)
{
    // Only through the decoder: were the check to fail, this process would not survive it.
    EXPECT_EQ(LoadImageFile(Write("bomb.bmp", Bmp(60000, 60000, 24, 0, std::string(64, '\0'))).c_str()),
              nullptr);
    EXPECT_EQ(LoadImageFile(Write("bomb.gif", GifHeader(10, 10, 65535, 65535)).c_str()), nullptr);
}

TEST_F(PictureFiles, PictureOfExactlyTheLimitLoads)
{
    // 20000 x 10000 = 200 megapixels at 1 bit: 25 MB of rows of 2500 bytes.
    const Bitmap bitmap(LoadImageFile(
        Write("limit.bmp", Bmp(20000, 10000, 1, 0, std::string(2500u * 10000u, '\0'))).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 20000u);
    EXPECT_EQ(FreeImage_GetBPP(bitmap.get()), 1u);
}

} // namespace

namespace {

// --- sizes, samples, sameness ------------------------------------------------------------------

std::size_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

TEST_F(PictureFiles, NothingIsAllocatedHereForAPictureThatNeverArrives)
{
    // 288 MB of 16-bit RGBA, within every limit, whose data stops at once.
    const std::string path = Write("never-arrives.png", PngRgba16(6000, 6000));
    const std::size_t before = PeakResidentBytes();
    EXPECT_EQ(LoadImageFile(path.c_str()), nullptr);
    EXPECT_LT(PeakResidentBytes() - before, 100U << 20);
}

struct WideCase {
    const char *name;
    std::string bytes;
    unsigned bpp;
    RGBQUAD pixel; // of the top left pixel
};

std::string FloatBytes(std::initializer_list<float> values)
{
    std::string bytes;
    for (const float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bytes += Long(bits); // the TIFFs here are big-endian
    }
    return bytes;
}

class WideSamples : public PictureFiles, public ::testing::WithParamInterface<WideCase> {};

TEST_P(WideSamples, ArriveAsEightBitsPerChannel)
{
    const Bitmap bitmap(LoadImageFile(Write(GetParam().name, GetParam().bytes).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetImageType(bitmap.get()), FIT_BITMAP);
    EXPECT_EQ(FreeImage_GetBPP(bitmap.get()), GetParam().bpp);
    RGBQUAD pixel{};
    if (GetParam().bpp == 8) {
        BYTE index = 0;
        ASSERT_TRUE(FreeImage_GetPixelIndex(bitmap.get(), 0, 0, &index));
        pixel = FreeImage_GetPalette(bitmap.get())[index];
    } else {
        ASSERT_TRUE(FreeImage_GetPixelColor(bitmap.get(), 0, 0, &pixel));
    }
    const RGBQUAD &want = GetParam().pixel;
    EXPECT_EQ(pixel.rgbRed, want.rgbRed);
    EXPECT_EQ(pixel.rgbGreen, want.rgbGreen);
    EXPECT_EQ(pixel.rgbBlue, want.rgbBlue);
    if (GetParam().bpp == 32) {
        EXPECT_EQ(pixel.rgbReserved, want.rgbReserved);
    }
}

// A one-pixel TIFF whose strip, the samples, lies right after the header, at offset 8.
std::string OnePixelTiff(std::uint16_t samples, std::uint16_t bits, std::uint16_t format,
                         const std::string &strip)
{
    std::string tiff = Tiff(1, 1, samples, bits, format, static_cast<std::uint32_t>(strip.size()));
    // Move IFD0 behind the strip: its offset at byte 4 becomes 8 + strip size, and the entries'
    // offsets of values stored after the IFD grow by the strip's size too.
    const std::uint32_t shift = static_cast<std::uint32_t>(strip.size());
    const auto count = static_cast<std::size_t>((static_cast<unsigned char>(tiff[8]) << 8)
                                                | static_cast<unsigned char>(tiff[9]));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 10 + 12 * i;
        const unsigned type = static_cast<unsigned char>(tiff[entry + 3]);
        const std::uint32_t n =
            (static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[entry + 4])) << 24)
            | (static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[entry + 5])) << 16)
            | (static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[entry + 6])) << 8)
            | static_cast<unsigned char>(tiff[entry + 7]);
        if (n * (type == 3 ? 2U : 4U) > 4) {
            std::uint32_t offset = 0;
            for (int b = 0; b < 4; ++b)
                offset =
                    (offset << 8) | static_cast<unsigned char>(tiff[entry + 8 + static_cast<std::size_t>(b)]);
            tiff.replace(entry + 8, 4, Long(offset + shift));
        }
    }
    tiff.replace(4, 4, Long(8 + shift));
    return tiff.substr(0, 8) + strip + tiff.substr(8);
}

const WideCase kWide[] = {
    {"rgb16.ppm", "P6\n1 1\n65535\n" + std::string("\xFF\xFF\x80\x00\x00\x00", 6), 24, {0, 0x80, 0xFF, 0}},
    {"grey16.pgm", "P5\n1 1\n65535\n" + std::string("\x40\x00", 2), 8, {0x40, 0x40, 0x40, 0}},
    {"rgb-float.tif", OnePixelTiff(3, 32, 3, FloatBytes({1.0F, 0.5F, -2.0F})), 24, {0, 128, 255, 0}},
    {"rgba-float.tif", OnePixelTiff(4, 32, 3, FloatBytes({0.0F, 2.0F, 0.25F, 1.0F})), 32, {64, 255, 0, 255}},
    {"grey-float.tif", OnePixelTiff(1, 32, 3, FloatBytes({0.5F})), 8, {128, 128, 128, 0}},
};

INSTANTIATE_TEST_SUITE_P(Files, WideSamples, ::testing::ValuesIn(kWide), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

std::string Describe(FIBITMAP *bitmap)
{
    if (!bitmap)
        return "null";
    std::string text = std::to_string(FreeImage_GetWidth(bitmap)) + "x"
                       + std::to_string(FreeImage_GetHeight(bitmap)) + "x"
                       + std::to_string(FreeImage_GetBPP(bitmap)) + ":";
    const BYTE *bits = FreeImage_GetBits(bitmap);
    const std::size_t bytes = 1ULL * FreeImage_GetPitch(bitmap) * FreeImage_GetHeight(bitmap);
    text += std::to_string(
        Crc32(std::string(reinterpret_cast<const char *>(bits), std::min<std::size_t>(bytes, 1 << 20))));
    FreeImage_Unload(bitmap);
    return text;
}

TEST_F(PictureFiles, ATruncatedFileGivesTheSameAnswerWhateverWasDecodedBefore)
{
    const std::string truncated[] = {
        Write("cut.ico", std::string("\0\0\x01\0\x01\0\0", 7)),
        Write("cut.tga", std::string("\0\0\x02", 3)),
    };
    std::vector<std::string> before; // whole pictures of the same formats, of several sizes
    for (const int size : {18, 40, 16}) {
        const Bitmap picture(FreeImage_Allocate(size, size, 24));
        for (const auto &[format, extension] : {std::pair{FIF_TARGA, ".tga"}, std::pair{FIF_ICO, ".ico"}}) {
            before.push_back(Path(std::to_string(size) + extension));
            ASSERT_TRUE(FreeImage_Save(format, picture.get(), before.back().c_str(), 0)) << before.back();
        }
    }
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
    for (const auto &file : truncated) {
        SCOPED_TRACE(file);
        const std::string first = Describe(decoder.Load(file.c_str()));
        for (const auto &other : before) {
            FreeImage_Unload(decoder.Load(other.c_str()));
            EXPECT_EQ(Describe(decoder.Load(file.c_str())), first) << "after " << other;
        }
    }
}

TEST_F(PictureFiles, TheDecoderPassesOnAFewKilobytesOfMessagesPerPicture)
{
    // A one-pixel TIFF with 60 tags of no known meaning: the libraries complain about each.
    std::vector<IfdEntry> unknown;
    for (std::uint16_t tag = 0; tag < 60; ++tag)
        unknown.push_back({static_cast<std::uint16_t>(50000 + tag), 3, 1, Short(1)});
    const std::string noisy = Write("noisy.tif", Tiff(1, 1, 1, 8, 1, 1, unknown));
    testing::internal::CaptureStderr();
    {
        PictureDecoder decoder(PictureDecoder::DefaultDecoderPath()); // started now: it writes to the capture
        for (int picture = 0; picture < 3; ++picture)
            FreeImage_Unload(decoder.Load(noisy.c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what is on its way arrives
    }
    const std::string passed = testing::internal::GetCapturedStderr();
    EXPECT_GT(passed.size(), 0U);
    EXPECT_LE(passed.size(), 3 * (4096U + 100U));
}

TEST_F(PictureFiles, TheDecodingRefusesAnythingButARegularFileWithoutWaiting)
{
    const std::string fifo = Path("pipe.png");
    ASSERT_TRUE(fifo_guard::MakeFifo(fifo));
    FIBITMAP *bitmap = nullptr;
    EXPECT_TRUE(fifo_guard::FinishesWithin(fifo, [&] { bitmap = LoadImageFileInProcess(fifo.c_str()); }));
    EXPECT_EQ(bitmap, nullptr);
}

} // namespace
