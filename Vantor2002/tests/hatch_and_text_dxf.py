#!/usr/bin/python3
"""Prints what ezdxf, an independent reader, finds of the hatches and texts of a drawing, one fact a
line: for every HATCH its pattern's name and the spacing of the lines ezdxf itself lays out for it
("hatch <name> <spacing>", the median distance between neighbouring parallel lines), and the words of
every TEXT ("text <words>")."""
import math
import sys

import ezdxf
from ezdxf.render import hatching


def spacing(hatch):
    offsets = {}
    for start, end in hatching.hatch_entity(hatch):
        along = end - start
        if along.magnitude == 0:
            continue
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
    lines = ["hatch %s %r" % (h.dxf.pattern_name, spacing(h)) for h in msp.query("HATCH")]
    lines += ["text %s" % t.dxf.text for t in msp.query("TEXT")]
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
