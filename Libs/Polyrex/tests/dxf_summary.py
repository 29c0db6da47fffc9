#!/usr/bin/python3
"""Reads a DXF file with ezdxf, an independent DXF reader, and prints one line per entity of the model
space, so that a test can compare what Polyrex wrote:
    POLYLINE <layer> <colour> <closed|open> <3d|2d> x,y,z x,y,z ...
    LINE <layer> <colour> x,y,z x,y,z
Coordinates with three decimals. Exit status 1 when ezdxf's audit finds errors."""
import sys

from ezdxf import recover


def xyz(p):
    return "%.3f,%.3f,%.3f" % (p[0], p[1], p[2])


def main(path):
    doc, auditor = recover.readfile(path)
    for entity in doc.modelspace():
        kind = entity.dxftype()
        if kind == "POLYLINE":
            points = " ".join(xyz(v.dxf.location) for v in entity.vertices)
            print("POLYLINE %s %d %s %s %s" % (entity.dxf.layer, entity.dxf.color,
                                              "closed" if entity.is_closed else "open",
                                              "3d" if entity.is_3d_polyline else "2d", points))
        elif kind == "LINE":
            print("LINE %s %d %s %s" % (entity.dxf.layer, entity.dxf.color, xyz(entity.dxf.start), xyz(entity.dxf.end)))
        else:
            print(kind)
    return 1 if auditor.has_errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
