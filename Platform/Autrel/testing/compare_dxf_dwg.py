#!/usr/bin/python3
"""Reads a DWG file with the independent DWG reader (dwgread/dwgread.mjs on Node.js) and, when given,
a DXF file with ezdxf, normalises both to one form (tables; the dimension styles, the active viewport
and the layouts with the blocks they link to both ways; entities with type, layer, colour, line type,
points rounded to 1e-9, angles in degrees, decoded texts, vertices, closed flags, hatch paths and
pattern lines) and prints it as JSON lines.

  compare_dxf_dwg.py DWG        prints the DWG's normal form and what only the DWG holds (the entries
                                each table's control object lists, the named-object dictionary and its
                                dictionaries resolved to the objects they name, multiline styles, the
                                current dimension and multiline styles); status 1 when the reader
                                reports an error
  compare_dxf_dwg.py DWG DXF    status 0 only when both files have the same normal form
"""
import json
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
READER = os.path.join(HERE, "dwgread")


def node_binary():
    # Node 20 from npm where the machine's is older (see scripts/install-deps).
    local = os.path.join(READER, "node_modules", ".bin", "node")
    return local if os.path.exists(local) else "node"


def r(value):
    return "%.9f" % (0.0 if abs(value) < 5e-10 else value)


def pt(*values):
    return [r(v) for v in values]


def degrees(value):
    d = math.fmod(value, 360.0)
    if d < 0:
        d += 360.0
    return r(0.0 if abs(d - 360.0) < 1e-9 else d)


def ltype(name):
    return (name or "BYLAYER").upper()


def decode_text(text):
    text = re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
    # Surrogate pairs written as two escapes.
    return text.encode("utf-16", "surrogatepass").decode("utf-16")


def decode_carets(text):
    return re.sub(r"\^(.)", lambda m: "^" if m.group(1) == " " else chr(ord(m.group(1)) - 64), text)


# -- DWG ------------------------------------------------------------------------------------------

