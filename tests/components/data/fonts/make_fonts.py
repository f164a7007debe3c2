#!/usr/bin/env python3
"""Writes the fixture fonts of the font combo box tests into this folder.

Needs fontTools (Debian: python3-fonttools) and the DejaVu fonts (fonts-dejavu-core). The
outputs are committed; run this only to change them.
  serif.ttf   DejaVu Serif, Latin and Latin Extended-A (PANOSE: serif)
  sans.ttf    DejaVu Sans, Latin, Greek and Cyrillic (PANOSE: sans serif)
  mono.ttf    DejaVu Sans Mono, Latin (PANOSE: monospaced)
  script.ttf  "Fixture Script": Latin, no PANOSE, IBM family class 10 (scripts)
  symbol.ttf  "Fixture Symbol": a few shapes behind a Microsoft symbol character map
  fixed.bdf   "Fixture Fixed": a character-cell bitmap font, Latin-1
"""
import os

from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.O_S_2f_2 import Panose
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu"
PANOSE_FIELDS = ("bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast",
                 "bStrokeVariation", "bArmStyle", "bLetterForm", "bMidline", "bXHeight")
LATIN = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100))


def subset_font(source, target, codes, rename=None, edit=None):
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    font = TTFont(os.path.join(DEJAVU, source))
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    if rename:
        names = font["name"]
        for record in names.names:
            if record.nameID in (1, 4, 16):
                record.string = rename
            elif record.nameID == 6:
                record.string = rename.replace(" ", "")
            elif record.nameID == 3:
                record.string = rename + " fixture"
    if edit:
        edit(font)
    font.save(os.path.join(HERE, target))


def as_script(font):
    os2 = font["OS/2"]
    for field in PANOSE_FIELDS:
        setattr(os2.panose, field, 0)
    os2.sFamilyClass = 10 << 8


def shape(points):
    pen = TTGlyphPen(None)
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()
    return pen.glyph()


def symbol_font():
    order = [".notdef", "space", "square", "diamond", "triangle"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    codes = {0xF020: "space"}
    for offset, code in enumerate(range(0xF021, 0xF07F)):
        codes[code] = order[2 + offset % 3]
    fb.setupCharacterMap(codes)
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({
        ".notdef": empty,
        "space": empty,
        "square": shape([(100, 0), (100, 700), (800, 700), (800, 0)]),
        "diamond": shape([(450, -100), (50, 350), (450, 800), (850, 350)]),
        "triangle": shape([(50, 0), (450, 750), (850, 0)]),
    })
    fb.setupHorizontalMetrics({".notdef": (500, 0), "space": (400, 0), "square": (900, 0),
                               "diamond": (900, 0), "triangle": (900, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture Symbol", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                ulCodePageRange1=1 << 31, ulCodePageRange2=0)
    fb.setupPost()
    panose = Panose()
    for field in PANOSE_FIELDS:
        setattr(panose, field, 0)
    panose.bFamilyType = 5  # pictorial
    fb.font["OS/2"].panose = panose
    # Only the Microsoft symbol encoding (platform 3, encoding 0).
    table = cmap_format_4(4)
    table.platformID, table.platEncID, table.language = 3, 0, 0
    table.cmap = codes
    fb.font["cmap"].tables = [table]
    fb.save(os.path.join(HERE, "symbol.ttf"))


def fixed_bdf():
    width, height, descent = 6, 10, 2
    lines = [
        "STARTFONT 2.1",
        "FONT -misc-fixture fixed-medium-r-normal--10-100-75-75-c-60-iso10646-1",
        "SIZE 10 75 75",
        f"FONTBOUNDINGBOX {width} {height} 0 -{descent}",
        "STARTPROPERTIES 14",
        'FOUNDRY "misc"',
        'FAMILY_NAME "Fixture Fixed"',
        'WEIGHT_NAME "Medium"',
        'SLANT "R"',
        'SETWIDTH_NAME "Normal"',
        'SPACING "C"',
        "PIXEL_SIZE 10",
        "POINT_SIZE 100",
        "RESOLUTION_X 75",
        "RESOLUTION_Y 75",
        'CHARSET_REGISTRY "ISO10646"',
        'CHARSET_ENCODING "1"',
        f"FONT_ASCENT {height - descent}",
        f"FONT_DESCENT {descent}",
        "ENDPROPERTIES",
        f"CHARS {len(LATIN)}",
    ]
    for code in LATIN:
        # Each glyph is a frame with the code's low bits inside: distinct, easy to tell apart.
        rows = ["00"] * height
        if code != 0x20:
            rows = ["78"] + [f"{0x48 | ((code >> bit) & 1) << 4:02X}" for bit in range(6)] + ["78", "00", "00"]
        lines += [f"STARTCHAR U+{code:04X}", f"ENCODING {code}", "SWIDTH 600 0",
                  f"DWIDTH {width} 0", f"BBX {width} {height} 0 -{descent}", "BITMAP", *rows,
                  "ENDCHAR"]
    lines.append("ENDFONT")
    with open(os.path.join(HERE, "fixed.bdf"), "w") as out:
        out.write("\n".join(lines) + "\n")


subset_font("DejaVuSerif.ttf", "serif.ttf", LATIN + list(range(0x100, 0x180)))
subset_font("DejaVuSans.ttf", "sans.ttf",
            LATIN + list(range(0x384, 0x3CF)) + list(range(0x400, 0x460)))
subset_font("DejaVuSansMono.ttf", "mono.ttf", LATIN)
subset_font("DejaVuSans-Oblique.ttf", "script.ttf", LATIN, rename="Fixture Script",
            edit=as_script)
symbol_font()
fixed_bdf()
