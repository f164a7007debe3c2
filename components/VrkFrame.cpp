/*
 * Holds a frame's settings behind a private record and paints the frame onto a canvas. Every
 * setter stores through Store and calls Changed only when the value differs, so OnChange fires
 * once per real change, and Assign copies all settings and fires once at the end. Paint saves the
 * canvas pen and brush, chooses a painter by Type, then restores them. Both bevelled painters
 * first draw the plain band, then, when Depth is positive, draw Depth one-pixel outlines per edge,
 * coloured by blending Color towards Highlight and Shadow.
 */
#include "components/VrkFrame.h"

using namespace platform;

// With depth 0 the bevelled types draw only the band; enabled starts false, so Paint draws nothing
// until SetEnabled(true).
struct TVrkFrameImpl {
    TObject *owner;
    int depth = 0;
    int frameWidth = 1;
    bool enabled = false;
    TColor color = 8421504;
    TColor highlight = 16777215;
    TColor shadow = 0;
    TVrkFrameType type = ftSolid;
    TNotifyEvent onChange;
};

TVrkFrame::TVrkFrame(TObject *owner) : impl_(std::make_unique<TVrkFrameImpl>()) { impl_->owner = owner; }
TVrkFrame::~TVrkFrame() = default;

TObject *TVrkFrame::GetOwner() const { return impl_->owner; }

void TVrkFrame::Changed()
{
    // With no handler set, changes pass silently.
    if (impl_->onChange)
        impl_->onChange(this);
}

