#!/usr/bin/python3
"""Reads a DXF file written by HatchFigureToDXF with ezdxf, an independent DXF reader, and compares it
with the expectation the test wrote beside it, one entity per line:
    POLY x y x y ...     a closed polyline on layer FIGURE, colour 7
    LINE x1 y1 x2 y2     a line on layer HATCH, colour 3
    POINT x y            a point on layer HATCH
Coordinates must agree within 5e-4 (the writer keeps three decimals). Exit status 0 when all match."""
import sys

from ezdxf import recover

TOLERANCE = 5e-4


def near(got, want):
    return len(got) == len(want) and all(abs(a - b) <= TOLERANCE for a, b in zip(got, want))


def describe(entity):
    kind = entity.dxftype()
    if kind == "POLYLINE":
        coords = [c for v in entity.vertices for c in (v.dxf.location[0], v.dxf.location[1])]
        return "POLY", entity.dxf.layer, entity.dxf.color, entity.is_closed, coords
    if kind == "LINE":
        s, e = entity.dxf.start, entity.dxf.end
        return "LINE", entity.dxf.layer, entity.dxf.color, None, [s[0], s[1], e[0], e[1]]
    if kind == "POINT":
        p = entity.dxf.location
        return "POINT", entity.dxf.layer, None, None, [p[0], p[1]]
    return kind, None, None, None, []


EXPECTED_STYLE = {"POLY": ("FIGURE", 7, True), "LINE": ("HATCH", 3, None), "POINT": ("HATCH", None, None)}


def check(dxf_path, expected_path):
    doc, auditor = recover.readfile(dxf_path)
    problems = []
    if auditor.has_errors:
        problems.append("ezdxf found errors: %s" % [str(e.message) for e in auditor.errors])
    expected = []
    with open(expected_path) as f:
        for row in f:
            words = row.split()
            expected.append((words[0], [float(w) for w in words[1:]]))
    entities = [describe(e) for e in doc.modelspace()]
    if len(entities) != len(expected):
        problems.append("%d entities, expected %d" % (len(entities), len(expected)))
        return problems
    for index, (got, (kind, coords)) in enumerate(zip(entities, expected)):
        layer, colour, closed = EXPECTED_STYLE[kind]
        if got[0] != kind:
            problems.append("entity %d is %s, expected %s" % (index, got[0], kind))
            continue
        if got[1] != layer or (colour is not None and got[2] != colour) or (closed is not None and got[3] != closed):
            problems.append("entity %d %s: layer %s colour %s closed %s" % (index, kind, got[1], got[2], got[3]))
        if not near(got[4], coords):
            problems.append("entity %d %s: %s, expected %s" % (index, kind, got[4], coords))
    return problems


if __name__ == "__main__":
    found = check(sys.argv[1], sys.argv[2])
    for problem in found[:20]:
        print(problem)
    sys.exit(1 if found else 0)
