#!/usr/bin/python3
"""Prints what ezdxf, an independent reader, finds of the hatches and texts of a drawing, one fact a
line: for every HATCH its pattern's name, the spacing and the direction of the lines ezdxf itself lays
out for it ("hatch <name> <spacing> <degrees>": the median distance between neighbouring parallel
lines, and their median direction counter-clockwise from +x, 0 to 180), and the words of every TEXT
("text <words>")."""
import math
import sys

import ezdxf
from ezdxf.render import hatching


def laid_out_lines(hatch):
    return [(start, end) for start, end in hatching.hatch_entity(hatch) if (end - start).magnitude > 0]


def direction(lines):
    degrees = sorted(math.degrees(math.atan2(end.y - start.y, end.x - start.x)) % 180.0 for start, end in lines)
    return degrees[len(degrees) // 2] if degrees else float("nan")


def spacing(lines):
    offsets = {}
    for start, end in lines:
        along = end - start
        angle = math.atan2(along.y, along.x) % math.pi
        normal = (-math.sin(angle), math.cos(angle))
        offset = normal[0] * start.x + normal[1] * start.y
        offsets.setdefault(round(angle, 6), set()).add(round(offset, 9))
    gaps = []
    for family in offsets.values():
        ordered = sorted(family)
        gaps += [b - a for a, b in zip(ordered, ordered[1:])]
    gaps.sort()
    return gaps[len(gaps) // 2] if gaps else 0.0


def main(path):
    msp = ezdxf.readfile(path).modelspace()
    lines = []
    for h in msp.query("HATCH"):
        laid_out = laid_out_lines(h)
        lines.append("hatch %s %r %r" % (h.dxf.pattern_name, spacing(laid_out), direction(laid_out)))
    lines += ["text %s" % t.dxf.text for t in msp.query("TEXT")]
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
