#include "components/Vrk3DLabel.h"

#include <algorithm>

#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>

#include "platform/graphics/canvas.h"

using namespace platform;

namespace {

// The unit step of each direction, x to the right and y downwards.
struct Step {
    int dx;
    int dy;
};

constexpr Step kSteps[] = {
    {-1, -1}, // dirLeftTop
    {-1, +1}, // dirLeftBottom
    {+1, +1}, // dirRightBottom
    {+1, -1}, // dirRightTop
    {-1, 0},  // dirLeft
    {0, -1},  // dirTop
    {+1, 0},  // dirRight
    {0, +1},  // dirBottom
};

TRect Offset(const TRect &r, int dx, int dy)
{
    return Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
}

TRect Union(const TRect &a, const TRect &b)
{
    return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom));
}

unsigned AlignmentFlag(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return DT_RIGHT;
    case taCenter:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

} // namespace

TVrkCustom3DLabel::TVrkCustom3DLabel(QWidget *parent) : QWidget(parent)
{
    // Opaque until made transparent: the label paints its whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(65, 17);
}

TVrkCustom3DLabel::~TVrkCustom3DLabel()
{
    disconnect(focusControlGone_);
    delete shortcut_;
}

void TVrkCustom3DLabel::SetCaption(const QString &value)
{
    if (value == caption_)
        return;
    caption_ = value;
    UpdateShortcut();
    TextChanged();
}

void TVrkCustom3DLabel::SetFont(const TFont &value)
{
    if (value == font_)
        return;
    font_ = value;
    TextChanged();
}

void TVrkCustom3DLabel::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    update();
}

void TVrkCustom3DLabel::SetFocusControl(QWidget *value)
{
    disconnect(focusControlGone_);
    focusControl_ = value;
    // A control that goes away stops being the focus control.
    if (value) {
        focusControlGone_ = connect(value, &QObject::destroyed, this, [this] {
            focusControl_ = nullptr;
            UpdateShortcut();
        });
    }
    UpdateShortcut();
}

void TVrkCustom3DLabel::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    update();
}

void TVrkCustom3DLabel::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    AdjustBounds();
}

void TVrkCustom3DLabel::SetLayout(TTextLayout value)
{
    if (value == layout_)
        return;
    layout_ = value;
    update();
    AdjustBounds();
}

void TVrkCustom3DLabel::SetWordWrap(bool value)
{
    if (value == wordWrap_)
        return;
    wordWrap_ = value;
    update();
    AdjustBounds();
}

void TVrkCustom3DLabel::SetShowAccelChar(bool value)
{
    if (value == showAccelChar_)
        return;
    showAccelChar_ = value;
    UpdateShortcut();
    update();
}

bool TVrkCustom3DLabel::Transparent() const { return !testAttribute(Qt::WA_OpaquePaintEvent); }

void TVrkCustom3DLabel::SetTransparent(bool value)
{
    if (value == Transparent())
        return;
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    update();
}

void TVrkCustom3DLabel::SetDepthColor(TColor value)
{
    if (value == depthColor_)
        return;
    depthColor_ = value;
    update();
}

void TVrkCustom3DLabel::SetDepthSize(int value)
{
    if (value == depthSize_)
        return;
    depthSize_ = value;
    update();
    AdjustBounds();
}

void TVrkCustom3DLabel::SetDepthDir(TVrk3DDirection value)
{
    if (value == depthDir_)
        return;
    depthDir_ = value;
    update();
    AdjustBounds();
}

void TVrkCustom3DLabel::SetDepthType(TVrk3DType value)
{
    if (value == depthType_)
        return;
    depthType_ = value;
    update();
}

QString TVrkCustom3DLabel::GetLabelText() const { return caption_; }

TAlignment TVrkCustom3DLabel::DrawnAlignment() const
{
    if (layoutDirection() != Qt::RightToLeft || alignment_ == taCenter)
        return alignment_;
    return alignment_ == taLeftJustify ? taRightJustify : taLeftJustify;
}

void TVrkCustom3DLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    TRect r = Rect(0, 0, width(), height());
    DoDrawText(r, DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0u));
    int x = this->x();
    if (DrawnAlignment() != taLeftJustify)
        x += width() - r.Right;
    setGeometry(x, y(), r.Right, r.Bottom);
}

