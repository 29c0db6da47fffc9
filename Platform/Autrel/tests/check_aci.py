#!/usr/bin/python3
"""Compares a colour table written by the ACI test (one line per index 1 to 255: the index and the
colour as 0x00BBGGRR in decimal) with the standard palette as ezdxf, an independent DXF library, has
it (ezdxf.colors.DXF_DEFAULT_COLORS, 0x00RRGGBB). Exit status 0 when all 255 entries agree."""
import sys

from ezdxf.colors import DXF_DEFAULT_COLORS


def rgb(bgr):
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF)


def main(path):
    seen = 0
    wrong = []
    with open(path) as f:
        for row in f:
            index, colour = (int(word) for word in row.split())
            seen += 1
            if rgb(colour) != DXF_DEFAULT_COLORS[index]:
                wrong.append("%d: %06x, ezdxf %06x" % (index, rgb(colour), DXF_DEFAULT_COLORS[index]))
    if seen != 255 or wrong:
        print("%d entries; differing: %s" % (seen, wrong))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
