#!/usr/bin/python3
"""Checks the DXF export of a vector collection with ezdxf, an independent DXF library.

Usage: check_dxf_export.py SAMPLE_PROGRAM AUDIT_SCRIPT_FOLDER

SAMPLE_PROGRAM writes the sample collection (every vector kind) as DXF files into the folder named by
the environment variable ORTIVEX_DXF_SAMPLE_DIR, with sample.json describing the vectors it exported.
Each file must pass ezdxf's strict and recovering readers and their audits without an error or a
fix (check_dxf_audit.py), and its entities must be what this script derives from the description on
its own: kinds, layer, colour (nearest palette colour), line types, text styles, coordinates,
angles, heights, alignments, widths, closed flags and hatch patterns (against ezdxf's own reading
and scaling of the same pattern file). The vectors the files cannot hold (arcs whose points coincide
or lie on one line, hatches of a pattern the file lacks) must be missing from them and be the ones
the export listed as left out, with their kind, layer, first point and reason. Exit status 0 when
everything matches."""
import contextlib
import json
import math
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import recover
from ezdxf.colors import DXF_DEFAULT_COLORS
from ezdxf.tools import pattern as patterns
from ezdxf.tools.text import caret_decode

TOLERANCE = 1e-9
FORBIDDEN = set('<>/\\":;?*|=`')
# The font of a text vector without settings of its own: the collection's default.
DEFAULT_FONT = {"face": "Arial", "height": 120, "flags": 2}
SKIPPED_KINDS = {0, 9, 14, 15}
# The export's reasons for leaving a vector out (VantorLeftOutReason).
NO_ARC, UNKNOWN_PATTERN = 4, 6


def lower_ascii(text):
    return "".join(c.lower() if "A" <= c <= "Z" else c for c in text)


def near(a, b, tolerance=TOLERANCE):
    return abs(a - b) <= tolerance * max(1.0, abs(a), abs(b))


def near_points(got, want):
    return len(got) == len(want) and all(near(g, w) for g, w in zip(got, want))


def near_degrees(a, b):
    d = abs(a - b) % 360.0
    return min(d, 360.0 - d) <= 1e-9


def nearest_aci(bgr):
    rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF)
    best, best_distance = None, None
    for index in range(1, 256):
        colour = DXF_DEFAULT_COLORS[index]
        distance = sum((((rgb >> s) & 0xFF) - ((colour >> s) & 0xFF)) ** 2 for s in (0, 8, 16))
        if best_distance is None or distance < best_distance:
            best, best_distance = index, distance
    return best


