#!/usr/bin/python3
"""Prints the round figures ezdxf, an independent reader, finds in a DXF file, one a line, every number
with all its digits: CIRCLE cx cy r; ARC cx cy r start end (degrees); ELLIPSE cx cy mx my ratio start end
(the major semi-axis from the centre, the parameters in radians); POLYLINE closed n x0 y0 x1 y1 ...
The first line says whether the strict reader's audit is clean."""
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    audit = doc.audit()
    problems = [str(e.message) for e in list(audit.errors) + list(audit.fixes)]
    print("audit " + ("clean" if not problems else "; ".join(problems)))
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "CIRCLE":
            c = e.dxf.center
            print("CIRCLE %r %r %r" % (c[0], c[1], e.dxf.radius))
        elif t == "ARC":
            c = e.dxf.center
            print("ARC %r %r %r %r %r" % (c[0], c[1], e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle))
        elif t == "ELLIPSE":
            c, m = e.dxf.center, e.dxf.major_axis
            print("ELLIPSE %r %r %r %r %r %r %r" % (c[0], c[1], m[0], m[1], e.dxf.ratio, e.dxf.start_param,
                                                    e.dxf.end_param))
        elif t in ("POLYLINE", "LWPOLYLINE"):
            points = [v.dxf.location for v in e.vertices] if t == "POLYLINE" else list(e.vertices())
            print("POLYLINE %d %d %s" % (1 if e.is_closed else 0, len(points),
                                         " ".join("%r %r" % (p[0], p[1]) for p in points)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
