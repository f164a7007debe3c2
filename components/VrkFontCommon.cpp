#include "components/VrkFontCommon.h"

#include "components/VrkFontComboBox.h"

#include <QPainter>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>

namespace {

// The 16-colour palette the glyphs are painted in.
constexpr QRgb kPalette[16] = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
};

// Pixels as palette indexes in hex; '.' is the background (index D), which is the bottom-left
// pixel and so is left out when the glyph is drawn.
using GlyphRows = const char *const[12];
constexpr GlyphRows kTrueTypeGlyph = {
    "............", //
    "8888888.....", //
    "8..8..8.....", //
    "...8........", //
    "...8.CCCCCCC", //
    "...8.C..C..C", //
    "..888...C...", //
    "........C...", //
    "........C...", //
    "........C...", //
    ".......CCC..", //
    "............", //
};
constexpr GlyphRows kRasterGlyph = {
    "............", //
    "....4444....", //
    "....4444....", //
    "..44....44..", //
    "..44....44..", //
    "..44444444..", //
    "..44444444..", //
    "..44....44..", //
    "..44....44..", //
    "..44....44..", //
    "..44....44..", //
    "............", //
};
constexpr GlyphRows kDeviceGlyph = {
    "............", //
    "...000000...", //
    "...0FFFF0...", //
    "...0F00F0...", //
    ".0000000000.", //
    ".0777777770.", //
    ".07777777A0.", //
    ".0888888880.", //
    ".0000000000.", //
    "...0FFFF0...", //
    "...000000...", //
    "............", //
};

QImage MakeGlyph(const GlyphRows &rows)
{
    QImage image(12, 12, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(std::begin(kPalette), std::end(kPalette)));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const char c = rows[y][x];
            image.setPixel(x, y, c == '.' ? 13 : (c <= '9' ? c - '0' : c - 'A' + 10));
        }
    return image;
}

// The picture with every pixel of its bottom-left colour made transparent.
QImage MakeTransparent(const QImage &picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == key)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

// Character sets in the order a face reports them, main one first, with the fontconfig
// languages a face must cover for each (all of them). MAC and OEM have no script of their own:
// the code-page bits of the face's OS/2 table (29 and 30) decide them.
struct CharSetCoverage {
    std::uint8_t code;
    std::initializer_list<const char *> languages;
    int codePageBit;
};
const CharSetCoverage kCoverage[] = {
    {ANSI_CHARSET, {"en"}, -1},
    {EASTEUROPE_CHARSET, {"cs", "hu", "pl"}, -1},
    {RUSSIAN_CHARSET, {"ru"}, -1},
    {GREEK_CHARSET, {"el"}, -1},
    {TURKISH_CHARSET, {"tr"}, -1},
    {HEBREW_CHARSET, {"he"}, -1},
    {ARABIC_CHARSET, {"ar"}, -1},
    {BALTIC_CHARSET, {"et", "lt", "lv"}, -1},
    {VIETNAMESE_CHARSET, {"vi"}, -1},
    {THAI_CHARSET, {"th"}, -1},
    {SHIFTJIS_CHARSET, {"ja"}, -1},
    {GB2312_CHARSET, {"zh-cn"}, -1},
    {HANGUL_CHARSET, {"ko"}, -1},
    {CHINESEBIG5_CHARSET, {"zh-tw"}, -1},
    {JOHAB_CHARSET, {"ko"}, -1},
    {MAC_CHARSET, {}, 29},
    {OEM_CHARSET, {}, 30},
};

// One installed font file (a face of it) as fontconfig lists it.
struct FaceCandidate {
    QString family;
    QByteArray file;
    int index = 0;
    int score = 0;        // distance from an upright face of regular weight and width
    bool regular = false; // upright, normal width, of a weight from book to medium
    int formatRank = 0;   // 0 TrueType or OpenType, 1 other outlines (Type 1, CID-keyed), 2 bitmap
    int version = 0;      // the font revision of its head table (16.16); 0 when it has none
    unsigned fontType = 0;
    bool fixedPitch = false;        // by fontconfig's spacing
    FcLangSet *languages = nullptr; // owned by the font set it came from
};

