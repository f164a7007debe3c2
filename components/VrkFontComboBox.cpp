/*
 * A font-name combo box whose popup rows and closed face are both painted by DrawItem, so each
 * entry can show a font-type glyph and its own face. The Delegate sizes every popup row and
 * forwards its painting to DrawItem, and paintEvent routes the face through the same call.
 * FontOptions fills the list through AddObject, which keeps items in case-insensitive order when
 * Sorted is on. The first showEvent triggers that fill, and a font change refills it through
 * ResetItemHeight and RecreateWnd.
 */
#include "components/VrkFontComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <optional>

namespace {

// Text and background colours of an item, as the list draws them for its selection state.
void PrepareCanvas(QPainter &canvas, const QPalette &palette, const QFont &font, bool selected)
{
    // DrawItem fills its rect with this brush and writes with this pen, so these two lines set the
    // item's colours.
    canvas.setBrush(palette.color(selected ? QPalette::Highlight : QPalette::Base));
    canvas.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    canvas.setFont(font);
}

} // namespace

// Sizes every popup item alike and hands its painting to DrawItem.
class TVrkFontComboBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TVrkFontComboBox *combo) : QStyledItemDelegate(combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Row width is the text offset, plus the name's advance in the control's font, plus 2; an
        // offset of 16 and a 60-pixel name give 78.
        const int textWidth = QFontMetrics(combo_->font()).horizontalAdvance(combo_->itemText(index.row()));
        return {combo_->TextOffset() + textWidth + 2, combo_->ItemHeight()};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Saving and restoring keeps the pen, brush, font and direction changes from carrying over
        // to the next row the view paints.
        painter->save();
        PrepareCanvas(*painter, option.palette, combo_->font(),
                      option.state.testFlag(QStyle::State_Selected));
        painter->setLayoutDirection(combo_->layoutDirection());
        combo_->DrawItem(index.row(), *painter, option.rect, option.state);
        painter->restore();
    }

private:
    TVrkFontComboBox *combo_;
};

TVrkFontComboBox::TVrkFontComboBox(QWidget *parent)
    : QComboBox(parent),
      FGlyphHolder(std::make_unique<TVrkFontGlyphs>()),
      FFontOptions(std::make_unique<TVrkFontOptions>(this)),
      FTextOffset(2 * 2 + FGlyphHolder->Width())
{
    // Any filter setter on the options calls this, which refills the list.
    FFontOptions->OnChange = [this](platform::TObject *sender) { FontOptionsChanged(sender); };
    FSorted = true;
    setItemDelegate(new Delegate(this));
    // Forms are built in code here, so the height a streamed control gets once it is loaded is
    // set right away.
    ResetItemHeight();
}

TVrkFontComboBox::~TVrkFontComboBox() = default;

QString TVrkFontComboBox::FontName() const
{
    const int index = currentIndex();
    return index < 0 ? QString() : itemText(index);
}

void TVrkFontComboBox::SetFontName(const QString &value)
{
    // Nothing happens when the name is already chosen, and an unlisted name keeps the current
    // selection.
    if (value == FontName())
        return;
    const int index = IndexOf(value);
    if (index >= 0)
        setCurrentIndex(index);
}

void TVrkFontComboBox::SetGlyphs(TVrkGlyphSet value)
{
    if (value == FGlyphs)
        return;
    FGlyphs = value;
    FShowGlyphs = !FGlyphs.Empty();
    // The offset is 2 with no glyphs and 2 + 12 + 2 = 16 with them.
    FTextOffset = 2;
    if (FShowGlyphs)
        FTextOffset += FGlyphHolder->Width() + 2;
    updateGeometry();
    update();
    view()->viewport()->update();
}

void TVrkFontComboBox::SetHideSymbolFonts(bool value)
{
    if (value == FHideSymbolFonts)
        return;
    FHideSymbolFonts = value;
    // HideSymbolFonts only changes drawing while UseFont is on.
    if (FUseFont) {
        update();
        view()->viewport()->update();
    }
}

void TVrkFontComboBox::SetUseFont(bool value)
{
    if (value == FUseFont)
        return;
    FUseFont = value;
    update();
    view()->viewport()->update();
}

void TVrkFontComboBox::SetItemHeight(int value)
{
    if (value <= 0 || value == FItemHeight)
        return;
    FItemHeight = value;
    // Re-laying out the view makes it ask the delegate's sizeHint again for the new height.
    view()->doItemsLayout();
    updateGeometry();
    update();
}

// Only later AddObject calls are affected; existing items are not reordered.
void TVrkFontComboBox::SetSorted(bool value) { FSorted = value; }

int TVrkFontComboBox::IndexOf(const QString &text) const { return findText(text, Qt::MatchFixedString); }

