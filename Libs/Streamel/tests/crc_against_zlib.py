"""Checks the checksum trailers that Streamel writes against Python's zlib.crc32.

Writes files of sizes around the 32000-byte read block, lets the test binary append trailers
(WriteFileCRCExternal), and compares each trailer with zlib.crc32 of the original bytes.
Usage: crc_against_zlib.py <StreamelTests binary>
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = [0, 1, 31999, 32000, 32001, 64000, 100003]


def main():
    binary = sys.argv[1]
    rng = random.Random(2026)
    with tempfile.TemporaryDirectory(prefix="crc", dir="/tmp") as folder:
        originals = {}
        for size in SIZES:
            data = bytes(rng.getrandbits(8) for _ in range(size))
            path = os.path.join(folder, "f%d.bin" % size)
            with open(path, "wb") as f:
                f.write(data)
            originals[path] = data
        env = dict(os.environ, ORTIVEX_CRC_FIXTURES=folder)
        subprocess.run([binary, "--gtest_filter=WriteFileCRCExternal.*"], env=env, check=True)
        failures = 0
        for path, data in originals.items():
            with open(path, "rb") as f:
                written = f.read()
            expected = data + struct.pack("<I", zlib.crc32(data) & 0xFFFFFFFF)
            if written != expected:
                failures += 1
                print("mismatch for %d bytes: trailer %s, zlib %08x"
                      % (len(data), written[len(data):].hex(), zlib.crc32(data)))
        print("%d passed, %d failed" % (len(originals) - failures, failures))
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
