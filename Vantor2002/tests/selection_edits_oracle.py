#!/usr/bin/env python3
"""Plane edits by shapely's affinity module, as the independent oracle of the selection edits.

Reads from standard input one edit per block: a line "translate dx dy", "rotate cx cy radians",
"scale cx cy factor" or "mirror ax ay bx by" (the line through a and b), then lines of "x y", then a
line "end". Writes each point of each block transformed, as "x y", in the order read.
"""
import math
import sys

from shapely import affinity
from shapely.geometry import Point


def mirror_matrix(ax, ay, bx, by):
    """The affine_transform coefficients of the reflection in the line through a and b."""
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    a, b = 2 * ux * ux - 1, 2 * ux * uy
    d, e = 2 * ux * uy, 2 * uy * uy - 1
    return [a, b, d, e, ax - (a * ax + b * ay), ay - (d * ax + e * ay)]


def edit(op, args, point):
    if op == "translate":
        return affinity.translate(point, args[0], args[1])
    if op == "rotate":
        return affinity.rotate(point, args[2], origin=(args[0], args[1]), use_radians=True)
    if op == "scale":
        return affinity.scale(point, args[2], args[2], origin=(args[0], args[1]))
    if op == "mirror":
        return affinity.affine_transform(point, mirror_matrix(*args))
    raise ValueError(op)


def main():
    op, args = None, []
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if op is None:
            op, args = words[0], [float(w) for w in words[1:]]
        elif words[0] == "end":
            op = None
        else:
            moved = edit(op, args, Point(float(words[0]), float(words[1])))
            print(f"{moved.x!r} {moved.y!r}")


if __name__ == "__main__":
    main()
