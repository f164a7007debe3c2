#!/usr/bin/env python3
"""Writes the fixture fonts of the font combo box tests into this folder.

Needs fontTools (Debian: python3-fonttools), FontForge's Python module (python3-fontforge) and
the DejaVu fonts (fonts-dejavu-core). The outputs are committed; run this only to change them.
  serif.ttf   DejaVu Serif, Latin and Latin Extended-A (PANOSE: serif)
  sans.ttf    DejaVu Sans, Latin, Greek and Cyrillic (PANOSE: sans serif)
  mono.ttf    DejaVu Sans Mono, Latin (PANOSE: monospaced)
  script.ttf  "Fixture Script": Latin, no PANOSE, IBM family class 10 (scripts)
  symbol.ttf  "Fixture Symbol": a few shapes behind a Microsoft symbol character map
  fixed.bdf   "Fixture Fixed": a character-cell bitmap font, Latin-1 (ISO 8859-1)
  fixed_unicode.bdf  "Fixture Fixed" again, in ISO 10646: Latin-1, Greek and Cyrillic
  cff.otf, cff-type1.pfa, cff-bitmap.bdf  "Fixture Cff": Latin-1 as OpenType CFF of revision 0
              (PANOSE: serif), the same as Type 1 and as a bitmap; the paths of the two lesser
              files sort first
  duo-a.ttf, duo-b.ttf, duo-bold.ttf  "Fixture Duo": revision 1 (PANOSE serif, Latin-1 and
              Greek), revision 2 (sans serif, Latin-1 and Hebrew) and a bold revision 3 (IBM
              class scripts, Latin-1 and Cyrillic)
  dingbats.pfa  "Fixture Dingbats": Type 1 shapes behind a font-specific encoding
  typeone.pfa  "Fixture Type One": a Type 1 text font whose Latin-1 encoding is written out as
              an array, so FreeType reports it as a custom one
  pi.otf      "Fixture Pi": OpenType CFF shapes behind a font-specific CFF encoding, which its
              Unicode character map puts on the ASCII codes
  codepage.ttf  "Fixture Code Page": Latin-1 (PANOSE: sans serif), OS/2 code-page bit 31
              (symbol) set
  monowide.ttf  "Fixture Mono Wide": Latin-1 (PANOSE: monospaced), fixed pitch by its post
              table, but two glyphs of other widths, so fontconfig calls it proportional
The fixture faces of the later files draw three shapes in place of letters: only their tables
matter.
"""
import os
import re

import fontforge

from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.O_S_2f_2 import Panose
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu"
PANOSE_FIELDS = ("bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast",
                 "bStrokeVariation", "bArmStyle", "bLetterForm", "bMidline", "bXHeight")
ASCII = list(range(0x20, 0x7F))
LATIN = ASCII + list(range(0xA0, 0x100))
GREEK = list(range(0x384, 0x3CF))
CYRILLIC = list(range(0x400, 0x460))
HEBREW = list(range(0x5B0, 0x5F5))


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


def bdf(target, family, codes, registry, encoding):
    width, height, descent = 6, 10, 2
    lines = [
        "STARTFONT 2.1",
        f"FONT -misc-{family.lower()}-medium-r-normal--10-100-75-75-c-60-{registry.lower()}-{encoding}",
        "SIZE 10 75 75",
        f"FONTBOUNDINGBOX {width} {height} 0 -{descent}",
        "STARTPROPERTIES 14",
        'FOUNDRY "misc"',
        f'FAMILY_NAME "{family}"',
        'WEIGHT_NAME "Medium"',
        'SLANT "R"',
        'SETWIDTH_NAME "Normal"',
        'SPACING "C"',
        "PIXEL_SIZE 10",
        "POINT_SIZE 100",
        "RESOLUTION_X 75",
        "RESOLUTION_Y 75",
        f'CHARSET_REGISTRY "{registry}"',
        f'CHARSET_ENCODING "{encoding}"',
        f"FONT_ASCENT {height - descent}",
        f"FONT_DESCENT {descent}",
        "ENDPROPERTIES",
        f"CHARS {len(codes)}",
    ]
    for code in codes:
        # Each glyph is a frame with the code's low bits inside: distinct, easy to tell apart.
        rows = ["00"] * height
        if code != 0x20:
            rows = ["78"] + [f"{0x48 | ((code >> bit) & 1) << 4:02X}" for bit in range(6)] + ["78", "00", "00"]
        lines += [f"STARTCHAR U+{code:04X}", f"ENCODING {code}", "SWIDTH 600 0",
                  f"DWIDTH {width} 0", f"BBX {width} {height} 0 -{descent}", "BITMAP", *rows,
                  "ENDCHAR"]
    lines.append("ENDFONT")
    with open(os.path.join(HERE, target), "w") as out:
        out.write("\n".join(lines) + "\n")


