#!/usr/bin/python3
"""Reads the chain database's debug DXF file (tests/data/chains.dxf, which ITarvelChainDBTest compares
with a fresh export) with ezdxf, an independent DXF reader, and checks the layer, the colour, that
every polyline is an open 2D polyline, and its vertices. Exit status 0 when all match."""
import sys

from ezdxf import recover

LAYER = "TARVEL_CHAINS"
COLOUR = 7
# The chains (1, 2) "0071", (-3, 5) without steps and (10, 10) "2345": the start and each step's point.
EXPECTED = [
    [(1, 2), (2, 2), (3, 2), (4, 3), (5, 2)],
    [(-3, 5)],
    [(10, 10), (10, 9), (9, 8), (8, 8), (7, 9)],
]


def check(path):
    doc, auditor = recover.readfile(path)
    problems = []
    if auditor.has_errors:
        problems.append("ezdxf found errors: %s" % [str(e.message) for e in auditor.errors])
    if doc.dxfversion != "AC1009":
        problems.append("version %s, expected AC1009" % doc.dxfversion)
    entities = list(doc.modelspace())
    if [e.dxftype() for e in entities] != ["POLYLINE"] * len(EXPECTED):
        problems.append("entity types %s" % [e.dxftype() for e in entities])
        return problems
    for index, (poly, points) in enumerate(zip(entities, EXPECTED)):
        if poly.dxf.layer != LAYER or poly.dxf.color != COLOUR:
            problems.append("polyline %d: layer %s colour %s" % (index, poly.dxf.layer, poly.dxf.color))
        if poly.is_closed or poly.is_3d_polyline:
            problems.append("polyline %d must be open and 2D" % index)
        vertices = list(poly.vertices)
        got = [(v.dxf.location[0], v.dxf.location[1]) for v in vertices]
        if got != [(float(x), float(y)) for x, y in points]:
            problems.append("polyline %d: vertices %s" % (index, got))
        if any(v.dxf.layer != LAYER or v.dxf.color != COLOUR for v in vertices):
            problems.append("polyline %d: a vertex off the layer or colour" % index)
    return problems


if __name__ == "__main__":
    found = check(sys.argv[1])
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)
