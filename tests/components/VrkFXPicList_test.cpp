// The picture list: items, copies and the change chain picture -> item -> list.
#include <gtest/gtest.h>

#include "components/VrkFXPicList.h"

using namespace platform;

namespace {

// Only the size of this image matters to the tests. The green fill just makes the picture
// non-empty.
QImage Solid(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::green);
    return image;
}

struct ListFixture : ::testing::Test {
    // The list is built with no owner, so changes stop at its own OnChange.
    TVrkFXPictureList list{nullptr};
    int changes = 0;
    void SetUp() override
    {
        // Every report, even one started by an item or its picture, must arrive with the list
        // itself as sender.
        list.OnChange = [this](TObject *sender) {
            EXPECT_EQ(sender, &list);
            ++changes;
        };
    }
};

TEST_F(ListFixture, AppendingAnItemReportsOnce)
{
    TVrkFXPictureItem *item = list.Add();
    EXPECT_EQ(changes, 1);
    // A new item starts with an empty picture, one with no graphic.
    EXPECT_EQ(item->Picture()->Graphic(), nullptr);
}

TEST_F(ListFixture, ChangingAPictureInPlaceReportsOnce)
{
    list.Add();
    // The counter is reset after Add's own report, so only the in-place change is counted.
    changes = 0;
    list.Pictures(0)->Bitmap().AssignImage(Solid(3, 2));
    EXPECT_EQ(changes, 1);
}

TEST_F(ListFixture, AddPictureCopiesThePicture)
{
    TPicture picture;
    picture.Bitmap().AssignImage(Solid(4, 4));
    list.AddPicture(&picture);
    // Changing the source after AddPicture must leave the list's copy at 4 pixels wide.
    picture.Bitmap().AssignImage(Solid(9, 9));
    EXPECT_EQ(list.Pictures(0)->Width(), 4);
    TPicture empty;
    // A copy of an empty picture stays empty instead of gaining a graphic.
    list.AddPicture(&empty);
    EXPECT_EQ(list.Pictures(1)->Graphic(), nullptr);
}

TEST_F(ListFixture, AssigningAListCopiesEveryPictureInOneReport)
{
    TVrkFXPictureList source(nullptr);
    for (int w : {1, 2, 3}) {
        TPicture p;
        p.Bitmap().AssignImage(Solid(w, 1));
        source.AddPicture(&p);
    }
    list.Add();
    changes = 0;
    // The one existing item is replaced by three copies, and all of it is reported once.
    list.Assign(&source);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Pictures(i)->Width(), i + 1);
        // Each copy has its own graphic object. The source keeps its three pictures untouched.
        EXPECT_NE(list.Pictures(i)->Graphic(), source.Pictures(i)->Graphic());
    }
    EXPECT_EQ(source.Count(), 3);
    EXPECT_EQ(source.Pictures(2)->Width(), 3);
}

TEST_F(ListFixture, AssigningNothingToAnItemEmptiesItAndReports)
{
    TVrkFXPictureItem *item = list.Add();
    item->Picture()->Bitmap().AssignImage(Solid(2, 2));
    changes = 0;
    item->Assign(nullptr);
    EXPECT_EQ(item->Picture()->Graphic(), nullptr);
    // At least one report is required, since emptying may report more than once.
    EXPECT_GE(changes, 1);
}

TEST_F(ListFixture, ItemPictureWriteKeepsTheItemsGraphic)
{
    TVrkFXPictureItem *item = list.Add();
    item->Picture()->Bitmap().AssignImage(Solid(2, 2));
    const TGraphic *graphic = item->Picture()->Graphic();
    TPicture other;
    other.Bitmap().AssignImage(Solid(5, 6));
    // SetPicture copies into the item's existing graphic, keeping the same object but taking the
    // new size.
    item->SetPicture(&other);
    EXPECT_EQ(item->Picture()->Graphic(), graphic);
    EXPECT_EQ(item->Picture()->Width(), 5);
    TVrkFXPictureItem *fresh = list.Add();
    // An item with no graphic yet still takes on the picture's size.
    fresh->SetPicture(&other);
    EXPECT_EQ(fresh->Picture()->Height(), 6);
}

TEST_F(ListFixture, PicturesOutsideTheListRaiseListError)
{
    list.Add();
    // With a count of 1, index 1 is outside the list and must throw instead of returning null.
    EXPECT_THROW(list.Pictures(1), EListError);
}

TEST_F(ListFixture, OwnerIsKeptOnlyWhenItIsAView)
{
    TObject notAView;
    // An owner that is not a view is dropped, so GetOwner reports none.
    TVrkFXPictureList owned(&notAView);
    EXPECT_EQ(owned.GetOwner(), nullptr);
}

} // namespace
