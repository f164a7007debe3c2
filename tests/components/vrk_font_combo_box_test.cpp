// The font combo box over the fixture fonts of data/fonts (see make_fonts.py), which the test's
// own fontconfig configuration makes the only installed fonts.
#include "components/VrkFontComboBox.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace {

using Names = QStringList;

const QString kSans = QStringLiteral("DejaVu Sans");
const QString kMono = QStringLiteral("DejaVu Sans Mono");
const QString kSerif = QStringLiteral("DejaVu Serif");
const QString kFixed = QStringLiteral("Fixture Fixed");   // bitmap in two encodings, states no family
const QString kScript = QStringLiteral("Fixture Script"); // IBM family class: scripts
const QString kSymbol = QStringLiteral("Fixture Symbol"); // symbol character map
// OpenType CFF; the same family as Type 1 and as a bitmap, whose paths sort first.
const QString kCff = QStringLiteral("Fixture Cff");
// Unicode character map, OS/2 code-page bit 31 (symbol).
const QString kCodePage = QStringLiteral("Fixture Code Page");
// Type 1 behind a font-specific encoding.
const QString kDingbats = QStringLiteral("Fixture Dingbats");
// Revision 1 serif with Greek, revision 2 sans serif with Hebrew, bold revision 3 with Cyrillic.
const QString kDuo = QStringLiteral("Fixture Duo");
// Fixed pitch by its post table, proportional to fontconfig.
const QString kMonoWide = QStringLiteral("Fixture Mono Wide");
// OpenType CFF behind a font-specific encoding, with a Unicode map onto the ASCII codes.
const QString kPi = QStringLiteral("Fixture Pi");
// Type 1 text whose Latin-1 encoding is written out, which FreeType calls a custom one.
const QString kTypeOne = QStringLiteral("Fixture Type One");
// kAll is in alphabetical order, which is the order a sorted combo lists the faces; the other
// expected lists keep the same order.
const Names kAll = {kSans,  kMono,     kSerif, kCff,    kCodePage, kDingbats, kDuo,
                    kFixed, kMonoWide, kPi,    kScript, kSymbol,   kTypeOne};

// Item texts are returned in list order, so comparisons check both membership and sorting.
Names ListedNames(const TVrkFontComboBox &combo)
{
    Names names;
    for (int i = 0; i < combo.count(); ++i)
        names.push_back(combo.itemText(i));
    return names;
}

// A combo box whose window exists, so that it has filled its list.
struct ShownCombo {
    TVrkFontComboBox combo;
    ShownCombo()
    {
        // The size is set before show, so the first window already has it.
        combo.resize(220, 24);
        combo.show();
    }
};

