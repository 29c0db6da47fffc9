#!/usr/bin/python3
"""Prints what ezdxf, an independent reader, finds in the scenario's exported drawing, one fact a
line: the $ACADVER as written, the number of errors of the audit, every layer with its colour, the
model space's entities counted by type, the end points of every line and then every entity with its
layer, colour and geometry at full precision (for comparing two exports entity by entity)."""
import collections
import sys

import ezdxf
from ezdxf.filemanagement import dxf_file_info


def geometry(entity):
    kind = entity.dxftype()
    if kind == "LINE":
        return [tuple(entity.dxf.start), tuple(entity.dxf.end)]
    if kind == "LWPOLYLINE":
        return [entity.closed] + [tuple(p) for p in entity.get_points("xy")]
    if kind == "POLYLINE":
        return [entity.is_closed] + [tuple(v.dxf.location) for v in entity.vertices]
    if kind == "HATCH":
        return [entity.dxf.pattern_name, len(entity.paths), entity.dxf.pattern_scale, entity.dxf.pattern_angle]
    return []


def main(path):
    doc = ezdxf.readfile(path)
    lines = ["acadver " + dxf_file_info(path).version, "audit errors %d" % len(doc.audit().errors)]
    lines += ["layer %s %d" % (layer.dxf.name, layer.dxf.color) for layer in doc.layers]
    msp = doc.modelspace()
    counts = collections.Counter(entity.dxftype() for entity in msp)
    lines += ["count %s %d" % (kind, counts[kind]) for kind in sorted(counts)]
    for entity in msp.query("LINE"):
        start, end = entity.dxf.start, entity.dxf.end
        lines.append("line %r %r %r %r" % (start.x, start.y, end.x, end.y))
    for entity in msp:
        lines.append("entity %s %s %d %r" % (entity.dxftype(), entity.dxf.layer, entity.dxf.color, geometry(entity)))
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
