// The font filter of TVrkFontComboBox (TVrkFontOptions), its font-type glyphs and the font
// enumeration it drives: installed faces from fontconfig, described from their files by FreeType.
#pragma once

#include "platform/graphics/persistent.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

class QPainter;
class TVrkFontComboBox;

// Font type bits an enumerated face reports.
inline constexpr unsigned RASTER_FONTTYPE = 1;   // a bitmap font (PCF, BDF)
inline constexpr unsigned DEVICE_FONTTYPE = 2;   // a printer's resident font
inline constexpr unsigned TRUETYPE_FONTTYPE = 4; // a scalable outline font, of any format

// Family codes: the high four bits of a face's pitch-and-family byte.
inline constexpr std::uint8_t FF_DONTCARE = 0x00;
inline constexpr std::uint8_t FF_ROMAN = 0x10;
inline constexpr std::uint8_t FF_SWISS = 0x20;
inline constexpr std::uint8_t FF_MODERN = 0x30;
inline constexpr std::uint8_t FF_SCRIPT = 0x40;
inline constexpr std::uint8_t FF_DECORATIVE = 0x50;

// Bit 0 of the pitch-and-family byte: set for variable-pitch faces, clear for fixed pitch.
inline constexpr std::uint8_t VARIABLE_PITCH_BIT = 0x01;

// Character-set codes.
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t SYMBOL_CHARSET = 2;
inline constexpr std::uint8_t MAC_CHARSET = 77;
inline constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr std::uint8_t HANGUL_CHARSET = 129;
inline constexpr std::uint8_t JOHAB_CHARSET = 130;
inline constexpr std::uint8_t GB2312_CHARSET = 134;
inline constexpr std::uint8_t CHINESEBIG5_CHARSET = 136;
inline constexpr std::uint8_t GREEK_CHARSET = 161;
inline constexpr std::uint8_t TURKISH_CHARSET = 162;
inline constexpr std::uint8_t VIETNAMESE_CHARSET = 163;
inline constexpr std::uint8_t HEBREW_CHARSET = 177;
inline constexpr std::uint8_t ARABIC_CHARSET = 178;
inline constexpr std::uint8_t BALTIC_CHARSET = 186;
inline constexpr std::uint8_t RUSSIAN_CHARSET = 204;
inline constexpr std::uint8_t THAI_CHARSET = 222;
inline constexpr std::uint8_t EASTEUROPE_CHARSET = 238;
inline constexpr std::uint8_t OEM_CHARSET = 255;

enum TVrkGlyphTypes : std::uint8_t { gtTrueType, gtRaster, gtDevice };
enum TVrkFamilies : std::uint8_t { ffRoman, ffSwiss, ffModern, ffScript, ffDecorative };
enum TVrkPitch : std::uint8_t { fpFixed, fpVariable, fpAny };
enum TFontDialogDevice : std::uint8_t { fdScreen, fdPrinter, fdBoth };
// Each value asks the enumeration for one character set (CharSetCode); the two Hangul spellings
// ask for the same one.
enum TVrkFontCharSet : std::uint8_t {
    fcsANSI,
    fcsDEFAULT,
    fcsSYMBOL,
    fcsSHIFTJIS,
    fcsHANGEUL,
    fcsHANGUL,
    fcsGB2312,
    fcsCHINESEBIG5,
    fcsOEM,
    fcsJOHAB,
    fcsHEBREW,
    fcsARABIC,
    fcsGREEK,
    fcsTURKISH,
    fcsVIETNAMESE,
    fcsTHAI,
    fcsEASTEUROPE,
    fcsRUSSIAN,
    fcsMAC,
    fcsBALTIC,
};

std::uint8_t CharSetCode(TVrkFontCharSet value);

// A set of enumeration values (at most eight), one bit per value.
template <typename E> class TVrkSet {
public:
    constexpr TVrkSet() = default;
    constexpr TVrkSet(std::initializer_list<E> values)
    {
        for (E value : values)
            FBits |= Bit(value);
    }
    constexpr bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool operator==(const TVrkSet &) const = default;

private:
    static constexpr std::uint8_t Bit(E value)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(value));
    }
    std::uint8_t FBits = 0;
};

using TVrkGlyphSet = TVrkSet<TVrkGlyphTypes>;
using TVrkFamilySet = TVrkSet<TVrkFamilies>;

