// The ordered pictures a picture view lays out in its grid; any change of the list or of a
// picture in it fires the list's OnChange.
#pragma once

#include <memory>

#include "platform/graphics/collection.h"
#include "platform/graphics/picture.h"

class TVrkFXImage;

class TVrkFXPictureItem : public platform::TCollectionItem {
public:
    explicit TVrkFXPictureItem(platform::TCollection &collection);
    ~TVrkFXPictureItem() override;
    std::string ClassName() const override { return "TVrkFXPictureItem"; }

    // The item's own picture; changing it in place reports a change of the item.
    platform::TPicture *Picture() const { return picture_.get(); }
    // Gives the item's graphic the content of value's graphic (none empties it); an item without
    // a graphic takes a copy of the whole picture.
    void SetPicture(const platform::TPicture *value);
    // No source empties the picture; another item: a copy of its picture. Both report a change.
    void Assign(const platform::TPersistent *source) override;

private:
    std::unique_ptr<platform::TPicture> picture_;
};

class TVrkFXPictureList : public platform::TCollection {
public:
    explicit TVrkFXPictureList(platform::TObject *owner);
    std::string ClassName() const override { return "TVrkFXPictureList"; }
    // The owning view, when the owner given at construction is one.
    platform::TObject *GetOwner() const override;

    TVrkFXPictureItem *Add();
    TVrkFXPictureItem *AddPicture(const platform::TPicture *picture);
    // Raises platform::EListError for an index outside the list.
    platform::TPicture *Pictures(int index) const;
    // From another picture list: its pictures copied in order, reported once.

    platform::TNotifyEvent OnChange;

protected:
    std::unique_ptr<platform::TCollectionItem> CreateItem() override;
    void Update(platform::TCollectionItem *item) override;

private:
    TVrkFXImage *view_;
};