// Which file of a family describes it: outlines before bitmaps, TrueType and OpenType before
// other outlines, then the newest revision, the style nearest to regular, and the path.
bool BetterFile(const FaceCandidate &a, const FaceCandidate &b)
{
    return std::tuple(a.formatRank, -a.version, a.score, a.file, a.index)
           < std::tuple(b.formatRank, -b.version, b.score, b.file, b.index);
}

// The family name to list: the English one when the face names several.
QString FamilyName(FcPattern *pattern)
{
    FcChar8 *name = nullptr;
    int chosen = 0;
    FcChar8 *language = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILYLANG, i, &language) == FcResultMatch; ++i)
        if (qstrcmp(reinterpret_cast<const char *>(language), "en") == 0) {
            chosen = i;
            break;
        }
    if (FcPatternGetString(pattern, FC_FAMILY, chosen, &name) != FcResultMatch
        && FcPatternGetString(pattern, FC_FAMILY, 0, &name) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(name));
}

int IntOf(FcPattern *pattern, const char *object, int fallback)
{
    int value = fallback;
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

// Every outline font is scalable and drawn by the same rasteriser, whatever its format.
unsigned FontTypeOf(FcPattern *pattern)
{
    FcBool outline = FcFalse;
    FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline);
    return outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
}

int FormatRankOf(FcPattern *pattern)
{
    FcBool outline = FcFalse;
    FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline);
    if (!outline)
        return 2;
    FcChar8 *format = nullptr;
    if (FcPatternGetString(pattern, FC_FONTFORMAT, 0, &format) != FcResultMatch)
        return 1;
    // TrueType outlines, OpenType CFF outlines and TrueType wrapped for PostScript.
    const QByteArray name(reinterpret_cast<const char *>(format));
    return name == "TrueType" || name == "CFF" || name == "Type 42" ? 0 : 1;
}

// Whether fontconfig finds any language among the characters the file maps.
bool CoversAnyLanguage(const FcLangSet *languages)
{
    if (!languages)
        return false;
    FcStrSet *set = FcLangSetGetLangs(languages);
    FcStrList *list = set ? FcStrListCreate(set) : nullptr;
    const bool any = list && FcStrListNext(list) != nullptr;
    if (list)
        FcStrListDone(list);
    if (set)
        FcStrSetDestroy(set);
    return any;
}

struct FontSetDeleter {
    void operator()(FcFontSet *set) const { FcFontSetDestroy(set); }
};
struct FreeTypeDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// The family code as the face's OS/2 table states it: PANOSE first, the IBM family class when
// PANOSE says nothing; 0 when neither does.
std::uint8_t FamilyCode(const TT_OS2 &os2)
{
    const FT_Byte kind = os2.panose[0];
    const FT_Byte serifStyle = os2.panose[1];
    const FT_Byte proportion = os2.panose[3];
    switch (kind) {
    case 2: // Latin text
        if (proportion == 9)
            return FF_MODERN;
        if (serifStyle >= 11 && serifStyle <= 13) // normal, obtuse and perpendicular sans
            return FF_SWISS;
        if (serifStyle >= 2)
            return FF_ROMAN;
        break;
    case 3: // Latin hand written
        return FF_SCRIPT;
    case 4: // Latin decorative
    case 5: // Latin symbol (pictorial)
        return FF_DECORATIVE;
    default:
        break;
    }
    switch (os2.sFamilyClass >> 8) {
    case 1: // old-style serifs
    case 2: // transitional serifs
    case 3: // modern serifs
    case 4: // clarendon serifs
    case 5: // slab serifs
    case 7: // free-form serifs
        return FF_ROMAN;
    case 8: // sans serif
        return FF_SWISS;
    case 9:  // ornamentals
    case 12: // symbolic
        return FF_DECORATIVE;
    case 10: // scripts
        return FF_SCRIPT;
    default:
        return FF_DONTCARE;
    }
}

// What FreeType reads from a face's file.
struct FileFacts {
    std::uint8_t familyCode = FF_DONTCARE;
    bool symbol = false;
    bool fixedWidth = false;
    std::uint32_t codePages = 0;
};

