// The depth label, checked on the pixels of the rendered label and on its bounds. Expected
// pictures are put together here from the text's own glyphs (drawn once by the bitmap canvas) at
// the offsets and in the colours the label must use, later layers over earlier ones.
#include "components/Vrk3DLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "tests/support/paint_counter.h"
#include "tests/support/recording_device.h"

using namespace platform;

namespace {

// Background, depth copy, text ink and form colours; SetUp checks that they differ from each other
// and from the two system colours, so every pixel tells which layer painted it.
constexpr TColor kBack = RGBColor(0, 0, 128);
constexpr TColor kDepth = RGBColor(255, 0, 0);
constexpr TColor kInk = RGBColor(0, 0, 0);
constexpr TColor kForm = RGBColor(0, 160, 0);

TFont TestFont()
{
    TFont font;
    font.Name = "DejaVu Sans";
    font.Size = 10;
    font.Color = kInk;
    return font;
}

// The extent the canvas measures for text (DT_ flags as the label passes them).
QSize Measure(const QString &text, unsigned flags)
{
    // A 1 by 1 bitmap is enough because DT_CALCRECT only measures: DrawText grows r from the empty
    // rectangle to the text's extent.
    TBitmap bitmap;
    bitmap.SetSize(1, 1);
    bitmap.Canvas().Font = TestFont();
    TRect r = Rect(0, 0, 0, 0);
    bitmap.Canvas().DrawText(r, text, flags | DT_CALCRECT);
    return {r.Width(), r.Height()};
}

// The pixels the text covers when drawn in a rectangle at (0, 0) as wide as width. Aligned text
// may sit on a fraction of a pixel, so it is drawn in as wide a rectangle as the label gives it.
std::vector<QPoint> Glyphs(const QString &text, unsigned flags, int width = 300)
{
    // A white 300 by 80 canvas with a clear brush, so only the text's ink is drawn; a pixel counts
    // as glyph only when it equals kInk exactly.
    TBitmap bitmap;
    bitmap.SetSize(300, 80);
    TCanvas &canvas = bitmap.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect(Rect(0, 0, 300, 80));
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font = TestFont();
    // The width sets where aligned text lands; the height always stays 80.
    TRect r = Rect(0, 0, width, 80);
    canvas.DrawText(r, text, flags);
    std::vector<QPoint> points;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 300; ++x)
            if (canvas.Pixel(x, y) == kInk)
                points.emplace_back(x, y);
    return points;
}

struct Layer {
    QPoint at;
    TColor colour; // system colours resolve when the picture is made
};

// The background fills the image, then each layer stamps the glyph pixels shifted by its offset,
// later layers painting over earlier ones; shifted pixels outside the image are dropped, like the
// label's clipping.
QImage Compose(QSize size, TColor background, const std::vector<QPoint> &glyphs,
               const std::vector<Layer> &layers)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ToQColor(background));
    for (const Layer &layer : layers)
        for (const QPoint &p : glyphs) {
            const QPoint q = p + layer.at;
            if (image.rect().contains(q))
                image.setPixelColor(q, ToQColor(layer.colour));
        }
    return image;
}

// Every pixel equal; on a difference, says where.
::testing::AssertionResult SamePixels(const QImage &actual, const QImage &expected)
{
    // A size mismatch is reported first, with the actual size, since pixel positions would not
    // line up.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height();
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            // Colours are compared as TColor; the first differing pixel is reported with both
            // values in hex.
            const TColor a = FromQColor(actual.pixelColor(x, y));
            const TColor e = FromQColor(expected.pixelColor(x, y));
            if (a != e)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << a << " not " << e;
        }
    return ::testing::AssertionSuccess();
}

// Gives the label's protected drawing to a test painter.
class ProbeLabel : public TVrk3DLabel {
public:
    using TVrk3DLabel::TVrk3DLabel;
    // The label's canvas draws on the given painter for a single Paint, and the painter is unset
    // afterwards, so no later paint reaches a painter that has gone.
    void PaintWith(QPainter &painter)
    {
        Canvas().SetPainter(&painter);
        Paint();
        Canvas().SetPainter(nullptr);
    }
};