// What the enumeration reports of one face in one character set.
struct TVrkEnumFace {
    QString FaceName;
    std::uint8_t CharSet = DEFAULT_CHARSET;
    std::uint8_t PitchAndFamily = 0; // family code | VARIABLE_PITCH_BIT
    unsigned FontType = 0;           // *_FONTTYPE bits

    bool operator==(const TVrkEnumFace &) const = default;
};

// The installed faces, one per family, in name order, as the screen sees them. Asking for
// DEFAULT_CHARSET reports every face once per character set it covers, its main one first;
// any other code reports the faces that cover that set. A family installed as several files
// covers what any file of its regular style covers; its best file (outline before bitmap,
// TrueType or OpenType before Type 1, then the newest revision) gives its type, family code
// and pitch. Faces come from fontconfig's current configuration (FONTCONFIG_FILE chooses
// another).
std::vector<TVrkEnumFace> EnumScreenFonts(std::uint8_t charSet);
// The faces a print job can use: the same fonts, without the bitmap ones, which no printer
// takes. Printing goes through Qt and CUPS, which carry their fonts along, so there are no
// printer-resident (device) fonts to list and no printer needs to be present.
std::vector<TVrkEnumFace> EnumPrinterFonts(std::uint8_t charSet);

// The three font-type glyphs: 12 by 12 pixels in 16 colours, each drawn with the colour of its
// bottom-left pixel left out.
class TVrkFontGlyphs {
public:
    TVrkFontGlyphs();
    ~TVrkFontGlyphs();

    // The 16-colour pictures.
    const QImage &Picture(TVrkGlyphTypes type) const;
    int Height() const { return FHeight; }
    int Width() const { return FWidth; }
    // Draws a glyph with its top-left corner at (x, y), its transparent colour left out.
    void Draw(QPainter &canvas, int x, int y, TVrkGlyphTypes type) const;

private:
    QImage FPictures[3];
    QImage FTransparent[3];
    int FHeight;
    int FWidth;
};

// The enumeration filter a TVrkFontComboBox fills its list by. Each setter ignores an unchanged
// value and otherwise calls Changed; the one of Families does so only while FilterFamilies is on.
class TVrkFontOptions : public platform::TPersistent {
public:
    explicit TVrkFontOptions(TVrkFontComboBox *owner);
    ~TVrkFontOptions() override;

    std::string ClassName() const override { return "TVrkFontOptions"; }
    TVrkFontComboBox *Owner() const { return FOwner; }

    TVrkFontCharSet Charset() const { return FCharset; }
    void SetCharset(TVrkFontCharSet value);
    TFontDialogDevice Device() const { return FDevice; }
    void SetDevice(TFontDialogDevice value);
    bool ExcludeSymbolFonts() const { return FExcludeSymbolFonts; }
    void SetExcludeSymbolFonts(bool value);
    TVrkFamilySet Families() const { return FFamilies; }
    void SetFamilies(TVrkFamilySet value);
    bool FilterFamilies() const { return FFilterFamilies; }
    void SetFilterFamilies(bool value);
    TVrkPitch Pitch() const { return FPitch; }
    void SetPitch(TVrkPitch value);

    // Called after a setting changes, with the options as sender.
    platform::TNotifyEvent OnChange;

    // Clears list and fills it with the faces of Device that pass the filter, each with its
    // data word: the font type, plus 0x100 unless the face is a symbol face.
    void FillFontList(TVrkFontComboBox &list);

protected:
    virtual void Changed();

private:
    friend int EnumFontsProc(const TVrkEnumFace &face, TVrkFontOptions &options);

    void Enumerate(const std::vector<TVrkEnumFace> &faces);
    void RebuildFamilyCodes();

    TVrkFontComboBox *FOwner;
    TVrkFamilySet FFamilies{ffRoman, ffSwiss, ffModern, ffScript, ffDecorative};
    bool FFilterFamilies = false;
    bool FExcludeSymbolFonts = false;
    TVrkFontCharSet FCharset = fcsDEFAULT;
    TFontDialogDevice FDevice = fdScreen;
    TVrkPitch FPitch = fpAny;
    std::uint16_t FFamilyCodes = 0; // bit (code >> 4) per accepted family code
    TVrkFontComboBox *FTargetList = nullptr;
    QString FLastFace;
};

// Called once per face and character set while FillFontList runs: adds the face to the list
// being filled when it passes the filter. Always returns 1 (go on).
int EnumFontsProc(const TVrkEnumFace &face, TVrkFontOptions &options);
