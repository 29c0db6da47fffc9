#!/usr/bin/python3
"""Reads the file header, header variables and classes of the DWG file given with ezdxf's DWG add-on
(an independent, partial DWG reader), every CRC checked, and prints what it read, one name and JSON value a line: the
sections' locators, the header variables whose values are no handles, and the classes. Exit status 1
with the reader's message when it refuses the file."""
import json
import math
import sys

from ezdxf.addons.dwg.classes_section import load_classes_section
from ezdxf.addons.dwg.fileheader import FileHeader
from ezdxf.addons.dwg.header_section import load_header_section


def plain(value):
    if isinstance(value, float):
        return value if math.isfinite(value) else str(value)
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (bytes, bytearray)):
        return value.hex()
    return value


def main(path):
    data = open(path, "rb").read()
    try:
        specs = FileHeader(data, crc_check=True)
        variables = load_header_section(specs, data, crc_check=True).load_header_vars()
        classes = list(load_classes_section(specs, data, crc_check=True).load_classes())
    except Exception as error:
        print("refused: %s: %s" % (type(error).__name__, error))
        return 1
    lines = {"version": specs.version, "encoding": specs.encoding}
    lines.update({"section%d" % k: list(v) for k, v in specs.sections.items()})
    lines.update({k: plain(v) for k, v in variables.items()})
    lines.update({"class%d" % number: [c.dxf.name, c.dxf.cpp_class_name, c.dxf.app_name, c.dxf.is_an_entity]
                  for number, c in classes})
    for key, value in sorted(lines.items()):
        print("%s\t%s" % (key, json.dumps(value)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
