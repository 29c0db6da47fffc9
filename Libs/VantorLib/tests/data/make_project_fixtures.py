#!/usr/bin/env python3
"""Writes the project-file fixtures of the tests with `struct`, from the format's tables alone.

Run from this folder: python3 make_project_fixtures.py. The outputs are committed beside it.
With `--list FILE` it reads a project file back instead and prints one line per chunk: its tag, its
size word and, for list chunks, the element count of their list header.
"""
import math
import struct
import sys

MARKER = 0x41414141
SIGNATURE = b"CORVA.VANTOR.32\0"
V1, V2, V3 = 0x10000, 0x20000, 0x30000
NO_CMP = 0xFFFFFFFF


def text(value, size):
    raw = value.encode("utf-8")
    assert len(raw) < size
    return raw + b"\0" * (size - len(raw))


def header(version=V2, value=0, marker=MARKER):
    return struct.pack("<I16sII16s", marker, SIGNATURE, version, value, b"\0" * 16)


def chunk(tag, body, version=V1, size=None):
    return struct.pack("<II4s", len(body) if size is None else size, version, tag) + body


def element(tag, body, version=V1):
    return chunk(tag, body, version)


# The search parameters of a project made before the focal window reached today's photographs (1 mm to
# 1.5 m; the legacy file's are twice these), and of a new project (1 mm to 30 m).
EARLIER_SEARCH = [0.001, 1.5, 1.499, 0.1, 0.00001, 0.00001, math.radians(10), math.radians(60),
                  math.radians(60), math.radians(60), 1.4, 1.5]
DEFAULT_SEARCH = [0.001, 30.0, 29.999] + EARLIER_SEARCH[3:]


def search(cycles=0, values=DEFAULT_SEARCH):
    return chunk(b"?Rec", struct.pack("<i12d", cycles, *values))


def image_info(code="", subject="", description="", author="", date=(-1, -1, -1), time=(255, 255, 255),
               focal=-1.0, distance=-1.0, kind_mark=1):
    return (text(code, 80) + text(subject, 120) + text(description, 1024) + text(author, 80) +
            struct.pack("<3h3B3x2d", *date, *time, focal, distance) + struct.pack("<I12x", kind_mark))


def src_image(image_id, name, axis, **info):
    record = struct.pack("<I", image_id) + text(name, 256) + image_info(**info) + struct.pack("<2d", *axis)
    assert len(record) == 1624
    return element(b"SImg", record)


def src_image_list(next_id, images):
    return chunk(b"SImL", struct.pack("<II", len(images), next_id) + b"".join(images))


def cmp_image_list(next_id, images):
    # The size word counts 1628 bytes an element, whatever the element's kind part.
    body = struct.pack("<II", len(images), next_id) + b"".join(images)
    return chunk(b"CImL", body, size=len(images) * 1628 + 8)


def rect_image(image_id, src_id, name, omega_fi_kappa_focal, trapezium):
    common = struct.pack("<II", image_id, src_id) + text(name, 256) + image_info(kind_mark=0) + b"Rect"
    assert len(common) == 1616
    part = struct.pack("<4d", *omega_fi_kappa_focal) + struct.pack("<8d", *[c for p in trapezium for c in p])
    return element(b"CImg", common + part)


def segment(seg_id, code, p1, p2, doubles, flags, v2):
    record = struct.pack("<I", seg_id) + text(code, 64) + struct.pack("<4d3d", *p1, *p2, *doubles)
    record += struct.pack("<3I" if v2 else "<2I", *(flags if v2 else flags[:2]))
    return record


def cadenti(src_id, next_id, segments, version):
    return chunk(b"CadL", struct.pack("<III", src_id, next_id, len(segments)) + b"".join(segments), version)


def src_points(src_id, next_id, points):
    body = struct.pack("<III", src_id, next_id, len(points))
    for point_id, code, uv, xyz, weight, flags in points:
        body += element(b"SGCP", struct.pack("<I", point_id) + text(code, 64) +
                        struct.pack("<2d3dd2I", *uv, *xyz, weight, *flags))
    return chunk(b"SGPL", body)


def layer(name, flags=0x9, colour=0, style="CONTINUOUS", scale=1.0, width=-1, first=0):
    return (struct.pack("<I", first) + text(name, 256) + struct.pack("<II", flags, colour) + text(style, 128) +
            struct.pack("<di", scale, width))


def layer_table(src_id, cmp_id, current, layers):
    return chunk(b"VaLT", struct.pack("<4I", src_id, cmp_id, len(layers), current) + b"".join(layers))


def font_block(face, height, second, fields):
    """The 296 bytes from the face name on; `fields` are the eight spread flag fields."""
    return text(face, 256) + struct.pack("<ii8I", height, second, *fields)


NO_FONT = b"\0" * 296


