/*
 * Keeps the items in a vector of owning pointers and routes each change through Changed, which
 * calls the Update hook only while no update bracket is open. Add and Delete report a whole-list
 * change; Clear and Assign gather theirs inside one bracket.
 */
#include "platform/graphics/collection.h"

#include <algorithm>
#include <string>

namespace platform {

TCollection::~TCollection()
{
    // An open bracket silences the change reports of items whose destructors call back into the
    // collection.
    updateCount_ = 1;
    while (!items_.empty())
        items_.pop_back();
}

TCollectionItem *TCollection::Add()
{
    std::unique_ptr<TCollectionItem> item = CreateItem();
    TCollectionItem *added = item.get();
    items_.push_back(std::move(item));
    Changed();
    return added;
}

TCollectionItem *TCollection::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)].get();
}

void TCollection::Delete(int index)
{
    // Called for its check only: a bad index throws EListError before anything is removed.
    Item(index);
    // Take the item out first, so that handlers reached from its destructor see the list without it.
    std::unique_ptr<TCollectionItem> gone = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    gone.reset();
    Changed();
}

void TCollection::Clear()
{
    if (items_.empty())
        return;
    BeginUpdate();
    while (!items_.empty())
        Delete(Count() - 1);
    EndUpdate();
}

int TCollection::IndexOf(const TCollectionItem *item) const
{
    const auto it =
        std::find_if(items_.begin(), items_.end(), [item](const auto &p) { return p.get() == item; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TCollection::EndUpdate()
{
    --updateCount_;
    // An EndUpdate without a matching BeginUpdate is clamped back to 0 and still reports a change.
    if (updateCount_ <= 0) {
        updateCount_ = 0;
        Changed();
    }
}

void TCollection::Assign(const TPersistent *source)
{
    const auto *other = dynamic_cast<const TCollection *>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Clearing first would empty the source too: a list assigned to itself keeps its items.
    if (other == this)
        return;
    BeginUpdate();
    // The catch closes the bracket if Add or an item's Assign throws, leaving the items copied so
    // far in place.
    try {
        Clear();
        for (const auto &item : other->items_)
            Add()->Assign(item.get());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::Changed()
{
    if (updateCount_ == 0)
        Update(nullptr);
}

} // namespace platform
