// Pictures: copies of graphics and the change chain from a bitmap to its picture.
#include <gtest/gtest.h>

#include "platform/graphics/picture.h"

using namespace platform;

namespace {

// Builds an RGB32 image of the given size filled with one colour, so each test only varies the
// dimensions it later checks through the picture.
QImage Solid(int w, int h, Qt::GlobalColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(PictureTest, BitmapChangedInPlaceReportsThroughThePicture)
{
    TPicture picture;
    int changes = 0;
    // The handler expects the picture as sender, not the bitmap, so a change raised by the bitmap
    // must be passed up to the picture with the picture named as sender.
    picture.OnChange = [&](TObject *sender) {
        EXPECT_EQ(sender, &picture);
        ++changes;
    };
    picture.Bitmap().AssignImage(Solid(4, 3, Qt::red));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Height(), 3);
}

TEST(PictureTest, AssignCopiesTheGraphic)
{
    TPicture source, dest;
    source.Bitmap().AssignImage(Solid(2, 2, Qt::blue));
    int changes = 0;
    dest.OnChange = [&](TObject *) { ++changes; };
    dest.Assign(&source);
    EXPECT_EQ(changes, 1);
    ASSERT_NE(dest.Graphic(), nullptr);
    // Different graphic pointers show that Assign built a new graphic rather than sharing the
    // source's.
    EXPECT_NE(dest.Graphic(), source.Graphic());
    source.Bitmap().AssignImage(Solid(5, 5, Qt::blue));
    EXPECT_EQ(dest.Width(), 2); // a copy, not a share
    dest.Bitmap().AssignImage(Solid(3, 3, Qt::red));
    EXPECT_EQ(changes, 2); // the copy's changes still reach its picture
}

TEST(PictureTest, AssigningNothingOrAnEmptyPictureEmptiesIt)
{
    TPicture picture, empty;
    picture.Bitmap().AssignImage(Solid(2, 2, Qt::blue));
    // Assigning a picture that holds no graphic clears this one, the same outcome as assigning
    // null below.
    picture.Assign(&empty);
    EXPECT_EQ(picture.Graphic(), nullptr);
    picture.Bitmap().AssignImage(Solid(2, 2, Qt::blue));
    picture.Assign(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
}

} // namespace
