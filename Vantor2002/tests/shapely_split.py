"""Splits a figure along a straight line with shapely, for the split-by-ray tests.

Arguments: closed (0 or 1), the line's two points ax ay bx by, then the figure's vertices x y ...
Prints one piece a line: its area, then its vertices x y ... (a polygon's closing vertex left out).
"""
import sys

from shapely.geometry import LineString, Polygon
from shapely.ops import split


def main():
    closed = sys.argv[1] == "1"
    values = [float(v) for v in sys.argv[2:]]
    ax, ay, bx, by = values[:4]
    points = list(zip(values[4::2], values[5::2]))
    # The line is unbounded: a segment well beyond the figure on both sides stands for it.
    reach = 10 * (max(abs(v) for v in values) + 1)
    dx, dy = bx - ax, by - ay
    k = reach / (dx * dx + dy * dy) ** 0.5
    line = LineString([(ax - dx * k, ay - dy * k), (bx + dx * k, by + dy * k)])
    figure = Polygon(points) if closed else LineString(points)
    for piece in split(figure, line).geoms:
        coords = list(piece.exterior.coords)[:-1] if closed else list(piece.coords)
        print(repr(piece.area), " ".join(f"{x!r} {y!r}" for x, y in coords))


main()
