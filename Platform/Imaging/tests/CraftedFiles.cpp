/*
 * Builds small image files in memory as byte strings, one function per format. The byte-order
 * helpers append integers to a string, the segment, chunk and record helpers wrap a finished body
 * in its length, and the format functions call both in file order, so the order of the appends is
 * the layout. Nothing is shared between calls. Declared dimensions are never compared with the
 * pixel data, while the lengths of the data blocks are taken from the bytes really passed in.
 */
#include "CraftedFiles.h"

#include <zlib.h>

namespace Imaging::Crafted {

namespace {

// Keeps only the low 16 bits: 0x12345 is written as 45 23. Callers therefore have to keep 16-bit
// lengths below 65,536 themselves.
void Le16(std::string& s, uint32_t v) { s += static_cast<char>(v), s += static_cast<char>(v >> 8); }
void Le32(std::string& s, uint32_t v) { Le16(s, v & 0xFFFF), Le16(s, v >> 16); }
void Be16(std::string& s, uint32_t v) { s += static_cast<char>(v >> 8), s += static_cast<char>(v); }
void Be32(std::string& s, uint32_t v) { Be16(s, v >> 16), Be16(s, v & 0xFFFF); }

// A JPEG marker segment: the marker, its length (itself included) and the body.
void Segment(std::string& s, uint8_t marker, const std::string& body) {
  s += '\xFF', s += static_cast<char>(marker);
  // The length counts its own two bytes but not the marker, so a 65-byte body is written as 67. A
  // body over 65,533 bytes would wrap the field.
  Be16(s, static_cast<uint32_t>(body.size() + 2));
  s += body;
}

// A PNG chunk with its CRC over type and data.
void Chunk(std::string& s, const char* type, const std::string& data) {
  // The length covers the data alone, neither the type nor the CRC, so an empty IEND declares 0.
  Be32(s, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  s += typed;
  Be32(s, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A WordPerfect record: type, length (one byte below 0xFF, else 0xFF and a 16-bit word) and data.
void WpgRecord(std::string& s, uint8_t type, const std::string& data) {
  s += static_cast<char>(type);
  // 0xFF announces the long form, so a body of exactly 255 bytes must already take it; 254 is the
  // last size that fits in one byte.
  if (data.size() < 0xFF) {
    s += static_cast<char>(data.size());
  } else {
    s += '\xFF';
    Le16(s, static_cast<uint32_t>(data.size()));
  }
  s += data;
}

} // namespace

std::string Bmp(int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t compression, const std::string& pixels,
                uint32_t colourUsed, uint32_t tableEntries) {
  // The pixel offset follows the palette entries really written, not `colourUsed`: 256 entries
  // give 14 + 40 + 1024 = 1078. A test can thus declare four billion colours over an ordinary
  // table.
  const uint32_t bitsAt = 14 + 40 + 4 * tableEntries;
  std::string s = "BM";
  Le32(s, bitsAt + static_cast<uint32_t>(pixels.size())), Le32(s, 0), Le32(s, bitsAt);
  // A negative height keeps its two's complement bits through the cast, which is how a bitmap
  // declares rows stored top to bottom.
  Le32(s, 40), Le32(s, static_cast<uint32_t>(width)), Le32(s, static_cast<uint32_t>(height)), Le16(s, 1), Le16(s, bitsPerPixel);
  Le32(s, compression), Le32(s, static_cast<uint32_t>(pixels.size())), Le32(s, 2835), Le32(s, 2835), Le32(s, colourUsed), Le32(s, 0);
  s += std::string(4 * size_t{tableEntries}, '\0');
  return s + pixels;
}

std::string Psd(uint16_t channels, uint32_t width, uint32_t height, uint16_t depth, uint16_t mode, uint16_t compression,
                const std::string& image) {
  std::string s = "8BPS";
  Be16(s, 1), s += std::string(6, '\0');
  // Height comes before width here, the reverse of the parameter order.
  Be16(s, channels), Be32(s, height), Be32(s, width), Be16(s, depth), Be16(s, mode);
  if (mode == 2) {
    Be32(s, 768);
    // The table is planar: 256 reds, then 256 greens, then 256 blues, each rising from 0 to 255,
    // so index i is the grey (i, i, i).
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    }
  } else {
    Be32(s, 0);
  }
  Be32(s, 0), Be32(s, 0), Be16(s, compression);
  return s + image;
}

std::string Ilbm(uint16_t width, uint16_t height, uint8_t planes, uint8_t compression, const std::string& body) {
  std::string chunks = "BMHD";
  Be32(chunks, 20), Be16(chunks, width), Be16(chunks, height), Be32(chunks, 0);
  chunks += static_cast<char>(planes), chunks += '\0', chunks += static_cast<char>(compression), chunks += '\0';
  Be16(chunks, 0), chunks += '\1', chunks += '\1', Be16(chunks, width), Be16(chunks, height);
  chunks += "BODY";
  Be32(chunks, static_cast<uint32_t>(body.size()));
  chunks += body;
  // IFF chunks start at even offsets. The pad byte stays out of the BODY length but counts in the
  // FORM length: a 3-byte body gives 40 bytes of chunks and a FORM length of 44, the extra 4 being
  // the "ILBM" type.
  if ((body.size() & 1) != 0) chunks += '\0';
  std::string s = "FORM";
  Be32(s, static_cast<uint32_t>(chunks.size() + 4));
  return s + "ILBM" + chunks;
}

namespace {

std::string JpegOf(bool arithmetic, bool progressive, uint16_t width, uint16_t height, uint8_t components,
                   const std::string& scan) {
  std::string s = "\xFF\xD8";
  // Quantization table 0 with 8-bit entries, all 1, so coefficients are not scaled.
  Segment(s, 0xDB, '\0' + std::string(64, '\1'));
  std::string frame = "\x08";
  Be16(frame, height), Be16(frame, width);
  frame += static_cast<char>(components);
  // Each component has its number as id, 1 x 1 sampling (0x11) and quantization table 0.
  for (uint8_t c = 1; c <= components; ++c) frame += static_cast<char>(c), frame += '\x11', frame += '\0';
  // Start of frame: baseline or progressive, Huffman- or arithmetic-coded.
  Segment(s, arithmetic ? (progressive ? 0xCA : 0xC9) : (progressive ? 0xC2 : 0xC0), frame);
  if (!arithmetic) {
    const std::string oneCode = '\1' + std::string(15, '\0') + '\0'; // one code of one bit, for the symbol 0
    // The same code serves as DC table 0 (0x00) and AC table 0 (0x10), the pair that the zero
    // selector of each component in the scan header refers to.
    Segment(s, 0xC4, '\x00' + oneCode + '\x10' + oneCode);
  }
  std::string header(1, static_cast<char>(components));
  for (uint8_t c = 1; c <= components; ++c) header += static_cast<char>(c), header += '\0';
  // The spectral range is 0 to 0 for progressive, the DC coefficient alone, and 0 to 63 for
  // baseline. The explicit length of 3 is needed because the literals contain zero bytes, at which
  // a plain conversion would stop.
  header += progressive ? std::string("\x00\x00\x00", 3) : std::string("\x00\x3F\x00", 3);
  Segment(s, 0xDA, header);
  return s + scan + "\xFF\xD9";
}

} // namespace

std::string Jpeg(bool progressive, uint16_t width, uint16_t height, uint8_t components, const std::string& scan) {
  return JpegOf(/*arithmetic=*/false, progressive, width, height, components, scan);
}

std::string ArithmeticJpeg(bool progressive, uint16_t width, uint16_t height, uint8_t components, const std::string& scan) {
  return JpegOf(/*arithmetic=*/true, progressive, width, height, components, scan);
}

std::string Tiff(std::vector<TTiffTag> tags, const std::string& data) {
  std::string s("II*\0", 4);
  // Odd data is padded so that the directory starts on an even offset: 97 bytes put it at 8 + 98 =
  // 106.
  const uint32_t directory = 8 + static_cast<uint32_t>(data.size() + (data.size() & 1));
  Le32(s, directory);
  s += data;
  if ((data.size() & 1) != 0) s += '\0';
  std::string values;
  // Values too long for their entry go right after the directory, which takes a 2-byte count, 12
  // bytes a tag and a 4-byte link. With 64 bytes of data and 9 tags, that is 72 + 2 + 108 + 4 =
  // 186.
  const uint32_t valuesAt = directory + 2 + 12 * static_cast<uint32_t>(tags.size()) + 4;
  Le16(s, static_cast<uint32_t>(tags.size()));
  for (TTiffTag& t : tags) {
    // Strip and tile offsets move past the 8-byte header, so a given 0 becomes 8. `tags` is a
    // copy, so the caller's values stay as they were.
    if (t.tag == 273 || t.tag == 324) {
      for (uint32_t& v : t.values) v += 8;
    }
    Le16(s, t.tag), Le16(s, t.type), Le32(s, static_cast<uint32_t>(t.values.size()));
    std::string bytes;
    for (uint32_t v : t.values) t.type == 3 ? Le16(bytes, v) : Le32(bytes, v);
    // Up to four bytes sit in the entry itself, left-aligned: a single SHORT 8 is 08 00 00 00. Two
    // SHORTs still fit, while two LONGs go to `values` and leave their offset here.
    if (bytes.size() <= 4) {
      s += bytes + std::string(4 - bytes.size(), '\0');
    } else {
      Le32(s, valuesAt + static_cast<uint32_t>(values.size()));
      values += bytes;
    }
  }
  // A zero link ends the chain of directories.
  Le32(s, 0);
  return s + values;
}

std::string Png(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType, const std::string& idat) {
  std::string s = "\x89PNG\r\n\x1A\n";
  std::string header;
  Be32(header, width), Be32(header, height);
  header += static_cast<char>(bitDepth), header += static_cast<char>(colourType), header += std::string(3, '\0');
  Chunk(s, "IHDR", header);
  Chunk(s, "IDAT", idat);
  Chunk(s, "IEND", "");
  return s;
}

std::string Zlib(const std::string& bytes) {
  // `size` goes in as the room available, the worst case for this input, and comes back as the
  // bytes used, to which the string is then cut.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
  out.resize(size);
  return out;
}

std::string Pcx(uint16_t width, uint16_t height, uint8_t bits, const std::string& data) {
  std::string s = "\x0A\x05\x01";
  s += static_cast<char>(bits);
  // The window's corners are inclusive, hence the minus one: a width of 100 is stored as 0 to 99.
  Le16(s, 0), Le16(s, 0), Le16(s, width - 1u), Le16(s, height - 1u), Le16(s, 72), Le16(s, 72);
  s += std::string(48, '\0');
  s += '\0', s += '\1';
  // Bytes per row are rounded up to an even number: 3 pixels of 8 bits give (24 + 15) / 16 * 2 =
  // 4.
  Le16(s, (width * uint32_t{bits} + 15) / 16 * 2), Le16(s, 1);
  s += std::string(128 - s.size(), '\0');
  return s + data;
}

std::string Sun(uint32_t width, uint32_t height, uint32_t depth, uint32_t type, const std::string& data) {
  std::string s;
  for (const uint32_t word : {0x59A66A95u, width, height, depth, static_cast<uint32_t>(data.size()), type, 0u, 0u}) Be32(s, word);
  return s + data;
}

std::string Targa(uint16_t width, uint16_t height, uint8_t type, const std::string& data) {
  std::string s(2, '\0');
  s += static_cast<char>(type), s += std::string(5, '\0');
  Le16(s, 0), Le16(s, 0), Le16(s, width), Le16(s, height);
  // Eight bits a pixel; descriptor bit 0x20 puts the first row at the top.
  s += '\x08', s += '\x20';
  return s + data;
}

std::string Cut(uint16_t width, uint16_t height, const std::string& rows) {
  std::string s;
  Le16(s, width), Le16(s, height), Le16(s, 0);
  return s + rows;
}

std::string Wpg(uint16_t width, uint16_t height, const std::string& rle) {
  std::string s = "\xFFWPC";
  // The 16 is the offset of the first record, which is the size of this header.
  Le32(s, 16), s += '\x01', s += '\x16', s += '\x01', s += '\x00', Le16(s, 0), Le16(s, 0);
  std::string start = "\x01\x00";
  Le16(start, width), Le16(start, height);
  WpgRecord(s, 0x0F, start);
  std::string bitmap;
  Le16(bitmap, width), Le16(bitmap, height), Le16(bitmap, 1), Le16(bitmap, 75), Le16(bitmap, 75);
  WpgRecord(s, 0x0B, bitmap + rle);
  WpgRecord(s, 0x10, "");
  return s;
}

std::string Pict(uint16_t width, uint16_t height, const std::string& opcodes) {
  std::string s(512, '\0');
  // The frame is top, left, bottom, right, so height precedes width, here and in the header below.
  Be16(s, 0), Be16(s, 0), Be16(s, 0), Be16(s, height), Be16(s, width);
  Be16(s, 0x0011), Be16(s, 0x02FF), Be16(s, 0x0C00);
  // 0x00480000 is 72 dots per inch in 16.16 fixed point, across and down.
  Be32(s, 0xFFFE0000), Be32(s, 0x00480000), Be32(s, 0x00480000);
  Be16(s, 0), Be16(s, 0), Be16(s, height), Be16(s, width), Be32(s, 0);
  // Version 2 opcodes are aligned to words, so `opcodes` needs an even length for the end opcode
  // to be found.
  s += opcodes;
  Be16(s, 0x00FF);
  return s;
}

} // namespace Imaging::Crafted
