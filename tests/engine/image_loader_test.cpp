#include "engine/image_loader.h"
#include "engine/picture_library.h"

#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cctype>
#include <csignal>
#include <memory>

using namespace fixtures;

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

class PictureFiles : public ::testing::Test {
protected:
    std::string Path(const std::string &name) const { return folder.filePath(QString::fromStdString(name)).toStdString(); }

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
    const Bitmap bitmap(LoadImageFile(QuartersWithExif("d.jpg", {{0x010E, 2, 5, std::string("Bay\0", 4) + '\0'}}).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Quarters(bitmap.get()), "RGBW");
}

TEST_F(PictureFiles, FullSizePictureTurnedBySixSwapsItsSides)
{
    const Bitmap big(MakeQuarters(4000, 3000));
    const std::string path = Write("big.jpg", WithExif(JpegBytes(big.get(), Path("s.jpg")), TiffBlock({OrientationEntry(6)})));
    const Bitmap bitmap(LoadImageFile(path.c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 3000u);
    EXPECT_EQ(FreeImage_GetHeight(bitmap.get()), 4000u);
    EXPECT_EQ(Quarters(bitmap.get()), "BRWG");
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
              "Sunrise \xC3\xBC" "ber the bay");
    EXPECT_EQ(PictureLibrary::ReadCaptionTag(bitmap.get(), FIMD_IPTC, "Caption-Abstract"), "Caf\xC3\xA9 at noon");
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
              "\xE2\x80\x9CHarbour\xE2\x80\x9D \xE2\x80\x93 noon \xE2\x82\xAC" "5");
    EXPECT_EQ(PictureLibrary::ReadCaptionTag(bitmap.get(), FIMD_COMMENTS, "Comment"),
              "\xE2\x80\x9C" "Beach\xE2\x80\x9D \xE2\x80\x93 dawn");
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
    EXPECT_EQ(PictureLibrary::ToUtf8("\xC3"), "\xC3\x83");                 // cut sequence
    EXPECT_EQ(PictureLibrary::ToUtf8("\xC0\xAF"), "\xC3\x80\xC2\xAF");     // overlong "/"
    EXPECT_EQ(PictureLibrary::ToUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC"); // surrogate
    EXPECT_EQ(PictureLibrary::ToUtf8("\xF0\x9F\x93\xB7"), "\xF0\x9F\x93\xB7");    // camera emoji
    // Quotes, dashes and the euro sign, not C1 controls; the unassigned 0x81 is a replacement character.
    EXPECT_EQ(PictureLibrary::ToUtf8("\x93" "A\x94 \x96 \x97 \x85 \x80 \x81 \x9F"),
              "\xE2\x80\x9C" "A\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\x94 \xE2\x80\xA6 \xE2\x82\xAC \xEF\xBF\xBD \xC5\xB8");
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

TEST_F(PictureFiles, RefusedFormatWouldLoadInProcess)
{
    // Shows that the XBM row above is refused by the program, not by the library.
    const std::string path = Write("bits.xbm", "#define t_width 8\n#define t_height 1\nstatic char t_bits[] = {\n0x01 };\n");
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

TEST_F(PictureFiles, FolderAndMissingFileAreNull)
{
    EXPECT_EQ(LoadImageFile(folder.path().toStdString().c_str()), nullptr);
    EXPECT_EQ(LoadImageFile(Path("missing.jpg").c_str()), nullptr);
    EXPECT_EQ(LoadImageFile(""), nullptr);
    EXPECT_EQ(LoadImageFile(nullptr), nullptr);
}

// --- hostile files -----------------------------------------------------------------------------

// IFD0 claims 65535 entries in a block of a few bytes: the library reads the next-IFD offset
// three quarters of a megabyte past the block.
std::string ExifIfdPastItsEnd(const std::string &jpeg)
{
    return WithExif(jpeg, TiffBlock({OrientationEntry(1)}, 0xFFFF));
}

TEST_F(PictureFiles, ExifIfdPastItsEndCrashesTheLibraryInProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Bitmap quarters(MakeQuarters(8, 8));
    const std::string path = Write("exif-ifd-past-end.jpg", ExifIfdPastItsEnd(JpegBytes(quarters.get(), Path("s.jpg"))));
    EXPECT_EXIT(FreeImage_Load(FIF_JPEG, path.c_str(), 0), ::testing::KilledBySignal(SIGSEGV), "");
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

std::string GifHeader(std::uint16_t screenWidth, std::uint16_t screenHeight, std::uint16_t width, std::uint16_t height)
{
    const auto le = [](std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    return "GIF89a" + le(screenWidth) + le(screenHeight) + std::string("\x80\0\0", 3) + std::string(6, '\0')
         + std::string("\x21\xF9\x04\0\0\0\0\0", 8) // a graphic control extension before the frame
         + "\x2C" + le(0) + le(0) + le(width) + le(height) + std::string("\0\x02\x02\x4C\x01\0\x3B", 7);
}

const BombCase kBombs[] = {
    // Each would load in process: RLE and LZW data end early and the rest is left blank.
    {"bmp_rle8_20001x10000", Bmp(20001, 10000, 8, 1, std::string("\0\x01", 2))},
    {"gif_frame_20001x10000", GifHeader(10, 10, 20001, 10000)},
};

INSTANTIATE_TEST_SUITE_P(Claims, Bomb, ::testing::ValuesIn(kBombs), [](const auto &info) { return std::string(info.param.name); });

TEST_F(PictureFiles, TenGigabyteClaimIsNull)
{
    // Only through the decoder: were the check to fail, this process would not survive it.
    EXPECT_EQ(LoadImageFile(Write("bomb.bmp", Bmp(60000, 60000, 24, 0, std::string(64, '\0'))).c_str()), nullptr);
    EXPECT_EQ(LoadImageFile(Write("bomb.gif", GifHeader(10, 10, 65535, 65535)).c_str()), nullptr);
}

TEST_F(PictureFiles, PictureOfExactlyTheLimitLoads)
{
    // 20000 x 10000 = 200 megapixels at 1 bit: 25 MB of rows of 2500 bytes.
    const Bitmap bitmap(LoadImageFile(Write("limit.bmp", Bmp(20000, 10000, 1, 0, std::string(2500u * 10000u, '\0'))).c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 20000u);
    EXPECT_EQ(FreeImage_GetBPP(bitmap.get()), 1u);
}

} // namespace