def vector_v1(kind, uid, parent, layer_index, code, colour, width, text_bytes, font, own_flag, vertices):
    record = struct.pack("<IIIIIi", kind, 0, 0, uid, parent, layer_index) + text(code, 64)
    record += struct.pack("<iiIII", colour, width, 0, len(text_bytes), 0 if font is None else 1)
    record += (NO_FONT if font is None else font) + struct.pack("<II", own_flag, len(vertices))
    assert len(record) == 412
    body = record + text_bytes + b"".join(struct.pack("<4d", *v) for v in vertices)
    return element(b"VaVc", body, V1)


def vector_548(kind, uid, parent, layer_index, code, style, scale, vertices):
    record = struct.pack("<IIIIIi", kind, 0, 0, uid, parent, layer_index) + text(code, 64)
    record += struct.pack("<iiIII", -1, -1, 0, 0, 0) + NO_FONT + struct.pack("<II", 0, len(vertices))
    record += text(style, 128) + struct.pack("<d", scale)
    assert len(record) == 548
    body = record + b"".join(vertex88(image, world) for image, world in vertices)
    return element(b"VaVc", body, V2)


def vector_560(kind, uid, code, vertices, z=0.0, elevation=0.0):
    record = struct.pack("<IIIIi", kind, 0, uid, NO_CMP, 0) + text(code, 64)
    record += struct.pack("<iiII", -1, -1, 0, 0) + NO_FONT + struct.pack("<I", len(vertices))
    record += text("CONTINUOUS", 128) + struct.pack("<dI4xdd", 1.0, 0, z, elevation)
    assert len(record) == 560
    return element(b"VaVc", record + b"".join(vertex88(image, world) for image, world in vertices), V2)


def vertex88(image, world):
    return struct.pack("<2d3d", *image, *world) + b"\0" * 48


def vector_list(src_id, cmp_id, next_uid, elements):
    return chunk(b"VaVL", struct.pack("<4I", src_id, cmp_id, next_uid, len(elements)) + b"".join(elements))


def tolvex_layers_v1(src_id, cmp_id, value):
    body = struct.pack("<4I", src_id, cmp_id, value, 7)
    for i in range(7):
        body += element(b"WTLy", struct.pack("<I", 10 + i) + text("Layer %d" % i, 512) + text("C%d" % i, 16) +
                        struct.pack("<2I", i & 1, (i >> 1) & 1))
    return chunk(b"WTLL", body)


def end():
    return chunk(b"EOfF", b"EOF" + b"\0" * 17)


def empty_project():
    return (header() + search() + src_image_list(1, []) + cmp_image_list(1, []) +
            chunk(b"SThL", struct.pack("<I", 0)) + end())


def legacy_project():
    """A file of the first version: CadL 1, vector elements 1 (a two-vertex square, a text with a font), an
    unknown chunk, TVAS 1 and 2 (skipped), WTLy of 540 bytes, no end chunk."""
    data = header(V1, value=0x1234, marker=0x55555555)
    data += search(3, [v * 2 for v in EARLIER_SEARCH])
    data += src_image_list(9, [src_image(5, "photo.jpg", (320.0, 240.0), code="IMG", subject="Facade",
                                         date=(2001, 7, 14), time=(10, 20, 30), focal=0.05, distance=12.5)])
    data += cadenti(5, 4, [segment(1, "S1", (1, 2), (3, 4), (0.5, 2.0, 1.0), (1, 0, 1), False),
                           segment(3, "S3", (5, 6), (7, 8), (1.5, 0.0, 0.25), (0, 1, 1), False)], V1)
    data += src_points(5, 2, [(7, "P7", (10, 20), (1, 2, 3), 0.75, (1, 1))])
    data += layer_table(5, NO_CMP, 1, [layer("0"), layer("Walls", flags=0x1D, colour=0xFF, style="DASHED",
                                                         scale=2.0, width=25, first=7)])
    font = font_block("Arial", -120, 7, (1, 1, 0, 1, 0, 1, 2, 3))
    data += vector_list(5, NO_CMP, 12, [
        vector_v1(2, 10, NO_CMP, 1, "SQ", -1, -2147483648, b"", None, 1, [(0, 0, 0, 0), (4, 3, 8, 6)]),
        vector_v1(8, 11, 10, 0, "TX", 0xFF00, 3, b"Hi", font, 0, [(1, 1, 2, 2), (5, 1, 10, 2)])])
    data += chunk(b"ZzZz", b"later data")
    data += cmp_image_list(8, [rect_image(7, 5, "rect.tif", (0.1, 0.2, 0.3, 0.05),
                                          [(0, 0), (100, 0), (100, 50), (0, 50)])])
    data += chunk(b"TVAS", b"\0" * 24, V1) + chunk(b"TVAS", b"\0" * 284, V2)
    data += tolvex_layers_v1(5, 7, 99)
    return data