TEST(FontEnumeration, ReportsEachFixtureFaceWithItsFacts)
{
    // Only the first report of each face is checked against these facts.
    struct Expected {
        QString name;
        std::uint8_t charSet;
        std::uint8_t pitchAndFamily;
        unsigned fontType;
    };
    const Expected expected[] = {
        {kSans, ANSI_CHARSET, FF_SWISS | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        {kMono, ANSI_CHARSET, FF_MODERN, TRUETYPE_FONTTYPE},
        {kSerif, ANSI_CHARSET, FF_ROMAN | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        {kFixed, ANSI_CHARSET, FF_DONTCARE, RASTER_FONTTYPE},
        {kScript, ANSI_CHARSET, FF_SCRIPT | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        {kSymbol, SYMBOL_CHARSET, FF_DECORATIVE | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        // From the OpenType file: not the bitmap's raster type, nor Type 1's lack of a family.
        {kCff, ANSI_CHARSET, FF_ROMAN | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        {kCodePage, SYMBOL_CHARSET, FF_SWISS | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        {kDingbats, SYMBOL_CHARSET, FF_DONTCARE | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        // Revision 2 describes the family: sans serif, not revision 1's serif nor the bold's script.
        {kDuo, ANSI_CHARSET, FF_SWISS | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        {kMonoWide, ANSI_CHARSET, FF_MODERN, TRUETYPE_FONTTYPE},
        {kPi, SYMBOL_CHARSET, FF_DONTCARE | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
        {kTypeOne, ANSI_CHARSET, FF_DONTCARE | VARIABLE_PITCH_BIT, TRUETYPE_FONTTYPE},
    };
    // DEFAULT_CHARSET asks for faces in every character set, so a face can be reported several
    // times.
    const std::vector<TVrkEnumFace> faces = EnumScreenFonts(DEFAULT_CHARSET);
    for (const Expected &face : expected) {
        SCOPED_TRACE(face.name.toStdString());
        const auto first =
            std::find_if(faces.begin(), faces.end(), [&](const auto &f) { return f.FaceName == face.name; });
        ASSERT_NE(first, faces.end());
        // The first report of a face carries its main character set.
        EXPECT_EQ(first->CharSet, face.charSet);
        EXPECT_EQ(first->PitchAndFamily, face.pitchAndFamily);
        EXPECT_EQ(first->FontType, face.fontType);
    }
    std::set<QString> names;
    for (const auto &face : faces)
        names.insert(face.FaceName);
    // The set of names must equal the fixture exactly: no face is missing and none comes from
    // outside.
    EXPECT_EQ(names, std::set<QString>(kAll.begin(), kAll.end()));
}

TEST(FontEnumeration, DefaultCharsetReportsAFaceOncePerCharacterSet)
{
    struct Expected {
        QString name;
        std::vector<std::uint8_t> sets;
    };
    const Expected expected[] = {
        {kSans, {ANSI_CHARSET, RUSSIAN_CHARSET, GREEK_CHARSET, MAC_CHARSET, OEM_CHARSET}},
        // Every file of the regular style adds its sets: Greek from one, Hebrew from the other;
        // the bold file's Cyrillic does not count.
        {kDuo, {ANSI_CHARSET, GREEK_CHARSET, HEBREW_CHARSET, MAC_CHARSET, OEM_CHARSET}},
        // The Latin-1 file and the Unicode one.
        {kFixed, {ANSI_CHARSET, RUSSIAN_CHARSET, GREEK_CHARSET}},
        // The code pages come from the OpenType file.
        {kCff, {ANSI_CHARSET, MAC_CHARSET, OEM_CHARSET}},
        {kDingbats, {SYMBOL_CHARSET}},
        {kCodePage, {SYMBOL_CHARSET}},
        {kPi, {SYMBOL_CHARSET}},
    };
    const std::vector<TVrkEnumFace> faces = EnumScreenFonts(DEFAULT_CHARSET);
    for (const Expected &face : expected) {
        SCOPED_TRACE(face.name.toStdString());
        // The sets are compared as an ordered vector, so both the order of the reports and their
        // count matter.
        std::vector<std::uint8_t> sets;
        for (const TVrkEnumFace &report : faces)
            if (report.FaceName == face.name)
                sets.push_back(report.CharSet);
        EXPECT_EQ(sets, face.sets);
    }
}

TEST(FontEnumeration, PrinterFacesLeaveOutBitmapFonts)
{
    Names names;
    // Repeats are collapsed only when they are adjacent, which relies on a face's reports coming
    // in a row.
    for (const TVrkEnumFace &face : EnumPrinterFonts(DEFAULT_CHARSET))
        if (names.empty() || names.back() != face.FaceName)
            names.push_back(face.FaceName);
    std::sort(names.begin(), names.end());
    Names outlines = kAll;
    // kFixed, the only face made of bitmaps alone, is the one missing from printer faces.
    outlines.removeOne(kFixed);
    std::sort(outlines.begin(), outlines.end());
    EXPECT_EQ(names, outlines);
    // A family with a bitmap file among its outline ones stays, described by its best file.
    const std::vector<TVrkEnumFace> faces = EnumPrinterFonts(ANSI_CHARSET);
    const auto cff =
        std::find_if(faces.begin(), faces.end(), [](const auto &f) { return f.FaceName == kCff; });
    ASSERT_NE(cff, faces.end());
    EXPECT_EQ(cff->FontType, TRUETYPE_FONTTYPE);
    EXPECT_EQ(cff->PitchAndFamily, FF_ROMAN | VARIABLE_PITCH_BIT);
}

TEST(FontComboBox, DefaultsListEveryFaceOnceSortedOnceTheWindowExists)
{
    TVrkFontComboBox combo;
    // No items exist until the window does.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_FALSE(combo.HandleAllocated());
    // 16 is the offset with at least one glyph type enabled; with none it is 2 (see
    // GlyphsSetTheTextOffset).
    EXPECT_EQ(combo.TextOffset(), 16);
    EXPECT_TRUE(combo.Sorted());
    EXPECT_TRUE(combo.HideSymbolFonts());
    EXPECT_FALSE(combo.UseFont());
    EXPECT_EQ(combo.Glyphs(), (TVrkGlyphSet{gtTrueType, gtRaster, gtDevice}));
    const TVrkFontOptions &options = combo.FontOptions();
    EXPECT_EQ(options.Owner(), &combo);
    EXPECT_EQ(options.Charset(), fcsDEFAULT);
    EXPECT_EQ(options.Device(), fdScreen);
    EXPECT_FALSE(options.ExcludeSymbolFonts());
    EXPECT_FALSE(options.FilterFamilies());
    EXPECT_EQ(options.Families(), (TVrkFamilySet{ffRoman, ffSwiss, ffModern, ffScript, ffDecorative}));
    EXPECT_EQ(options.Pitch(), fpAny);

    combo.show();
    EXPECT_TRUE(combo.HandleAllocated());
    // Once shown, every fixture face is listed once and sorted, with nothing selected.
    EXPECT_EQ(ListedNames(combo), kAll);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.FontName(), QString());
    // Data words: the font type, plus 0x100 for faces that are not symbol faces.
    EXPECT_EQ(combo.Object(combo.IndexOf(kSerif)), 0x104u);
    // kFixed is a raster face, so its data word is RASTER_FONTTYPE plus the non-symbol bit.
    EXPECT_EQ(combo.Object(combo.IndexOf(kFixed)), 0x101u);
    EXPECT_EQ(combo.Object(combo.IndexOf(kTypeOne)), 0x104u);
    // Symbol faces carry only their font type, with no 0x100 bit.
    EXPECT_EQ(combo.Object(combo.IndexOf(kSymbol)), 0x004u);
    EXPECT_EQ(combo.Object(combo.IndexOf(kCff)), 0x104u);
    EXPECT_EQ(combo.Object(combo.IndexOf(kDingbats)), 0x004u);
    EXPECT_EQ(combo.Object(combo.IndexOf(kCodePage)), 0x004u);
    EXPECT_EQ(combo.Object(combo.IndexOf(kPi)), 0x004u);
}

struct CharsetCase {
    const char *name;
    TVrkFontCharSet charset;
    Names listed;
    friend void PrintTo(const CharsetCase &c, std::ostream *out) { *out << c.name; }
};

// Each CharsetCase sets one charset on a shown combo and lists the faces that remain.
class FontComboCharset : public testing::TestWithParam<CharsetCase> {};

TEST_P(FontComboCharset, ListsTheFacesThatCoverTheSet)
{
    ShownCombo shown;
    // Changing the charset after the window exists refills the list.
    shown.combo.FontOptions().SetCharset(GetParam().charset);
    EXPECT_EQ(ListedNames(shown.combo), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, FontComboCharset,
    testing::Values(
        CharsetCase{"Default", fcsDEFAULT, kAll},
        CharsetCase{"AnsiEveryLatinFace",
                    fcsANSI,
                    {kSans, kMono, kSerif, kCff, kDuo, kFixed, kMonoWide, kScript, kTypeOne}},
        CharsetCase{"Symbol", fcsSYMBOL, {kCodePage, kDingbats, kPi, kSymbol}},
        CharsetCase{"Greek", fcsGREEK, {kSans, kDuo, kFixed}},
        CharsetCase{"Russian", fcsRUSSIAN, {kSans, kFixed}},
        CharsetCase{"EastEurope", fcsEASTEUROPE, {kSerif}}, CharsetCase{"Baltic", fcsBALTIC, {kSerif}},
        CharsetCase{"Turkish", fcsTURKISH, {kSerif}},
        CharsetCase{"MacByCodePageBits", fcsMAC, {kSans, kMono, kSerif, kCff, kDuo, kMonoWide, kScript}},
        CharsetCase{"HebrewFromTheNewerFile", fcsHEBREW, {kDuo}},
        CharsetCase{"ShiftJisNone", fcsSHIFTJIS, {}}, CharsetCase{"HangulNone", fcsHANGUL, {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct FilterCase {
    const char *name;
    // apply changes the options of a shown combo, and each change refills the list.
    std::function<void(TVrkFontOptions &)> apply;
    Names listed;
    friend void PrintTo(const FilterCase &c, std::ostream *out) { *out << c.name; }
};

class FontComboFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(FontComboFilter, ListsOnlyThePassingFaces)
{
    ShownCombo shown;
    GetParam().apply(shown.combo.FontOptions());
    EXPECT_EQ(ListedNames(shown.combo), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Options, FontComboFilter,
    testing::Values(
        FilterCase{"ExcludeSymbolFonts",
                   [](TVrkFontOptions &o) { o.SetExcludeSymbolFonts(true); },
                   {kSans, kMono, kSerif, kCff, kDuo, kFixed, kMonoWide, kScript, kTypeOne}},
        FilterCase{"RomanAndFacesStatingNoFamily",
                   [](TVrkFontOptions &o) {
                       o.SetFamilies({ffRoman});
                       o.SetFilterFamilies(true);
                   },
                   {kSerif, kCff, kDingbats, kFixed, kPi, kTypeOne}},
        FilterCase{"SwissAndModern",
                   [](TVrkFontOptions &o) {
                       o.SetFilterFamilies(true);
                       o.SetFamilies({ffSwiss, ffModern});
                   },
                   {kSans, kMono, kCodePage, kDingbats, kDuo, kFixed, kMonoWide, kPi, kTypeOne}},
        FilterCase{"ScriptAndDecorative",
                   [](TVrkFontOptions &o) {
                       o.SetFilterFamilies(true);
                       o.SetFamilies({ffScript, ffDecorative});
                   },
                   {kDingbats, kFixed, kPi, kScript, kSymbol, kTypeOne}},
        FilterCase{"NoFamilyAccepted",
                   [](TVrkFontOptions &o) {
                       o.SetFilterFamilies(true);
                       o.SetFamilies({});
                   },
                   {kDingbats, kFixed, kPi, kTypeOne}},
        FilterCase{"FixedPitch", [](TVrkFontOptions &o) { o.SetPitch(fpFixed); }, {kMono, kFixed, kMonoWide}},
        FilterCase{"VariablePitch",
                   [](TVrkFontOptions &o) { o.SetPitch(fpVariable); },
                   {kSans, kSerif, kCff, kCodePage, kDingbats, kDuo, kPi, kScript, kSymbol, kTypeOne}},
        FilterCase{"VariablePitchWithoutSymbols",
                   [](TVrkFontOptions &o) {
                       o.SetPitch(fpVariable);
                       o.SetExcludeSymbolFonts(true);
                   },
                   {kSans, kSerif, kCff, kDuo, kScript, kTypeOne}},
        FilterCase{"PrinterHasNoBitmapFonts",
                   [](TVrkFontOptions &o) { o.SetDevice(fdPrinter); },
                   {kSans, kMono, kSerif, kCff, kCodePage, kDingbats, kDuo, kMonoWide, kPi, kScript, kSymbol,
                    kTypeOne}},
        FilterCase{"BothListsEachFaceOnce", [](TVrkFontOptions &o) { o.SetDevice(fdBoth); }, kAll}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FontComboBox, FamiliesChangeRefillsOnlyWhileTheFilterIsOn)
{
    ShownCombo shown;
    TVrkFontComboBox &combo = shown.combo;
    // An item no enumeration adds: it is gone after every refill.
    const QString marker = QStringLiteral("Zz marker");
    // "Zz marker" sorts after every fixture face, so it sits last until a refill removes it.
    combo.AddObject(marker, 0);
    combo.FontOptions().SetFamilies({ffRoman});
    // While filtering is off, a change of families does not refill, so the marker survives.
    EXPECT_EQ(combo.IndexOf(marker), combo.count() - 1);
    // Turning filtering on refills: the marker is gone and only Roman faces plus faces with no
    // family remain.
    combo.FontOptions().SetFilterFamilies(true);
    EXPECT_EQ(ListedNames(combo), (Names{kSerif, kCff, kDingbats, kFixed, kPi, kTypeOne}));

    combo.AddObject(marker, 0);
    // With filtering on, a change of families refills again.
    combo.FontOptions().SetFamilies({ffRoman, ffSwiss});
    EXPECT_EQ(ListedNames(combo),
              (Names{kSans, kSerif, kCff, kCodePage, kDingbats, kDuo, kFixed, kPi, kTypeOne}));
}

TEST(FontComboBox, UnchangedSettingsDoNotRefill)
{
    ShownCombo shown;
    TVrkFontComboBox &combo = shown.combo;
    const QString marker = QStringLiteral("Zz marker");
    combo.AddObject(marker, 0);
    TVrkFontOptions &options = combo.FontOptions();
    // Each setter is given the value it already holds.
    options.SetCharset(fcsDEFAULT);
    options.SetDevice(fdScreen);
    options.SetExcludeSymbolFonts(false);
    options.SetFilterFamilies(false);
    options.SetFamilies({ffRoman, ffSwiss, ffModern, ffScript, ffDecorative});
    options.SetPitch(fpAny);
    // The marker survives, so none of the unchanged setters refilled.
    EXPECT_GE(combo.IndexOf(marker), 0);
    options.SetPitch(fpVariable);
    // A real change of pitch refills and drops the marker.
    EXPECT_LT(combo.IndexOf(marker), 0);
}

TEST(FontComboBox, OptionsReportEachChangeToTheirEvent)
{
    // These options have no owner, so changes reach only the event and not a combo.
    TVrkFontOptions options(nullptr);
    int changes = 0;
    platform::TObject *sender = nullptr;
    options.OnChange = [&](platform::TObject *s) {
        ++changes;
        sender = s;
    };
    options.SetCharset(fcsGREEK);
    options.SetDevice(fdBoth);
    options.SetExcludeSymbolFonts(true);
    options.SetPitch(fpFixed);
    options.SetFamilies({ffSwiss});
    // There are five setters but only four reports: a change of families while filtering is off is
    // not reported.
    EXPECT_EQ(changes, 4);
    options.SetFilterFamilies(true);
    options.SetFamilies({ffModern});
    // Turning the filter on and then changing families adds two reports.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(sender, &options);
}

struct SelectionCase {
    const char *name;
    QString selected;
    TVrkFamilySet families;
    QString after;
    friend void PrintTo(const SelectionCase &c, std::ostream *out) { *out << c.name; }
};

class FontComboSelection : public testing::TestWithParam<SelectionCase> {};

// A selection survives a refill only if its face is still listed; otherwise FontName becomes
// empty.
TEST_P(FontComboSelection, SurvivesARefillOnlyWhileTheFaceIsListed)
{
    ShownCombo shown;
    TVrkFontComboBox &combo = shown.combo;
    combo.SetFontName(GetParam().selected);
    ASSERT_EQ(combo.FontName(), GetParam().selected);
    // Families are set before filtering starts, so only the filter switch refills.
    combo.FontOptions().SetFamilies(GetParam().families);
    combo.FontOptions().SetFilterFamilies(true);
    EXPECT_EQ(combo.FontName(), GetParam().after);
    // currentIndex must agree with the index of the expected name.
    EXPECT_EQ(combo.currentIndex(), combo.IndexOf(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FontComboSelection,
    testing::Values(SelectionCase{"RemovedFaceLeavesNoSelection", kSerif, {ffSwiss}, QString()},
                    SelectionCase{"ListedFaceStaysSelected", kSans, {ffSwiss}, kSans},
                    SelectionCase{"FaceStatingNoFamilyStays", kFixed, {ffScript}, kFixed}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FontComboBox, FontNameSelectsOnlyListedNames)
{
    ShownCombo shown;
    TVrkFontComboBox &combo = shown.combo;
    combo.SetFontName(kMono);
    EXPECT_EQ(combo.FontName(), kMono);
    combo.SetFontName(QStringLiteral("No Such Face"));
    // An unknown name leaves the previous selection in place.
    EXPECT_EQ(combo.FontName(), kMono);
    // Face names ignore case, as the font libraries do; the listed spelling is kept.
    combo.SetFontName(QStringLiteral("dejavu serif"));
    EXPECT_EQ(combo.FontName(), kSerif);
}

TEST(FontComboBox, AddObjectKeepsTheListSorted)
{
    TVrkFontComboBox combo;
    for (const char *name : {"b", "D", "a", "C", "c"})
        combo.AddObject(QString::fromLatin1(name), 0);
    // The order ignores case: "C" and "c" compare equal, and here the later "c" lands after the
    // earlier "C".
    EXPECT_EQ(ListedNames(combo), (Names{"a", "b", "C", "c", "D"}));
    // Adding items never selects one.
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.SetSorted(false);
    combo.AddObject(QStringLiteral("A"), 0);
    // Once sorting is off, a new item is appended at the end, index 5.
    EXPECT_EQ(combo.itemText(5), QStringLiteral("A"));
}

TEST(FontComboBox, GlyphsSetTheTextOffset)
{
    TVrkFontComboBox combo;
    combo.SetGlyphs({});
    // An empty glyph set leaves 2 pixels before the text; any non-empty set gives 16.
    EXPECT_EQ(combo.TextOffset(), 2);
    combo.SetGlyphs({gtRaster});
    EXPECT_EQ(combo.TextOffset(), 16);
    combo.SetGlyphs({gtTrueType, gtDevice});
    EXPECT_EQ(combo.TextOffset(), 16);
}

TEST(FontComboBox, ItemHeightFollowsTheFontAndRefills)
{
    ShownCombo shown;
    TVrkFontComboBox &combo = shown.combo;
    for (int pixels : {5, 9, 13, 30}) {
        SCOPED_TRACE(pixels);
        combo.AddObject(QStringLiteral("Zz marker"), 0);
        QFont font(kSans);
        font.setPixelSize(pixels);
        combo.setFont(font);
        const QFontMetrics metrics(font);
        // The line height is the font height plus any positive leading. ItemHeight is the larger
        // of that and 12, plus 4, so a 9-pixel line gives 12 + 4 = 16.
        const int line = metrics.height() + std::max(0, metrics.leading());
        EXPECT_EQ(combo.ItemHeight(), std::max(line, 12) + 4);
        EXPECT_GE(combo.ItemHeight(), 16);
        // Changing the font refills the list, which drops the marker added just before.
        EXPECT_EQ(ListedNames(combo), kAll);
        // The popup rows use the same height as ItemHeight.
        EXPECT_EQ(combo.view()->sizeHintForRow(0), combo.ItemHeight());
    }
}

TEST(FontGlyphs, AreTwelveByTwelveInSixteenColours)
{
    const TVrkFontGlyphs glyphs;
    EXPECT_EQ(glyphs.Width(), 12);
    EXPECT_EQ(glyphs.Height(), 12);
    std::vector<QImage> seen;
    for (TVrkGlyphTypes type : {gtTrueType, gtRaster, gtDevice}) {
        const QImage &picture = glyphs.Picture(type);
        EXPECT_EQ(picture.size(), QSize(12, 12));
        EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
        EXPECT_LE(picture.colorCount(), 16);
        // Each type has its own picture, different from the others.
        for (const QImage &other : seen)
            EXPECT_NE(picture, other);
        seen.push_back(picture);
    }
}

// Item drawing on a 160 by 20 white canvas with black text in an aliased control font.
class FontComboDrawing : public testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 20;

    // Text is aliased so pixels are pure black or white. Two items are added with no enumeration
    // behind them: a device face with the non-symbol bit, and an outline item whose data word has
    // no type bits.
    FontComboDrawing()
    {
        font_ = QFont(kSans);
        font_.setPixelSize(12);
        font_.setStyleStrategy(QFont::NoAntialias);
        combo_.setFont(font_);
        combo_.show();
        combo_.AddObject(QStringLiteral("Device Face"), DEVICE_FONTTYPE | 0x100);
        combo_.AddObject(QStringLiteral("Other Outline"), 0x100);
    }

    QImage Draw(const QString &name)
    {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::black);
        painter.setFont(font_);
        const int index = combo_.IndexOf(name);
        // The name must be listed; a failure reports which name was missing.
        EXPECT_GE(index, 0) << name.toStdString();
        combo_.DrawItem(index, painter, image.rect(), QStyle::State_Enabled);
        return image;
    }

    // The text as it looks in a face, drawn where items draw it.
    QImage Reference(const QString &text, const QString &family)
    {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QFont font = font_;
        font.setFamilies({family});
        painter.setFont(font);
        // The text is placed where items place it: from TextOffset onward, vertically centred on
        // one line.
        painter.drawText(QRect(combo_.TextOffset(), 0, kWidth - combo_.TextOffset(), kHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        return image;
    }

    // The first column right of the glyph area with a pixel that is not white.
    static int FirstTextColumn(const QImage &image)
    {
        // Scanning starts at x = 14, just right of the glyph area x 0..13.
        for (int x = 14; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return x;
        return -1;
    }

    // Whether the columns left of the text (at most x 0..13, the glyph area) hold exactly the
    // glyph's opaque pixels on white.
    static bool ShowsGlyph(const QImage &image, std::optional<TVrkGlyphTypes> type,
                           const TVrkFontGlyphs &glyphs, int textOffset)
    {
        // The glyph is centred vertically: (20 - 12) / 2 = 4, so it covers rows 4 to 15, starting
        // at x = 2.
        const int top = (kHeight - 12) / 2;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < std::min(14, textOffset); ++x) {
                QRgb expected = qRgb(255, 255, 255);
                if (type && x >= 2 && y >= top && y < top + 12) {
                    const QImage &picture = glyphs.Picture(*type);
                    const QRgb pixel = picture.pixel(x - 2, y - top);
                    // The bottom-left pixel (0, 11) counts as the transparent colour, so glyph
                    // pixels of that colour are expected to stay white.
                    if (pixel != picture.pixel(0, 11))
                        expected = pixel;
                }
                if (image.pixel(x, y) != expected)
                    return false;
            }
        return true;
    }

    static bool OnlyBlackAndWhite(const QImage &image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255) && image.pixel(x, y) != qRgb(0, 0, 0))
                    return false;
        return true;
    }

    QFont font_;
    TVrkFontComboBox combo_;
};

TEST_F(FontComboDrawing, EachTypeGetsItsGlyphAndTheTextStartsAtTheOffset)
{
    struct Case {
        QString name;
        TVrkGlyphSet glyphs;
        std::optional<TVrkGlyphTypes> glyph;
        int offset;
    };
    const TVrkGlyphSet all{gtTrueType, gtRaster, gtDevice};
    const Case cases[] = {
        {kSerif, all, gtTrueType, 16},
        {kFixed, all, gtRaster, 16},
        {QStringLiteral("Device Face"), all, gtDevice, 16},
        {QStringLiteral("Other Outline"), all, std::nullopt, 16},
        {kSerif, {gtRaster, gtDevice}, std::nullopt, 16},
        {kFixed, {gtTrueType}, std::nullopt, 16},
        {kSerif, {}, std::nullopt, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " offset " + std::to_string(c.offset));
        combo_.SetGlyphs(c.glyphs);
        const QImage image = Draw(c.name);
        EXPECT_TRUE(ShowsGlyph(image, c.glyph, combo_.GlyphHolder(), c.offset));
        // The aliased black text is all there is besides a glyph.
        if (!c.glyph) {
            EXPECT_TRUE(OnlyBlackAndWhite(image));
        }
        if (c.offset == 16) {
            // The first letter's left side bearing is at most a pixel or two.
            const int column = FirstTextColumn(image);
            EXPECT_GE(column, 16);
            EXPECT_LE(column, 18);
        } else {
            // With the offset at 2 the scan starts at column 0, since no glyph is drawn.
            int column = -1;
            for (int x = 0; x < kWidth && column < 0; ++x)
                for (int y = 0; y < kHeight; ++y)
                    if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                        column = x;
                        break;
                    }
            EXPECT_GE(column, 2);
            EXPECT_LE(column, 4);
        }
    }
}

TEST_F(FontComboDrawing, UseFontDrawsNamesInTheirFaceAndSymbolNamesInTheControlFont)
{
    struct Case {
        const char *name;
        // With UseFont each name is drawn in its own face, except symbol faces while
        // HideSymbolFonts is on, which use the control font kSans.
        QString item;
        bool useFont;
        bool hideSymbolFonts;
        QString expectedFace;
    };
    const Case cases[] = {
        {"plain", kSerif, false, true, kSans},           {"own face", kSerif, true, true, kSerif},
        {"own face, mono", kMono, true, true, kMono},    {"symbol hidden", kSymbol, true, true, kSans},
        {"symbol shown", kSymbol, true, false, kSymbol},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        combo_.SetUseFont(c.useFont);
        combo_.SetHideSymbolFonts(c.hideSymbolFonts);
        combo_.SetGlyphs({});
        combo_.SetGlyphs({gtTrueType, gtRaster, gtDevice});
        QImage image = Draw(c.item);
        // Compare the text area only.
        QPainter(&image).fillRect(0, 0, 14, kHeight, Qt::white);
        // The text area must match a reference drawing in the expected face pixel for pixel.
        EXPECT_EQ(image, Reference(c.item, c.expectedFace));
        if (c.expectedFace != kSans) {
            // The face must differ visibly from the control font, so the equality above proves
            // which face was used.
            EXPECT_NE(image, Reference(c.item, kSans));
        }
    }
}

TEST_F(FontComboDrawing, PopupItemsAndTheFaceShowTheGlyph)
{
    combo_.SetFontName(kSerif);
    // grab renders the closed combo, showing its face and the selected item.
    const QImage face = combo_.grab().toImage();
    const QImage &glyph = combo_.GlyphHolder().Picture(gtTrueType);
    // Somewhere in the face the TrueType glyph's opaque pixels appear as they are.
    bool found = false;
    // Every 12 by 12 window is tried, and only the glyph's opaque pixels must match.
    for (int top = 0; top + 12 <= face.height() && !found; ++top)
        for (int left = 0; left + 12 <= face.width() && !found; ++left) {
            bool all = true;
            for (int y = 0; y < 12 && all; ++y)
                for (int x = 0; x < 12 && all; ++x)
                    if (glyph.pixel(x, y) != glyph.pixel(0, 11))
                        all = face.pixel(left + x, top + y) == glyph.pixel(x, y);
            found = all;
        }
    EXPECT_TRUE(found);
    // The popup row for the selected item has the same height as ItemHeight.
    EXPECT_EQ(combo_.view()->sizeHintForRow(combo_.IndexOf(kSerif)), combo_.ItemHeight());
}

TEST(FontEnumeration, EnumFontsProcLooksOnlyAtTheFirstReportOfAFaceAndAddsNamesOnce)
{
    ShownCombo shown;
    TVrkFontComboBox &combo = shown.combo;
    TVrkFontOptions &options = combo.FontOptions();
    // Outside FillFontList a report adds nothing.
    EXPECT_EQ(
        EnumFontsProc({QStringLiteral("Zz Outside"), ANSI_CHARSET, FF_SWISS | 1, TRUETYPE_FONTTYPE}, options),
        1);
    EXPECT_LT(combo.IndexOf(QStringLiteral("Zz Outside")), 0);

    // Reports of made-up faces, fed while a fill runs: from the first item it adds on.
    const TVrkEnumFace reports[] = {
        // Its first report is a symbol face, which is left out; the next one is not looked at.
        {QStringLiteral("Zz Symbol First"), SYMBOL_CHARSET, FF_DECORATIVE | 1, TRUETYPE_FONTTYPE},
        {QStringLiteral("Zz Symbol First"), ANSI_CHARSET, FF_DECORATIVE | 1, TRUETYPE_FONTTYPE},
        // Its first report decides the data word; a later symbol report does not change it.
        {QStringLiteral("Zz Text First"), ANSI_CHARSET, FF_ROMAN | 1, RASTER_FONTTYPE},
        {QStringLiteral("Zz Text First"), SYMBOL_CHARSET, FF_ROMAN | 1, RASTER_FONTTYPE},
        // A face listed already, reported again after another face, is not added twice.
        {QStringLiteral("Zz Between"), ANSI_CHARSET, FF_ROMAN | 1, DEVICE_FONTTYPE},
        {QStringLiteral("Zz Text First"), GREEK_CHARSET, FF_ROMAN | 1, RASTER_FONTTYPE},
    };
    bool fed = false;
    std::vector<int> answers;
    // The reports are fed during a fill, from the first row insertion onward; the fed flag makes
    // the handler run only once.
    QObject::connect(combo.model(), &QAbstractItemModel::rowsInserted, &combo, [&] {
        if (fed)
            return;
        fed = true;
        for (const TVrkEnumFace &report : reports)
            answers.push_back(EnumFontsProc(report, options));
    });
    // Excluding symbol faces refills the list, which starts the fill that the handler joins.
    options.SetExcludeSymbolFonts(true);
    ASSERT_TRUE(fed);
    // Every report answers 1, so enumeration always continues.
    EXPECT_EQ(answers, std::vector<int>(std::size(reports), 1));
    const Names listed = ListedNames(combo);
    EXPECT_EQ(listed.count(QStringLiteral("Zz Symbol First")), 0);
    EXPECT_EQ(listed.count(QStringLiteral("Zz Text First")), 1);
    EXPECT_EQ(listed.count(QStringLiteral("Zz Between")), 1);
    // The first report decides the data word: RASTER_FONTTYPE with the non-symbol bit, unchanged
    // by the later symbol report.
    EXPECT_EQ(combo.Object(combo.IndexOf(QStringLiteral("Zz Text First"))), RASTER_FONTTYPE | 0x100u);
    // The fill goes on as before: the fixture faces are each listed once.
    for (const QString &name : kAll)
        EXPECT_EQ(listed.count(name),
                  name == kSymbol || name == kDingbats || name == kCodePage || name == kPi ? 0 : 1)
            << name.toStdString();
}

} // namespace
