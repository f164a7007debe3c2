/*
 * Tests PictureRecord: the output names it derives from a source path, the values a new record
 * starts with, when it counts as selected, and how ReadMetadataCaptions fills its comment, EXIF
 * and IPTC captions from a loaded picture while leaving other captions alone.
 */
#include "engine/picture_record.h"

#include "engine/image_loader.h"

#include <gtest/gtest.h>

TEST(PictureRecord, DerivesOutputNames)
{
    PictureRecord record("/Pics/beach.day.JPG");
    EXPECT_EQ(record.sourcePath, "/Pics/beach.day.JPG");
    EXPECT_EQ(record.fileName, "beach.day.JPG");
    EXPECT_EQ(record.imageName, "images/beach.day.JPG");
    EXPECT_EQ(record.thumbName, "thumbnails/beach.day.JPG");
    // Only the last extension gives way to .html, and a name without one simply gains it.
    EXPECT_EQ(record.pageName, "page_beach.day.html");

    EXPECT_EQ(PictureRecord("/Pics/scan01").pageName, "page_scan01.html");
}

TEST(PictureRecord, StartValues)
{
    PictureRecord record("/Pics/a.jpg");
    EXPECT_EQ(record.index, 0);
    EXPECT_FALSE(record.known);
    EXPECT_FALSE(record.present);
    EXPECT_TRUE(record.included);
    EXPECT_EQ(record.captionType, mdNone);
    for (const auto &caption : record.captions)
        EXPECT_TRUE(caption.empty());
    EXPECT_EQ(record.fullWidth + record.fullHeight + record.thumbWidth + record.thumbHeight, 0u);
    EXPECT_TRUE(record.processedOk);
    // MetadataType is expected to occupy one byte.
    EXPECT_EQ(sizeof(MetadataType), 1u);
}

TEST(PictureRecord, SelectedOnlyWhenIncludedAndPresent)
{
    PictureRecord record("/Pics/a.jpg");
    EXPECT_FALSE(record.IsSelected()); // new records are not present until a scan
    record.present = true;
    EXPECT_TRUE(record.IsSelected());
    record.included = false;
    EXPECT_FALSE(record.IsSelected());
}

TEST(PictureRecord, NamesAreNotRecomputed)
{
    PictureRecord record("/Pics/a.jpg");
    // The names were fixed at construction, so changing sourcePath leaves them as they were.
    record.sourcePath = "/Other/b.png";
    EXPECT_EQ(record.fileName, "a.jpg");
    EXPECT_EQ(record.pageName, "page_a.html");
}

TEST(PictureRecord, ReadMetadataCaptionsCopiesTheThreeTagsAndKeepsAbsentOnes)
{
    FIBITMAP *tagged = LoadImageFileInProcess(GALVIZER_TEST_DATA "/captions-utf8-exif-latin1-iptc.jpg");
    ASSERT_NE(tagged, nullptr);
    PictureRecord picture("/pics/a.jpg");
    // A custom caption set beforehand is not one of the tags read, so it must survive.
    picture.captions[mdCustom] = "mine";
    ReadMetadataCaptions(tagged, picture);
    EXPECT_EQ(picture.captions[mdComment], "Beach at dawn");
    // The literal is split because the hex escape \xBC would otherwise also take the hex digits b
    // and e that follow it.
    EXPECT_EQ(picture.captions[mdExif], "Sunrise \xC3\xBC"
                                        "ber the bay");
    EXPECT_EQ(picture.captions[mdIptc], "Caf\xC3\xA9 at noon");
    EXPECT_EQ(picture.captions[mdCustom], "mine");
    FreeImage_Unload(tagged);

    // A freshly allocated bitmap carries no tags, and captions read earlier must stay rather than
    // be cleared.
    FIBITMAP *plain = FreeImage_Allocate(4, 4, 24);
    ReadMetadataCaptions(plain, picture);
    EXPECT_EQ(picture.captions[mdComment], "Beach at dawn");
    FreeImage_Unload(plain);

    // A null bitmap is accepted and leaves the captions as they were.
    ReadMetadataCaptions(nullptr, picture);
    EXPECT_EQ(picture.captions[mdIptc], "Caf\xC3\xA9 at noon");
}
