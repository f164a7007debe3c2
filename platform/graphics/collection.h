// An ordered, owning list of items with update brackets and a per-change hook.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/graphics/collection_item.h"

namespace platform {

// Raised for an index outside a list.
class EListError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class TCollection : public TPersistent {
public:
    explicit TCollection(TObject *owner = nullptr) : owner_(owner) {}
    // Destroys the items without reporting a change.
    ~TCollection() override;
    TCollection(const TCollection &) = delete;
    TCollection &operator=(const TCollection &) = delete;

    std::string ClassName() const override { return "TCollection"; }
    TObject *GetOwner() const override { return owner_; }

    int Count() const { return static_cast<int>(items_.size()); }
    // Appends a new item made by CreateItem and reports the change.
    TCollectionItem *Add();
    // Raises EListError for an index outside the list.
    TCollectionItem *Item(int index) const;
    void Delete(int index);
    // Removes all items inside one update bracket (no report when already empty).
    void Clear();
    int IndexOf(const TCollectionItem *item) const;

    // While brackets are open, changes are not reported; closing the last reports one change.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // From another collection: inside one bracket, clear and copy every item in order. Assigning
    // the collection to itself changes nothing and reports nothing.
    void Assign(const TPersistent *source) override;

protected:
    virtual std::unique_ptr<TCollectionItem> CreateItem() = 0;
    // The per-change hook: item is the changed item, or null when the whole list changed.
    virtual void Update(TCollectionItem *item);
    // Reports a change of the whole list unless a bracket is open.
    void Changed();

private:
    friend class TCollectionItem;

    TObject *owner_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int updateCount_ = 0;
};

} // namespace platform
