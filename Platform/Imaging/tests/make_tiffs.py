"""Writes TIFF files of one picture with PIL and tiffcp, for the cross-read table of the TIFF reader.

Reads, from the folder given as the only argument, rgb.ppm (the colour picture), index.pgm with
palette.rgb (a paletted picture: indices and 256 red, green, blue triples) and grey.pgm. Writes
<mode>-<compression>.tif with PIL (striped; modes L, I16 with each value times 257, P, RGB, RGBA with
alpha varying) and, from each PIL file without compression, tiffcp copies: 16 x 16 tiles without
compression, with LZW and with Deflate, and one tile larger than the picture. Prints the names.
"""
import os
import subprocess
import sys

from PIL import Image


def pictures(folder):
    rgb = Image.open(os.path.join(folder, "rgb.ppm")).convert("RGB")
    grey = Image.open(os.path.join(folder, "grey.pgm")).convert("L")
    paletted = Image.open(os.path.join(folder, "index.pgm")).convert("L")
    paletted = Image.frombytes("P", paletted.size, paletted.tobytes())
    with open(os.path.join(folder, "palette.rgb"), "rb") as f:
        paletted.putpalette(list(f.read()))
    grey16 = Image.frombytes("I;16", grey.size, b"".join(int(v * 257).to_bytes(2, "little") for v in grey.tobytes()))
    rgba = rgb.copy()
    w, h = rgb.size
    rgba.putalpha(Image.frombytes("L", rgb.size, bytes((x * 9 + y * 5) % 256 for y in range(h) for x in range(w))))
    return {"L": grey, "I16": grey16, "P": paletted, "RGB": rgb, "RGBA": rgba}


def main():
    folder = sys.argv[1]
    names = []
    for mode, picture in pictures(folder).items():
        for compression in ("raw", "tiff_lzw", "tiff_adobe_deflate"):
            name = "%s-pil-%s.tif" % (mode, compression)
            picture.save(os.path.join(folder, name), compression=compression)
            names.append(name)
        source = os.path.join(folder, "%s-pil-raw.tif" % mode)
        w, h = picture.size
        tiled = [("none", "16", "16"), ("lzw", "16", "16"), ("zip", "16", "16"),
                 ("none", str((w + 15) // 16 * 16 + 16), str((h + 15) // 16 * 16))]
        for compression, tile_width, tile_length in tiled:
            name = "%s-tiffcp-tiled-%s-%sx%s.tif" % (mode, compression, tile_width, tile_length)
            subprocess.run(["tiffcp", "-t", "-w", tile_width, "-l", tile_length, "-c", compression, source,
                            os.path.join(folder, name)], check=True)
            names.append(name)
    print("\n".join(names))


if __name__ == "__main__":
    main()
