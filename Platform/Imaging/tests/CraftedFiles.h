// Image files written field by field from each format's description, so that a test can declare any
// size, depth or count it likes, legal or not, with as much or as little data behind it as it wants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Imaging::Crafted {

// Windows bitmap: file header, 40-byte information header (biClrUsed as given), `tableEntries` black
// palette entries, then `pixels`.
std::string Bmp(int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t compression, const std::string& pixels,
                uint32_t colourUsed = 0, uint32_t tableEntries = 0);

// Photoshop, version 1: no colour mode data (a 768-byte table of greys for indexed images), no
// resources, no layers; `image` follows the merged image's compression word.
std::string Psd(uint16_t channels, uint32_t width, uint32_t height, uint16_t depth, uint16_t mode, uint16_t compression,
                const std::string& image);

// FORM ILBM with a BMHD (no masking) and a BODY.
std::string Ilbm(uint16_t width, uint16_t height, uint8_t planes, uint8_t compression, const std::string& body);

// JPEG of 8-bit components sampled 1 x 1, Huffman tables whose only code, one bit long, stands for 0: so
// each block of a scan whose bits are all 0 costs one bit in a DC-only progressive scan (DC 0) and two in
// a baseline one (DC 0, end of block). `scan` is the entropy-coded data of one scan of every component.
std::string Jpeg(bool progressive, uint16_t width, uint16_t height, uint8_t components, const std::string& scan);
// The same frame arithmetic-coded (no Huffman tables, the default conditioning): its decoder reads the
// end of `scan` as zeros, so an empty scan decodes too.
std::string ArithmeticJpeg(bool progressive, uint16_t width, uint16_t height, uint8_t components, const std::string& scan);

// Little-endian TIFF: the header, `data` from offset 8, then one directory with the tags (sorted as
// given). Values of StripOffsets and TileOffsets count from the start of `data`.
struct TTiffTag {
  uint16_t tag;
  uint16_t type; // 3 SHORT, 4 LONG
  std::vector<uint32_t> values;
};
std::string Tiff(std::vector<TTiffTag> tags, const std::string& data);

// PNG of one IDAT holding `idat` (a zlib stream), with correct CRCs.
std::string Png(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType, const std::string& idat);
// The zlib stream of `bytes` at the best compression.
std::string Zlib(const std::string& bytes);

// ZSoft PCX, version 5, run-length encoded, one plane of `bits` bits.
std::string Pcx(uint16_t width, uint16_t height, uint8_t bits, const std::string& data);
// Sun raster of the type (1 standard, 2 run-length) without a colour map.
std::string Sun(uint32_t width, uint32_t height, uint32_t depth, uint32_t type, const std::string& data);
// Truevision Targa of the image type (3 grey, 11 run-length grey) at 8 bits.
std::string Targa(uint16_t width, uint16_t height, uint8_t type, const std::string& data);
// Dr Halo CUT: width, height, a zero word, then the rows.
std::string Cut(uint16_t width, uint16_t height, const std::string& rows);
// WordPerfect graphics 1.0: start record, a 1-bit bitmap record of `rle` (WordPerfect run-length rows)
// and the end record.
std::string Wpg(uint16_t width, uint16_t height, const std::string& rle);
// Macintosh PICT version 2: the 512-byte preamble, the frame, the header opcode, `opcodes`, the end.
std::string Pict(uint16_t width, uint16_t height, const std::string& opcodes);

} // namespace Imaging::Crafted