void TVrkCustom3DLabel::DoDrawText(TRect &rect, unsigned flags)
{
    QString text = GetLabelText();
    // Measure one line even when there is nothing to show.
    if ((flags & DT_CALCRECT) && (text.isEmpty() || (showAccelChar_ && text == "&")))
        text += ' ';
    if (!showAccelChar_)
        flags |= DT_NOPREFIX;
    // A right-to-left layout swaps left and right alignment; centred text stays centred.
    if (layoutDirection() == Qt::RightToLeft && !(flags & DT_CENTER))
        flags ^= DT_RIGHT;
    TPaintCanvas &canvas = Canvas();
    canvas.Font = font_;

    if (!isEnabled() && depthSize_ == 0) {
        // The embossed look of a disabled label.
        TRect lit = Offset(rect, 1, 1);
        canvas.Font.Color = clBtnHighlight;
        canvas.DrawText(lit, text, flags);
        canvas.Font.Color = clBtnShadow;
        canvas.DrawText(rect, text, flags);
        return;
    }

    const Step step = kSteps[depthDir_];
    // The text makes room for depth that extends left or up; depth that extends right keeps the
    // text that far from the right edge, so that right-aligned and centred copies stay inside.
    if (step.dx < 0)
        rect.Left += depthSize_;
    if (step.dx > 0)
        rect.Right -= depthSize_;
    if (step.dy < 0)
        rect.Top += depthSize_;
    TRect farthest = rect;

    if (depthSize_ > 0) {
        canvas.Font.Color = depthColor_;
        farthest = Offset(farthest, step.dx * depthSize_, step.dy * depthSize_);
        TRect copy = farthest;
        const int stride = depthType_ == dtShadow ? depthSize_ : 1;
        // Farthest copy first, each next one a pixel closer to the text.
        for (int k = depthSize_ - 1; k >= 0; k -= stride) {
            canvas.DrawText(copy, text, flags);
            if (k == depthSize_ - 1)
                farthest = copy;
            copy = Offset(copy, -step.dx, -step.dy);
        }
    }

    canvas.Font.Color = isEnabled() ? font_.Color : clBtnShadow;
    canvas.DrawText(rect, text, flags);
    if (depthSize_ != 0)
        rect = Union(rect, farthest);
}

void TVrkCustom3DLabel::Paint()
{
    TPaintCanvas &canvas = Canvas();
    if (!Transparent()) {
        canvas.Brush = TBrush{color_, TBrushStyle::bsSolid, nullptr};
        canvas.FillRect(Rect(0, 0, width(), height()));
    }
    canvas.Brush.Style = TBrushStyle::bsClear;
    const unsigned flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0u) | AlignmentFlag(alignment_);
    TRect r = Rect(0, 0, width(), height());
    if (layout_ != tlTop) {
        TRect measured = r;
        DoDrawText(measured, flags | DT_CALCRECT);
        const int room = height() - measured.Bottom;
        // Halved towards minus infinity, so a label too small for its text shows the top line.
        const int down = layout_ == tlBottom ? room : (room - (room & 1)) / 2;
        r = Offset(r, 0, down);
    }
    DoDrawText(r, flags);
}

bool TVrkCustom3DLabel::CMDialogChar(const QKeySequence &key)
{
    if (!focusControl_ || !isEnabled() || !showAccelChar_)
        return false;
    const QKeySequence accelerator = QKeySequence::mnemonic(GetLabelText());
    if (accelerator.isEmpty() || key != accelerator)
        return false;
    if (!focusControl_->isVisible() || !focusControl_->isEnabled())
        return false;
    focusControl_->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void TVrkCustom3DLabel::UpdateShortcut()
{
    delete shortcut_;
    if (!focusControl_ || !showAccelChar_)
        return;
    const QKeySequence accelerator = QKeySequence::mnemonic(GetLabelText());
    if (accelerator.isEmpty())
        return;
    // The key belongs to the label's window, not the label: a shortcut of a hidden widget never
    // fires, and a hidden label still hands the focus to a control that can take it.
    shortcut_ = new QShortcut(accelerator, window());
    shortcut_->setEnabled(isEnabled());
    const auto pressed = [this] { CMDialogChar(shortcut_->key()); };
    connect(shortcut_, &QShortcut::activated, this, pressed);
    connect(shortcut_, &QShortcut::activatedAmbiguously, this, pressed);
}

void TVrkCustom3DLabel::TextChanged()
{
    update();
    AdjustBounds();
}

bool TVrkCustom3DLabel::event(QEvent *event)
{
    // A new parent may put the label in another window, which must then own the key.
    if (event->type() == QEvent::ParentChange)
        UpdateShortcut();
    return QWidget::event(event);
}

void TVrkCustom3DLabel::changeEvent(QEvent *event)
{
    // The disabled look differs, and a mirrored layout moves the text.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    // A disabled label leaves the key to the window's other shortcuts.
    if (event->type() == QEvent::EnabledChange && shortcut_)
        shortcut_->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void TVrkCustom3DLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    canvas_.SetPainter(&painter);
    Paint();
    canvas_.SetPainter(nullptr);
}