// A face is a symbol face when it has a Microsoft symbol character map, when its OS/2 table
// names the symbol code page (bit 31), or when it addresses its glyphs by a font-specific
// encoding of its own (FreeType's Adobe custom map). Text fonts in OpenType leave the CFF
// encoding standard, so there a custom one is decisive; a Type 1 text font converted with its
// encoding written out as an array also gets that map, but it still covers the letters of some
// language, which a symbol font does not.
FileFacts ReadFileFacts(FT_Library library, const FaceCandidate &candidate)
{
    FileFacts facts;
    FT_Face raw = nullptr;
    if (!library || FT_New_Face(library, candidate.file.constData(), candidate.index, &raw) != 0)
        return facts;
    const std::unique_ptr<FT_FaceRec_, FaceDeleter> face(raw);
    bool msSymbol = false;
    bool fontSpecific = false;
    for (int i = 0; i < face->num_charmaps; ++i) {
        msSymbol |= face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL;
        fontSpecific |= face->charmaps[i]->encoding == FT_ENCODING_ADOBE_CUSTOM;
    }
    facts.fixedWidth = FT_IS_FIXED_WIDTH(face.get());
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        facts.familyCode = FamilyCode(*os2);
        facts.codePages = static_cast<std::uint32_t>(os2->ulCodePageRange1);
    }
    facts.symbol = msSymbol || (facts.codePages >> 31 & 1u) != 0
                   || (fontSpecific && (FT_IS_SFNT(face.get()) || !CoversAnyLanguage(candidate.languages)));
    return facts;
}

// Adds to covered (one flag per kCoverage entry) the character sets the file covers.
void AddCharSets(const FaceCandidate &candidate, const FileFacts &facts, std::vector<bool> &covered)
{
    for (std::size_t i = 0; i < std::size(kCoverage); ++i) {
        const CharSetCoverage &coverage = kCoverage[i];
        if (coverage.codePageBit >= 0)
            covered[i] = covered[i] || (facts.codePages >> coverage.codePageBit & 1u) != 0;
        else
            covered[i] =
                covered[i]
                || (candidate.languages
                    && std::all_of(coverage.languages.begin(), coverage.languages.end(),
                                   [&](const char *language) {
                                       return FcLangSetHasLang(candidate.languages,
                                                               reinterpret_cast<const FcChar8 *>(language))
                                              == FcLangEqual;
                                   }));
    }
}