class Expectations:
    """What the export of the described collection must contain, derived here independently."""

    def __init__(self, description, translation):
        self.d = description
        self.t = translation
        self.pattern_file = patterns.parse(open(description["patternFile"]).read())
        self.line_types = {lower_ascii(n): n for n in ("BYBLOCK", "BYLAYER", "CONTINUOUS")}
        self.faces = []
        for v in description["vectors"]:
            if v["font"] is not None or v["kind"] == 8:
                face = (v["font"] or DEFAULT_FONT)["face"]
                if lower_ascii(face) not in [lower_ascii(f) for f in self.faces]:
                    self.faces.append(face)
        self.styles = {}
        catalogue = {lower_ascii(face): (face, path) for face, path in reversed(description["fonts"])}
        for index, face in enumerate(self.faces):
            entry = catalogue.get(lower_ascii(face))
            name = "%d_%s" % (index + 1, entry[0] if entry else face)
            self.styles[lower_ascii(face)] = (name, os.path.basename(entry[1]) if entry else "txt.shx")

    # -- helpers ------------------------------------------------------------------------------
    def moved(self, p):
        return [p[0] + self.t[0], p[1] + self.t[1], p[2] + self.t[2]]

    def world(self, v):
        return [[p[0], p[1], p[2] if v["ownZ"] else v["z"]] for p in v["world"]]

    def first_point(self, v):
        """The first vertex as stored: a hatch's vertices are its paths'."""
        p = v["world"][0] if v["world"] else v["paths"][0][2]
        return [p[0], p[1], p[2] if v["ownZ"] else v["z"]]

    def colour(self, v):
        c = v["colour"]
        if c == -1:
            c = self.d["layerColours"][v["layer"]]
        elif c == -2:
            c = 0xFF0000
        return nearest_aci(c & 0xFFFFFFFF)

    def line_type(self, name):
        if not name or len(name.encode()) > 255 or FORBIDDEN & set(name) or any(ord(c) < 32 for c in name):
            return None
        return self.line_types.setdefault(lower_ascii(name), name)

    def entity(self, v, kind, line_type=True, **values):
        e = {"type": kind, "colour": self.colour(v), "linetype": self.line_type(v["lineStyle"]) if line_type else None}
        e.update(values)
        return e

    def polyline(self, v, points, closed):
        width = v["width"] * 0.1 if v["width"] > 0 else 0.1
        planar = all(p[2] == points[0][2] for p in points)
        return self.entity(v, "POLYLINE", points=[self.moved(p) for p in points], closed=closed,
                           planar=planar, width=width if planar else None)

    # -- the vectors --------------------------------------------------------------------------
    def of(self, v):
        k = v["kind"]
        w = self.world(v)
        if k in SKIPPED_KINDS or k >= 17:
            return None
        if k in (2, 3):
            return self.polyline(v, w[:4], True)
        if k in (4, 7):
            return self.polyline(v, w, k == 4)
        if k == 5:
            radius = math.hypot(w[1][0] - w[0][0], w[1][1] - w[0][1])
            return self.entity(v, "CIRCLE", center=self.moved(w[0]), radius=radius)
        if k == 6:
            return self.arc(v, w)
        if k == 8:
            return self.text(v, w)
        if k == 10:
            return self.entity(v, "POINT", line_type=False, location=self.moved(w[0]))
        if k == 11 or (k == 12 and len(w) == 2):
            return self.entity(v, "LINE", start=self.moved(w[0]), end=self.moved(w[1]))
        if k == 12:
            return self.entity(v, "SPLINE-POLYLINE", control=[self.moved(p) for p in w],
                               closed=bool(v["splineFlags"] & 1))
        if k == 13:
            return self.hatch(v)
        if k == 16:
            dx, dy, dz = (w[1][i] - w[0][i] for i in range(3))
            length = math.sqrt(dx * dx + dy * dy + dz * dz)
            return self.entity(v, "XLINE", start=self.moved(w[0]), unit_vector=[dx / length, dy / length, dz / length])
        raise ValueError("kind %d" % k)

    def left_out(self, v):
        """Why the export must leave the vector out, or None. The sample's coordinates are small
        integers, so the arcs' test is exact here."""
        if v["kind"] == 6 and self.arc(v, self.world(v)) is None:
            return NO_ARC
        if v["kind"] == 13 and self.hatch(v) is None:
            return UNKNOWN_PATTERN
        return None

    def arc(self, v, w):
        (x0, y0, _), (x1, y1, _), (x2, y2, _) = w
        # The circumcentre, from the perpendicular bisectors; none for points on one line.
        d = 2 * (x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1))
        if d == 0:
            return None
        cx = ((x0 * x0 + y0 * y0) * (y1 - y2) + (x1 * x1 + y1 * y1) * (y2 - y0) + (x2 * x2 + y2 * y2) * (y0 - y1)) / d
        cy = ((x0 * x0 + y0 * y0) * (x2 - x1) + (x1 * x1 + y1 * y1) * (x0 - x2) + (x2 * x2 + y2 * y2) * (x1 - x0)) / d
        start = math.degrees(math.atan2(y0 - cy, x0 - cx))
        end = math.degrees(math.atan2(y1 - cy, x1 - cx))
        if (x0 - x2) * (y1 - y2) - (y0 - y2) * (x1 - x2) >= 0:
            start, end = end, start
        return self.entity(v, "ARC", center=self.moved([cx, cy, v["z"]]), radius=math.hypot(x0 - cx, y0 - cy),
                           start_angle=start, end_angle=end)

    def text(self, v, w):
        font = v["font"] or DEFAULT_FONT
        unit = font["flags"] & 3
        height = {0: font["height"] * 0.1 * self.d["pageScaleY"],
                  2: font["height"] / 720.0 * 25.4 * self.d["pageScaleY"]}.get(unit, 2.0)
        alignment = (font["flags"] >> 7) & 3
        p0, p1 = self.moved(w[0]), self.moved(w[1])
        align = [(a + b) / 2 for a, b in zip(p0, p1)] if alignment == 1 else p1
        rotation = math.degrees(math.atan2(w[1][1] - w[0][1], w[1][0] - w[0][0])) % 360.0
        return self.entity(v, "TEXT", line_type=False, insert=p0, align_point=align, height=abs(height),
                           rotation=rotation, halign=alignment if alignment <= 2 else 0,
                           style=self.styles[lower_ascii(font["face"])][0], text=v["text"] or "")

    def hatch(self, v):
        name = v["hatchName"] or "SOLID"
        found = [key for key in self.pattern_file if lower_ascii(key) == lower_ascii(name)]
        if not found:
            return None
        solid = lower_ascii(name) == "solid"
        paths, run = [], []
        for path_index, kind, point in v["paths"] + [[None, None, None]]:
            if run and (path_index is None or path_index != run[0][0]):
                points = [self.moved(p)[:2] for _, _, p in run]
                if run[0][1] == 1:
                    paths.append(("circle", points[0], math.dist(points[0], points[1])))
                else:
                    paths.append(("polygon", points))
                run = []
            if path_index is not None:
                run.append((path_index, kind, point))
        lines = [] if solid else patterns.scale_pattern(self.pattern_file[found[0]], v["hatchScale"],
                                                          math.degrees(v["hatchAngle"]))
        return self.entity(v, "HATCH", line_type=False, pattern_name="SOLID" if solid else name, solid=solid,
                           paths=paths, lines=lines, angle=math.degrees(v["hatchAngle"]), scale=v["hatchScale"])