TEXT_CODE_PAGES = 1 | 1 << 29 | 1 << 30  # Latin 1, Macintosh character set, OEM character set


def shapes_font(target, family, codes, style="Regular", weight=400, revision=1.0, panose=(), family_class=0,
                code_pages=TEXT_CODE_PAGES, cff=False, fixed_pitch=False, widths=None):
    """A font of one of three shapes per code, the shapes 500, 600 and 700 units wide (all 600
    with fixed_pitch); widths gives some codes other advances. CFF fonts give each code a glyph
    named after it, so that a Type 1 copy maps the same codes; TrueType ones share the shapes."""
    widths = widths or {}
    advances = {".notdef": 500}
    shapes = {}
    cmap = {}
    for code in codes:
        blank = code in (0x20, 0xA0)
        own = cff or code in widths
        name = f"uni{code:04X}" if own else "space" if blank else f"shape{code % 3}"
        cmap[code] = name
        shapes[name] = None if blank else SHAPES[code % 3]
        advances[name] = widths.get(code, 600 if fixed_pitch else 500 + 100 * (code % 3))
    order = list(advances)

    def draw(pen, name):
        points = shapes.get(name)
        if points:
            pen.moveTo(points[0])
            for point in points[1:]:
                pen.lineTo(point)
            pen.closePath()

    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    if cff:
        charstrings = {}
        for name in order:
            pen = T2CharStringPen(advances[name], None)
            draw(pen, name)
            charstrings[name] = pen.getCharString()
        fb.setupCFF(family.replace(" ", "") + "-" + style, {"FullName": f"{family} {style}"}, charstrings, {})
    else:
        glyphs = {}
        for name in order:
            pen = TTGlyphPen(None)
            draw(pen, name)
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (advances[name], 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": style})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                usWeightClass=weight, sFamilyClass=family_class << 8, ulCodePageRange1=code_pages,
                ulCodePageRange2=0, fsSelection=0x20 if weight >= 700 else 0x40)
    # TrueType files keep no glyph names; the CFF ones name their glyphs anyway.
    fb.setupPost(keepGlyphNames=cff, isFixedPitch=1 if fixed_pitch or widths else 0)
    fb.setupHead(fontRevision=revision, macStyle=1 if weight >= 700 else 0)
    fb.font["OS/2"].panose = Panose()
    for field, value in zip(PANOSE_FIELDS, tuple(panose) + (0,) * 10):
        setattr(fb.font["OS/2"].panose, field, value)
    fb.save(os.path.join(HERE, target))


def type_one_copy(otf, pfa):
    # FontForge writes the Type 1 outlines; its encoding comes out as an array.
    font = fontforge.open(os.path.join(HERE, otf))
    font.weight = "Regular"
    font.copyright = "Fixture"
    font.generate(os.path.join(HERE, pfa))
    font.close()
    strip_date(pfa)
    os.remove(os.path.join(HERE, pfa.replace(".pfa", ".afm")))


def strip_date(pfa):
    path = os.path.join(HERE, pfa)
    with open(path, encoding="latin-1") as source:
        text = source.read()
    text = re.sub(r"%%CreationDate:[^\n]*\n", "", text)
    with open(path, "w", encoding="latin-1") as out:
        out.write(text)


SHAPES = [[(100, 0), (100, 700), (800, 700), (800, 0)], [(450, -100), (50, 350), (450, 800), (850, 350)],
          [(50, 0), (450, 750), (850, 0)]]
PICTURE_CODES = list(range(0x21, 0x7F))


def type_one_pfa():
    font = fontforge.font()
    font.encoding = "ISO8859-1"
    font.familyname = "Fixture Type One"
    font.fontname = "FixtureTypeOne"
    font.fullname = "Fixture Type One"
    font.weight = "Regular"
    font.version = "1.0"
    font.copyright = "Fixture"
    for code in LATIN:
        glyph = font.createChar(code)
        glyph.width = 600
        if code in (0x20, 0xA0):
            continue
        pen = glyph.glyphPen()
        points = SHAPES[code % 3]
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
        pen = None
    font.generate(os.path.join(HERE, "typeone.pfa"))
    font.close()
    strip_date("typeone.pfa")
    os.remove(os.path.join(HERE, "typeone.afm"))


