/*
 * Keeps a gradient's ordered colour stops and its direction, and paints them onto a canvas. Each
 * stop is a collection item whose changes go through the list's Update to the list's OnChange. A
 * change of the gradient's own direction goes to its own handler, and SetOnChange gives both the
 * same handler. Paint picks a drawing path from the direction and the number of stops: one stop
 * gives a solid fill, and linear directions fill one band per pair of neighbouring stops.
 * Concentric directions step inward from the edge, and diagonals use only the first two stops.
 */
#include "components/VrkGradientUtil.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/gradient_fill.h"

using namespace platform;

void TVrkGradientColorItem::SetValue(TColor value)
{
    // An equal value returns before Changed, so setting a stop to its own colour raises no
    // notification.
    if (value == value_)
        return;
    value_ = value;
    Changed(false);
}

void TVrkGradientColorItem::Assign(const TPersistent *source)
{
    if (const auto *other = dynamic_cast<const TVrkGradientColorItem *>(source)) {
        SetValue(other->value_);
        // Changed is raised again after SetValue, even when the colours already matched, so
        // assigning from another stop always notifies.
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

TVrkGradientColorItem *TVrkGradientColorList::Add()
{
    // The cast takes the new item to be a TVrkGradientColorItem, the type CreateItem below makes.
    return static_cast<TVrkGradientColorItem *>(TCollection::Add());
}

TVrkGradientColorItem *TVrkGradientColorList::AddColor(TColor color)
{
    TVrkGradientColorItem *item = Add();
    item->SetValue(color);
    return item;
}

TColor TVrkGradientColorList::GetColor(int index) const
{
    return static_cast<TVrkGradientColorItem *>(Item(index))->Value();
}

void TVrkGradientColorList::SetColor(int index, TColor color)
{
    static_cast<TVrkGradientColorItem *>(Item(index))->SetValue(color);
}

std::unique_ptr<TCollectionItem> TVrkGradientColorList::CreateItem()
{
    // Each item is made bound to this list, as the TVrkGradientColorItem that the casts in Add,
    // GetColor and SetColor take it to be.
    return std::make_unique<TVrkGradientColorItem>(*this);
}

void TVrkGradientColorList::Update(TCollectionItem *item)
{
    // The base handling runs first, then OnChange if one is set.
    TCollection::Update(item);
    if (OnChange)
        OnChange(this);
}

TVrkGradient::TVrkGradient(TObject *owner)
    : owner_(owner), colors_(std::make_unique<TVrkGradientColorList>(owner))
{}

TVrkGradient::~TVrkGradient() = default;

void TVrkGradient::Changed()
{
    if (onChange_)
        onChange_(this);
}

void TVrkGradient::SetDirection(TVrkGradientType direction)
{
    // As in SetValue, an unchanged direction notifies nothing.
    if (direction == direction_)
        return;
    direction_ = direction;
    Changed();
}

void TVrkGradient::SetOnChange(TNotifyEvent handler)
{
    // The handler is copied into the gradient before it is moved into the list; the other order
    // would leave onChange_ holding a moved-from value.
    onChange_ = handler;
    colors_->OnChange = std::move(handler);
}

void TVrkGradient::Assign(const TPersistent *source)
{
    if (const auto *other = dynamic_cast<const TVrkGradient *>(source)) {
        // The direction is written straight to the field, so only the colour list's Assign can
        // raise a notification here.
        direction_ = other->direction_;
        colors_->Assign(other->colors_.get());
        return;
    }
    TPersistent::Assign(source);
}

void TVrkGradient::AssignTo(TPersistent *dest) const
{
    // A gradient destination is filled by its own Assign, so copying works from either side.
    if (auto *other = dynamic_cast<TVrkGradient *>(dest)) {
        other->Assign(this);
        return;
    }
    TPersistent::AssignTo(dest);
}

namespace {

// The channels are signed ints, so the channel differences used for blending may go negative.
struct Channels {
    int r, g, b;
};

Channels ChannelsOf(TColor color)
{
    // The colour is reduced to plain RGB before its channels are split.
    const TColor rgb = ColorToRGB(color);
    return {RedOf(rgb), GreenOf(rgb), BlueOf(rgb)};
}

void SetSolidBrush(TCanvas &canvas, TColor color)
{
    canvas.Brush.Color = color;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    // Clearing the brush bitmap leaves the colour and the solid style as the only brush settings
    // in effect.
    canvas.Brush.Bitmap.reset();
}

} // namespace

void TVrkGradient::Paint(TCanvas *canvas, const TRect &rect)
{
    // Nothing is drawn while the list is inside an update bracket or has no stops; a null canvas
    // is skipped as well.
    if (canvas == nullptr || colors_->UpdateCount() > 0 || colors_->Count() == 0)
        return;
    const int n = colors_->Count();
    const int W = rect.Width(), H = rect.Height();
    // A single stop has nothing to blend with, so it falls back to a solid fill whatever the
    // direction.
    const TVrkGradientType direction = n < 2 ? gtNone : direction_;
    switch (direction) {
    case gtNone:
        SetSolidBrush(*canvas, colors_->GetColor(0));
        canvas->PatBlt(rect, PATCOPY);
        break;
    case gtHorizontal:
    case gtVertical: {
        const bool across = direction == gtHorizontal;
        const TRect clip = canvas->ClipRect();
        // The bands run the whole length of the stops and only as far as the clip rectangle across.
        const int lo = across ? std::max(rect.Top, clip.Top) : std::max(rect.Left, clip.Left);
        const int hi = across ? std::min(rect.Bottom, clip.Bottom) : std::min(rect.Right, clip.Right);
        const int start = across ? rect.Left : rect.Top;
        // Example: W 100 and three stops give step 50, so one band runs from start to start + 50
        // and the next on to start + 100. The double keeps rounding from piling up over many
        // bands.
        const double step = static_cast<double>(across ? W : H) / (n - 1);
        int from = start;
        for (int k = 0; k + 1 < n; ++k) {
            // Each band starts where the last one ended, so truncation leaves no gap between
            // bands.
            const int to = static_cast<int>(step * (k + 1) + start);
            const TTriVertex a = across ? MakeVertex(from, lo, colors_->GetColor(k))
                                        : MakeVertex(lo, from, colors_->GetColor(k));
            const TTriVertex b = across ? MakeVertex(to, hi, colors_->GetColor(k + 1))
                                        : MakeVertex(hi, to, colors_->GetColor(k + 1));
            // A band with no width, or a clip that leaves nothing across, is skipped.
            if (hi > lo && to > from)
                GradientFillRect(*canvas, a, b, across ? TGradientFillMode::RectH : TGradientFillMode::RectV);
            from = to;
        }
        break;
    }
    case gtCenter:
    case gtRectangular:
        PaintConcentric(*canvas, rect, direction == gtCenter);
        break;
    case gtDiagTopLeft:
    case gtDiagBotLeft: {
        const TColor c0 = colors_->GetColor(0), c1 = colors_->GetColor(1);
        const bool topLeft = direction == gtDiagTopLeft;
        const TTriVertex tl = MakeVertex(rect.Left, rect.Top, topLeft ? c0 : c1);
        const TTriVertex tr = MakeVertex(rect.Right, rect.Top, topLeft ? c1 : c0);
        const TTriVertex br = MakeVertex(rect.Right, rect.Bottom, topLeft ? c0 : c1);
        const TTriVertex bl = MakeVertex(rect.Left, rect.Bottom, topLeft ? c1 : c0);
        // The split runs along the diagonal whose corners hold c0, so both triangles share that
        // edge in the same colour.
        if (topLeft) {
            GradientFillTriangle(*canvas, tl, tr, br);
            GradientFillTriangle(*canvas, br, bl, tl);
        } else {
            GradientFillTriangle(*canvas, bl, tl, tr);
            GradientFillTriangle(*canvas, bl, tr, br);
        }
        break;
    }
    }
}

void TVrkGradient::PaintConcentric(TCanvas &canvas, const TRect &rect, bool ellipses)
{
    // Paint sends only two or more stops here, so n - 1 below is never zero.
    const int n = colors_->Count();
    const int W = rect.Width(), H = rect.Height();
    std::vector<Channels> stops;
    for (int k = 0; k < n; ++k)
        stops.push_back(ChannelsOf(colors_->GetColor(k)));
    // The caller's pen style is saved here and put back at the end.
    const TPenStyle penStyle = canvas.Pen.Style;
    // Ellipses leave the corners uncovered, so the rect is first filled with the first stop, and
    // the pen is cleared so that no ellipse draws an outline.
    if (ellipses) {
        canvas.Pen.Style = TPenStyle::psClear;
        SetSolidBrush(canvas, colors_->GetColor(0));
        canvas.PatBlt(rect, PATCOPY);
    }
    const int half = W / 2;
    // The half width is shared among the n - 1 segments; segment s ends at (s + 1) * half / (n - 1).
    // A segment that spans no step is passed over at once, so no step divides by its empty length.
    int s = -1, a = 0, b = 0;
    // There is one step per pixel of half width, each inset one more pixel on the left and the
    // right. A width of 0 or 1 gives half 0 and draws no steps.
    for (int i = 0; i < half; ++i) {
        while (i >= b) {
            ++s;
            a = b;
            // Example: half 5 and three stops give segment ends 2 and 5, so steps 0 and 1 blend
            // stops 0 to 1 and steps 2 to 4 blend stops 1 to 2. With half 1 and four stops, ends 0
            // and 0 are passed over and step 0 blends stops 2 and 3.
            b = (s + 1) * half / (n - 1);
        }
        const Channels &c0 = stops[static_cast<std::size_t>(s)];
        const Channels &c1 = stops[static_cast<std::size_t>(s) + 1];
        // t runs from 0 to len - 1, so a segment never reaches the next stop's colour itself; the
        // following segment starts on it.
        const int t = i - a, len = b - a;
        const TColor color = RGBColor(c0.r + t * (c1.r - c0.r) / len, c0.g + t * (c1.g - c0.g) / len,
                                      c0.b + t * (c1.b - c0.b) / len);
        // The vertical inset grows at the ratio H/W, so each step keeps the rect's proportions; W
        // is at least 2 whenever this line runs.
        const int dy = i * H / W;
        SetSolidBrush(canvas, color);
        const TRect step = Rect(rect.Left + i, rect.Top + dy, rect.Right - i, rect.Bottom - dy);
        if (ellipses)
            canvas.Ellipse(step);
        else
            canvas.PatBlt(step, PATCOPY);
    }
    canvas.Pen.Style = penStyle;
}