class Checker:
    def __init__(self, path):
        self.path = path
        self.problems = []

    def expect(self, condition, what):
        if not condition:
            self.problems.append("%s: %s" % (os.path.basename(self.path), what))

    def entity(self, index, e, want):
        where = "entity %d (%s)" % (index, want["type"])
        kind = "POLYLINE" if want["type"] == "SPLINE-POLYLINE" else want["type"]
        self.expect(e.dxftype() == kind, "%s is %s" % (where, e.dxftype()))
        if e.dxftype() != kind:
            return
        self.expect(e.dxf.layer == "Vectors", "%s on layer %s" % (where, e.dxf.layer))
        self.expect(e.dxf.color == want["colour"], "%s colour %s, want %s" % (where, e.dxf.color, want["colour"]))
        has = e.dxf.hasattr("linetype")
        got_type = e.dxf.linetype if has else None
        self.expect(got_type == want["linetype"], "%s line type %s, want %s" % (where, got_type, want["linetype"]))
        getattr(self, "check_" + want["type"].replace("-", "_").lower())(where, e, want)

    def points(self, where, got, want, what):
        self.expect(near_points(list(got), want), "%s %s %s, want %s" % (where, what, list(got), want))

    def check_polyline(self, where, e, want):
        self.expect(e.is_closed == want["closed"], "%s closed %s" % (where, e.is_closed))
        self.expect(e.is_2d_polyline == want["planar"], "%s planar %s" % (where, e.is_2d_polyline))
        vertices = list(e.vertices)
        self.expect(len(vertices) == len(want["points"]), "%s has %d vertices" % (where, len(vertices)))
        for vertex, point in zip(vertices, want["points"]):
            location = list(vertex.dxf.location)
            if want["planar"]:
                location[2] = e.dxf.elevation[2]
                self.expect(near(vertex.dxf.start_width, want["width"]) and near(vertex.dxf.end_width, want["width"]),
                            "%s vertex widths %s %s" % (where, vertex.dxf.start_width, vertex.dxf.end_width))
            self.points(where, location, point, "vertex")
        if want["planar"]:
            self.expect(near(e.dxf.default_start_width, want["width"]) and near(e.dxf.default_end_width, want["width"]),
                        "%s widths %s" % (where, e.dxf.default_start_width))

    def check_spline_polyline(self, where, e, want):
        self.expect(e.is_closed == want["closed"], "%s closed %s" % (where, e.is_closed))
        control = want["control"]
        vertices = [v.dxf.location for v in e.vertices]
        self.expect(len(vertices) > len(control), "%s has %d vertices" % (where, len(vertices)))
        for axis in range(2):
            low = min(p[axis] for p in control) - TOLERANCE
            high = max(p[axis] for p in control) + TOLERANCE
            self.expect(all(low <= v[axis] <= high for v in vertices), "%s leaves its control polygon" % where)

    def check_circle(self, where, e, want):
        self.points(where, e.dxf.center, want["center"], "centre")
        self.expect(near(e.dxf.radius, want["radius"]), "%s radius %s" % (where, e.dxf.radius))

    def check_arc(self, where, e, want):
        self.check_circle(where, e, want)
        self.expect(near_degrees(e.dxf.start_angle, want["start_angle"]) and
                    near_degrees(e.dxf.end_angle, want["end_angle"]),
                    "%s angles %s %s, want %s %s" % (where, e.dxf.start_angle, e.dxf.end_angle,
                                                     want["start_angle"], want["end_angle"]))

    def check_point(self, where, e, want):
        self.points(where, e.dxf.location, want["location"], "location")

    def check_line(self, where, e, want):
        self.points(where, e.dxf.start, want["start"], "start")
        self.points(where, e.dxf.end, want["end"], "end")

    def check_xline(self, where, e, want):
        self.points(where, e.dxf.start, want["start"], "start")
        self.points(where, e.dxf.unit_vector, want["unit_vector"], "direction")

    def check_text(self, where, e, want):
        self.points(where, e.dxf.insert, want["insert"], "insertion point")
        self.points(where, e.dxf.align_point, want["align_point"], "alignment point (11)")
        self.expect(near(e.dxf.height, want["height"]), "%s height %s, want %s" % (where, e.dxf.height, want["height"]))
        self.expect(near_degrees(e.dxf.rotation, want["rotation"]), "%s rotation %s" % (where, e.dxf.rotation))
        self.expect(e.dxf.halign == want["halign"], "%s alignment (72) %s" % (where, e.dxf.halign))
        self.expect(e.dxf.style == want["style"], "%s style %s, want %s" % (where, e.dxf.style, want["style"]))
        text = caret_decode(e.dxf.text)
        self.expect(text == want["text"], "%s reads %r, want %r" % (where, text, want["text"]))

    def check_hatch(self, where, e, want):
        self.expect(e.dxf.pattern_name == want["pattern_name"], "%s pattern %s" % (where, e.dxf.pattern_name))
        self.expect(bool(e.dxf.solid_fill) == want["solid"], "%s solid %s" % (where, e.dxf.solid_fill))
        got_paths = list(e.paths)
        self.expect(len(got_paths) == len(want["paths"]), "%s has %d paths" % (where, len(got_paths)))
        for got, path in zip(got_paths, want["paths"]):
            if path[0] == "circle":
                edges = list(getattr(got, "edges", []))
                ok = len(edges) == 1 and edges[0].EDGE_TYPE == "ArcEdge"
                self.expect(ok, "%s circle path is %s" % (where, type(got).__name__))
                if ok:
                    arc = edges[0]
                    self.points(where, list(arc.center), path[1], "circle centre")
                    self.expect(near(arc.radius, path[2]) and abs(arc.end_angle - arc.start_angle) == 360,
                                "%s circle %s %s-%s" % (where, arc.radius, arc.start_angle, arc.end_angle))
            else:
                vertices = [[x, y] for x, y, *_ in getattr(got, "vertices", [])]
                self.expect(len(vertices) == len(path[1]) and all(near_points(a, b) for a, b in zip(vertices, path[1])),
                            "%s polygon path %s, want %s" % (where, vertices, path[1]))
        if want["solid"]:
            return
        self.expect(near_degrees(e.dxf.pattern_angle, want["angle"]), "%s pattern angle %s" % (where, e.dxf.pattern_angle))
        self.expect(near(e.dxf.pattern_scale, want["scale"]), "%s pattern scale %s" % (where, e.dxf.pattern_scale))
        lines = e.pattern.lines if e.pattern else []
        self.expect(len(lines) == len(want["lines"]), "%s has %d pattern lines" % (where, len(lines)))
        for got, (angle, base, offset, dashes) in zip(lines, want["lines"]):
            same = (near_degrees(got.angle, angle) and near_points(list(got.base_point), list(base)) and
                    near_points(list(got.offset), list(offset)) and near_points(list(got.dash_length_items), dashes))
            self.expect(same, "%s pattern line %s, want %s" % (where, (got.angle, tuple(got.base_point),
                                                                      tuple(got.offset), got.dash_length_items),
                                                               (angle, base, offset, dashes)))