def pi_otf():
    names = {code: f"a{code - 0x20}" for code in PICTURE_CODES}
    order = [".notdef", "space"] + list(names.values())
    widths = {".notdef": 500, "space": 400, **{name: 900 for name in names.values()}}
    charstrings = {}
    for name in order:
        pen = T2CharStringPen(widths[name], None)
        if name in names.values():
            points = SHAPES[int(name[1:]) % 3]
            pen.moveTo(points[0])
            for point in points[1:]:
                pen.lineTo(point)
            pen.closePath()
        charstrings[name] = pen.getCharString()
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", **names})
    fb.setupCFF("FixturePi", {"FullName": "Fixture Pi"}, charstrings, {})
    fb.setupHorizontalMetrics({name: (widths[name], 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture Pi", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200, ulCodePageRange1=1)
    fb.setupPost()
    encoding = [".notdef"] * 256
    encoding[0x20] = "space"
    for code, name in names.items():
        encoding[code] = name
    fb.font["CFF "].cff.topDictIndex[0].Encoding = encoding
    fb.save(os.path.join(HERE, "pi.otf"))


def dingbats_pfa():
    font = fontforge.font()
    font.encoding = "Custom"
    font.familyname = "Fixture Dingbats"
    font.fontname = "FixtureDingbats"
    font.fullname = "Fixture Dingbats"
    font.weight = "Regular"
    font.version = "1.0"
    font.copyright = "Fixture"
    font.createChar(0x20, "space").width = 400
    for number, code in enumerate(PICTURE_CODES, start=1):
        glyph = font.createChar(code, f"a{number}")
        pen = glyph.glyphPen()
        points = SHAPES[number % 3]
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
        pen = None
        glyph.width = 900
    path = os.path.join(HERE, "dingbats.pfa")
    font.generate(path)
    font.close()
    strip_date("dingbats.pfa")
    # The glyphs keep their own names at their own codes: a font-specific encoding.
    with open(path, encoding="latin-1") as source:
        text = source.read()
    encoding = ["/Encoding 256 array", "0 1 255 {1 index exch /.notdef put} for", "dup 32 /space put"]
    encoding += [f"dup {code} /a{code - 0x20} put" for code in PICTURE_CODES]
    encoding.append("readonly def")
    text = text.replace("/Encoding StandardEncoding def", "\n".join(encoding))
    with open(path, "w", encoding="latin-1") as out:
        out.write(text)
    os.remove(os.path.join(HERE, "dingbats.afm"))


subset_font("DejaVuSerif.ttf", "serif.ttf", LATIN + list(range(0x100, 0x180)))
subset_font("DejaVuSans.ttf", "sans.ttf",
            LATIN + list(range(0x384, 0x3CF)) + list(range(0x400, 0x460)))
subset_font("DejaVuSansMono.ttf", "mono.ttf", LATIN)
subset_font("DejaVuSans-Oblique.ttf", "script.ttf", LATIN, rename="Fixture Script",
            edit=as_script)
symbol_font()
bdf("fixed.bdf", "Fixture Fixed", LATIN, "ISO8859", "1")
bdf("fixed_unicode.bdf", "Fixture Fixed", LATIN + GREEK + CYRILLIC, "ISO10646", "1")
# Revision 0, as the Type 1 and bitmap files have none: only the format tells the files apart.
shapes_font("cff.otf", "Fixture Cff", LATIN, revision=0, panose=(2, 2), cff=True)
type_one_copy("cff.otf", "cff-type1.pfa")
bdf("cff-bitmap.bdf", "Fixture Cff", LATIN, "ISO8859", "1")
shapes_font("duo-a.ttf", "Fixture Duo", LATIN + GREEK, revision=1.0, panose=(2, 2))
shapes_font("duo-b.ttf", "Fixture Duo", LATIN + HEBREW, revision=2.0, panose=(2, 11))
shapes_font("duo-bold.ttf", "Fixture Duo", LATIN + CYRILLIC, style="Bold", weight=700, revision=3.0,
            family_class=10)
dingbats_pfa()
pi_otf()
type_one_pfa()
shapes_font("codepage.ttf", "Fixture Code Page", LATIN, panose=(2, 11), code_pages=1 << 31 | 1)
# Fixed pitch by the post table, but two glyphs of other widths: fontconfig sees three advances.
shapes_font("monowide.ttf", "Fixture Mono Wide", LATIN, panose=(2, 11, 6, 9), fixed_pitch=True,
            widths={ord("M"): 900, ord("i"): 300})
