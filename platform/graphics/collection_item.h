// One item of a TCollection; the collection owns it.
#pragma once

#include "platform/graphics/persistent.h"

namespace platform {

class TCollection;

class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection &collection) : collection_(&collection) {}
    std::string ClassName() const override { return "TCollectionItem"; }
    TCollection *Collection() const { return collection_; }
    // Position of the item in its collection.
    int Index() const;
    TObject *GetOwner() const override;

protected:
    // Reports a change of this item (or of all items) to the collection, unless it is inside an
    // update bracket.
    void Changed(bool allItems);

private:
    TCollection *collection_;
};

} // namespace platform