def check_file(path, version, description, translation, left_out):
    checker = Checker(path)
    doc, _ = recover.readfile(path)
    checker.expect(doc.header["$ACADVER"] == version or (version == "AC1014" and doc.dxfversion == "AC1015"),
                   "version %s" % doc.header["$ACADVER"])
    expectations = Expectations(description, translation)
    wanted = [w for w in (expectations.of(v) for v in description["vectors"]) if w is not None]
    # The list keeps the drawing's order and the points as stored, before any transform.
    wanted_left_out = [[v["kind"], v["layer"], expectations.first_point(v), reason] for v, reason in
                       ((v, expectations.left_out(v)) for v in description["vectors"]) if reason is not None]
    got_left_out = [[kind, layer, first, reason] for kind, layer, first, reason in left_out]
    checker.expect(got_left_out == wanted_left_out, "left out %s, want %s" % (got_left_out, wanted_left_out))
    got = list(doc.modelspace())
    checker.expect(len(got) == len(wanted), "%d entities, want %d" % (len(got), len(wanted)))
    for index, (e, want) in enumerate(zip(got, wanted)):
        checker.entity(index, e, want)
    # The tables behind the names the entities use.
    layer = doc.layers.get("Vectors")
    checker.expect(layer.dxf.color == 7, "layer Vectors colour %s" % layer.dxf.color)
    for name in expectations.line_types.values():
        checker.expect(name in doc.linetypes, "line type %s not defined" % name)
    # The program's dashed styles carry their dashes; any other name is continuous.
    for key, name in expectations.line_types.items():
        if name in doc.linetypes:
            dashes = [t.value for t in doc.linetypes.get(name).pattern_tags.tags if t.code == 49]
            dashed = key in ("dashed", "dotted", "dash-dot", "dash-dot-dot")
            checker.expect(bool(dashes) == dashed, "line type %s has dashes %s" % (name, dashes))
    styles = sorted((s.dxf.name, s.dxf.font) for s in doc.styles)
    wanted_styles = sorted([("Standard", "txt.shx")] + list(expectations.styles.values()))
    checker.expect(styles == wanted_styles, "styles %s, want %s" % (styles, wanted_styles))
    return checker.problems


@contextlib.contextmanager
def sample_folder(sample_program):
    """A temporary folder with the files the sample program wrote, or None (its output printed) when
    it failed."""
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run([sample_program], env=dict(os.environ, ORTIVEX_DXF_SAMPLE_DIR=folder),
                             capture_output=True, text=True)
        if run.returncode != 0:
            print("the sample program failed:\n%s%s" % (run.stdout, run.stderr))
        yield folder if run.returncode == 0 else None


def main(sample_program, audit_folder):
    sys.path.insert(0, audit_folder)
    import check_dxf_audit

    with sample_folder(sample_program) as folder:
        if folder is None:
            return 1
        description = json.load(open(os.path.join(folder, "sample.json"), encoding="utf-8"))
        problems = []
        for name, version, moved, left_out in description["files"]:
            path = os.path.join(folder, name)
            problems += ["%s: %s" % (name, p) for p in check_dxf_audit.problems_of(path)]
            translation = description["translation"] if moved else [0.0, 0.0, 0.0]
            problems += check_file(path, version, description, translation, left_out)
    for problem in problems:
        print(problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
