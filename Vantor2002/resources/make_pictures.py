#!/usr/bin/python3
"""Draws the program's pictures: the 70 cursors and 26 snap-marker bitmaps compiled into the program
(XPM text under resources/, listed in resources/VantorShell.qrc) and the two start-up pictures shipped
beside it (24-bit BMP under Support/GUI/Images/). Run from anywhere; it rewrites the files in place.
Needs python3-pil.

Cursors are 32 x 32: black strokes with a white outline, so they show on any image, and the hot
spot in the XPM header. Snap markers are 20 x 20 sprites drawn with the mask ANDed and then the
image XORed: the mask is white where the background stays and black under the marker, the image
black where the background stays and the marker's colours under it.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


class Canvas:
    def __init__(self, size, fill=" "):
        self.size = size
        self.px = [[fill] * size for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c="#", width=1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            for ox in range(width):
                for oy in range(width):
                    self.put(x0 + ox, y0 + oy, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def poly(self, points, c="#", closed=False, width=1):
        pts = points + ([points[0]] if closed else [])
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            self.line(x0, y0, x1, y1, c, width)

    def rect(self, x0, y0, x1, y1, c="#", width=1):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], c, True, width)

    def fill_rect(self, x0, y0, x1, y1, c="#"):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def circle(self, cx, cy, r, c="#", width=1, arc=None):
        import math
        steps = max(16, int(r * 12))
        last = None
        for i in range(steps + 1):
            a = 2 * math.pi * i / steps
            if arc and not (arc[0] <= math.degrees(a) <= arc[1]):
                last = None
                continue
            p = (round(cx + r * math.cos(a)), round(cy - r * math.sin(a)))
            if last:
                self.line(last[0], last[1], p[0], p[1], c, width)
            last = p

    def text(self, x, y, s, c="#"):
        for ch in s:
            rows = FONT[ch]
            for dy, row in enumerate(rows):
                for dx, bit in enumerate(row):
                    if bit == "#":
                        self.put(x + dx, y + dy, c)
            x += len(rows[0]) + 1

    def outline(self, ink="#", halo="."):
        """White halo around every black pixel, so a cursor shows on dark images too."""
        marks = [(x, y) for y in range(self.size) for x in range(self.size) if self.px[y][x] == ink]
        for x, y in marks:
            for ox in (-1, 0, 1):
                for oy in (-1, 0, 1):
                    nx, ny = x + ox, y + oy
                    if 0 <= nx < self.size and 0 <= ny < self.size and self.px[ny][nx] == " ":
                        self.px[ny][nx] = halo


FONT = {
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "+": ["...", ".#.", "###", ".#.", "..."],
    "-": ["...", "...", "###", "...", "..."],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "Z": ["###", "..#", ".#.", "#..", "###"],
    "E": ["###", "#..", "##.", "#..", "###"],
    "?": ["##.", "..#", ".#.", "...", ".#."],
}


def write_xpm(path, name, canvas, colours, hotspot=None):
    header = f"{canvas.size} {canvas.size} {len(colours)} 1"
    if hotspot:
        header += f" {hotspot[0]} {hotspot[1]}"
    lines = ["/* XPM */", f"static const char* const {name}[] = {{", f'"{header}",']
    lines += [f'"{key} c {value}",' for key, value in colours.items()]
    rows = ["".join(row) for row in canvas.px]
    lines += [f'"{row}",' for row in rows[:-1]] + [f'"{rows[-1]}"', "};", ""]
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


# -- Cursors -----------------------------------------------------------------------------------

def crosshair(c):
    c.line(15, 4, 15, 12)
    c.line(15, 18, 15, 26)
    c.line(4, 15, 12, 15)
    c.line(18, 15, 26, 15)
    c.put(15, 15, "#")
    return (15, 15)


def arrow(c):
    c.poly([(0, 0), (0, 15), (4, 11), (7, 17), (9, 16), (6, 10), (11, 10)], closed=True)
    return (0, 0)


def magnifier(c, sign):
    c.circle(11, 11, 7)
    c.line(16, 16, 22, 22, width=2)
    c.text(10, 9, sign)
    return (11, 11)


def hand(c, closed):
    c.rect(10, 14 if closed else 10, 20, 24)
    for x in (10, 13, 16, 19):
        c.line(x, 14 if closed else 4, x, 14)
    c.line(10, 17, 6, 13)
    return (15, 15)


def glyph(kind):
    """A small pictogram in the lower right quarter (x 18..31, y 18..31)."""
    def draw(c):
        if kind == "line":
            c.line(19, 30, 30, 19)
        elif kind == "rect":
            c.rect(19, 21, 30, 29)
        elif kind == "square":
            c.rect(20, 19, 30, 29)
        elif kind == "circle":
            c.circle(25, 25, 5)
        elif kind == "arc":
            c.circle(25, 27, 6, arc=(0, 180))
        elif kind == "pline":
            c.poly([(19, 30), (22, 20), (27, 27), (31, 19)])
        elif kind == "pgon":
            c.poly([(19, 28), (22, 19), (30, 21), (28, 30)], closed=True)
        elif kind == "point":
            c.fill_rect(24, 24, 26, 26)
        elif kind == "text":
            c.text(23, 22, "T")
        elif kind == "spline":
            c.circle(22, 27, 4, arc=(0, 180))
            c.circle(30, 27, 4, arc=(180, 360))
        elif kind == "freehand":
            c.poly([(19, 27), (21, 22), (23, 28), (26, 21), (28, 27), (31, 23)])
        elif kind == "rotate":
            c.circle(25, 25, 5, arc=(30, 330))
            c.poly([(29, 21), (30, 24), (27, 23)])
        elif kind == "mirror":
            c.line(25, 18, 25, 31)
            c.poly([(23, 20), (19, 25), (23, 30)], closed=True)
            c.poly([(27, 20), (31, 25), (27, 30)], closed=True)
        elif kind == "scale":
            c.rect(19, 25, 24, 30)
            c.rect(19, 19, 30, 30)
        elif kind == "stretch":
            c.rect(19, 21, 26, 28)
            c.line(26, 24, 31, 24)
            c.poly([(29, 22), (31, 24), (29, 26)])
        elif kind == "move":
            c.line(25, 18, 25, 31)
            c.line(18, 25, 31, 25)
            c.poly([(23, 20), (25, 18), (27, 20)])
            c.poly([(23, 30), (25, 31), (27, 30)])
        elif kind == "copy":
            c.rect(19, 19, 26, 26)
            c.rect(23, 23, 30, 30)
        elif kind == "offset":
            c.line(19, 28, 30, 28)
            c.line(19, 22, 30, 22)
        elif kind == "align":
            c.line(19, 30, 30, 30)
            c.rect(21, 21, 28, 28)
        elif kind == "vanish":
            c.line(19, 30, 30, 22)
            c.line(19, 24, 30, 22)
        elif kind == "axis":
            c.circle(25, 25, 4)
            c.put(25, 25, "#")
        elif kind == "gcp":
            c.poly([(25, 19), (31, 30), (19, 30)], closed=True)
        elif kind == "measure":
            c.line(19, 25, 31, 25)
            c.line(19, 22, 19, 28)
            c.line(31, 22, 31, 28)
        elif kind == "crop":
            c.poly([(21, 18), (21, 28), (31, 28)])
            c.poly([(18, 21), (28, 21), (28, 31)])
        elif kind == "trace":
            c.rect(19, 19, 30, 30)
            c.fill_rect(22, 22, 27, 27)
        elif kind == "handle":
            c.fill_rect(22, 22, 28, 28)
        elif kind == "colour":
            c.rect(19, 19, 30, 30)
            c.line(19, 30, 30, 19)
        elif kind == "dummy":
            c.text(23, 22, "?")
    return draw


def step_digit(n):
    return lambda c: c.text(19, 19, str(n)) if n else None


def letter(ch):
    return lambda c: c.text(20, 20, ch)


# Each cursor: base and a list of decorations.
CURSORS = [
    ("SELECTADD", arrow, [lambda c: c.text(13, 18, "+")]),
    ("SELECTSUB", arrow, [lambda c: c.text(13, 18, "-")]),
    ("ZOOMIN", lambda c: magnifier(c, "+"), []),
    ("ZOOMOUT", lambda c: magnifier(c, "-"), []),
    ("ZOOMWND1", crosshair, [glyph("rect"), lambda c: c.text(27, 19, "1")]),
    ("ZOOMWND2", crosshair, [glyph("rect"), lambda c: c.text(27, 19, "2")]),
    ("PAN1", lambda c: hand(c, False), []),
    ("PAN2", lambda c: hand(c, True), []),
    ("OPTICALAXIS", crosshair, [glyph("axis")]),
    ("CADENTEH1", crosshair, [glyph("vanish"), lambda c: c.text(2, 2, "1")]),
    ("CADENTEH2", crosshair, [glyph("vanish"), lambda c: c.text(2, 2, "2")]),
    ("CADENTEV1", crosshair, [lambda c: (c.line(22, 19, 24, 31), c.line(28, 19, 26, 31)), lambda c: c.text(2, 2, "1")]),
    ("CADENTEV2", crosshair, [lambda c: (c.line(22, 19, 24, 31), c.line(28, 19, 26, 31)), lambda c: c.text(2, 2, "2")]),
    ("GCPOINT", crosshair, [glyph("gcp")]),
    ("KMEASURE1", crosshair, [glyph("measure"), lambda c: c.text(2, 2, "1")]),
    ("KMEASURE2", crosshair, [glyph("measure"), lambda c: c.text(2, 2, "2")]),
    ("QMEASURE1", crosshair, [glyph("measure"), lambda c: (c.text(2, 2, "1"), c.text(24, 19, "?"))]),
    ("QMEASURE2", crosshair, [glyph("measure"), lambda c: (c.text(2, 2, "2"), c.text(24, 19, "?"))]),
    ("POINT", crosshair, [glyph("point")]),
    ("LINE1", crosshair, [glyph("line"), lambda c: c.text(2, 2, "1")]),
    ("LINE2", crosshair, [glyph("line"), lambda c: c.text(2, 2, "2")]),
    ("PGON", crosshair, [glyph("pgon")]),
    ("RECT1", crosshair, [glyph("rect"), lambda c: c.text(2, 2, "1")]),
    ("RECT2", crosshair, [glyph("rect"), lambda c: c.text(2, 2, "2")]),
    ("SQUARE1", crosshair, [glyph("square"), lambda c: c.text(2, 2, "1")]),
    ("SQUARE2", crosshair, [glyph("square"), lambda c: c.text(2, 2, "2")]),
    ("CIRCLE2P1", crosshair, [glyph("circle"), lambda c: c.text(2, 2, "1")]),
    ("CIRCLE2P2", crosshair, [glyph("circle"), lambda c: c.text(2, 2, "2")]),
    ("CIRCLE3P1", crosshair, [glyph("circle"), lambda c: (c.text(2, 2, "1"), c.text(2, 24, "3"))]),
    ("CIRCLE3P2", crosshair, [glyph("circle"), lambda c: (c.text(2, 2, "2"), c.text(2, 24, "3"))]),
    ("CIRCLE3P3", crosshair, [glyph("circle"), lambda c: (c.text(2, 2, "3"), c.text(2, 24, "3"))]),
    ("ARC3P1", crosshair, [glyph("arc"), lambda c: c.text(2, 2, "1")]),
    ("ARC3P2", crosshair, [glyph("arc"), lambda c: c.text(2, 2, "2")]),
    ("ARC3P3", crosshair, [glyph("arc"), lambda c: c.text(2, 2, "3")]),
    ("PLINE", crosshair, [glyph("pline")]),
    ("TEXT1", crosshair, [glyph("text"), lambda c: c.text(2, 2, "1")]),
    ("TEXT2", crosshair, [glyph("text"), lambda c: c.text(2, 2, "2")]),
    ("DRAGMOVE", arrow, [glyph("move")]),
    ("DRAGCOPY", arrow, [glyph("copy")]),
    ("ROTATE1", crosshair, [glyph("rotate"), lambda c: c.text(2, 2, "1")]),
    ("ROTATE2", crosshair, [glyph("rotate"), lambda c: c.text(2, 2, "2")]),
    ("MIRROR1", crosshair, [glyph("mirror"), lambda c: c.text(2, 2, "1")]),
    ("MIRROR2", crosshair, [glyph("mirror"), lambda c: c.text(2, 2, "2")]),
    ("SCALE1", crosshair, [glyph("scale"), lambda c: c.text(2, 2, "1")]),
    ("SCALE2", crosshair, [glyph("scale"), lambda c: c.text(2, 2, "2")]),
    ("STRETCH1", crosshair, [glyph("stretch"), lambda c: c.text(2, 2, "1")]),
    ("STRETCH2", crosshair, [glyph("stretch"), lambda c: c.text(2, 2, "2")]),
    ("STRETCH3", crosshair, [glyph("stretch"), lambda c: c.text(2, 2, "3")]),
    ("STRETCH4", crosshair, [glyph("stretch"), lambda c: c.text(2, 2, "4")]),
    ("TARVELMANACQ1", crosshair, [glyph("trace"), lambda c: c.text(2, 2, "1")]),
    ("TARVELMANACQ2", crosshair, [glyph("trace"), lambda c: c.text(2, 2, "2")]),
    ("TARVELAREAACQ1", crosshair, [glyph("pgon"), lambda c: (c.text(2, 2, "1"), c.fill_rect(23, 23, 26, 26))]),
    ("TARVELAREAACQ2", crosshair, [glyph("pgon"), lambda c: (c.text(2, 2, "2"), c.fill_rect(23, 23, 26, 26))]),
    ("SELCROPRECT", crosshair, [glyph("crop")]),
    ("MOVEHANDLE", arrow, [glyph("handle")]),
    ("SPLINE", crosshair, [glyph("spline")]),
    ("FREEHAND", crosshair, [glyph("freehand")]),
    ("ALIGN1", crosshair, [glyph("align"), lambda c: c.text(2, 2, "1")]),
    ("ALIGN2", crosshair, [glyph("align"), lambda c: c.text(2, 2, "2")]),
    ("ALIGN3", crosshair, [glyph("align"), lambda c: c.text(2, 2, "3")]),
    ("ALIGN4", crosshair, [glyph("align"), lambda c: c.text(2, 2, "4")]),
    ("OFFSETDP1", crosshair, [glyph("offset"), lambda c: c.text(2, 2, "1")]),
    ("OFFSETDP2", crosshair, [glyph("offset"), lambda c: c.text(2, 2, "2")]),
    ("OFFSETDSPT", crosshair, [glyph("offset"), lambda c: c.text(2, 2, "3")]),
    ("OFFSETTP", crosshair, [glyph("offset"), lambda c: c.text(2, 2, "T")]),
    ("NEEDZ", crosshair, [letter("Z")]),
    ("NEEDELEV", crosshair, [letter("E")]),
    ("DUMMY", crosshair, [glyph("dummy")]),
    ("PICKADDCOL", arrow, [glyph("colour"), lambda c: c.text(13, 18, "+")]),
    ("PICKDELCOL", arrow, [glyph("colour"), lambda c: c.text(13, 18, "-")]),
]


def make_cursors():
    folder = os.path.join(HERE, "cursors")
    for name, base, decorations in CURSORS:
        c = Canvas(32)
        hotspot = base(c)
        for decorate in decorations:
            decorate(c)
        c.outline()
        full = "VANTOR_" + name
        write_xpm(os.path.join(folder, full + ".xpm"), full, c,
                  {" ": "None", ".": "#FFFFFF", "#": "#000000"}, hotspot)
    assert len(CURSORS) == 70


# -- Snap markers ------------------------------------------------------------------------------

def snap_shape(kind, c):
    w = 2
    if kind == "ENDPOINT":
        c.rect(3, 3, 15, 15, width=w)
    elif kind == "NEAREST":
        c.poly([(3, 3), (15, 3), (3, 15), (15, 15)], closed=True, width=w)
    elif kind == "CENTER":
        c.circle(9, 9, 6, width=w)
    elif kind == "TANGENT":
        c.circle(9, 11, 5, width=w)
        c.line(3, 4, 15, 4, width=w)
    elif kind == "PERPENDICULAR":
        c.poly([(3, 3), (3, 15), (15, 15)], width=w)
        c.poly([(3, 9), (9, 9), (9, 15)], width=w)
    elif kind == "MIDPOINT":
        c.poly([(9, 3), (16, 15), (2, 15)], closed=True, width=w)
    elif kind == "NODE":
        c.circle(9, 9, 6, width=w)
        c.line(5, 5, 13, 13, width=w)
        c.line(13, 5, 5, 13, width=w)
    elif kind == "QUADRANT":
        c.poly([(9, 2), (16, 9), (9, 16), (2, 9)], closed=True, width=w)
    elif kind == "INTERS_PROPER":
        c.line(3, 3, 15, 15, width=w)
        c.line(15, 3, 3, 15, width=w)
    elif kind == "INTERS_EXTENSION":
        c.line(3, 3, 15, 15, width=w)
        c.line(15, 3, 3, 15, width=w)
        for x in (2, 7, 12):
            c.fill_rect(x, 17, x + 1, 18)
    elif kind == "INTERS_APPARENT":
        c.rect(2, 2, 16, 16, width=w)
        c.line(5, 5, 13, 13, width=w)
        c.line(13, 5, 5, 13, width=w)
    elif kind == "INTERS_PARALLEL":
        c.line(3, 14, 9, 4, width=w)
        c.line(9, 14, 15, 4, width=w)
    elif kind == "HANDLE":
        c.fill_rect(5, 5, 13, 13)


SNAP_KINDS = ["ENDPOINT", "NEAREST", "CENTER", "TANGENT", "PERPENDICULAR", "MIDPOINT", "NODE", "QUADRANT",
              "INTERS_PROPER", "INTERS_EXTENSION", "INTERS_APPARENT", "INTERS_PARALLEL", "HANDLE"]
MARKER_COLOUR = "#FFB000"


def make_snap_markers():
    folder = os.path.join(HERE, "snap")
    for kind in SNAP_KINDS:
        c = Canvas(20)
        snap_shape(kind, c)
        c.outline(ink="#", halo="o")  # a dark rim: part of the marker, drawn black by the image
        mask = Canvas(20, ".")
        image = Canvas(20, "k")
        for y in range(20):
            for x in range(20):
                if c.px[y][x] != " ":
                    mask.px[y][x] = "m"
                    image.px[y][x] = "y" if c.px[y][x] == "#" else "k"
        write_xpm(os.path.join(folder, "SNAP_M_" + kind + ".xpm"), "SNAP_M_" + kind, mask,
                  {".": "#FFFFFF", "m": "#000000"})
        write_xpm(os.path.join(folder, "SNAP_" + kind + ".xpm"), "SNAP_" + kind, image,
                  {"k": "#000000", "y": MARKER_COLOUR})


# -- Start-up pictures -------------------------------------------------------------------------

ABOUT_TEXTS = {
    "ENG": ("Photogrammetric rectification", "Measure and draw on rectified photographs", "Help"),
    "ITA": ("Raddrizzamento fotogrammetrico", "Misura e disegna su fotografie raddrizzate", "Guida"),
}


def make_about_pictures():
    from PIL import Image, ImageDraw, ImageFont
    fonts = "/usr/share/fonts/truetype/dejavu/"
    bold = ImageFont.truetype(fonts + "DejaVuSans-Bold.ttf", 54)
    regular = ImageFont.truetype(fonts + "DejaVuSans.ttf", 17)
    small = ImageFont.truetype(fonts + "DejaVuSans.ttf", 13)
    button = ImageFont.truetype(fonts + "DejaVuSans-Bold.ttf", 18)
    for code, (subtitle, line, help_text) in ABOUT_TEXTS.items():
        img = Image.new("RGB", (510, 384))
        draw = ImageDraw.Draw(img)
        for y in range(384):
            t = y / 383
            draw.line([(0, y), (509, y)], fill=(int(18 + 20 * t), int(40 + 30 * t), int(84 + 40 * t)))
        draw.text((28, 34), "ORTIVEX", font=bold, fill=(245, 245, 250))
        draw.text((32, 100), subtitle, font=regular, fill=(190, 210, 240))
        # A facade seen in perspective, and the same facade rectified.
        quad = [(40, 170), (190, 150), (200, 300), (30, 280)]
        draw.polygon(quad, outline=(240, 200, 120), fill=(60, 80, 120))

        def lerp(p, q, t):
            return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)

        for i in range(1, 4):
            t = i / 4
            draw.line([lerp(quad[0], quad[1], t), lerp(quad[3], quad[2], t)], fill=(240, 200, 120))
            draw.line([lerp(quad[0], quad[3], t), lerp(quad[1], quad[2], t)], fill=(240, 200, 120))
        draw.polygon([(222, 215), (262, 215), (262, 205), (282, 225), (262, 245), (262, 235), (222, 235)],
                     fill=(200, 220, 250))
        draw.rectangle([300, 160, 470, 290], outline=(240, 200, 120), fill=(60, 80, 120))
        for i in range(1, 4):
            x = 300 + 170 * i / 4
            y = 160 + 130 * i / 4
            draw.line([(x, 160), (x, 290)], fill=(240, 200, 120))
            draw.line([(300, y), (470, y)], fill=(240, 200, 120))
        draw.text((32, 330), line, font=small, fill=(190, 210, 240))
        # The help area the program makes clickable: 126 x 50 at (329, 320).
        draw.rounded_rectangle([333, 328, 450, 362], radius=8, outline=(240, 200, 120), fill=(34, 60, 110))
        w = draw.textlength(help_text, font=button)
        draw.text((391 - w / 2, 334), help_text, font=button, fill=(245, 245, 250))
        img.save(os.path.join(ROOT, "Support", "GUI", "Images", f"AboutBox_{code}.bmp"))


def make_resource_list():
    """The resource collection file naming every compiled-in picture."""
    names = [f"cursors/VANTOR_{name}.xpm" for name, _, _ in CURSORS]
    for kind in SNAP_KINDS:
        names += [f"snap/SNAP_{kind}.xpm", f"snap/SNAP_M_{kind}.xpm"]
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">', "<qresource>"]
    lines += [f"  <file>{name}</file>" for name in names] + ["</qresource>", "</RCC>", ""]
    with open(os.path.join(HERE, "VantorShell.qrc"), "w", encoding="ascii") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    make_cursors()
    make_snap_markers()
    make_about_pictures()
    make_resource_list()