class Label3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 600 by 200 form filled with kForm, so a transparent label shows that colour beneath
        // it; the label sits at (40, 30), and the edge tests check that y.
        form_.resize(600, 200);
        QPalette palette = form_.palette();
        palette.setColor(QPalette::Window, ToQColor(kForm));
        form_.setPalette(palette);
        form_.setAutoFillBackground(true);
        label_ = new ProbeLabel(&form_);
        label_->move(40, 30);
        label_->SetFont(TestFont());
        // kBack is the label's own background colour in every expected picture that is not
        // transparent.
        label_->SetColor(kBack);
        form_.show();
        // The form must be on screen before grab and key clicks give real results.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
        // The system colours must be told apart from each other and from the test's own.
        const std::vector<TColor> colours{ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow), kBack, kDepth,
                                          kInk};
        // If a system colour equalled one of the test colours, two layers would look the same and
        // a wrong drawing order could still pass.
        for (std::size_t i = 0; i < colours.size(); ++i)
            for (std::size_t j = i + 1; j < colours.size(); ++j)
                ASSERT_NE(colours[i], colours[j]) << i << " " << j;
    }

    // The form is grabbed within the label's rectangle, so what lies beneath a transparent label
    // shows up too.
    QImage Shot() { return form_.grab(label_->geometry()).toImage(); }
    // A line edit shown on the form, at the left edge y pixels down.
    QLineEdit *AddEdit(int y)
    {
        // The form owns the edit and deletes it with the fixture.
        auto *edit = new QLineEdit(&form_);
        edit->move(0, y);
        edit->show();
        return edit;
    }
    // The label's right edge, one past its last column.
    int Right() const { return label_->x() + label_->width(); }

    QWidget form_;
    ProbeLabel *label_ = nullptr;
};

TEST_F(Label3D, StartsWithTheDefaults)
{
    // An unparented label made with the defaults only, without the fixture's font and colour.
    TVrk3DLabel fresh;
    EXPECT_EQ(fresh.size(), QSize(65, 17));
    EXPECT_EQ(fresh.FocusControl(), nullptr);
    EXPECT_EQ(fresh.Alignment(), taLeftJustify);
    EXPECT_TRUE(fresh.AutoSize());
    EXPECT_EQ(fresh.Layout(), tlTop);
    EXPECT_FALSE(fresh.WordWrap());
    EXPECT_TRUE(fresh.ShowAccelChar());
    EXPECT_EQ(fresh.DepthColor(), clBtnHighlight);
    EXPECT_EQ(fresh.DepthSize(), 1);
    EXPECT_EQ(fresh.DepthDir(), dirLeftTop);
    EXPECT_EQ(fresh.DepthType(), dtShadow);
    EXPECT_FALSE(fresh.Transparent());
    EXPECT_TRUE(fresh.Caption().isEmpty());
    EXPECT_EQ(fresh.Color(), clBtnFace);
    // The default font compares equal to a default-constructed TFont.
    EXPECT_EQ(fresh.Font(), TFont{});
}

// Which setters repaint: a changed value does, the same value again does not.
struct RepaintCase {
    const char *name;
    std::function<void(TVrk3DLabel &)> change;
    bool repaints;
};

// gtest prints the case's name in failure messages instead of its bytes.
void PrintTo(const RepaintCase &c, std::ostream *os) { *os << c.name; }

class Label3DRepaint : public Label3D, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(Label3DRepaint, RepaintsOnlyOnAChange)
{
    // The first paints after the caption change are delivered and then forgotten, so only paints
    // caused by the change under test are counted.
    label_->SetCaption("Hi");
    PaintCounter counter;
    label_->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    // processEvents delivers any paint the change scheduled; the test only checks whether at least
    // one arrived.
    GetParam().change(*label_);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints > 0, GetParam().repaints);
}

TFont Bold()
{
    TFont font = TestFont();
    font.Style = fsBold;
    return font;
}