std::vector<TVrkEnumFace> EnumFonts(std::uint8_t charSet, bool printable)
{
    std::vector<TVrkEnumFace> faces;
    // Fonts installed while the program runs are picked up once the rescan interval has passed.
    if (!FcInit() || !FcInitBringUptoDate())
        return faces;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects =
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                         FC_OUTLINE, FC_FONTFORMAT, FC_FONTVERSION, FC_SPACING, FC_LANG, nullptr);
    const std::unique_ptr<FcFontSet, FontSetDeleter> set(
        pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    if (!set)
        return faces;

    // The files of each family, families in name order.
    std::map<QString, std::vector<FaceCandidate>> families;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern *font = set->fonts[i];
        FaceCandidate candidate;
        candidate.family = FamilyName(font);
        FcChar8 *file = nullptr;
        if (candidate.family.isEmpty() || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        candidate.file = QByteArray(reinterpret_cast<const char *>(file));
        candidate.index = IntOf(font, FC_INDEX, 0);
        const int weight = IntOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
        const int width = IntOf(font, FC_WIDTH, FC_WIDTH_NORMAL);
        const bool upright = IntOf(font, FC_SLANT, FC_SLANT_ROMAN) == FC_SLANT_ROMAN;
        candidate.score =
            std::abs(weight - FC_WEIGHT_REGULAR) + std::abs(width - FC_WIDTH_NORMAL) + (upright ? 0 : 1000);
        candidate.regular =
            upright && width == FC_WIDTH_NORMAL && weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM;
        candidate.formatRank = FormatRankOf(font);
        candidate.version = IntOf(font, FC_FONTVERSION, 0);
        candidate.fontType = FontTypeOf(font);
        const int spacing = IntOf(font, FC_SPACING, FC_PROPORTIONAL);
        candidate.fixedPitch = spacing == FC_MONO || spacing == FC_CHARCELL || spacing == FC_DUAL;
        FcPatternGetLangSet(font, FC_LANG, 0, &candidate.languages);
        if (printable && candidate.fontType == RASTER_FONTTYPE)
            continue;
        families[candidate.family].push_back(std::move(candidate));
    }

    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0)
        raw = nullptr;
    const std::unique_ptr<FT_LibraryRec_, FreeTypeDeleter> library(raw);
    for (auto &[family, files] : families) {
        // A family is its regular style, or all of its styles when it has no regular one.
        if (std::any_of(files.begin(), files.end(), [](const auto &file) { return file.regular; }))
            std::erase_if(files, [](const auto &file) { return !file.regular; });
        std::sort(files.begin(), files.end(), BetterFile);
        // The best file gives type, family code, pitch and whether the face is a symbol face;
        // the character sets are all those that any of the files covers.
        const FaceCandidate &best = files.front();
        const FileFacts facts = ReadFileFacts(library.get(), best);
        std::vector<std::uint8_t> sets;
        if (facts.symbol) {
            sets.push_back(SYMBOL_CHARSET);
        } else {
            std::vector<bool> covered(std::size(kCoverage), false);
            AddCharSets(best, facts, covered);
            // Only TrueType and OpenType files have code pages worth opening the file for.
            for (auto file = files.begin() + 1; file != files.end(); ++file)
                AddCharSets(*file, file->formatRank == 0 ? ReadFileFacts(library.get(), *file) : FileFacts{},
                            covered);
            for (std::size_t i = 0; i < covered.size(); ++i)
                if (covered[i])
                    sets.push_back(kCoverage[i].code);
            // A face that covers none of them is still listed when every face is asked for.
            if (sets.empty())
                sets.push_back(DEFAULT_CHARSET);
        }
        const bool fixedPitch = best.fixedPitch || facts.fixedWidth;
        const auto pitchAndFamily =
            static_cast<std::uint8_t>(facts.familyCode | (fixedPitch ? 0 : VARIABLE_PITCH_BIT));
        for (std::uint8_t code : sets)
            if (charSet == DEFAULT_CHARSET || code == charSet)
                faces.push_back({family, code, pitchAndFamily, best.fontType});
    }
    return faces;
}

} // namespace

std::uint8_t CharSetCode(TVrkFontCharSet value)
{
    static constexpr std::uint8_t kCodes[] = {
        ANSI_CHARSET,   DEFAULT_CHARSET,    SYMBOL_CHARSET,      SHIFTJIS_CHARSET, HANGUL_CHARSET,
        HANGUL_CHARSET, GB2312_CHARSET,     CHINESEBIG5_CHARSET, OEM_CHARSET,      JOHAB_CHARSET,
        HEBREW_CHARSET, ARABIC_CHARSET,     GREEK_CHARSET,       TURKISH_CHARSET,  VIETNAMESE_CHARSET,
        THAI_CHARSET,   EASTEUROPE_CHARSET, RUSSIAN_CHARSET,     MAC_CHARSET,      BALTIC_CHARSET,
    };
    return kCodes[value];
}

std::vector<TVrkEnumFace> EnumScreenFonts(std::uint8_t charSet) { return EnumFonts(charSet, false); }

std::vector<TVrkEnumFace> EnumPrinterFonts(std::uint8_t charSet) { return EnumFonts(charSet, true); }

TVrkFontGlyphs::TVrkFontGlyphs()
    : FPictures{MakeGlyph(kTrueTypeGlyph), MakeGlyph(kRasterGlyph), MakeGlyph(kDeviceGlyph)},
      FTransparent{MakeTransparent(FPictures[0]), MakeTransparent(FPictures[1]),
                   MakeTransparent(FPictures[2])},
      FHeight(FPictures[gtTrueType].height()),
      FWidth(FPictures[gtTrueType].width())
{}

