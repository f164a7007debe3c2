// A drop-down list of the installed fonts, filtered by its FontOptions, each entry drawn with a
// glyph of its font type and, on request, in its own face.
#pragma once

#include "components/VrkFontCommon.h"

#include <QComboBox>
#include <QStyle>

#include <memory>

// The list is empty until the control's window exists (first shown) and is refilled whenever a
// filter setting or the control's font changes; the chosen name survives a refill while the
// face is still listed. Each item's data word is its font type, plus 0x100 unless it is a
// symbol face. User-interface thread only.
class TVrkFontComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(bool HideSymbolFonts READ HideSymbolFonts WRITE SetHideSymbolFonts)
    Q_PROPERTY(bool UseFont READ UseFont WRITE SetUseFont)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)

public:
    explicit TVrkFontComboBox(QWidget *parent = nullptr);
    ~TVrkFontComboBox() override;

    TVrkFontOptions &FontOptions() { return *FFontOptions; }
    const TVrkFontGlyphs &GlyphHolder() const { return *FGlyphHolder; }

    // The selected item's text; empty when nothing is selected.
    QString FontName() const;
    // Selects the item of that name (IndexOf); a name not in the list changes nothing.
    void SetFontName(const QString &value);
    // Font types that get a glyph (default all three).
    TVrkGlyphSet Glyphs() const { return FGlyphs; }
    void SetGlyphs(TVrkGlyphSet value);
    // With UseFont: symbol faces are drawn in the control's font (default true).
    bool HideSymbolFonts() const { return FHideSymbolFonts; }
    void SetHideSymbolFonts(bool value);
    // Draws each name in its own face (default false).
    bool UseFont() const { return FUseFont; }
    void SetUseFont(bool value);
    // Pixels from an item's left edge to its text: 2, plus the glyph width and 2 while glyphs show.
    int TextOffset() const { return FTextOffset; }

    // Height of every item, popup and face alike.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);
    // Items are inserted in alphabetical order, case ignored (on from the constructor).
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);

    // The items. IndexOf ignores case; AddObject returns the new item's index.
    int IndexOf(const QString &text) const;
    int AddObject(const QString &text, unsigned data);
    unsigned Object(int index) const;
    void Clear();
    // Nestable bracket around many item changes: the control repaints once at the end.
    void BeginUpdate();
    void EndUpdate();

    // True once the control's window exists: from its first showing on.
    bool HandleAllocated() const { return FHandleAllocated; }

    // Item height = the larger of the font's line height and the glyph height, plus 4;
    // then the window is recreated, which refills the list.
    void ResetItemHeight();
    // Refills the list from FontOptions, keeping the chosen name; only while the window exists.
    void FontOptionsChanged(platform::TObject *sender);
    // Draws item index into rect. The canvas comes prepared for state: its brush is the
    // background, its pen the text colour, its font the control's; x = 0 is the item's
    // canvas left edge.
    virtual void DrawItem(int index, QPainter &canvas, const QRect &rect, QStyle::State state);

protected:
    // The window comes to exist: fills the list.
    virtual void CreateWnd();
    void RecreateWnd();

    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Delegate;

    std::unique_ptr<TVrkFontGlyphs> FGlyphHolder;
    std::unique_ptr<TVrkFontOptions> FFontOptions;
    TVrkGlyphSet FGlyphs{gtTrueType, gtRaster, gtDevice};
    bool FHideSymbolFonts = true;
    bool FUseFont = false;
    bool FShowGlyphs = true;
    int FTextOffset;
    int FItemHeight = 16;
    bool FSorted = false;
    bool FHandleAllocated = false;
    int FUpdateDepth = 0;
};
