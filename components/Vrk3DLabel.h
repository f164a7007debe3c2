// A text label with depth: behind its text one copy (shadow) or a stack of copies (block) of the
// text in a depth colour, offset in one of eight directions; it sizes itself to text and depth.
// User-interface thread only.
#pragma once

#include <cstdint>

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/paint_canvas.h"
#include "platform/graphics/rect.h"

class QKeySequence;
class QShortcut;

// Where the depth extends from the text.
enum TVrk3DDirection : std::uint8_t {
    dirLeftTop,     // (-1, -1)
    dirLeftBottom,  // (-1, +1)
    dirRightBottom, // (+1, +1)
    dirRightTop,    // (+1, -1)
    dirLeft,        // (-1, 0)
    dirTop,         // (0, -1)
    dirRight,       // (+1, 0)
    dirBottom,      // (0, +1)
};

enum TVrk3DType : std::uint8_t {
    dtShadow, // one copy at the full depth
    dtBlock,  // one copy per pixel of depth
};

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };

// All of the label's behaviour; TVrk3DLabel makes it public. "&" in the caption marks the
// accelerator: Alt and that letter focus FocusControl.
class TVrkCustom3DLabel : public QWidget {
public:
    explicit TVrkCustom3DLabel(QWidget *parent = nullptr);
    ~TVrkCustom3DLabel() override;

protected:
    QString Caption() const { return caption_; }
    // A new caption repaints and adjusts the bounds.
    void SetCaption(const QString &value);
    // The font the text is drawn and measured with; its colour is the text colour. A new font
    // repaints and adjusts the bounds.
    const platform::TFont &Font() const { return font_; }
    void SetFont(const platform::TFont &value);
    // The background of an opaque label.
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value);

    QWidget *FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget *value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    // A transparent label draws no background, so what lies beneath shows through.
    bool Transparent() const;
    void SetTransparent(bool value);
    platform::TColor DepthColor() const { return depthColor_; }
    void SetDepthColor(platform::TColor value);
    int DepthSize() const { return depthSize_; }
    void SetDepthSize(int value);
    TVrk3DDirection DepthDir() const { return depthDir_; }
    void SetDepthDir(TVrk3DDirection value);
    TVrk3DType DepthType() const { return depthType_; }
    void SetDepthType(TVrk3DType value);

    virtual QString GetLabelText() const;
    // With AutoSize, sizes the label to its text and depth; right-aligned and centred labels keep
    // their right edge.
    virtual void AdjustBounds();
    // Draws the text and its depth in rect; with DT_CALCRECT in flags it measures instead and
    // leaves in rect the extent of text and depth together.
    virtual void DoDrawText(platform::TRect &rect, unsigned flags);
    virtual void Paint();
    // The accelerator key: focuses FocusControl and answers true when the label is enabled,
    // ShowAccelChar is on, key is the caption's accelerator and the control can take the focus.
    bool CMDialogChar(const QKeySequence &key);

    // The canvas Paint and DoDrawText draw on; it draws only during a paint event.
    platform::TPaintCanvas &Canvas() { return canvas_; }

    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The caption or the font changed: repaint and adjust the bounds.
    void TextChanged();
    // Alt and the caption's accelerator reach the label, shown or hidden, while it has a focus
    // control to give.
    void UpdateShortcut();
    // The alignment as drawn: left and right swap in a right-to-left layout.
    TAlignment DrawnAlignment() const;

    QWidget *focusControl_ = nullptr;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    platform::TColor depthColor_ = platform::clBtnHighlight;
    int depthSize_ = 1;
    TVrk3DDirection depthDir_ = dirLeftTop;
    TVrk3DType depthType_ = dtShadow;

    QString caption_;
    platform::TFont font_;
    platform::TColor color_ = platform::clBtnFace;
    platform::TPaintCanvas canvas_;
    QMetaObject::Connection focusControlGone_;
    QPointer<QShortcut> shortcut_; // owned by the label's window
};

// The depth label with all its properties public.
class TVrk3DLabel : public TVrkCustom3DLabel {
public:
    using TVrkCustom3DLabel::TVrkCustom3DLabel;

    using TVrkCustom3DLabel::Alignment;
    using TVrkCustom3DLabel::AutoSize;
    using TVrkCustom3DLabel::Caption;
    using TVrkCustom3DLabel::CMDialogChar;
    using TVrkCustom3DLabel::Color;
    using TVrkCustom3DLabel::DepthColor;
    using TVrkCustom3DLabel::DepthDir;
    using TVrkCustom3DLabel::DepthSize;
    using TVrkCustom3DLabel::DepthType;
    using TVrkCustom3DLabel::FocusControl;
    using TVrkCustom3DLabel::Font;
    using TVrkCustom3DLabel::Layout;
    using TVrkCustom3DLabel::SetAlignment;
    using TVrkCustom3DLabel::SetAutoSize;
    using TVrkCustom3DLabel::SetCaption;
    using TVrkCustom3DLabel::SetColor;
    using TVrkCustom3DLabel::SetDepthColor;
    using TVrkCustom3DLabel::SetDepthDir;
    using TVrkCustom3DLabel::SetDepthSize;
    using TVrkCustom3DLabel::SetDepthType;
    using TVrkCustom3DLabel::SetFocusControl;
    using TVrkCustom3DLabel::SetFont;
    using TVrkCustom3DLabel::SetLayout;
    using TVrkCustom3DLabel::SetShowAccelChar;
    using TVrkCustom3DLabel::SetTransparent;
    using TVrkCustom3DLabel::SetWordWrap;
    using TVrkCustom3DLabel::ShowAccelChar;
    using TVrkCustom3DLabel::Transparent;
    using TVrkCustom3DLabel::WordWrap;
};