TVrkFontGlyphs::~TVrkFontGlyphs() = default;

const QImage &TVrkFontGlyphs::Picture(TVrkGlyphTypes type) const { return FPictures[type]; }

void TVrkFontGlyphs::Draw(QPainter &canvas, int x, int y, TVrkGlyphTypes type) const
{
    canvas.drawImage(x, y, FTransparent[type]);
}

TVrkFontOptions::TVrkFontOptions(TVrkFontComboBox *owner) : FOwner(owner) { RebuildFamilyCodes(); }

TVrkFontOptions::~TVrkFontOptions() = default;

void TVrkFontOptions::SetCharset(TVrkFontCharSet value)
{
    if (value == FCharset)
        return;
    FCharset = value;
    Changed();
}

void TVrkFontOptions::SetDevice(TFontDialogDevice value)
{
    if (value == FDevice)
        return;
    FDevice = value;
    Changed();
}

void TVrkFontOptions::SetExcludeSymbolFonts(bool value)
{
    if (value == FExcludeSymbolFonts)
        return;
    FExcludeSymbolFonts = value;
    Changed();
}

void TVrkFontOptions::SetFamilies(TVrkFamilySet value)
{
    if (value == FFamilies)
        return;
    FFamilies = value;
    RebuildFamilyCodes();
    if (FFilterFamilies)
        Changed();
}

void TVrkFontOptions::SetFilterFamilies(bool value)
{
    if (value == FFilterFamilies)
        return;
    FFilterFamilies = value;
    Changed();
}

void TVrkFontOptions::SetPitch(TVrkPitch value)
{
    if (value == FPitch)
        return;
    FPitch = value;
    Changed();
}

void TVrkFontOptions::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TVrkFontOptions::RebuildFamilyCodes()
{
    static constexpr std::uint8_t kCodes[] = {FF_ROMAN, FF_SWISS, FF_MODERN, FF_SCRIPT, FF_DECORATIVE};
    FFamilyCodes = 0;
    for (unsigned family = ffRoman; family <= ffDecorative; ++family)
        if (FFamilies.Contains(static_cast<TVrkFamilies>(family)))
            FFamilyCodes |= static_cast<std::uint16_t>(1u << (kCodes[family] >> 4));
}

void TVrkFontOptions::Enumerate(const std::vector<TVrkEnumFace> &faces)
{
    for (const TVrkEnumFace &face : faces)
        if (EnumFontsProc(face, *this) == 0)
            break;
}

void TVrkFontOptions::FillFontList(TVrkFontComboBox &list)
{
    FTargetList = &list;
    FLastFace.clear();
    const std::uint8_t charSet = CharSetCode(FCharset);
    list.BeginUpdate();
    list.Clear();
    if (FDevice == fdScreen || FDevice == fdBoth)
        Enumerate(EnumScreenFonts(charSet));
    if (FDevice == fdPrinter || FDevice == fdBoth)
        Enumerate(EnumPrinterFonts(charSet));
    list.EndUpdate();
    FTargetList = nullptr;
}

int EnumFontsProc(const TVrkEnumFace &face, TVrkFontOptions &options)
{
    if (!options.FTargetList || face.FaceName == options.FLastFace)
        return 1;
    options.FLastFace = face.FaceName;
    unsigned data = face.FontType;
    if (face.CharSet == SYMBOL_CHARSET) {
        if (options.FExcludeSymbolFonts)
            return 1;
    } else {
        data += 0x100;
    }
    if (options.FFilterFamilies) {
        const unsigned family = face.PitchAndFamily & 0xF0u;
        if (family != 0 && (options.FFamilyCodes >> (family >> 4) & 1u) == 0)
            return 1;
    }
    if (options.FPitch != fpAny) {
        const bool variable = (face.PitchAndFamily & VARIABLE_PITCH_BIT) != 0;
        if (variable != (options.FPitch == fpVariable))
            return 1;
    }
    if (options.FTargetList->IndexOf(face.FaceName) < 0)
        options.FTargetList->AddObject(face.FaceName, data);
    return 1;
}
