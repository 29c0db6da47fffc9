"""Checks every value of the EXIF sets our reader makes of the exiftool-made files against exiftool.

Copies the *.jpg files of the data folder to a temporary folder, each also with 10 KiB appended behind
its end marker, lets the test binary write our set of each as JSON (ExifDumpExternal), and compares it
value by value with `exiftool -j -n -a -D -G1`:
IFD0 and IFD1 with the main set, ExifIFD with sub-set 1, InteropIFD with its sub-set 3 and GPS with
sub-set 2. Every entry exiftool lists must match one of our values and every value of ours one of
its entries. exiftool converts a few values even with -n; those rules are listed in CONVERTED.
Usage: exif_against_exiftool.py <MetavueTests binary> <data folder>
"""
import glob
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

STRING, BINARY = 3, 4
GROUPS = {"IFD0": (), "IFD1": (), "ExifIFD": (1,), "GPS": (2,), "InteropIFD": (1, 3)}


def dms_degrees(numbers):
    return numbers[0] + numbers[1] / 60 + numbers[2] / 3600


def hms_numbers(text):
    return [float(part) for part in text.split(":")]


def text_of(data):
    return data.rstrip(b"\0").decode("latin-1")


# (group, tag) -> how exiftool shows the value with -n, as a function of our value.
CONVERTED = {
    ("GPS", 2): lambda v: dms_degrees(v["numbers"]),      # GPSLatitude: degrees, minutes, seconds
    ("GPS", 4): lambda v: dms_degrees(v["numbers"]),      # GPSLongitude
    ("ExifIFD", 37121): lambda v: " ".join(str(b) for b in v["bytes"]),  # ComponentsConfiguration
    ("ExifIFD", 37510): lambda v: text_of(v["bytes"][8:]),  # UserComment: character code, text
}
# GPSTimeStamp: hours, minutes, seconds; exiftool writes them as h:mm:ss.
PARSED = {("GPS", 7): hms_numbers}


def our_value(value):
    data = bytes(value["elements"]) if value["type"] in (STRING, BINARY) else None
    return {"numbers": value["elements"], "bytes": data, "type": value["type"]}


def expected_numbers(text_or_number):
    if isinstance(text_or_number, (int, float)):
        return [float(text_or_number)]
    return [float(part) for part in str(text_or_number).split()]


def close(a, b):
    return len(a) == len(b) and all(math.isclose(x, y, rel_tol=1e-9, abs_tol=1e-12) for x, y in zip(a, b))


def matches(group, tag, ours, theirs, tiff_position):
    key = (group, tag)
    if key in CONVERTED:
        converted = CONVERTED[key](ours)
        return close([converted], [theirs]) if isinstance(converted, float) else converted == str(theirs)
    if key in PARSED:
        return close(ours["numbers"], PARSED[key](theirs))
    if (group, tag) == ("IFD1", 513):  # ThumbnailOffset: exiftool counts from the file's start
        return close([ours["numbers"][0] + tiff_position], expected_numbers(theirs))
    if ours["type"] == STRING:
        return text_of(ours["bytes"]) == str(theirs)
    if ours["type"] == BINARY:  # version tags: four characters
        return ours["bytes"].decode("latin-1") == str(theirs)
    return close([float(x) for x in ours["numbers"]], expected_numbers(theirs))


def sub_set(our_set, path):
    for wanted in path:
        found = [s for s in our_set["subSets"] if s["id"] == wanted]
        if len(found) != 1:
            return None
        our_set = found[0]
    return our_set


def compare(name, ours, theirs, tiff_position):
    problems = []
    by_set = {}
    for key, entry in theirs:
        entry = dict(entry) if isinstance(entry, list) else {"id": None}
        group, _, label = key.partition(":")
        if group in GROUPS and isinstance(entry["id"], int):
            by_set.setdefault(GROUPS[group], []).append((group, label, entry["id"], entry["val"]))
    for path in set(GROUPS.values()):
        our_set = sub_set(ours, path)
        entries = by_set.get(path, [])
        if our_set is None:
            problems.append("%s: no sub-set %s" % (name, path))
            continue
        values = [dict(our_value(v), tag=v["tag"]) for v in our_set["values"]]
        for group, label, tag, val in entries:
            hit = next((v for v in values if v["tag"] == tag and matches(group, tag, v, val, tiff_position)), None)
            if hit is None:
                problems.append("%s: %s:%s (%d) = %r has no equal value of ours" % (name, group, label, tag, val))
            else:
                values.remove(hit)
        for v in values:
            problems.append("%s: our value of tag %d in %s has no exiftool entry" % (name, v["tag"], path))
    return problems, sum(len(e) for e in by_set.values())


def exiftool_pairs(path):
    out = subprocess.run(["exiftool", "-j", "-n", "-a", "-D", "-G1", path], check=True, capture_output=True).stdout
    # Pairs, not dicts: with -a a tag may occur twice in one group.
    return json.loads(out, object_pairs_hook=lambda pairs: pairs)[0]


def main():
    binary, data = sys.argv[1], sys.argv[2]
    problems, checked = [], 0
    with tempfile.TemporaryDirectory(prefix="exif", dir="/tmp") as folder:
        for path in sorted(glob.glob(os.path.join(data, "exif-*.jpg"))):
            shutil.copy(path, folder)
            # The same file with 10 KiB behind its end marker, as a project block or a viewer leaves it.
            with open(path, "rb") as f:
                trailing = f.read() + bytes((i * 131 + 7) % 256 for i in range(10 * 1024))
            with open(os.path.join(folder, os.path.basename(path)[:-4] + "-trailing.jpg"), "wb") as f:
                f.write(trailing)
        env = dict(os.environ, ORTIVEX_EXIF_DUMP=folder)
        subprocess.run([binary, "--gtest_filter=ExifDumpExternal.*"], env=env, check=True)
        for path in sorted(glob.glob(os.path.join(folder, "*.jpg"))):
            with open(path + ".ours.json") as f:
                ours = json.load(f)
            with open(path, "rb") as f:
                tiff_position = re.search(b"Exif\0[\0\xff]", f.read()).end()
            found, count = compare(os.path.basename(path), ours, exiftool_pairs(path), tiff_position)
            problems += found
            checked += count
    for p in problems:
        print(p)
    print("%d exiftool entries checked, %d problems" % (checked, len(problems)))
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
