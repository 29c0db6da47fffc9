#!/usr/bin/python3
"""Prints what ezdxf, an independent reader, finds of the outlines and hatches of a drawing, one figure a
line in drawing order, coordinates with 9 decimals: "outline x y x y ..." for every LWPOLYLINE or
POLYLINE (its vertices), "circle cx cy r" for every CIRCLE, and for every HATCH one line a boundary path:
"path x y x y ..." (a polyline path's vertices) or "pathcircle cx cy r" (a path of one full-circle arc
edge)."""
import sys

import ezdxf
from ezdxf.entities.boundary_paths import BoundaryPathType, EdgeType


def xy(points):
    return " ".join("%.9f %.9f" % (p[0], p[1]) for p in points)


def hatch_lines(hatch):
    lines = []
    for path in hatch.paths:
        if path.type == BoundaryPathType.POLYLINE:
            lines.append("path " + xy(path.vertices))
            continue
        for edge in path.edges:
            if edge.type == EdgeType.ARC:
                lines.append("pathcircle %.9f %.9f %.9f" % (edge.center[0], edge.center[1], edge.radius))
            else:
                lines.append("pathedge %s" % edge.type)
    return lines


def main(path):
    lines = []
    for e in ezdxf.readfile(path).modelspace():
        kind = e.dxftype()
        if kind == "LWPOLYLINE":
            lines.append("outline " + xy(e.get_points("xy")))
        elif kind == "POLYLINE":
            lines.append("outline " + xy([v.dxf.location for v in e.vertices]))
        elif kind == "CIRCLE":
            lines.append("circle %.9f %.9f %.9f" % (e.dxf.center[0], e.dxf.center[1], e.dxf.radius))
        elif kind == "HATCH":
            lines += hatch_lines(e)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
