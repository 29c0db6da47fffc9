#!/usr/bin/python3
"""Builds with ezdxf the drawing BenchDrawing.cpp builds (COUNT entities: in turn a line, a circle,
an arc, a closed polyline of four vertices with widths, a text and a point, on layer "Vectors", each
with its colour) and saves it as DXF release 2000, REPETITIONS times. Prints the seconds of each
build and save, one per line.

Usage: ezdxf_drawing.py COUNT FILE REPETITIONS"""
import math
import sys
import time

import ezdxf


def build(count):
    doc = ezdxf.new("R2000")
    doc.layers.add("Vectors", color=7)
    msp = doc.modelspace()
    for i in range(count):
        x = float(i)
        attribs = {"layer": "Vectors", "color": 1 + i % 255, "linetype": "CONTINUOUS"}
        kind = i % 6
        if kind == 0:
            msp.add_line((x, 0.5 * x, 0), (x + 1.25, 0.5 * x + 2.5, 0), dxfattribs=attribs)
        elif kind == 1:
            msp.add_circle((x, -0.25 * x, 0), 1.0 + (i % 7) * 0.5, dxfattribs=attribs)
        elif kind == 2:
            msp.add_arc((x, x, 0), 2.5, math.degrees(0.25), math.degrees(2.5), dxfattribs=attribs)
        elif kind == 3:
            attribs.update(default_start_width=0.1, default_end_width=0.1)
            msp.add_polyline2d([(x, 0), (x + 1, 0), (x + 1, 1), (x, 1)], close=True, dxfattribs=attribs)
        elif kind == 4:
            del attribs["linetype"]
            attribs.update(insert=(x, 2.0 * x, 0), height=2.5, rotation=math.degrees(0.5))
            msp.add_text("Text %d" % i, dxfattribs=attribs)
        else:
            del attribs["linetype"]
            msp.add_point((0.125 * x, -x, 1.5), dxfattribs=attribs)
    return doc


def main(count, path, repetitions):
    for _ in range(repetitions):
        start = time.perf_counter()
        build(count).saveas(path)
        print("%.6f" % (time.perf_counter() - start), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(int(sys.argv[1]), sys.argv[2], int(sys.argv[3])))