int TVrkFontComboBox::AddObject(const QString &text, unsigned data)
{
    int index = count();
    if (FSorted) {
        // After the last item that does not sort behind text.
        int low = 0;
        int high = count();
        // This finds the first position whose text sorts after the new one, so equal names go
        // after existing ones. For "courier" in Arial, Courier, Times, the result is index 2.
        while (low < high) {
            const int middle = (low + high) / 2;
            if (QString::compare(itemText(middle), text, Qt::CaseInsensitive) <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        index = low;
    }
    // A combo box selects the first item put into an empty list; this list selects nothing
    // until asked to.
    const bool wasEmpty = count() == 0;
    insertItem(index, text, data);
    // Clearing the selection here keeps the list from auto-selecting its first item.
    if (wasEmpty)
        setCurrentIndex(-1);
    return index;
}

unsigned TVrkFontComboBox::Object(int index) const { return itemData(index).toUInt(); }

void TVrkFontComboBox::Clear() { clear(); }

void TVrkFontComboBox::BeginUpdate()
{
    // Only the outermost BeginUpdate turns painting off.
    if (FUpdateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TVrkFontComboBox::EndUpdate()
{
    // An unmatched EndUpdate leaves the depth at zero.
    if (FUpdateDepth > 0 && --FUpdateDepth == 0)
        setUpdatesEnabled(true);
}

void TVrkFontComboBox::ResetItemHeight()
{
    const QFontMetrics metrics(font());
    // A negative leading is clamped to zero. A 15-pixel line and a 12-pixel glyph give 15 + 4 =
    // 19.
    const int lineHeight = metrics.height() + std::max(0, metrics.leading());
    SetItemHeight(std::max(lineHeight, FGlyphHolder->Height()) + 2 * 2);
    RecreateWnd();
}

void TVrkFontComboBox::FontOptionsChanged(platform::TObject *)
{
    // Before the first show the list stays empty; showEvent fills it later.
    if (!HandleAllocated())
        return;
    // The name is read before FillFontList clears the list, so it can be reselected afterwards.
    const QString name = FontName();
    FFontOptions->FillFontList(*this);
    if (!name.isEmpty())
        SetFontName(name);
}

void TVrkFontComboBox::DrawItem(int index, QPainter &canvas, const QRect &rect, QStyle::State)
{
    canvas.fillRect(rect, canvas.brush());
    const unsigned data = Object(index);
    if (FShowGlyphs) {
        std::optional<TVrkGlyphTypes> glyph;
        // The low bits of the data word hold the font type; TrueType wins over raster, and raster
        // over device.
        if ((data & TRUETYPE_FONTTYPE) != 0 && FGlyphs.Contains(gtTrueType))
            glyph = gtTrueType;
        else if ((data & RASTER_FONTTYPE) != 0 && FGlyphs.Contains(gtRaster))
            glyph = gtRaster;
        else if ((data & DEVICE_FONTTYPE) != 0 && FGlyphs.Contains(gtDevice))
            glyph = gtDevice;
        if (glyph)
            FGlyphHolder->Draw(canvas, 2, rect.top() + (rect.height() - FGlyphHolder->Height()) / 2, *glyph);
    }
    const QString text = itemText(index);
    // Non-symbol items carry 0x100, so with HideSymbolFonts only those get their own face.
    if (FUseFont && (!FHideSymbolFonts || (data & 0x100) != 0)) {
        QFont face = canvas.font();
        face.setFamilies({text});
        canvas.setFont(face);
    }
    canvas.drawText(rect.adjusted(FTextOffset, 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void TVrkFontComboBox::CreateWnd() { FontOptionsChanged(FFontOptions.get()); }

void TVrkFontComboBox::RecreateWnd()
{
    if (HandleAllocated())
        CreateWnd();
}

void TVrkFontComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    // The base class runs first so that font() already returns the new font.
    if (event->type() == QEvent::FontChange)
        ResetItemHeight();
}

void TVrkFontComboBox::showEvent(QShowEvent *event)
{
    if (!FHandleAllocated) {
        // The flag is set before CreateWnd because FontOptionsChanged returns early while
        // HandleAllocated is false.
        FHandleAllocated = true;
        CreateWnd();
    }
    QComboBox::showEvent(event);
}

void TVrkFontComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Clearing these makes the style draw only the frame and arrow, leaving the field to DrawItem.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const int index = currentIndex();
    if (index < 0)
        return;
    // The face shows the chosen item, drawn like the list's items, selected while focused.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The face looks selected while focused, but not while the popup is open.
    const bool selected = hasFocus() && !view()->isVisible();
    painter.setClipRect(field);
    // The translation makes x = 0 the edit field's left edge, which DrawItem expects.
    painter.translate(field.topLeft());
    PrepareCanvas(painter, palette(), font(), selected);
    painter.setLayoutDirection(layoutDirection());
    QStyle::State state = option.state;
    state.setFlag(QStyle::State_Selected, selected);
    DrawItem(index, painter, QRect(QPoint(0, 0), field.size()), state);
}
