#!/usr/bin/python3
"""Prints the geometry ezdxf, an independent reader, finds in the model space of a DXF file, one entity
a line at full precision: "LINE x1 y1 x2 y2", "ARC cx cy radius start end" (angles in degrees, the arc
running counter-clockwise from start to end), "CIRCLE cx cy radius" and "POLYLINE closed x y ..."
(closed 1 or 0; light-weight and 2D polylines alike), "TEXT x y height words" (its insertion point and
height), "HATCH x y ..."
(its boundary paths' vertices, or their edges' starts, path after path); other entities as their type alone."""
import sys

import ezdxf


def describe(entity):
    kind = entity.dxftype()
    if kind == "LINE":
        s, e = entity.dxf.start, entity.dxf.end
        return "LINE %r %r %r %r" % (s.x, s.y, e.x, e.y)
    if kind == "ARC":
        c = entity.dxf.center
        return "ARC %r %r %r %r %r" % (c.x, c.y, entity.dxf.radius, entity.dxf.start_angle, entity.dxf.end_angle)
    if kind == "TEXT":
        p = entity.dxf.insert
        return "TEXT %r %r %r %s" % (p.x, p.y, entity.dxf.height, entity.dxf.text)
    if kind == "CIRCLE":
        c = entity.dxf.center
        return "CIRCLE %r %r %r" % (c.x, c.y, entity.dxf.radius)
    if kind == "LWPOLYLINE":
        points = [p for p in entity.get_points("xy")]
        return "POLYLINE %d " % int(entity.closed) + " ".join("%r %r" % p for p in points)
    if kind == "HATCH":
        points = []
        for path in entity.paths:
            if hasattr(path, "vertices"):
                points += [(v[0], v[1]) for v in path.vertices]
            else:
                points += [(e.start[0], e.start[1]) for e in path.edges]
        return "HATCH " + " ".join("%r %r" % p for p in points)
    if kind == "POLYLINE":
        points = [(v.dxf.location.x, v.dxf.location.y) for v in entity.vertices]
        return "POLYLINE %d " % int(entity.is_closed) + " ".join("%r %r" % p for p in points)
    return kind


def main(path):
    doc = ezdxf.readfile(path)
    print("\n".join(describe(entity) for entity in doc.modelspace()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