namespace {

// Returns whether field was overwritten, so setters call Changed only for a different value.
template <typename T> bool Store(T &field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

int TVrkFrame::Depth() const { return impl_->depth; }
void TVrkFrame::SetDepth(int depth)
{
    if (Store(impl_->depth, depth))
        Changed();
}
bool TVrkFrame::Enabled() const { return impl_->enabled; }
void TVrkFrame::SetEnabled(bool enabled)
{
    if (Store(impl_->enabled, enabled))
        Changed();
}
int TVrkFrame::FrameWidth() const { return impl_->frameWidth; }
void TVrkFrame::SetFrameWidth(int width)
{
    if (Store(impl_->frameWidth, width))
        Changed();
}
TColor TVrkFrame::Color() const { return impl_->color; }
void TVrkFrame::SetColor(TColor color)
{
    if (Store(impl_->color, color))
        Changed();
}
TColor TVrkFrame::Highlight() const { return impl_->highlight; }
void TVrkFrame::SetHighlight(TColor color)
{
    if (Store(impl_->highlight, color))
        Changed();
}
TColor TVrkFrame::Shadow() const { return impl_->shadow; }
void TVrkFrame::SetShadow(TColor color)
{
    if (Store(impl_->shadow, color))
        Changed();
}
TVrkFrameType TVrkFrame::Type() const { return impl_->type; }
void TVrkFrame::SetType(TVrkFrameType type)
{
    if (Store(impl_->type, type))
        Changed();
}
void TVrkFrame::SetOnChange(TNotifyEvent handler) { impl_->onChange = std::move(handler); }

void TVrkFrame::Assign(const TPersistent *source)
{
    const auto *other = dynamic_cast<const TVrkFrame *>(source);
    // Any source that is not a frame, null included, goes to the base class's Assign.
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    TVrkFrameImpl &mine = *impl_;
    const TVrkFrameImpl &theirs = *other->impl_;
    // Fields are written directly rather than through the setters, so OnChange fires once instead
    // of once per field.
    mine.depth = theirs.depth;
    mine.frameWidth = theirs.frameWidth;
    mine.enabled = theirs.enabled;
    mine.color = theirs.color;
    mine.highlight = theirs.highlight;
    mine.shadow = theirs.shadow;
    mine.type = theirs.type;
    Changed();
}

namespace {

// Colour arithmetic on the three channels separately; results keep their low 8 bits.
struct Channels {
    int r, g, b;
    explicit Channels(TColor color)
    {
        const TColor rgb = ColorToRGB(color);
        r = RedOf(rgb);
        g = GreenOf(rgb);
        b = BlueOf(rgb);
    }
    Channels(int red, int green, int blue) : r(red), g(green), b(blue) {}
    TColor ToColor() const { return RGBColor(r, g, b); }
};

// Integer division truncates towards zero, so a negative difference rounds up: (0 - 128) / 2 gives
// -64, (0 - 129) / 2 gives -64 too.
Channels Delta(const Channels &to, const Channels &from, int divisor)
{
    return {(to.r - from.r) / divisor, (to.g - from.g) / divisor, (to.b - from.b) / divisor};
}

// c + full - i * full / d: starts at c + full at the edge and fades towards c.
TColor Fading(const Channels &c, const Channels &full, int i, int d)
{
    // With c = 128, full = -64 and d = 4, the channel runs 64, 80, 96, 112 for i = 0..3; -64 * 1 /
    // 4 truncates to -16.
    return Channels(c.r + full.r - i * full.r / d, c.g + full.g - i * full.g / d,
                    c.b + full.b - i * full.b / d)
        .ToColor();
}

// Lightest in the middle of the bevel: rising by j * full / d, then falling back.
TColor Lit(const Channels &c, const Channels &full, int j, int d)
{
    // With c = 128, full = 127 and d = 4: j = 0 and 1 take the rising branch, giving 128 and 159;
    // j = 2 and 3 fall to Fading, giving 192 and 160.
    if (j < d / 2)
        return Channels(c.r + j * full.r / d, c.g + j * full.g / d, c.b + j * full.b / d).ToColor();
    return Fading(c, full, j, d);
}

void Lines(TCanvas &canvas, std::initializer_list<QPoint> points)
{
    // The initializer list's points live until the end of the calling statement, which outlasts
    // this call.
    canvas.Polyline(std::span<const QPoint>(points.begin(), points.size()));
}

// Sets a pixel to the channel-wise average of two neighbours; skipped when one lies outside.
void Soften(TCanvas &canvas, int x, int y, QPoint n1, QPoint n2)
{
    const TColor a = canvas.Pixel(n1.x(), n1.y()), b = canvas.Pixel(n2.x(), n2.y());
    if (a < 0 || b < 0)
        return;
    canvas.SetPixel(
        x, y,
        RGBColor((RedOf(a) + RedOf(b)) / 2, (GreenOf(a) + GreenOf(b)) / 2, (BlueOf(a) + BlueOf(b)) / 2));
}

void SolidBand(TCanvas &canvas, const TRect &rect, int width, TColor color)
{
    canvas.Brush.Style = TBrushStyle::bsClear;
    // psInsideFrame keeps the whole pen width inside rect, so the band lies within the rectangle.
    canvas.Pen.Style = TPenStyle::psInsideFrame;
    canvas.Pen.Width = width;
    canvas.Pen.Color = color;
    canvas.Rectangle(rect);
}

} // namespace

void TVrkFrame::Paint(TCanvas *canvas, const TRect &rect)
{
    if (canvas == nullptr || !impl_->enabled)
        return;
    // Copies are taken before the painters change the pen's style, width and colour and the brush
    // style; a type outside the three cases draws nothing but still restores them.
    const TBrush brush = canvas->Brush;
    const TPen pen = canvas->Pen;
    switch (impl_->type) {
    case ftSolid:
        SolidBand(*canvas, rect, impl_->frameWidth, impl_->color);
        break;
    case ftRaised:
        PaintRaised(*canvas, rect);
        break;
    case ftRaised2:
        PaintRaised2(*canvas, rect);
        break;
    }
    canvas->Brush = brush;
    canvas->Pen = pen;
}

void TVrkFrame::PaintRaised(TCanvas &canvas, const TRect &rect)
{
    const int w = impl_->frameWidth, D = impl_->depth;
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    SolidBand(canvas, rect, w, impl_->color);
    if (D <= 0)
        return;
    canvas.Pen.Width = 1;
    const Channels c(impl_->color);
    // Only half the difference, so the darkest line is the midpoint between Color and Shadow.
    const Channels shadow = Delta(Channels(impl_->shadow), c, 2);
    // Shadow lines step inward on the outer bottom and right edges and outward on the inner top
    // and left edges, darkest at i = 0 and fading towards Color.
    for (int i = 0; i < D; ++i) {
        canvas.Pen.Color = Fading(c, shadow, i, D);
        Lines(canvas, {{L + w - i, B - w + i}, {L + w - i, T + w - i}, {R - w + i, T + w - i}});
        Lines(canvas, {{R - i, T + i}, {R - i, B - i}, {L + i, B - i}});
    }
    const Channels light = Delta(Channels(impl_->highlight), c, 1);
    // Lit lines cover the outer top and left and the inner bottom and right, so the band looks lit
    // from the top left; they are drawn after the shadow and so win where lines cross.
    for (int j = 0; j < D; ++j) {
        canvas.Pen.Color = Lit(c, light, j, D);
        Lines(canvas, {{L + j, B - j}, {L + j, T + j}, {R - j, T + j}});
        Lines(canvas, {{R - w + j, T + w - j}, {R - w + j, B - w + j}, {L + w - j, B - w + j}});
        // Each corner where a lit line meets a shadowed one is set to the average of its two
        // neighbours to hide the colour step.
        Soften(canvas, L + j, B - j, {L + j + 1, B - j}, {L + j, B - j - 1});
        Soften(canvas, L + w - j, B - w + j, {L + w - j + 1, B - w + j}, {L + w - j, B - w + j - 1});
        Soften(canvas, R - j, T + j, {R - j - 1, T + j}, {R - j, T + j + 1});
        Soften(canvas, R - w + j, T + w - j, {R - w + j - 1, T + w - j}, {R - w + j, T + w - j + 1});
    }
}

void TVrkFrame::PaintRaised2(TCanvas &canvas, const TRect &rect)
{
    const int w = impl_->frameWidth, D = impl_->depth;
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    SolidBand(canvas, rect, w, impl_->color);
    if (D <= 0)
        return;
    canvas.Pen.Width = 1;
    const Channels c(impl_->color);
    const Channels light = Delta(Channels(impl_->highlight), c, 1);
    // Lit closed rectangles step inward from the outer edge; the shaded ones below step outward
    // from the band's inner edge.
    for (int i = 0; i < D; ++i) {
        canvas.Pen.Color = Lit(c, light, i, D);
        Lines(canvas, {{L + i, B - i}, {L + i, T + i}, {R - i, T + i}, {R - i, B - i}, {L + i, B - i}});
    }
    const Channels shadow = Delta(Channels(impl_->shadow), c, 2);
    for (int j = 0; j < D; ++j) {
        canvas.Pen.Color = Fading(c, shadow, j, D);
        Lines(canvas, {{L + w - j, B - w + j},
                       {L + w - j, T + w - j},
                       {R - w + j, T + w - j},
                       {R - w + j, B - w + j},
                       {L + w - j, B - w + j}});
    }
}
