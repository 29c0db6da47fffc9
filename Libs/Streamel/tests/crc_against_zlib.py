"""Checks the CRC-32 values that Streamel computes against Python's zlib.crc32.

Writes files of sizes around the 32000-byte read block, lets the test binary append trailers
(WriteFileCRCExternal), and compares each trailer with zlib.crc32 of the original bytes. Then lets it
write copies of the files through replacing streams that patch their first word afterwards
(ReplacementDigestExternal), and compares the checksum each stream kept while writing with
zlib.crc32 of the file it left.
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
        print("trailers: %d passed, %d failed" % (len(originals) - failures, failures))
    digest_failures = check_digests(binary, rng)
    return 1 if failures or digest_failures else 0


def check_digests(binary, rng):
    with tempfile.TemporaryDirectory(prefix="digest", dir="/tmp") as folder:
        for size in SIZES:
            with open(os.path.join(folder, "f%d.bin" % size), "wb") as f:
                f.write(bytes(rng.getrandbits(8) for _ in range(size)))
        env = dict(os.environ, ORTIVEX_DIGEST_FIXTURES=folder)
        subprocess.run([binary, "--gtest_filter=ReplacementDigestExternal.*"], env=env, check=True)
        failures = 0
        for size in SIZES:
            path = os.path.join(folder, "f%d.bin" % size)
            with open(path, "rb") as f:
                expected = zlib.crc32(f.read()) & 0xFFFFFFFF
            with open(path + ".digest") as f:
                kept = int(f.read(), 16)
            if kept != expected:
                failures += 1
                print("digest mismatch for %d bytes: kept %08x, zlib %08x" % (size, kept, expected))
        print("digests: %d passed, %d failed" % (len(SIZES) - failures, failures))
        return failures


if __name__ == "__main__":
    sys.exit(main())