def vector548_project():
    """Version-2 vector elements of the older 548-byte layout."""
    return (header() + src_image_list(2, [src_image(1, "a.jpg", (0.0, 0.0))]) +
            layer_table(1, NO_CMP, 0, [layer("0")]) +
            vector_list(1, NO_CMP, 3, [vector_548(11, 1, NO_CMP, 0, "L1", "DASHED", 2.5,
                                                  [((1, 2), (3, 4, 5)), ((6, 7), (8, 9, 10))]),
                                       vector_548(10, 2, NO_CMP, 0, "P2", "BYLAYER", 1.0, [((0, 0), (0, 0, 0))])]) +
            end())


def vector560_uid0_project():
    """A 560-byte list whose first vector has unique identifier 0: its code rules the 548-byte layout out."""
    return (header() + src_image_list(2, [src_image(1, "a.jpg", (0.0, 0.0))]) +
            vector_list(1, NO_CMP, 2, [vector_560(11, 0, "LINE", [((1, 2), (3, 4, 5)), ((6, 7), (8, 9, 10))],
                                                  z=1.5, elevation=2.5)]) +
            end())


def verdict(src_id, cmp_id, flags, figures, camera, axis, info_focal, points):
    """A rectification's verdict: figures (per pixel, noise, per noise, focal apart), the camera (omega, fi,
    kappa, focal), the photo's optical axis and information focal distance, and the points it used as
    (id, code, (u, v), (X, Y, Z))."""
    body = struct.pack("<4I4d4d2dd", src_id, cmp_id, flags, len(points), *figures, *camera, *axis, info_focal)
    assert len(body) == 104
    for point_id, code, photo, obj in points:
        body += struct.pack("<I", point_id) + text(code, 64) + struct.pack("<2d3d", *photo, *obj)
    return chunk(b"RVdL", body)


def verdict_project():
    """A photo with three control points, its rectified image and the verdict of the rectification by them."""
    points = [(1, "A", (10.5, 20.25), (500000.0, 5000000.0, 0.0)), (2, "B", (1000.0, 30.0), (500010.0, 5000000.5, 0.0)),
              (3, "C\u00e9", (990.0, 700.0), (500010.0, 5000008.0, 1.5))]
    return (header() + search() + src_image_list(2, [src_image(1, "photo.jpg", (600.0, 400.0), focal=0.035)]) +
            src_points(1, 4, [(i, c, p, o, 1.0, (0, 0)) for i, c, p, o in points]) +
            cmp_image_list(2, [rect_image(1, 1, "rect.tif", (0.1, -0.2, 0.3, 0.0351),
                                          [(0, 0), (100, 0), (100, 50), (0, 50)])]) +
            verdict(1, 1, 1, (0.0123, 1.5, 0.0185, 0.004), (0.1, -0.2, 0.3, 0.0351), (600.0, 400.0), 0.035, points) +
            chunk(b"SThL", struct.pack("<I", 0)) + chunk(b"CThL", struct.pack("<II", 1, 0)) + end())


def header_only():
    return header(V1, value=77, marker=0)


FIXTURES = {
    "prj_empty.vpr": empty_project,
    "prj_legacy_v1.vpr": legacy_project,
    "prj_vector548.vpr": vector548_project,
    "prj_vector560_uid0.vpr": vector560_uid0_project,
    "prj_header_only.vpr": header_only,
    "prj_verdict.vpr": verdict_project,
}

# Where the element count stands in the list header of each list chunk.
COUNT_OFFSET = {b"SImL": 0, b"CImL": 0, b"CadL": 8, b"SGPL": 8, b"VaLT": 8, b"VaVL": 12, b"RGPL": 12,
                b"RKML": 12, b"RCML": 12, b"WTLL": 12, b"TVBC": 8, b"RVdL": 12, b"IFOL": 0, b"SThL": 0, b"CThL": 4}


def list_chunks(data):
    at = 44
    lines = []
    while at + 12 <= len(data):
        size, _version, tag = struct.unpack_from("<II4s", data, at)
        body = at + 12
        count = struct.unpack_from("<I", data, body + COUNT_OFFSET[tag])[0] if tag in COUNT_OFFSET else None
        lines.append(tag.decode("ascii") + " " + str(size) + ("" if count is None else " " + str(count)))
        if tag == b"CImL":  # its size word undercounts: walk the elements
            at = body + 8
            for _ in range(count):
                at += 12 + struct.unpack_from("<I", data, at)[0]
        else:
            at = body + size
    return lines


if __name__ == "__main__" and len(sys.argv) == 3 and sys.argv[1] == "--list":
    with open(sys.argv[2], "rb") as project:
        print("\n".join(list_chunks(project.read())))
elif __name__ == "__main__":
    assert len(empty_project()) == 244
    for name, make in FIXTURES.items():
        with open(name, "wb") as out:
            out.write(make())
