#!/usr/bin/python3
"""Checks splits of polygons by lines against shapely's split (GEOS underneath), an independent
implementation. Reads a file of cases:
    case <name>
    polygon x y x y ...
    line ax ay bx by          (the infinite line through a and b)
    piece x y x y ...         (one line per closed piece Polyrex made; none when it made none)
    end
and prints "<name> ok" or "<name> <what differs>" for each. Pieces match when every piece is a valid
polygon (no spike, no self-touching ring) and each lies on one of shapely's pieces: the same area
within 1e-9 of the polygon's, and no point of either outline farther than 1e-7 from the other (the
Hausdorff distance; an overlay of two nearly equal pieces is not robust). No pieces stand for the
polygon left whole."""
import sys

from shapely.geometry import LineString, Polygon
from shapely.ops import split


def pairs(values):
    numbers = [float(v) for v in values]
    return list(zip(numbers[0::2], numbers[1::2]))


def oracle_pieces(polygon, a, b):
    """Shapely's pieces, each cleaned of zero-width spikes along the line (its split can leave them)
    and without the slivers of rounding."""
    minx, miny, maxx, maxy = polygon.bounds
    reach = 10.0 * (1.0 + maxx - minx + maxy - miny + abs(a[0]) + abs(a[1]))
    dx, dy = b[0] - a[0], b[1] - a[1]
    # A whole multiple of b - a keeps the ends exact for integer points: the line runs exactly
    # through the vertices it is meant to.
    k = float(int(reach / (dx * dx + dy * dy) ** 0.5) + 1)
    line = LineString([(a[0] - k * dx, a[1] - k * dy), (a[0] + k * dx, a[1] + k * dy)])
    pieces = [g.buffer(0) for g in split(polygon, line).geoms]
    return [g for g in pieces if g.area > 1e-9 * polygon.area]


def check(polygon, a, b, ours):
    if not polygon.is_valid:
        return "the polygon is not valid"
    whole = polygon.area
    tolerance = 1e-9 * whole
    theirs = oracle_pieces(polygon, a, b)
    if not ours:
        return "ok" if len(theirs) == 1 else "no pieces, shapely has %d" % len(theirs)
    if len(ours) != len(theirs):
        return "%d pieces, shapely has %d: %s" % (len(ours), len(theirs), [p.wkt for p in ours])
    for piece in ours:
        if not piece.is_valid:
            return "invalid piece %s" % piece.wkt
    unmatched = list(theirs)
    for piece in ours:
        match = next((t for t in unmatched
                      if abs(piece.area - t.area) <= tolerance and piece.hausdorff_distance(t) <= 1e-7), None)
        if match is None:
            return "piece %s is none of shapely's %s" % (piece.wkt, [t.wkt for t in unmatched])
        unmatched.remove(match)
    return "ok"


def main(path):
    name, polygon, a, b, ours = None, None, None, None, []
    with open(path) as cases:
        for row in cases:
            words = row.split()
            if not words:
                continue
            if words[0] == "case":
                name, ours = words[1], []
            elif words[0] == "polygon":
                polygon = Polygon(pairs(words[1:]))
            elif words[0] == "line":
                a, b = pairs(words[1:])
            elif words[0] == "piece":
                ours.append(Polygon(pairs(words[1:])))
            elif words[0] == "end":
                print(name, check(polygon, a, b, ours))


if __name__ == "__main__":
    main(sys.argv[1])
