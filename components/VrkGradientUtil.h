// The picture view's background: a list of colours and a direction, painted as a solid fill,
// a linear gradient, concentric ellipses or rectangles, or a two-triangle diagonal.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/canvas.h"
#include "platform/graphics/collection.h"
#include "platform/graphics/color.h"

enum TVrkGradientType : std::uint8_t {
    gtNone,        // solid fill with the first colour
    gtHorizontal,  // colour stops from left to right
    gtVertical,    // colour stops from top to bottom
    gtCenter,      // concentric ellipses
    gtRectangular, // concentric rectangles
    gtDiagTopLeft, // first colour along the diagonal from top left to bottom right
    gtDiagBotLeft, // first colour along the diagonal from bottom left to top right
};

// One colour stop.
class TVrkGradientColorItem : public platform::TCollectionItem {
public:
    explicit TVrkGradientColorItem(platform::TCollection &collection) : TCollectionItem(collection) {}
    std::string ClassName() const override { return "TVrkGradientColorItem"; }
    platform::TColor Value() const { return value_; }
    void SetValue(platform::TColor value);
    void Assign(const platform::TPersistent *source) override;

private:
    platform::TColor value_ = platform::clBlack;
};

// The ordered colour stops; every change (one per update bracket) fires OnChange.
class TVrkGradientColorList : public platform::TCollection {
public:
    explicit TVrkGradientColorList(platform::TObject *owner) : TCollection(owner) {}
    std::string ClassName() const override { return "TVrkGradientColorList"; }
    TVrkGradientColorItem *Add();
    TVrkGradientColorItem *AddColor(platform::TColor color);
    // Both raise platform::EListError for an index outside the list.
    platform::TColor GetColor(int index) const;
    void SetColor(int index, platform::TColor color);

    platform::TNotifyEvent OnChange;

protected:
    std::unique_ptr<platform::TCollectionItem> CreateItem() override;
    void Update(platform::TCollectionItem *item) override;
};

class TVrkGradient : public platform::TPersistent {
public:
    explicit TVrkGradient(platform::TObject *owner);
    ~TVrkGradient() override;
    std::string ClassName() const override { return "TVrkGradient"; }
    platform::TObject *GetOwner() const override { return owner_; }

    TVrkGradientColorList *Colors() const { return colors_.get(); }
    // Copies the given list into the owned one.
    void SetColors(const TVrkGradientColorList *colors) { colors_->Assign(colors); }
    TVrkGradientType Direction() const { return direction_; }
    void SetDirection(TVrkGradientType direction);
    // The handler goes to the gradient and its colour list alike.
    void SetOnChange(platform::TNotifyEvent handler);

    void Assign(const platform::TPersistent *source) override;
    // Draws the gradient into rect; nothing without a canvas, without colours or while the colour
    // list is inside an update bracket.
    virtual void Paint(platform::TCanvas *canvas, const platform::TRect &rect);

protected:
    void AssignTo(platform::TPersistent *dest) const override;

private:
    void Changed();
    void PaintConcentric(platform::TCanvas &canvas, const platform::TRect &rect, bool ellipses);

    platform::TObject *owner_;
    std::unique_ptr<TVrkGradientColorList> colors_;
    TVrkGradientType direction_ = gtHorizontal;
    platform::TNotifyEvent onChange_;
};
