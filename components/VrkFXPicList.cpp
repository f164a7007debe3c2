/*
 * Items each own a picture whose change handler reports the item as changed. The list makes its
 * items through CreateItem, and its Update passes every reported change on to the list's OnChange
 * after the base collection has handled it.
 */
#include "components/VrkFXPicList.h"

#include "components/VrkFXImage.h"

using namespace platform;

TVrkFXPictureItem::TVrkFXPictureItem(TCollection &collection)
    : TCollectionItem(collection), picture_(std::make_unique<TPicture>())
{
    picture_->OnChange = [this](TObject *) { Changed(false); };
}

TVrkFXPictureItem::~TVrkFXPictureItem() = default;

void TVrkFXPictureItem::SetPicture(const TPicture *value)
{
    if (TGraphic *graphic = picture_->Graphic())
        graphic->Assign(value ? value->Graphic() : nullptr);
    else
        picture_->Assign(value);
}

void TVrkFXPictureItem::Assign(const TPersistent *source)
{
    if (source == nullptr) {
        picture_->Assign(nullptr);
    } else if (const auto *other = dynamic_cast<const TVrkFXPictureItem *>(source)) {
        picture_->Assign(other->picture_.get());
    } else {
        // Other sources go to the base class, and the return skips the change report made for the
        // two cases above.
        TCollectionItem::Assign(source);
        return;
    }
    Changed(false);
}

TVrkFXPictureList::TVrkFXPictureList(TObject *owner)
    : TCollection(owner), view_(dynamic_cast<TVrkFXImage *>(owner))
{}

// view_ is null when the owner is not a picture view, so any other owner yields null here.
TObject *TVrkFXPictureList::GetOwner() const { return view_; }

TVrkFXPictureItem *TVrkFXPictureList::Add() { return static_cast<TVrkFXPictureItem *>(TCollection::Add()); }

TVrkFXPictureItem *TVrkFXPictureList::AddPicture(const TPicture *picture)
{
    TVrkFXPictureItem *item = Add();
    item->Picture()->Assign(picture);
    return item;
}

TPicture *TVrkFXPictureList::Pictures(int index) const
{
    return static_cast<TVrkFXPictureItem *>(Item(index))->Picture();
}

std::unique_ptr<TCollectionItem> TVrkFXPictureList::CreateItem()
{
    return std::make_unique<TVrkFXPictureItem>(*this);
}

void TVrkFXPictureList::Update(TCollectionItem *item)
{
    TCollection::Update(item);
    // The handler is optional; the base update runs either way.
    if (OnChange)
        OnChange(this);
}
