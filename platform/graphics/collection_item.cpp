/*
 * Answers an item's index and owner through its collection and passes its change reports to the
 * collection's Update hook.
 */
#include "platform/graphics/collection_item.h"

#include "platform/graphics/collection.h"

namespace platform {

int TCollectionItem::Index() const { return collection_->IndexOf(this); }

TObject *TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool allItems)
{
    if (collection_->UpdateCount() == 0)
        collection_->Update(allItems ? nullptr : this);
}

} // namespace platform
