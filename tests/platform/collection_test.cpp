// Collections: ownership, update brackets and change reports.
#include <gtest/gtest.h>

#include "platform/graphics/collection.h"

using namespace platform;

namespace {

// An item holding one int. Assign copies it from another NumberItem and passes any other source to
// the base, and Touch raises a change that reaches the collection with this item.
class NumberItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    int value = 0;
    void Assign(const TPersistent *source) override
    {
        if (const auto *other = dynamic_cast<const NumberItem *>(source)) {
            value = other->value;
            return;
        }
        TCollectionItem::Assign(source);
    }
    void Touch() { Changed(false); }
};

// Counts Update calls and keeps the last item passed, which is null after a Delete.
class Numbers : public TCollection {
public:
    int updates = 0;
    TCollectionItem *lastItem = nullptr;
    NumberItem *At(int i) const { return static_cast<NumberItem *>(Item(i)); }

protected:
    // Add creates items through this method, so every item is a NumberItem and the static_cast in
    // At holds.
    std::unique_ptr<TCollectionItem> CreateItem() override { return std::make_unique<NumberItem>(*this); }
    void Update(TCollectionItem *item) override
    {
        ++updates;
        lastItem = item;
    }
};

TEST(CollectionTest, AddAndDeleteReportOnceEach)
{
    Numbers list;
    list.Add();
    list.Add();
    EXPECT_EQ(list.updates, 2);
    list.Delete(0);
    EXPECT_EQ(list.updates, 3);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.lastItem, nullptr);
}

// Updates wait while any bracket is open. Only the outer EndUpdate reports, once for both Adds.
TEST(CollectionTest, NestedBracketsReportOnceAtTheEnd)
{
    Numbers list;
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add();
    list.Add();
    list.EndUpdate();
    EXPECT_EQ(list.updates, 0);
    list.EndUpdate();
    EXPECT_EQ(list.updates, 1);
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(CollectionTest, ItemChangeNamesTheItem)
{
    Numbers list;
    auto *item = static_cast<NumberItem *>(list.Add());
    item->Touch();
    EXPECT_EQ(list.lastItem, item);
    EXPECT_EQ(item->Index(), 0);
}

TEST(CollectionTest, ClearOfAnEmptyListReportsNothing)
{
    Numbers list;
    list.Clear();
    EXPECT_EQ(list.updates, 0);
    list.Add();
    list.Add();
    list.Clear();
    // Two Adds plus one Clear of a non-empty list give 3 reports, while the earlier Clear of the
    // empty list gave none.
    EXPECT_EQ(list.updates, 3);
    EXPECT_EQ(list.Count(), 0);
}

TEST(CollectionTest, IndexOutsideTheListRaisesListError)
{
    Numbers list;
    list.Add();
    EXPECT_THROW(list.Item(1), EListError);
    EXPECT_THROW(list.Item(-1), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
}

TEST(CollectionTest, AssignCopiesItemsInOneReport)
{
    Numbers source, dest;
    static_cast<NumberItem *>(source.Add())->value = 7;
    static_cast<NumberItem *>(source.Add())->value = 9;
    dest.Add();
    // The count is reset after dest's own Add, so it shows that Assign replaced the old item and
    // copied both in a single report.
    dest.updates = 0;
    dest.Assign(&source);
    ASSERT_EQ(dest.Count(), 2);
    EXPECT_EQ(dest.At(0)->value, 7);
    EXPECT_EQ(dest.At(1)->value, 9);
    EXPECT_EQ(dest.updates, 1);
}

TEST(CollectionTest, AssigningAnUnrelatedObjectIsAConversionError)
{
    Numbers list;
    TPersistent unrelated;
    // A plain TPersistent and a null pointer both raise EConvertError.
    EXPECT_THROW(list.Assign(&unrelated), EConvertError);
    EXPECT_THROW(list.Assign(nullptr), EConvertError);
}

} // namespace
