#!/usr/bin/python3
"""Prints what ezdxf, an independent reader, finds in an exported drawing, one fact a line. DXF: the
$ACADVER as written (ezdxf loads a release 14 file as 2000), whether the strict reader's audit is clean,
the layer table as loaded (ezdxf adds "Defpoints" when a file has none), the layers the entities lie
on, the model space's entities counted by type and the height of each text. DWG: the version in the
file header, every CRC checked."""
import collections
import sys

import ezdxf
from ezdxf.filemanagement import dxf_file_info


def dxf_summary(path):
    written = dxf_file_info(path).version
    doc = ezdxf.readfile(path)
    audit = doc.audit()
    problems = [str(e.message) for e in list(audit.errors) + list(audit.fixes)]
    lines = [written, "audit " + ("clean" if not problems else "; ".join(problems)),
             "layers " + ",".join(sorted(layer.dxf.name for layer in doc.layers)),
             "entities on " + ",".join(sorted(set(entity.dxf.layer for entity in doc.modelspace())))]
    counts = collections.Counter(entity.dxftype() for entity in doc.modelspace())
    lines += ["%s %d" % (kind, counts[kind]) for kind in sorted(counts)]
    for entity in doc.modelspace():
        if entity.dxftype() == "TEXT":
            lines.append("text height %.3f" % entity.dxf.height)
        elif entity.dxftype() == "MTEXT":
            lines.append("text height %.3f" % entity.dxf.char_height)
    return lines


def dwg_summary(path):
    from ezdxf.addons.dwg.fileheader import FileHeader
    return [FileHeader(open(path, "rb").read(), crc_check=True).version]


def main(path):
    lines = dwg_summary(path) if path.lower().endswith(".dwg") else dxf_summary(path)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
