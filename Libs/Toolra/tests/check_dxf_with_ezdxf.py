#!/usr/bin/python3
"""Reads a DXF file of the DXF writer's test with ezdxf, an independent DXF reader, and checks the
version, the entity types, their layers, coordinates and colours. Exit status 0 when all match."""
import sys

from ezdxf import recover

# (type, layer, colour or None, coordinates); ezdxf reports 256 (BYLAYER) for an entity without 62.
EXPECTED = [
    ("LINE", "Walls", 256, [(-1.5, 1000000.25, 0.0), (2.0, 3.0, -0.125)]),
    ("LINE", "Walls", 1, [(0.0, 0.0, 0.0), (10.0, 0.0, 0.0)]),
    ("3DFACE", "TIN", 3, [(0, 0, 0), (1, 0, 0), (1, 1, 0.5), (1, 1, 0.5)]),
    ("POINT", "Points", 256, [(2.5, 3.5, 4.5)]),
    ("TEXT", "Text", 256, [(5.0, 6.0, 0.0)]),
    ("CIRCLE", "Circles", 256, [(10.0, 10.0, 0.0)]),
    ("POLYLINE", "Poly", 4, [(0, 0, 0), (4, 0, 0), (4, 3, 0)]),
    ("POLYLINE", "Poly3D", 256, [(0, 0, 0), (1, 2, 3)]),
]


def coordinates(entity):
    kind = entity.dxftype()
    if kind == "LINE":
        return [entity.dxf.start, entity.dxf.end]
    if kind == "3DFACE":
        return [entity.dxf.vtx0, entity.dxf.vtx1, entity.dxf.vtx2, entity.dxf.vtx3]
    if kind == "POINT":
        return [entity.dxf.location]
    if kind == "TEXT":
        return [entity.dxf.insert]
    if kind == "CIRCLE":
        return [entity.dxf.center]
    if kind == "POLYLINE":
        return [v.dxf.location for v in entity.vertices]
    return []


def check(path):
    doc, auditor = recover.readfile(path)
    problems = []
    if auditor.has_errors:
        problems.append("ezdxf found errors: %s" % [str(e.message) for e in auditor.errors])
    if doc.dxfversion != "AC1009":
        problems.append("version %s, expected AC1009" % doc.dxfversion)
    entities = list(doc.modelspace())
    if [e.dxftype() for e in entities] != [e[0] for e in EXPECTED]:
        problems.append("entity types %s" % [e.dxftype() for e in entities])
        return problems
    for entity, (kind, layer, colour, points) in zip(entities, EXPECTED):
        got = [tuple(p) for p in coordinates(entity)]
        if entity.dxf.layer != layer or entity.dxf.color != colour:
            problems.append("%s: layer %s colour %s" % (kind, entity.dxf.layer, entity.dxf.color))
        if len(got) != len(points) or any(
                abs(a - b) > 1e-9 for g, p in zip(got, points) for a, b in zip(g, p)):
            problems.append("%s on %s: coordinates %s" % (kind, layer, got))
    polys = [e for e in entities if e.dxftype() == "POLYLINE"]
    if not polys[0].is_closed or polys[0].is_3d_polyline:
        problems.append("the 2D polyline must be closed and 2D")
    if polys[1].is_closed or not polys[1].is_3d_polyline:
        problems.append("the 3D polyline must be open and 3D")
    if [v.dxf.color for v in polys[1].vertices] != [5, 5]:
        problems.append("3D vertex colours %s" % [v.dxf.color for v in polys[1].vertices])
    text = entities[4]
    if text.dxf.text != "ABC" or text.dxf.height != 3.0:
        problems.append("text %r height %s" % (text.dxf.text, text.dxf.height))
    if entities[5].dxf.radius != 2.25:
        problems.append("radius %s" % entities[5].dxf.radius)
    return problems


if __name__ == "__main__":
    found = check(sys.argv[1])
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)