// Each "same" case sets the value the label already holds: caption "Hi" from the test body,
// TestFont from SetUp, and clBtnHighlight, depth 1 and not transparent from the defaults.
INSTANTIATE_TEST_SUITE_P(
    Cases, Label3DRepaint,
    ::testing::Values(RepaintCase{"caption", [](TVrk3DLabel &l) { l.SetCaption("Ho"); }, true},
                      RepaintCase{"same_caption", [](TVrk3DLabel &l) { l.SetCaption("Hi"); }, false},
                      RepaintCase{"font", [](TVrk3DLabel &l) { l.SetFont(Bold()); }, true},
                      RepaintCase{"same_font", [](TVrk3DLabel &l) { l.SetFont(TestFont()); }, false},
                      RepaintCase{"alignment", [](TVrk3DLabel &l) { l.SetAlignment(taCenter); }, true},
                      RepaintCase{"accel_char", [](TVrk3DLabel &l) { l.SetShowAccelChar(false); }, true},
                      RepaintCase{"depth_colour", [](TVrk3DLabel &l) { l.SetDepthColor(kDepth); }, true},
                      RepaintCase{"same_depth_colour",
                                  [](TVrk3DLabel &l) { l.SetDepthColor(clBtnHighlight); }, false},
                      RepaintCase{"depth_type", [](TVrk3DLabel &l) { l.SetDepthType(dtBlock); }, true},
                      RepaintCase{"same_depth_size", [](TVrk3DLabel &l) { l.SetDepthSize(1); }, false},
                      RepaintCase{"layout", [](TVrk3DLabel &l) { l.SetLayout(tlBottom); }, true},
                      RepaintCase{"transparent", [](TVrk3DLabel &l) { l.SetTransparent(true); }, true},
                      RepaintCase{"same_transparent", [](TVrk3DLabel &l) { l.SetTransparent(false); }, false},
                      RepaintCase{"disabled", [](TVrk3DLabel &l) { l.setEnabled(false); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Direction, depth, type and state, with where the copies and the text land.
struct DepthCase {
    const char *name;
    TVrk3DDirection dir;
    int depth;
    TVrk3DType type;
    TColor depthColour;
    bool enabled;
    TAlignment alignment;
    std::vector<Layer> layers; // in drawing order
    QSize grow;                // the label's size beyond the text's
};

void PrintTo(const DepthCase &c, std::ostream *os) { *os << c.name; }

class Label3DDepth : public Label3D, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(Label3DDepth, DrawsCopiesThenTextAndSizesToBoth)
{
    const DepthCase &c = GetParam();
    const QString caption = "Hi";
    // The label's size is compared against this extent, so it is measured with the same
    // DT_EXPANDTABS flag.
    const QSize text = Measure(caption, DT_EXPANDTABS);
    // Copies and text each get a rectangle as wide as the text.
    const unsigned alignment = c.alignment == taRightJustify ? DT_RIGHT
                               : c.alignment == taCenter     ? DT_CENTER
                                                             : DT_LEFT;
    // The glyphs are drawn in a rectangle exactly as wide as the text, with the case's alignment,
    // so right-aligned or centred glyphs land on the same fractional position the label gives
    // them.
    const std::vector<QPoint> glyphs = Glyphs(caption, DT_EXPANDTABS | alignment, text.width());
    // The expected pictures rely on the glyphs lying inside the measured box.
    for (const QPoint &p : glyphs)
        ASSERT_TRUE(QRect(QPoint(0, 0), text).contains(p));
    // More than ten ink pixels, so an empty drawing cannot pass as matching.
    ASSERT_GT(glyphs.size(), 10u);

    // All depth settings are applied before the caption, so the size checked afterwards reflects
    // every one of them.
    label_->setEnabled(c.enabled);
    label_->SetAlignment(c.alignment);
    label_->SetDepthColor(c.depthColour);
    label_->SetDepthType(c.type);
    label_->SetDepthDir(c.dir);
    label_->SetDepthSize(c.depth);
    label_->SetCaption(caption);

    // The label is the text plus the case's growth; for example depth 1 towards the upper left
    // grows it by (1, 1).
    EXPECT_EQ(label_->size(), text + c.grow);
    EXPECT_TRUE(SamePixels(Shot(), Compose(label_->size(), kBack, glyphs, c.layers)));
}

// System colours, resolved to RGB only when Compose paints them.
const TColor kLit = clBtnHighlight;
const TColor kDim = clBtnShadow;

// The text moves away from the depth direction by the depth, and the copy lies on the direction's
// side: up-left depth 1 puts the copy at (0, 0) and the text at (1, 1); right-bottom 3 puts the
// copy at (3, 3) and the text at (0, 0). Block draws one copy per step, farthest first. A disabled
// label draws its text in the shadow colour; with depth 0 it adds a highlight copy at (1, 1)
// without growing, so Compose clips that copy at the right and bottom edges.
INSTANTIATE_TEST_SUITE_P(
    Cases, Label3DDepth,
    ::testing::Values(DepthCase{"defaults_one_highlight_copy_up_left",
                                dirLeftTop,
                                1,
                                dtShadow,
                                clBtnHighlight,
                                true,
                                taLeftJustify,
                                {{{0, 0}, kLit}, {{1, 1}, kInk}},
                                {1, 1}},
                      DepthCase{"right_bottom_3_shadow",
                                dirRightBottom,
                                3,
                                dtShadow,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{3, 3}, kDepth}, {{0, 0}, kInk}},
                                {3, 3}},
                      DepthCase{"right_bottom_3_block",
                                dirRightBottom,
                                3,
                                dtBlock,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{3, 3}, kDepth}, {{2, 2}, kDepth}, {{1, 1}, kDepth}, {{0, 0}, kInk}},
                                {3, 3}},
                      DepthCase{"left_4_wider_not_taller",
                                dirLeft,
                                4,
                                dtShadow,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{0, 0}, kDepth}, {{4, 0}, kInk}},
                                {4, 0}},
                      DepthCase{"top_2_block",
                                dirTop,
                                2,
                                dtBlock,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{0, 0}, kDepth}, {{0, 1}, kDepth}, {{0, 2}, kInk}},
                                {0, 2}},
                      DepthCase{"right_top_2",
                                dirRightTop,
                                2,
                                dtShadow,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{2, 0}, kDepth}, {{0, 2}, kInk}},
                                {2, 2}},
                      DepthCase{"left_bottom_2",
                                dirLeftBottom,
                                2,
                                dtShadow,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{0, 2}, kDepth}, {{2, 0}, kInk}},
                                {2, 2}},
                      DepthCase{"right_1",
                                dirRight,
                                1,
                                dtShadow,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{1, 0}, kDepth}, {{0, 0}, kInk}},
                                {1, 0}},
                      DepthCase{"bottom_2_block",
                                dirBottom,
                                2,
                                dtBlock,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{0, 2}, kDepth}, {{0, 1}, kDepth}, {{0, 0}, kInk}},
                                {0, 2}},
                      DepthCase{"depth_0_no_copy_no_shift",
                                dirLeftTop,
                                0,
                                dtShadow,
                                kDepth,
                                true,
                                taLeftJustify,
                                {{{0, 0}, kInk}},
                                {0, 0}},
                      DepthCase{"depth_0_disabled_embossed",
                                dirLeftTop,
                                0,
                                dtShadow,
                                kDepth,
                                false,
                                taLeftJustify,
                                {{{1, 1}, kLit}, {{0, 0}, kDim}},
                                {0, 0}},
                      DepthCase{"disabled_keeps_depth_colour",
                                dirLeftTop,
                                1,
                                dtShadow,
                                kDepth,
                                false,
                                taLeftJustify,
                                {{{0, 0}, kDepth}, {{1, 1}, kDim}},
                                {1, 1}},
                      DepthCase{"disabled_block_right_2",
                                dirRight,
                                2,
                                dtBlock,
                                kDepth,
                                false,
                                taLeftJustify,
                                {{{2, 0}, kDepth}, {{1, 0}, kDepth}, {{0, 0}, kDim}},
                                {2, 0}},
                      DepthCase{"right_aligned_keeps_copy_right_inside",
                                dirRight,
                                2,
                                dtShadow,
                                kDepth,
                                true,
                                taRightJustify,
                                {{{2, 0}, kDepth}, {{0, 0}, kInk}},
                                {2, 0}},
                      DepthCase{"right_aligned_depth_left",
                                dirLeft,
                                2,
                                dtShadow,
                                kDepth,
                                true,
                                taRightJustify,
                                {{{0, 0}, kDepth}, {{2, 0}, kInk}},
                                {2, 0}},
                      DepthCase{"centred_keeps_copy_inside",
                                dirRightBottom,
                                1,
                                dtShadow,
                                kDepth,
                                true,
                                taCenter,
                                {{{1, 1}, kDepth}, {{0, 0}, kInk}},
                                {1, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// The caption's own text: accelerators, literal "&" and nothing at all.
struct CaptionCase {
    const char *name;
    const char *caption;
    bool showAccelChar;
    // 0 means the glyphs are drawn with the canvas's prefix handling of "&"; DT_NOPREFIX draws the
    // caption's characters as they are.
    unsigned drawFlags; // how the glyphs come out: with or without prefix handling
    // The text whose extent, plus (1, 1) for the default depth, is the expected size; it can
    // differ from the caption, as for an empty caption.
    const char *measured;
};

void PrintTo(const CaptionCase &c, std::ostream *os) { *os << c.name; }

class Label3DCaption : public Label3D, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Label3DCaption, ShowsAndMeasuresTheCaption)
{
    const CaptionCase &c = GetParam();
    label_->SetDepthColor(kDepth);
    label_->SetShowAccelChar(c.showAccelChar);
    label_->SetCaption(c.caption);
    // The glyphs use the same prefix flags the label is expected to use, so the picture follows
    // whatever the canvas does with "&".
    const std::vector<QPoint> glyphs = Glyphs(c.caption, DT_EXPANDTABS | c.drawFlags);
    // The (1, 1) is the default depth 1 towards the upper left, which also places the copy at (0,
    // 0) and the text at (1, 1).
    EXPECT_EQ(label_->size(), Measure(c.measured, DT_EXPANDTABS | c.drawFlags) + QSize(1, 1));
    EXPECT_TRUE(
        SamePixels(Shot(), Compose(label_->size(), kBack, glyphs, {{{0, 0}, kDepth}, {{1, 1}, kInk}})));
}

// An empty caption is expected to be measured as one blank, and a lone "&" as "& ", so the label
// never collapses to zero height.
INSTANTIATE_TEST_SUITE_P(
    Cases, Label3DCaption,
    ::testing::Values(CaptionCase{"accelerator_underlined", "&Hi", true, 0, "&Hi"},
                      CaptionCase{"accel_char_off_draws_the_ampersand", "&Hi", false, DT_NOPREFIX, "&Hi"},
                      CaptionCase{"doubled_ampersand", "A&&B", true, 0, "A&&B"},
                      CaptionCase{"empty_is_one_blank_one_line", "", true, 0, " "},
                      CaptionCase{"lone_ampersand_is_measured_with_a_blank", "&", true, 0, "& "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Label3D, EmptyCaptionShowsOnlyTheBackground)
{
    // Setting "x" first makes the empty caption a real change.
    label_->SetCaption("x");
    label_->SetCaption("");
    const QSize blank = Measure(" ", DT_EXPANDTABS);
    // A blank with a positive extent makes the size check meaningful.
    ASSERT_GT(blank.width(), 0);
    ASSERT_GT(blank.height(), 0);
    EXPECT_EQ(label_->size(), blank + QSize(1, 1));
    // No layers at all: neither a depth copy nor text appears, only the label's background.
    EXPECT_TRUE(SamePixels(Shot(), Compose(label_->size(), kBack, {}, {})));
}

// Vertical placement in a label taller (or shorter) than text and depth.
struct LayoutCase {
    const char *name;
    TTextLayout layout;
    // For example room 7 with the default depth 1 makes the label 8 pixels taller than the text.
    int room; // label height minus the height of text and depth
    int down; // how far text and depth move down
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

class Label3DLayout : public Label3D, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Label3DLayout, PlacesTextAndDepthTogether)
{
    const LayoutCase &c = GetParam();
    const QString caption = "Hi";
    const QSize text = Measure(caption, DT_EXPANDTABS);
    label_->SetDepthColor(kDepth);
    label_->SetAutoSize(false);
    label_->SetCaption(caption);
    // Eleven spare columns and the room below text plus depth; AutoSize is off, so this size must
    // stay.
    label_->resize(text.width() + 11, text.height() + 1 + c.room);
    label_->SetLayout(c.layout);
    EXPECT_EQ(label_->size(), QSize(text.width() + 11, text.height() + 1 + c.room));
    // The copy stays at x 0 and the text at x 1 however wide the label is; only their y shifts by
    // down.
    EXPECT_TRUE(SamePixels(Shot(), Compose(label_->size(), kBack, Glyphs(caption, DT_EXPANDTABS),
                                           {{{0, c.down}, kDepth}, {{1, 1 + c.down}, kInk}})));
}

// Centring moves by room halved and rounded down: 10 gives 5, 7 gives 3, and -3 gives -2 rather
// than -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Label3DLayout,
    ::testing::Values(LayoutCase{"top", tlTop, 7, 0}, LayoutCase{"center_even", tlCenter, 10, 5},
                      LayoutCase{"center_odd_rounds_down", tlCenter, 7, 3},
                      LayoutCase{"center_too_small_rounds_towards_minus_infinity", tlCenter, -3, -2},
                      LayoutCase{"bottom", tlBottom, 7, 7}),
    [](const auto &info) { return std::string(info.param.name); });

// Which edge an automatically sized label keeps when its caption grows.
struct EdgeCase {
    const char *name;
    TAlignment alignment;
    Qt::LayoutDirection direction;
    bool keepsRight;
};

void PrintTo(const EdgeCase &c, std::ostream *os) { *os << c.name; }

class Label3DEdge : public Label3D, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(Label3DEdge, KeepsItsEdgeWhenTheCaptionGrows)
{
    const EdgeCase &c = GetParam();
    label_->setLayoutDirection(c.direction);
    label_->SetAlignment(c.alignment);
    label_->SetCaption("Hi");
    // Both edges are recorded at the small caption, so the test can tell which one the larger
    // caption keeps.
    const int left = label_->x();
    const int right = Right();
    label_->SetCaption("Hi there");
    // The new width is the measured text plus 1 for the default depth.
    EXPECT_EQ(label_->width(), Measure("Hi there", DT_EXPANDTABS).width() + 1);
    EXPECT_GT(label_->width(), right - left);
    if (c.keepsRight)
        EXPECT_EQ(Right(), right);
    else
        EXPECT_EQ(label_->x(), left);
    // Growing in width never moves the label vertically from SetUp's y of 30.
    EXPECT_EQ(label_->y(), 30);
}

// Right and centred alignment keep the right edge; a right-to-left layout direction swaps which
// edge left and right alignment keep.
INSTANTIATE_TEST_SUITE_P(Cases, Label3DEdge,
                         ::testing::Values(EdgeCase{"left", taLeftJustify, Qt::LeftToRight, false},
                                           EdgeCase{"right", taRightJustify, Qt::LeftToRight, true},
                                           EdgeCase{"centred", taCenter, Qt::LeftToRight, true},
                                           EdgeCase{"left_mirrored", taLeftJustify, Qt::RightToLeft, true},
                                           EdgeCase{"right_mirrored", taRightJustify, Qt::RightToLeft,
                                                    false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Label3D, MirroredLayoutDrawsLeftAlignedTextAtTheRight)
{
    const QString caption = "Hi";
    const QSize text = Measure(caption, DT_EXPANDTABS);
    label_->setLayoutDirection(Qt::RightToLeft);
    label_->SetDepthColor(kDepth);
    label_->SetDepthDir(dirLeft);
    label_->SetDepthSize(2);
    label_->SetAutoSize(false);
    label_->SetCaption(caption);
    // The label is 12 pixels wider than the text and has no room for depth in height; mirrored
    // left alignment puts text and copy at the right edge.
    label_->resize(text.width() + 12, text.height());
    // Right-aligned glyphs give the fractional positions that text ending at the label's right
    // edge gets.
    const std::vector<QPoint> glyphs = Glyphs(caption, DT_EXPANDTABS | DT_RIGHT, text.width());
    // The text block is text plus depth 2 wide, so at the right edge the copy starts 10 in and the
    // text 2 further.
    EXPECT_TRUE(
        SamePixels(Shot(), Compose(label_->size(), kBack, glyphs, {{{10, 0}, kDepth}, {{12, 0}, kInk}})));
}

TEST_F(Label3D, TransparentLabelShowsWhatLiesBeneath)
{
    label_->SetDepthColor(kDepth);
    label_->SetCaption("Hi");
    label_->SetTransparent(true);
    EXPECT_TRUE(label_->Transparent());
    const std::vector<QPoint> glyphs = Glyphs("Hi", DT_EXPANDTABS);
    const std::vector<Layer> layers{{{0, 0}, kDepth}, {{1, 1}, kInk}};
    // With transparency on, kForm shows where the label has no ink; switching it off brings kBack
    // back.
    EXPECT_TRUE(SamePixels(Shot(), Compose(label_->size(), kForm, glyphs, layers)));
    label_->SetTransparent(false);
    EXPECT_TRUE(SamePixels(Shot(), Compose(label_->size(), kBack, glyphs, layers)));
}

TEST_F(Label3D, WordWrapBreaksAtTheLabelsWidth)
{
    // Without depth the label's size is the text's alone, so it compares directly with Measure.
    label_->SetDepthSize(0);
    label_->SetCaption("Hi Hi");
    const QSize oneLine = label_->size();
    // Two pixels more than one "Hi" leaves no room for "Hi Hi" on one line.
    label_->resize(Measure("Hi", DT_EXPANDTABS).width() + 2, oneLine.height());
    label_->SetWordWrap(true);
    // With wrapping the label takes the two-line extent, narrowing to the longer line.
    EXPECT_EQ(label_->size(), Measure("Hi\nHi", DT_EXPANDTABS));
    EXPECT_EQ(label_->height(), 2 * oneLine.height());
}

// Which changes size an automatically sized label again.
TEST_F(Label3D, CaptionFontAndDepthChangesAdjustTheBounds)
{
    label_->SetCaption("Hi");
    const QSize before = label_->size();
    TFont bigger = TestFont();
    bigger.Size = 20;
    // A larger font grows both dimensions, and the original font gives back exactly the original
    // size.
    label_->SetFont(bigger);
    EXPECT_GT(label_->width(), before.width());
    EXPECT_GT(label_->height(), before.height());
    label_->SetFont(TestFont());
    EXPECT_EQ(label_->size(), before);

    label_->SetDepthSize(3);
    // Depth 3 instead of 1 towards the upper left adds 2 in each direction.
    EXPECT_EQ(label_->size(), before + QSize(2, 2));
    label_->SetDepthDir(dirLeft);
    // Leftward depth only widens, so the 1 row the old diagonal depth added is given back: (2, -1)
    // from the start.
    EXPECT_EQ(label_->size(), before + QSize(2, -1));

    // Without AutoSize nothing resizes the label; turning it back on does.
    label_->SetAutoSize(false);
    label_->SetCaption("Hi there");
    label_->SetDepthSize(1);
    // With AutoSize off neither the caption nor the depth changes the size.
    EXPECT_EQ(label_->size(), before + QSize(2, -1));
    label_->SetAutoSize(true);
    // Turning AutoSize on sizes at once for "Hi there" with leftward depth 1: one column wider, no
    // row taller.
    EXPECT_EQ(label_->size(), Measure("Hi there", DT_EXPANDTABS) + QSize(1, 0));
}

TEST_F(Label3D, BlockCopiesAreDrawnFarthestFirstThenTheText)
{
    label_->SetDepthColor(kDepth);
    label_->SetDepthDir(dirRightBottom);
    label_->SetDepthType(dtBlock);
    label_->SetDepthSize(3);
    label_->SetCaption("Hi");
    // The recording device keeps every text drawn, with its position and colour, in drawing order.
    RecordingDevice device(QSize(200, 200));
    {
        // The painter ends with its scope, so all drawing reaches the device before the records
        // are read.
        QPainter painter(&device);
        label_->PaintWith(painter);
    }
    const auto &texts = device.engine.texts;
    ASSERT_EQ(texts.size(), 4u);
    const QPoint text = texts[3].at;
    EXPECT_EQ(FromQColor(texts[3].colour), kInk);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FromQColor(texts[i].colour), kDepth) << i;
        // Copy i is 3 - i from the text, so the farthest copy comes first and the text last.
        EXPECT_EQ(texts[i].at - text, QPoint(3 - i, 3 - i)) << i;
    }
}

// The accelerator: which conditions let Alt and the letter focus the focus control.
struct AccelCase {
    const char *name;
    bool hasFocusControl;
    bool labelEnabled;
    bool showAccelChar;
    QKeySequence key;
    bool controlEnabled;
    bool controlVisible;
    bool focuses;
};

void PrintTo(const AccelCase &c, std::ostream *os) { *os << c.name; }

class Label3DAccel : public Label3D, public ::testing::WithParamInterface<AccelCase> {};

TEST_P(Label3DAccel, FocusesTheControlOnlyWhenAllConditionsHold)
{
    const AccelCase &c = GetParam();
    QLineEdit *other = AddEdit(100);
    QLineEdit *target = AddEdit(150);
    // Focus starts on the other edit; it must stay there whenever the accelerator should not act.
    other->setFocus();
    label_->SetCaption("&Hi");
    label_->SetShowAccelChar(c.showAccelChar);
    label_->setEnabled(c.labelEnabled);
    if (c.hasFocusControl)
        label_->SetFocusControl(target);
    target->setEnabled(c.controlEnabled);
    target->setVisible(c.controlVisible);
    // CMDialogChar answers whether the label took the key, and it must agree with the focus
    // moving.
    EXPECT_EQ(label_->CMDialogChar(c.key), c.focuses);
    EXPECT_EQ(form_.focusWidget(), c.focuses ? target : other);
}

// Alt and H match the accelerator of the "&Hi" caption used in these cases.
const QKeySequence kAltH(Qt::ALT | Qt::Key_H);

// The first case meets every condition; each other case breaks exactly one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Label3DAccel,
    ::testing::Values(AccelCase{"all_hold", true, true, true, kAltH, true, true, true},
                      AccelCase{"no_focus_control", false, true, true, kAltH, true, true, false},
                      AccelCase{"label_disabled", true, false, true, kAltH, true, true, false},
                      AccelCase{"accel_char_off", true, true, false, kAltH, true, true, false},
                      AccelCase{"other_key", true, true, true, QKeySequence(Qt::ALT | Qt::Key_I), true, true,
                                false},
                      AccelCase{"control_disabled", true, true, true, kAltH, false, true, false},
                      AccelCase{"control_hidden", true, true, true, kAltH, true, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Label3D, AltAndTheAcceleratorFocusTheFocusControl)
{
    QLineEdit *other = AddEdit(100);
    QLineEdit *target = AddEdit(150);
    // The form must be the active window for key clicks to reach the accelerator through Qt's own
    // key handling.
    QApplication::setActiveWindow(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    other->setFocus();
    label_->SetCaption("&Hi");
    label_->SetFocusControl(target);
    QTest::keyClick(&form_, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), target);

    other->setFocus();
    label_->SetShowAccelChar(false);
    QTest::keyClick(&form_, Qt::Key_H, Qt::AltModifier);
    // With the accelerator character off, Alt+H is no longer taken and focus stays.
    EXPECT_EQ(QApplication::focusWidget(), other);

    // A new caption brings its own accelerator.
    label_->SetShowAccelChar(true);
    // A new caption replaces the accelerator: H no longer acts, E does.
    label_->SetCaption("H&ello");
    QTest::keyClick(&form_, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), other);
    QTest::keyClick(&form_, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), target);
}

TEST_F(Label3D, HiddenLabelStillHandsTheFocusOnOnlyWhileItsConditionsHold)
{
    QLineEdit *other = AddEdit(100);
    QLineEdit *target = AddEdit(150);
    QApplication::setActiveWindow(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    label_->SetCaption("&Hi");
    label_->SetFocusControl(target);
    // Hidden, the label still takes its accelerator; each step changes one condition from the
    // state the step before left.
    label_->hide();
    struct Step {
        const char *name;
        std::function<void()> change;
        bool focuses;
    };
    const Step steps[] = {
        {"hidden", [] {}, true},
        {"hidden and disabled", [&] { label_->setEnabled(false); }, false},
        {"enabled again", [&] { label_->setEnabled(true); }, true},
        {"control hidden", [&] { target->hide(); }, false},
        {"control shown", [&] { target->show(); }, true},
        {"accel char off", [&] { label_->SetShowAccelChar(false); }, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Focus goes back to the other edit before each key, so every step starts from the same
        // place.
        other->setFocus();
        QTest::keyClick(&form_, Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), step.focuses ? target : other);
    }
}

TEST_F(Label3D, MovedToAnotherWindowTheLabelTakesItsAcceleratorAlong)
{
    QWidget second;
    second.resize(200, 200);
    auto *target = new QLineEdit(&second);
    auto *other = new QLineEdit(&second);
    other->move(0, 50);
    label_->SetCaption("&Hi");
    label_->SetFocusControl(target);
    // Moved to the second window and hidden there, the label must answer Alt+H in that window.
    label_->setParent(&second);
    label_->hide();
    second.show();
    QApplication::setActiveWindow(&second);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    other->setFocus();
    QTest::keyClick(&second, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), target);
    // Moving the label back to form_ keeps the stack-allocated second window from deleting it, so
    // label_ stays valid until the fixture goes.
    label_->setParent(&form_);
}

TEST_F(Label3D, FocusControlThatGoesAwayIsForgotten)
{
    auto target = std::make_unique<QLineEdit>(&form_);
    label_->SetCaption("&Hi");
    label_->SetFocusControl(target.get());
    EXPECT_EQ(label_->FocusControl(), target.get());
    // Deleting the edit also takes it out of form_'s children, and the label must then report no
    // focus control.
    target.reset();
    EXPECT_EQ(label_->FocusControl(), nullptr);
    // With no focus control left, the accelerator is not taken.
    EXPECT_FALSE(label_->CMDialogChar(kAltH));
}

} // namespace