def read_dwg(path):
    done = subprocess.run([node_binary(), os.path.join(READER, "dwgread.mjs"), path], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("reader failed: " + done.stderr[-2000:])
    return json.loads(done.stdout.strip().splitlines()[-1])


def dwg_pattern_line(line):
    return {"angle": degrees(math.degrees(line["angle"])), "base": pt(line["base"]["x"], line["base"]["y"]),
            "offset": pt(line["offset"]["x"], line["offset"]["y"]), "dashes": [r(d) for d in line["dashLengths"]]}


def dwg_path(path):
    if path["boundaryPathTypeFlag"] & 2:
        return {"polygon": [pt(v["x"], v["y"]) for v in path["vertices"]], "closed": path["isClosed"]}
    edges = []
    for e in path["edges"]:
        edges.append({"circle": pt(e["center"]["x"], e["center"]["y"], e["radius"]),
                      "angles": [degrees(math.degrees(e["startAngle"])), degrees(math.degrees(e["endAngle"]))]})
    return {"edges": edges}


def dwg_entity(e, vertices):
    t = e["type"]
    out = {"type": t, "layer": e["layer"], "color": e["colorIndex"], "linetype": ltype(e["lineType"])}
    p = lambda q: pt(q["x"], q["y"], q.get("z", 0.0))
    if t == "LINE":
        out.update(start=p(e["startPoint"]), end=p(e["endPoint"]))
    elif t == "XLINE":
        # Compared as stored: both formats hold the unit vector.
        out.update(start=p(e["firstPoint"]), direction=p(e["unitDirection"]))
    elif t == "POINT":
        out.update(at=p(e["position"]))
    elif t in ("CIRCLE", "ARC"):
        out.update(centre=p(e["center"]), radius=r(e["radius"]))
        if t == "ARC":
            out.update(angles=[degrees(math.degrees(e["startAngle"])), degrees(math.degrees(e["endAngle"]))])
    elif t == "ELLIPSE":
        out.update(centre=p(e["center"]), major=p(e["majorAxisEndPoint"]), ratio=r(e["axisRatio"]),
                   params=[r(e["startAngle"]), r(e["endAngle"])])
    elif t == "POLYLINE2D":
        own = vertices.get(e["handle"], [])
        out.update(closed=bool(e["flag"] & 1), elevation=r(e["elevation"]),
                   vertices=[pt(v["x"], v["y"]) for v in own], widths=pt(e["startWidth"], e["endWidth"]))
    elif t == "POLYLINE3D":
        own = vertices.get(e["handle"], [])
        out.update(closed=bool(e["flag"] & 1), vertices=[p(v) for v in own])
    elif t == "TEXT":
        out.update(insert=pt(e["startPoint"]["x"], e["startPoint"]["y"]), height=r(e["textHeight"]),
                   rotation=degrees(math.degrees(e["rotation"])), text=e["text"], style=e["styleName"],
                   halign=e["halign"])
        if e["halign"]:
            out.update(align=pt(e["endPoint"]["x"], e["endPoint"]["y"]))
    elif t == "HATCH":
        out.update(pattern=e["patternName"], solid=bool(e["solidFill"]),
                   paths=[dwg_path(path) for path in e["boundaryPaths"]])
        if not e["solidFill"]:
            out.update(lines=[dwg_pattern_line(line) for line in e["definitionLines"]])
    return out


def dwg_skeleton(data):
    blocks = {b["handle"]: b for b in data["BLOCK_RECORD"]}

    def layout(l):
        # The block a layout names, when that block names the layout back.
        block = blocks.get(l["paperSpaceTableId"], {})
        linked = block.get("name") if block.get("layout") == l["handle"] else None
        return [l["layoutName"], l["tabOrder"], linked, pt(l["maxLimit"]["x"], l["maxLimit"]["y"]),
                pt(*(l["minExtent"][k] for k in "xyz")), pt(*(l["maxExtent"][k] for k in "xyz"))]

    return {
        "dimstyles": sorted(d["name"] for d in data["DIMSTYLE"]),
        "vports": sorted([v["name"], pt(v["center"]["x"], v["center"]["y"]), r(v["viewHeight"]),
                          r(v["aspectRatio"])] for v in data["VPORT"]),
        "layouts": sorted(layout(l) for l in data["LAYOUT"]),
    }


def dwg_objects(data):
    """What only the DWG holds, handles resolved to the names of what they refer to."""
    names = {}
    for table in ("LAYER", "LTYPE", "STYLE", "DIMSTYLE", "VPORT"):
        for e in data[table]:
            names[e["handle"]] = "%s %s" % (table, e["name"])
    for b in data["BLOCK_RECORD"]:
        names[b["handle"]] = "BLOCK_RECORD " + b["name"]
    for l in data["LAYOUT"]:
        names[l["handle"]] = "LAYOUT " + l["layoutName"]
    for m in data["MLINESTYLE"]:
        names[m["handle"]] = "MLINESTYLE " + m["name"]
    for p in data["PLACEHOLDER"]:
        names[p["handle"]] = "PLACEHOLDER"
    owners = {l["handle"]: l["ownerHandle"] for l in data["LAYOUT"]}
    owners.update({m["handle"]: m["owner"] for m in data["MLINESTYLE"] + data["PLACEHOLDER"]})
    dictionaries = {d["handle"]: d for d in data["dictionaries"]}

    def item(handle, owner):
        # A dictionary's item, with the item's own owner checked against the dictionary.
        if handle in dictionaries:
            d = dictionaries[handle]
            if d["owner"] != owner:
                return "DICTIONARY owned by " + d["owner"]
            return {name: item(h, handle) for name, h in d["items"]}
        named = names.get(handle, "unknown " + handle)
        return named if owners.get(handle, owner) == owner else named + " owned by " + owners[handle]

    roots = [d for d in data["dictionaries"] if d["owner"] == "0"]
    return {
        "controls": dict(sorted(data["controls"].items())),
        "dictionaries": [item(d["handle"], "0") for d in roots],
        "mlinestyles": [[m["name"], m["flag"], m["fillColor"], [degrees(math.degrees(a)) for a in m["angles"]],
                         [[r(offset), colour] for offset, colour in m["lines"]]] for m in data["MLINESTYLE"]],
        "dimstylevalues": {d["name"]: [r(d["DIMASZ"]), r(d["DIMTXT"]), d["DIMFIT"], d["DIMATFIT"],
                                       d["DIMCLRT"]["index"], names.get(d["DIMTXSTY"])] for d in data["DIMSTYLE"]},
        "vportaxes": {v["name"]: [pt(*(v[a][k] for k in "xyz")) for a in ("ucsXAxis", "ucsYAxis")]
                      for v in data["VPORT"]},
        "current": {"DIMSTYLE": data["header"].get("DIMSTYLE"), "CMLSTYLE": names.get(data["CMLSTYLE"])},
    }


def dwg_form(data):
    vertices = {}
    for v in data.get("vertexObjects", []):
        vertices.setdefault(v["owner"], []).append(v["point"])
    return {
        "layers": sorted([l["name"], l.get("colorIndex"), ltype(l.get("lineType"))] for l in data["LAYER"]),
        "styles": sorted(s["name"] for s in data["STYLE"]),
        "linetypes": sorted(l["name"].upper() for l in data["LTYPE"]),
        **dwg_skeleton(data),
        "entities": [dwg_entity(e, vertices) for e in data["entities"]],
    }


# -- DXF ------------------------------------------------------------------------------------------

def dxf_pattern_line(line):
    return {"angle": degrees(line.angle), "base": pt(line.base_point[0], line.base_point[1]),
            "offset": pt(line.offset[0], line.offset[1]), "dashes": [r(d) for d in line.dash_length_items]}


def dxf_path(path):
    if hasattr(path, "vertices"):
        return {"polygon": [pt(v[0], v[1]) for v in path.vertices], "closed": int(path.is_closed)}
    return {"edges": [{"circle": pt(e.center[0], e.center[1], e.radius),
                       "angles": [degrees(e.start_angle), degrees(e.end_angle)]} for e in path.edges]}


def dxf_entity(e):
    t = e.dxftype()
    out = {"type": t, "layer": e.dxf.layer, "color": e.dxf.color, "linetype": ltype(e.dxf.get("linetype"))}
    p = lambda q: pt(q[0], q[1], q[2])
    if t == "LINE":
        out.update(start=p(e.dxf.start), end=p(e.dxf.end))
    elif t == "XLINE":
        out.update(start=p(e.dxf.start), direction=p(e.dxf.unit_vector))
    elif t == "POINT":
        out.update(at=p(e.dxf.location))
    elif t in ("CIRCLE", "ARC"):
        out.update(centre=p(e.dxf.center), radius=r(e.dxf.radius))
        if t == "ARC":
            out.update(angles=[degrees(e.dxf.start_angle), degrees(e.dxf.end_angle)])
    elif t == "ELLIPSE":
        out.update(centre=p(e.dxf.center), major=p(e.dxf.major_axis), ratio=r(e.dxf.ratio),
                   params=[r(e.dxf.start_param), r(e.dxf.end_param)])
    elif t == "POLYLINE":
        points = [v.dxf.location for v in e.vertices]
        if e.is_3d_polyline:
            out.update(type="POLYLINE3D", closed=e.is_closed, vertices=[p(q) for q in points])
        else:
            out.update(type="POLYLINE2D", closed=e.is_closed, elevation=r(e.dxf.elevation[2]),
                       vertices=[pt(q[0], q[1]) for q in points],
                       widths=pt(e.dxf.default_start_width, e.dxf.default_end_width))
        out = {k: out[k] for k in ["type", "layer", "color", "linetype"] + [k for k in out if k not in
               ("type", "layer", "color", "linetype")]}
    elif t == "TEXT":
        out.update(insert=pt(e.dxf.insert[0], e.dxf.insert[1]), height=r(e.dxf.height),
                   rotation=degrees(e.dxf.rotation), text=decode_text(decode_carets(e.dxf.text)),
                   style=e.dxf.style, halign=e.dxf.halign)
        if e.dxf.halign:
            out.update(align=pt(e.dxf.align_point[0], e.dxf.align_point[1]))
    elif t == "HATCH":
        out.update(pattern=e.dxf.pattern_name, solid=bool(e.dxf.solid_fill),
                   paths=[dxf_path(path) for path in e.paths])
        if not e.dxf.solid_fill:
            out.update(lines=[dxf_pattern_line(line) for line in e.pattern.lines])
    return out


def dxf_skeleton(doc, release14):
    def layout(l):
        block = doc.entitydb[l.block_record_handle]
        linked = block.dxf.name if block.dxf.get("layout") == l.dxf_layout.dxf.handle else None
        d = l.dxf_layout.dxf
        return [l.name, d.taborder, linked, pt(d.limmax[0], d.limmax[1]), pt(*d.extmin), pt(*d.extmax)]

    return {
        "dimstyles": sorted(s.dxf.name for s in doc.dimstyles),
        "vports": sorted([v.dxf.name, pt(v.dxf.center[0], v.dxf.center[1]), r(v.dxf.height), r(v.dxf.aspect_ratio)]
                         for v in doc.viewports),
        # Release 14 has no layouts: those ezdxf makes of its own when it loads such a file do not count.
        "layouts": [] if release14 else sorted(layout(l) for l in doc.layouts),
    }


def dxf_form(path):
    import ezdxf
    doc = ezdxf.readfile(path)
    raw = open(path, "rb").read()
    # ezdxf adds the layer "Defpoints" to every document it loads; only a written one counts.
    written = b"Defpoints" in raw
    # It also takes a release 14 file for release 2000: the file's own header tells.
    release14 = b"$ACADVER\r\n  1\r\nAC1014" in raw or b"$ACADVER\n  1\nAC1014" in raw
    return {
        "layers": sorted([l.dxf.name, l.dxf.color, ltype(l.dxf.linetype)] for l in doc.layers
                         if written or l.dxf.name != "Defpoints"),
        "styles": sorted(s.dxf.name for s in doc.styles),
        "linetypes": sorted(l.dxf.name.upper() for l in doc.linetypes),
        **dxf_skeleton(doc, release14),
        "entities": [dxf_entity(e) for e in doc.modelspace()],
    }


TABLES = ("layers", "styles", "linetypes", "dimstyles", "vports", "layouts")


def lines(form):
    out = ["%s\t%s" % (k, json.dumps(form[k], ensure_ascii=False)) for k in TABLES]
    out += ["entity\t%s" % json.dumps(e, ensure_ascii=False) for e in form["entities"]]
    return out


def chain_problems(data):
    """Each old-style polyline's vertex chain as the format describes it: the polyline names its first
    and its last vertex and the end-of-sequence object it owns; the vertices and that object name the
    polyline as their owner. The reader's own conversion walks from the first vertex to the last one
    named and stops before it (its loop tests for the last vertex after stepping onto it), so the
    vertices it converts are all the polyline's vertex objects but the last: comparing them that way
    checks the chain through the conversion too."""
    owned = {}
    for v in data.get("vertexObjects", []):
        owned.setdefault(v["owner"], []).append(v)
    seqends = {s["owner"]: s["handle"] for s in data.get("seqEnds", [])}
    chains = {c["handle"]: c for c in data.get("polylineChains", [])}
    problems = []
    for e in data["entities"]:
        if e["type"] not in ("POLYLINE2D", "POLYLINE3D"):
            continue
        own = owned.get(e["handle"], [])
        chain = chains.get(e["handle"])
        want = {"first": own[0]["handle"] if own else "0", "last": own[-1]["handle"] if own else "0",
                "seqend": seqends.get(e["handle"], "missing")}
        got = {k: chain[k] for k in want} if chain else None
        if got != want:
            problems.append("%s links %s, its objects %s" % (e["handle"], got, want))
        if len(own) < 2:
            continue  # a walk that starts on the last vertex does not stop at it
        converted = [pt(v["x"], v["y"], v.get("z", 0.0)) for v in e["vertices"]]
        expected = [pt(v["point"]["x"], v["point"]["y"], v["point"].get("z", 0.0)) for v in own[:-1]]
        if converted != expected:
            problems.append("%s converts %d vertices of %d" % (e["handle"], len(converted), len(own)))
    return problems


def main(args):
    data = read_dwg(args[0])
    print("error\t%d" % data["error"])
    print("unknown\t%d" % data.get("unknownEntityCount", -1))
    if data["error"] != 0 or "entities" not in data:
        return 1
    problems = chain_problems(data)
    for problem in problems:
        print("chain\t" + problem)
    if problems:
        return 1
    ours = lines(dwg_form(data))
    if len(args) == 1:
        print("\n".join(ours))
        for k, v in dwg_objects(data).items():
            print("%s\t%s" % (k, json.dumps(v, ensure_ascii=False)))
        print("header\t%s" % json.dumps({k: data["header"].get(k) for k in ("EXTMIN", "EXTMAX", "HANDSEED", "CLAYER", "DIMTXSTY", "DIMALTF", "CMLSCALE", "MENU")},
                                        default=str))
        return 0
    theirs = lines(dxf_form(args[1]))
    if ours == theirs:
        print("equal\t%d entities" % (len(ours) - len(TABLES)))
        return 0
    for a, b in zip(ours, theirs):
        if a != b:
            print("dwg\t" + a)
            print("dxf\t" + b)
    if len(ours) != len(theirs):
        print("lengths\t%d %d" % (len(ours), len(theirs)))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
