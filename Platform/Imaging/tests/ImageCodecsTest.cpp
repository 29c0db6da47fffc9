#include "Imaging/ImageFormat.h"

#include "CraftedFiles.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/ShellWord.h"
#include "Imaging/BmpCodec.h"
#include "Imaging/ByteSink.h"
#include "Imaging/Convert.h"
#include "Imaging/IlbmCodec.h"
#include "Imaging/JpegCodec.h"
#include "Imaging/PsdCodec.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace Imaging {
namespace {

using namespace Fundal;

// The fuzz seeds double as fixtures: tests/data sits beside fuzz/corpus.
const std::string kCorpus = std::filesystem::path(ORTIVEX_TEST_DATA).parent_path().parent_path().string() + "/fuzz/corpus/";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs a shell command; its standard output, or "" with `ok` false when it fails.
std::string RunTool(const std::string& command, bool* ok = nullptr) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pipe != nullptr ? ::pclose(pipe) : -1;
  if (ok != nullptr) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

class TempFolder {
public:
  TempFolder() {
    char pattern[] = "/tmp/imagingXXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A bitmap of the depth whose pixels walk a palette of distinct colours (paletted) or a pattern.
TBitmap MakeBitmap(uint32_t w, uint32_t h, uint32_t bpp, bool grey = false) {
  RGBQUAD palette[256];
  for (uint32_t i = 0; i < 256; ++i) palette[i] = RGBQUAD{static_cast<uint8_t>(i * 3 + 1), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i * 7), 0};
  if (grey) GreyPalette(bpp <= 8 ? bpp : 8, palette);
  TBitmap b;
  EXPECT_EQ(AllocBitmap(&b, w, h, bpp, bpp <= 8 ? palette : nullptr), kOk);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = RowOf(b, y);
    for (uint32_t x = 0; x < w; ++x) {
      if (bpp <= 8) SetIndexAt(row, x, bpp, (x * 5 + y * 3) % (1u << bpp));
      else SetPixelAt(b, row, x, RGBQUAD{static_cast<uint8_t>(x * 29), static_cast<uint8_t>(y * 53 + 7), static_cast<uint8_t>((x ^ y) * 16), 0});
    }
  }
  return b;
}

// The pixels as P6 rows, for comparison with what other tools read or write.
std::string AsRgb(const TBitmap& b) {
  std::string rgb;
  for (uint32_t y = 0; y < b.height; ++y) {
    for (uint32_t x = 0; x < b.width; ++x) {
      const RGBQUAD c = PixelAt(b, RowOf(b, y), x);
      rgb += static_cast<char>(c.rgbRed), rgb += static_cast<char>(c.rgbGreen), rgb += static_cast<char>(c.rgbBlue);
    }
  }
  return rgb;
}

// The pixel bytes of a binary PPM (maxval 255), or "" when it is not one.
std::string PpmPixels(const std::string& ppm, uint32_t* w = nullptr, uint32_t* h = nullptr) {
  std::istringstream in(ppm);
  std::string magic;
  uint32_t width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  if (magic != "P6" || maxval != 255) return "";
  in.get();
  if (w != nullptr) *w = width;
  if (h != nullptr) *h = height;
  return ppm.substr(static_cast<size_t>(in.tellg()));
}

// A cut file is refused: as damaged where the header is whole and the rows it declares are not all
// there, else as bad data.
TEST(OwnDecoders, EveryCutOfAFixtureIsRefused) {
  std::vector<std::pair<std::string, int32_t (*)(const uint8_t*, size_t, TBitmap*)>> fixtures;
  for (const char* name : {"rgb24", "pal8", "bw1", "rle8-hand", "os2-core24"}) fixtures.emplace_back(ReadFile(kCorpus + "BmpDecoder/" + name), &DecodeBmp);
  fixtures.emplace_back(ReadFile(kCorpus + "BmpDecoder/bitfields565-dib"), &DecodePackedDIB);
  for (const char* name : {"two-planes-byterun", "truecolour-raw"}) fixtures.emplace_back(ReadFile(kCorpus + "IlbmDecoder/" + name), &DecodeIlbm);
  for (const char* name : {"rgb-raw", "grey-packbits", "indexed-raw"}) fixtures.emplace_back(ReadFile(kCorpus + "PsdDecoder/" + name), &DecodePsd);
  // Our own writers' files of each depth.
  for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
    TBitmap b = MakeBitmap(9, 4, bpp);
    TMemorySink ilbm, psd, bmp;
    EncodeIlbm(b, ilbm), EncodePsd(b, psd), EncodeBmp(b, bpp == 4, bmp);
    fixtures.emplace_back(std::string(ilbm.bytes.begin(), ilbm.bytes.end()), &DecodeIlbm);
    fixtures.emplace_back(std::string(psd.bytes.begin(), psd.bytes.end()), &DecodePsd);
    fixtures.emplace_back(std::string(bmp.bytes.begin(), bmp.bytes.end()), &DecodeBmp);
    FreeBitmap(&b);
  }
  for (size_t f = 0; f < fixtures.size(); ++f) {
    SCOPED_TRACE(f);
    const std::string& bytes = fixtures[f].first;
    ASSERT_FALSE(bytes.empty());
    TBitmap out;
    ASSERT_EQ(fixtures[f].second(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out), kOk);
    FreeBitmap(&out);
    for (size_t n = 0; n < bytes.size(); ++n) {
      const int32_t code = fixtures[f].second(reinterpret_cast<const uint8_t*>(bytes.data()), n, &out);
      ASSERT_TRUE(code == kFailed || code == kDamaged) << ResultName(code) << " cut at " << n;
      EXPECT_FALSE(IsAllocated(out));
    }
  }
}

TEST(OwnDecoders, HandWrittenFixtures) {
  struct Case {
    const char* file;
    uint32_t width, height, bpp, dpi;
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, uint32_t>> pixels; // (x, y) -> 0xRRGGBB
  };
  const Case cases[] = {
      // RLE8 rows bottom-up: 4 x index 1; then indices 2, 3, 4 and a run of one 5. Entry i = (7, 255 - i, i).
      {"BmpDecoder/rle8-hand", 4, 2, 8, 72, {{{0, 1}, 0x07FE01}, {{3, 1}, 0x07FE01}, {{0, 0}, 0x07FD02}, {{2, 0}, 0x07FB04}, {{3, 0}, 0x07FA05}}},
      {"BmpDecoder/os2-core24", 3, 2, 24, kDefaultDpi, {{{0, 0}, 0x030201}, {{2, 1}, 0x090807}}},
      {"PsdDecoder/rgb-raw", 3, 2, 24, 300, {{{0, 0}, 0x000A14}, {{2, 1}, 0x050F19}}},
      {"PsdDecoder/grey-packbits", 4, 1, 8, kDefaultDpi, {{{3, 0}, 0xC8C8C8}}},
      {"PsdDecoder/indexed-raw", 2, 1, 8, kDefaultDpi, {{{0, 0}, 0x05FA07}, {{1, 0}, 0xFA0507}}},
      // Row 0: plane 0 1010, plane 1 0101 (indices 1 2 1 2); row 1: 1111 and 0011 (1 1 3 3). Map: black, red, green, blue.
      {"IlbmDecoder/two-planes-byterun", 4, 2, 4, kDefaultDpi, {{{0, 0}, 0xFF0000}, {{1, 0}, 0x00FF00}, {{0, 1}, 0xFF0000}, {{1, 1}, 0xFF0000}, {{3, 1}, 0x0000FF}}},
      // Red planes set for pixel 0, green for pixel 1, blue for both.
      {"IlbmDecoder/truecolour-raw", 2, 1, 24, kDefaultDpi, {{{0, 0}, 0xFF00FF}, {{1, 0}, 0x00FFFF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = ReadFile(kCorpus + c.file);
    TBitmap b;
    ASSERT_EQ(DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), TImageFormat::Unknown, &b), kOk);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
    EXPECT_EQ(b.bitsPerPixel, c.bpp);
    EXPECT_EQ(b.xDpi, c.dpi);
    for (const auto& [at, colour] : c.pixels) {
      const RGBQUAD p = PixelAt(b, RowOf(b, at.second), at.first);
      EXPECT_EQ(ColourKey(p), colour) << at.first << "," << at.second;
    }
    FreeBitmap(&b);
  }
}

// The merged image of every mode and depth, raw and packed, goes plane by plane into the pixels:
// 16-bit samples by their high byte, CMYK (stored inverted) as each of C, M, Y times K / 255, bitmap
// mode 1 as black, extra channels skipped. Expected colours worked out by hand (0xRRGGBB).
TEST(OwnDecoders, PhotoshopPlanesOfEveryModeAndDepth) {
  constexpr uint16_t kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4;
  const auto literal = [](const std::string& row) { return static_cast<char>(row.size() - 1) + row; };
  // A packed image: the byte counts of the rows (one per row of every channel), then the rows.
  const auto packed = [](const std::vector<std::string>& rows) {
    std::string table, data;
    for (const std::string& row : rows) table += static_cast<char>(row.size() >> 8), table += static_cast<char>(row.size()), data += row;
    return table + data;
  };
  struct Case {
    const char* name;
    std::string file;
    std::vector<uint32_t> colours; // of row 0, from column 0 on
  };
  const Case cases[] = {
      {"rgb16-raw", Crafted::Psd(3, 2, 1, 16, kRgb, 0, std::string("\x12\x34\xFF\x00" "\x56\x00\x00\x11" "\x9A\x00\x7F\x80", 12)),
       {0x12569A, 0xFF007F}},
      {"cmyk8-packed", Crafted::Psd(4, 2, 1, 8, kCmyk, 1,
                                    packed({literal("\xC8\x64"), literal("\x32\xFF"), literal(std::string("\x00\x80", 2)), literal("\xFF\x80")})),
       {0xC83200, 0x328040}},
      {"bitmap-raw", Crafted::Psd(1, 10, 1, 1, kBitmap, 0, std::string("\xA0\x40", 2)),
       {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000}},
      {"grey16-packed-with-alpha", Crafted::Psd(2, 3, 1, 16, kGrey, 1, packed({literal("\x10\x01\x20\x02\x30\x03"), literal("\xFF\xFF\xFF\xFF\xFF\xFF")})),
       {0x101010, 0x202020, 0x303030}},
      {"indexed-raw", Crafted::Psd(1, 2, 1, 8, kIndexed, 0, std::string("\x07\xF0", 2)), {0x070707, 0xF0F0F0}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    ASSERT_EQ(DecodePsd(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), &b), kOk);
    ASSERT_EQ(b.width, c.colours.size());
    for (uint32_t x = 0; x < b.width; ++x) EXPECT_EQ(ColourKey(PixelAt(b, RowOf(b, 0), x)), c.colours[x]) << x;
    FreeBitmap(&b);
  }
}

struct TCrossRead {
  TImageFormat format;
  const char* extension;
  uint32_t bpp;
  const char* reader; // shell command printing a P6 image of "$f"
};

TEST(CrossRead, OtherToolsReadOurFiles) {
  const TCrossRead cases[] = {
      {TImageFormat::Bmp, "bmp", 8, "bmptopnm $f | ppmtoppm"},
      {TImageFormat::Bmp, "bmp", 24, "bmptopnm $f | ppmtoppm"},
      {TImageFormat::Pcx, "pcx", 8, "pcxtoppm $f"},
      {TImageFormat::Pcx, "pcx", 24, "pcxtoppm $f"},
      {TImageFormat::Targa, "tga", 24, "tgatoppm $f"},
      {TImageFormat::Png, "png", 4, "pngtopnm $f | ppmtoppm"},
      {TImageFormat::Pnm, "pbm", 24, "ppmtoppm < $f"},
      {TImageFormat::Tiff, "tif", 24, "tifftopnm $f | ppmtoppm"},
      {TImageFormat::Tiff, "tif", 4, "tifftopnm $f | ppmtoppm"},
      {TImageFormat::Sun, "ras", 8, "rasttopnm $f | ppmtoppm"},
      {TImageFormat::Xpm, "xpm", 8, "xpmtoppm $f"},
      {TImageFormat::Ilbm, "iff", 8, "ilbmtoppm $f"},
      {TImageFormat::Ilbm, "iff", 24, "ilbmtoppm $f"},
      {TImageFormat::Pict, "pct", 24, "gm convert $f ppm:-"},
      {TImageFormat::Wpg, "wpg", 8, "gm convert $f ppm:-"},
      {TImageFormat::Psd, "psd", 24, "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                     "sys.stdout.buffer.write(b'P6 %d %d 255\\n' % Image.open('$f').size + Image.open('$f').convert('RGB').tobytes())\""},
      {TImageFormat::Psd, "psd", 8, "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                    "sys.stdout.buffer.write(b'P6 %d %d 255\\n' % Image.open('$f').size + Image.open('$f').convert('RGB').tobytes())\""},
  };
  TempFolder folder;
  for (const TCrossRead& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.bpp));
    TBitmap b = MakeBitmap(23, 11, c.bpp);
    const std::string file = folder.File(std::string("ours.") + c.extension);
    ASSERT_EQ(SaveImageFile(file.c_str(), b, c.format, TEncodeOptions{}), kOk);
    std::string command = c.reader;
    for (size_t at; (at = command.find("$f")) != std::string::npos;) command.replace(at, 2, file);
    bool ok = false;
    const std::string ppm = RunTool(command, &ok);
    ASSERT_TRUE(ok) << command;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(PpmPixels(ppm, &w, &h) == AsRgb(b));
    EXPECT_EQ(w, 23u);
    EXPECT_EQ(h, 11u);
    FreeBitmap(&b);
  }
}

TEST(CrossRead, GraphicsMagickReadsOurCutAsItsGrey) {
  TempFolder folder;
  TBitmap b = MakeBitmap(20, 6, 8, /*grey=*/true);
  const std::string file = folder.File("ours.cut");
  ASSERT_EQ(SaveImageFile(file.c_str(), b, TImageFormat::Cut, TEncodeOptions{}), kOk);
  bool ok = false;
  const std::string ppm = RunTool("gm convert " + file + " ppm:-", &ok);
  ASSERT_TRUE(ok);
  const std::string pixels = PpmPixels(ppm);
  ASSERT_EQ(pixels.size(), 20u * 6u * 3u);
  // A CUT file has no palette: the reader maps the stored values onto its own grey scale, so the values
  // order the same way as ours.
  for (size_t i = 0; i + 3 < pixels.size(); i += 3) {
    const uint8_t ours0 = RowOf(b, static_cast<uint32_t>(i / 3 / 20))[i / 3 % 20];
    const uint8_t ours1 = RowOf(b, static_cast<uint32_t>((i / 3 + 1) / 20))[(i / 3 + 1) % 20];
    EXPECT_EQ(ours0 < ours1, static_cast<uint8_t>(pixels[i]) < static_cast<uint8_t>(pixels[i + 3])) << i;
  }
  FreeBitmap(&b);
}

TEST(CrossRead, WeReadOtherToolsFiles) {
  struct Case {
    const char* writer; // reads the PPM at $p, writes $f
    const char* extension;
  };
  const Case cases[] = {
      {"ppmtobmp $p > $f", "bmp"},        {"ppmtobmp -bpp 8 $p > $f", "bmp"}, {"ppmtopcx $p > $f", "pcx"},
      {"ppmtotga -rgb $p > $f", "tga"},   {"pnmtopng $p > $f", "png"},        {"pnmtotiff $p > $f", "tif"},
      {"ppmtoxpm $p > $f", "xpm"},        {"ppmtoilbm $p > $f", "iff"},       {"pnmtorast $p > $f", "ras"},
      {"ppmtoilbm -24force $p > $f", "iff"}, {"pnmtotiff -lzw $p > $f", "tif"},
  };
  TempFolder folder;
  // Few colours, so the palette writers keep them exactly.
  TBitmap b = MakeBitmap(17, 9, 4);
  const std::string ppm = folder.File("in.ppm");
  WriteFile(ppm, "P6 17 9 255\n" + AsRgb(b));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    const std::string file = folder.File(std::string("theirs.") + c.extension);
    std::string command = c.writer;
    for (size_t at; (at = command.find("$p")) != std::string::npos;) command.replace(at, 2, ppm);
    for (size_t at; (at = command.find("$f")) != std::string::npos;) command.replace(at, 2, file);
    bool ok = false;
    RunTool(command, &ok);
    ASSERT_TRUE(ok);
    TBitmap read;
    ASSERT_EQ(LoadImageFile(file.c_str(), &read), kOk);
    EXPECT_TRUE(AsRgb(read) == AsRgb(b));
    FreeBitmap(&read);
  }
  FreeBitmap(&b);
}

TEST(CrossRead, JpegAgreesWithDjpegAndCjpeg) {
  TempFolder folder;
  TBitmap b = MakeBitmap(40, 24, 24);
  const std::string ours = folder.File("ours.jpg"), ppm = folder.File("in.ppm"), theirs = folder.File("theirs.jpg");
  TEncodeOptions options;
  options.jpegQuality = 89;
  ASSERT_EQ(SaveImageFile(ours.c_str(), b, TImageFormat::Jpeg, options), kOk);
  bool ok = false;
  const std::string djpeg = PpmPixels(RunTool("djpeg -dct int " + ours, &ok));
  ASSERT_TRUE(ok);
  TBitmap read;
  ASSERT_EQ(LoadImageFile(ours.c_str(), &read), kOk);
  EXPECT_TRUE(AsRgb(read) == djpeg);
  FreeBitmap(&read);
  WriteFile(ppm, "P6 40 24 255\n" + AsRgb(b));
  RunTool("cjpeg -quality 89 -outfile " + theirs + " " + ppm, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(LoadImageFile(theirs.c_str(), &read), kOk);
  EXPECT_TRUE(AsRgb(read) == PpmPixels(RunTool("djpeg -dct int " + theirs)));
  // Same quality, same DCT, same library: the same bytes after the JFIF header's density.
  EXPECT_EQ(ReadFile(ours).size(), ReadFile(theirs).size());
  FreeBitmap(&read);
  FreeBitmap(&b);
}

TEST(DecodeJpegAtLeast, TakesTheSmallestScaleThatCoversAndMatchesDjpeg) {
  TempFolder folder;
  TBitmap b = MakeBitmap(400, 300, 24);
  b.xDpi = b.yDpi = 150;
  const std::string file = folder.File("scaled.jpg");
  ASSERT_EQ(SaveImageFile(file.c_str(), b, TImageFormat::Jpeg, TEncodeOptions{}), kOk);
  FreeBitmap(&b);
  const std::string bytes = ReadFile(file);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  struct Case {
    uint32_t minWidth, minHeight, scale, width, height;
  };
  const Case cases[] = {
      {16, 16, 1, 50, 38},     // 1/8 covers
      {50, 38, 1, 50, 38},     // exactly covered
      {51, 16, 2, 100, 75},    // the width needs 2/8
      {16, 76, 3, 150, 113},   // the height needs 3/8
      {399, 1, 8, 400, 300},   // only the whole image covers
      {401, 301, 8, 400, 300}, // none covers: the whole image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minWidth << " x " << c.minHeight);
    TBitmap read;
    ASSERT_EQ(DecodeJpegAtLeast(data, bytes.size(), c.minWidth, c.minHeight, &read), kOk);
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.xDpi, 150u);
    bool ok = false;
    uint32_t w = 0, h = 0;
    const std::string djpeg = PpmPixels(RunTool("djpeg -dct int -scale " + std::to_string(c.scale) + "/8 " + file, &ok), &w, &h);
    ASSERT_TRUE(ok);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_TRUE(AsRgb(read) == djpeg);
    FreeBitmap(&read);
  }
  // Data that ends early is refused at every scale: with its header whole, as damaged.
  for (const auto& [cut, code] : {std::pair{size_t{2}, kFailed}, std::pair{size_t{200}, kFailed},
                                  std::pair{bytes.size() / 2, kDamaged}, std::pair{bytes.size() - 2, kDamaged}}) {
    TBitmap read;
    EXPECT_EQ(DecodeJpegAtLeast(data, cut, 16, 16, &read), code) << "cut at " << cut;
    EXPECT_FALSE(IsAllocated(read));
  }
}

TEST(CrossRead, ExiftoolReadsOurResolution) {
  const std::pair<TImageFormat, const char*> cases[] = {
      {TImageFormat::Jpeg, "jpg"}, {TImageFormat::Tiff, "tif"}, {TImageFormat::Psd, "psd"}, {TImageFormat::Png, "png"}};
  TempFolder folder;
  TBitmap b = MakeBitmap(8, 8, 24);
  b.xDpi = 300, b.yDpi = 200;
  for (const auto& [format, extension] : cases) {
    SCOPED_TRACE(extension);
    const std::string file = folder.File(std::string("dpi.") + extension);
    ASSERT_EQ(SaveImageFile(file.c_str(), b, format, TEncodeOptions{}), kOk);
    bool ok = false;
    const std::string out = RunTool("exiftool -n -s3 -XResolution -YResolution -PixelsPerUnitX -PixelsPerUnitY " + file, &ok);
    ASSERT_TRUE(ok);
    if (format == TImageFormat::Png) {
      EXPECT_EQ(out, "11811\n7874\n"); // pixels per metre
    } else {
      EXPECT_EQ(out, "300\n200\n");
    }
  }
  FreeBitmap(&b);
}


// The pixels of a picture as one row of P5 bytes (grey and paletted pictures: their index values).
std::string Indices(const TBitmap& b) {
  std::string bytes;
  for (uint32_t y = 0; y < b.height; ++y) {
    for (uint32_t x = 0; x < b.width; ++x) bytes += static_cast<char>(IndexAt(RowOf(b, y), x, b.bitsPerPixel));
  }
  return bytes;
}

// Uncompressed tiles were refused on the in-memory path ("Invalid tile byte count"), whatever their
// size; the other files pin the reader against PIL and tiffcp over strips, tiles and compressions.
TEST(CrossRead, TiffsOfPilAndTiffcpPixelForPixel) {
  TempFolder folder;
  TBitmap rgb = MakeBitmap(40, 24, 24), grey = MakeBitmap(40, 24, 8, /*grey=*/true), paletted = MakeBitmap(40, 24, 8);
  WriteFile(folder.File("rgb.ppm"), "P6 40 24 255\n" + AsRgb(rgb));
  WriteFile(folder.File("grey.pgm"), "P5 40 24 255\n" + Indices(grey));
  WriteFile(folder.File("index.pgm"), "P5 40 24 255\n" + Indices(paletted));
  std::string palette;
  for (uint32_t i = 0; i < 256; ++i) {
    const RGBQUAD& c = paletted.palette[i];
    palette += static_cast<char>(c.rgbRed), palette += static_cast<char>(c.rgbGreen), palette += static_cast<char>(c.rgbBlue);
  }
  WriteFile(folder.File("palette.rgb"), palette);
  const std::string script = (std::filesystem::path(ORTIVEX_TEST_DATA).parent_path() / "make_tiffs.py").string();
  bool ok = false;
  std::istringstream names(
      RunTool("/usr/bin/python3 " + Fundal::Testing::ShellWord(script) + " " + folder.File(""), &ok));
  ASSERT_TRUE(ok);
  int files = 0;
  for (std::string name; std::getline(names, name); ++files) {
    SCOPED_TRACE(name);
    const std::string mode = name.substr(0, name.find('-'));
    // 16-bit samples are each 8-bit value times 257; alpha is dropped.
    const TBitmap& expected = mode == "P" ? paletted : mode == "L" || mode == "I16" ? grey : rgb;
    TBitmap read;
    ASSERT_EQ(LoadImageFile(folder.File(name).c_str(), &read), kOk);
    EXPECT_TRUE(AsRgb(read) == AsRgb(expected));
    TImageInfo info{};
    ASSERT_EQ(PingImageFile(folder.File(name).c_str(), &info), kOk);
    EXPECT_EQ(info.bitsPerPixel, read.bitsPerPixel);
    EXPECT_EQ(info.width, 40u);
    FreeBitmap(&read);
  }
  EXPECT_EQ(files, 5 * 7);
  FreeBitmap(&rgb), FreeBitmap(&grey), FreeBitmap(&paletted);
}

// GraphicsMagick writes a picture of more than 256 colours as a palette of 16-bit indices, which the
// ping promised as true colour and the load refused: it opens as its ping says, pixel for pixel as
// GraphicsMagick reads it back.
TEST(CrossRead, SixteenBitPaletteTiffOfGraphicsMagickOpensAsItsPingSays) {
  TempFolder folder;
  TBitmap b = MakeBitmap(60, 40, 24);
  WriteFile(folder.File("colours.ppm"), "P6 60 40 255\n" + AsRgb(b));
  FreeBitmap(&b);
  const std::string file = folder.File("palette16.tif");
  bool ok = false;
  RunTool("gm convert " + folder.File("colours.ppm") + " +dither -colors 1000 -compress LZW " + file, &ok);
  ASSERT_TRUE(ok);
  const std::string tags = RunTool("tiffinfo " + file);
  ASSERT_NE(tags.find("Bits/Sample: 16"), std::string::npos) << tags;
  ASSERT_NE(tags.find("Photometric Interpretation: palette"), std::string::npos) << tags;
  TImageInfo info{};
  ASSERT_EQ(PingImageFile(file.c_str(), &info), kOk);
  TBitmap read;
  ASSERT_EQ(LoadImageFile(file.c_str(), &read), kOk);
  EXPECT_EQ(info.width, 60u);
  EXPECT_EQ(info.height, 40u);
  EXPECT_EQ(info.bitsPerPixel, read.bitsPerPixel);
  // Its colour map holds 16-bit values; the reader keeps their high bytes, as it does 16-bit samples.
  std::istringstream ppm(RunTool("gm convert " + file + " -depth 16 ppm:-", &ok));
  EXPECT_TRUE(ok);
  std::string magic;
  uint32_t width = 0, height = 0, maxval = 0;
  ppm >> magic >> width >> height >> maxval;
  ppm.get();
  ASSERT_EQ(magic + " " + std::to_string(maxval), "P6 65535");
  std::string theirs;
  for (char high = 0, low = 0; ppm.get(high) && ppm.get(low);) theirs += high;
  EXPECT_TRUE(AsRgb(read) == theirs);
  FreeBitmap(&read);
}

// A file sink takes libtiff's writes where they fall; the file holds the very bytes a memory sink gets.
TEST(EncodeTiff, FileWrittenInPlaceEqualsTheMemoryCopy) {
  TempFolder folder;
  for (const uint32_t bpp : {1u, 4u, 8u, 24u, 32u}) {
    SCOPED_TRACE(bpp);
    TBitmap b = MakeBitmap(301, 97, bpp);
    TMemorySink memory;
    ASSERT_EQ(EncodeImage(b, TImageFormat::Tiff, TEncodeOptions{}, memory), kOk);
    const std::string file = folder.File("in-place.tif");
    ASSERT_EQ(SaveImageFile(file.c_str(), b, TImageFormat::Tiff, TEncodeOptions{}), kOk);
    EXPECT_TRUE(ReadFile(file) == std::string(memory.bytes.begin(), memory.bytes.end()));
    bool ok = false;
    EXPECT_TRUE(PpmPixels(RunTool("tifftopnm " + file + " | ppmtoppm", &ok)) == AsRgb(b));
    EXPECT_TRUE(ok);
    FreeBitmap(&b);
  }
}

TEST(TFileSink, WriteAtOverwritesAndFillsGapsWithZeros) {
  TempFolder folder;
  const std::string file = folder.File("at.bin");
  TFileSink sink;
  ASSERT_TRUE(sink.Open(file.c_str()));
  EXPECT_TRUE(sink.CanWriteAt());
  EXPECT_TRUE(sink.WriteAt(0, "abcdef", 6));
  EXPECT_TRUE(sink.WriteAt(2, "XY", 2));
  EXPECT_TRUE(sink.WriteAt(9, "z", 1));
  ASSERT_TRUE(sink.Commit());
  EXPECT_EQ(ReadFile(file), std::string("abXYef\0\0\0z", 10));
  TMemorySink memory;
  EXPECT_FALSE(memory.CanWriteAt());
  EXPECT_FALSE(memory.WriteAt(0, "a", 1));
}

// GraphicsMagick wrote X11's names (green for 0,255,0, gray for 190) and read them with the web's values.
TEST(CrossRead, XpmColourNamesHaveX11Values) {
  TempFolder folder;
  // X11's rgb.txt: green 0 255 0, gray and grey 190, maroon 176 48 96, purple 160 32 240, navy 0 0 128.
  const RGBQUAD disputed[] = {{0, 255, 0, 0}, {190, 190, 190, 0}, {96, 48, 176, 0}, {240, 32, 160, 0}, {0, 128, 0, 0}, {128, 128, 128, 0}};
  TBitmap b;
  ASSERT_EQ(AllocBitmap(&b, 6, 2, 24), kOk);
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 6; ++x) SetPixelAt(b, RowOf(b, y), x, disputed[(x + y) % 6]);
  }
  const std::string ours = folder.File("ours.xpm");
  ASSERT_EQ(SaveImageFile(ours.c_str(), b, TImageFormat::Xpm, TEncodeOptions{}), kOk);
  TBitmap read;
  ASSERT_EQ(LoadImageFile(ours.c_str(), &read), kOk);
  EXPECT_TRUE(AsRgb(read) == AsRgb(b));
  FreeBitmap(&read);
  // Every colour of the table as #RRGGBB, so any reader gets it right.
  std::istringstream lines(ReadFile(ours));
  int colours = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t key = line.find(" c ");
    if (line.empty() || line[0] != '"' || key == std::string::npos) continue;
    EXPECT_EQ(line[key + 3], '#') << line;
    ++colours;
  }
  EXPECT_EQ(colours, 6);
  // Written by hand as X11 tools write: names in any case, a comment and a symbolic name in the table.
  const std::string x11 = folder.File("x11.xpm");
  WriteFile(x11, "/* XPM */\nstatic char *x[] = {\n\"6 1 6 2\",\n\"a  c Green\",\n/* the greys */\n\"b  s background c gray\",\n"
                 "\"c  c GREY\",\n\"d  c maroon m black\",\n\"e  c purple\",\n\"f  c navy\",\n\"a b c d e f \"\n};\n");
  ASSERT_EQ(LoadImageFile(x11.c_str(), &read), kOk);
  const std::string expected = std::string("\x00\xFF\x00\xBE\xBE\xBE\xBE\xBE\xBE\xB0\x30\x60\xA0\x20\xF0\x00\x00\x80", 18);
  EXPECT_TRUE(AsRgb(read) == expected);
  FreeBitmap(&read);
  FreeBitmap(&b);
}

// Dr Halo CUT files carry no signature; some sizes (522 x 257) gave a header that passed for PCX's, so
// the saved file loaded as a PCX (answer 2).
TEST(CutFiles, EverySizeLoadsBackAsCut) {
  TempFolder folder;
  const std::string file = folder.File("grey.cut");
  for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{522, 257}, {1, 1}, {10, 2}, {266, 513}, {778, 1}, {10, 266}, {2, 522}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    TBitmap b = MakeBitmap(w, h, 8, /*grey=*/true);
    ASSERT_EQ(SaveImageFile(file.c_str(), b, TImageFormat::Cut, TEncodeOptions{}), kOk);
    TBitmap read;
    ASSERT_EQ(LoadImageFile(file.c_str(), &read), kOk);
    EXPECT_TRUE(AsRgb(read) == AsRgb(b));
    FreeBitmap(&read);
    FreeBitmap(&b);
  }
}

TEST(FormatOfContent, PcxHeaderMustHoldTogether) {
  std::string header(128, '\0');
  const auto set16 = [&](size_t at, uint32_t v) { header[at] = static_cast<char>(v & 0xFF), header[at + 1] = static_cast<char>(v >> 8); };
  // An 8-bit, one-plane PCX of 40 x 24 with 40 bytes per line.
  const auto reset = [&] {
    header.assign(128, '\0');
    header[0] = 0x0A, header[1] = 5, header[2] = 1, header[3] = 8, header[65] = 1;
    set16(8, 39), set16(10, 23), set16(66, 40);
  };
  const auto format = [&] { return FormatOfContent(reinterpret_cast<const uint8_t*>(header.data()), header.size()); };
  reset();
  EXPECT_EQ(format(), TImageFormat::Pcx);
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
  };
  const Case cases[] = {{"Version1", 1, 1},     {"Version6", 1, 6},     {"Unencoded", 2, 0},  {"Bits3", 3, 3},
                        {"Planes0", 65, 0},     {"Planes2Of8Bits", 65, 2}, {"Reserved", 64, 1}, {"LineTooShort", 66, 39},
                        {"WindowInsideOut", 9, 0xFF}};
  for (const Case& c : cases) {
    reset();
    header[c.at] = static_cast<char>(c.value);
    if (std::string(c.name) == "WindowInsideOut") set16(4, 100), set16(8, 50);
    EXPECT_EQ(format(), TImageFormat::Unknown) << c.name;
  }
  // What netpbm writes stays PCX.
  TempFolder folder;
  TBitmap b = MakeBitmap(17, 9, 24);
  WriteFile(folder.File("in.ppm"), "P6 17 9 255\n" + AsRgb(b));
  for (const char* options : {"", "-8bit", "-24bit", "-planes 1"}) {
    bool ok = false;
    const std::string pcx = RunTool(std::string("ppmtopcx ") + options + " " + folder.File("in.ppm"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(FormatOfContent(reinterpret_cast<const uint8_t*>(pcx.data()), pcx.size()), TImageFormat::Pcx) << options;
  }
  FreeBitmap(&b);
}

// A CUT file's first bytes can look like a PCX header even to the strict test; its name decides.
TEST(DecodeImage, HintOfAFormatWithoutSignatureBeatsAWeakOne) {
  TBitmap b = MakeBitmap(522, 257, 8, /*grey=*/true);
  TMemorySink cut;
  ASSERT_EQ(EncodeImage(b, TImageFormat::Cut, TEncodeOptions{}, cut), kOk);
  // Make the header a consistent PCX one: one plane, a line length that fits.
  std::vector<uint8_t> bytes = cut.bytes;
  bytes.resize(std::max<size_t>(bytes.size(), 128));
  bytes[64] = 0, bytes[65] = 1, bytes[66] = 0xFF, bytes[67] = 0xFF;
  ASSERT_EQ(FormatOfContent(bytes.data(), bytes.size()), TImageFormat::Pcx);
  TImageInfo info{};
  EXPECT_EQ(PingImage(bytes.data(), bytes.size(), TImageFormat::Cut, &info), kOk);
  EXPECT_EQ(info.width, 522u);
  TBitmap read;
  EXPECT_EQ(DecodeImage(cut.bytes.data(), cut.bytes.size(), TImageFormat::Cut, &read), kOk);
  EXPECT_TRUE(AsRgb(read) == AsRgb(b));
  FreeBitmap(&read);
  FreeBitmap(&b);
}

// Runs a writer command with $p (a colour PPM), $g (a grey PGM) and $f (the file written) filled in.
void Write(std::string command, const std::string& ppm, const std::string& pgm, const std::string& file) {
  for (const auto& [key, value] : {std::pair<const char*, const std::string&>{"$p", ppm}, {"$g", pgm}, {"$f", file}}) {
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, 2, value);
  }
  bool ok = false;
  RunTool(command, &ok);
  ASSERT_TRUE(ok) << command;
}

// The file is read, and pinged as it is read: the same size and depth.
void ExpectReadAndPingedAlike(const std::string& file, const TBitmap& expected, TBitmap* read) {
  ASSERT_EQ(LoadImageFile(file.c_str(), read), kOk);
  EXPECT_TRUE(AsRgb(*read) == AsRgb(expected));
  TImageInfo info{};
  ASSERT_EQ(PingImageFile(file.c_str(), &info), kOk);
  EXPECT_EQ(info.width, read->width);
  EXPECT_EQ(info.height, read->height);
  EXPECT_EQ(info.bitsPerPixel, read->bitsPerPixel);
}

// The name used to win over every content: a PCX of ppmtopcx or a PGM or PPM named ".cut" or ".tga" did
// not open (answer 2). The name's format is tried first, the content's when that fails; a file whose
// name and content agree, or whose format has no signature, is read as named.
TEST(LoadImageFile, TheNamesFormatFirstThenTheContents) {
  struct Case {
    const char* writer;
    const char* extension;
    TImageFormat readAs;
    bool grey;
    bool opens = true;
  };
  const Case cases[] = {
      {"ppmtopcx $p > $f", "cut", TImageFormat::Pcx, false},
      {"ppmtopcx $p > $f", "tga", TImageFormat::Pcx, false},
      {"ppmtopcx -24bit $p > $f", "cut", TImageFormat::Pcx, false},
      {"ppmtopcx $p > $f", "pcx", TImageFormat::Pcx, false},
      {"cat $g > $f", "cut", TImageFormat::Pnm, true},
      {"cat $g > $f", "tga", TImageFormat::Pnm, true},
      {"cat $p > $f", "cut", TImageFormat::Pnm, false},
      {"cat $p > $f", "tga", TImageFormat::Pnm, false},
      {"pnmtotiff $p > $f", "bmp", TImageFormat::Tiff, false},
      {"pnmtorast $p > $f", "png", TImageFormat::Sun, false},
      {"ppmtotga -rgb $p > $f", "tga", TImageFormat::Targa, false},
      {"ppmtotga -rgb $p > $f", "pcx", TImageFormat::Pcx, false, false},  // no signature and a wrong name
      {"cat $g > $f", "", TImageFormat::Pnm, true},
  };
  TempFolder folder;
  TBitmap colour = MakeBitmap(17, 9, 4), grey = MakeBitmap(17, 9, 8, /*grey=*/true);
  const std::string ppm = folder.File("in.ppm"), pgm = folder.File("in.pgm");
  WriteFile(ppm, "P6 17 9 255\n" + AsRgb(colour));
  std::string greys;
  for (uint32_t y = 0; y < 9; ++y) {
    for (uint32_t x = 0; x < 17; ++x) greys += static_cast<char>(PixelAt(grey, RowOf(grey, y), x).rgbRed);
  }
  WriteFile(pgm, "P5 17 9 255\n" + greys);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.writer << " as ." << c.extension);
    const std::string file = folder.File(std::string("named.") + c.extension);
    Write(c.writer, ppm, pgm, file);
    EXPECT_EQ(FormatOfImageFile(file.c_str()), c.readAs);
    TBitmap read;
    if (!c.opens) {
      EXPECT_EQ(LoadImageFile(file.c_str(), &read), kFailed);
      continue;
    }
    ExpectReadAndPingedAlike(file, c.grey ? grey : colour, &read);
    FreeBitmap(&read);
  }
  // Our CUT files keep loading as CUT at every size, also where their header passes for a PCX one.
  TBitmap cut = MakeBitmap(522, 257, 8, /*grey=*/true);
  const std::string file = folder.File("grey.cut");
  ASSERT_EQ(SaveImageFile(file.c_str(), cut, TImageFormat::Cut, TEncodeOptions{}), kOk);
  EXPECT_EQ(FormatOfImageFile(file.c_str()), TImageFormat::Cut);
  TBitmap read;
  ExpectReadAndPingedAlike(file, cut, &read);
  FreeBitmap(&read);
  FreeBitmap(&cut), FreeBitmap(&colour), FreeBitmap(&grey);
}

// CUT holds grey values only: colour used to be saved as grey with kOk.
TEST(CutFiles, ColourPicturesAreRefusedAndGreyOnesKept) {
  TempFolder folder;
  const std::string file = folder.File("picture.cut");
  TBitmap grey = MakeBitmap(30, 7, 8, /*grey=*/true);
  ASSERT_EQ(SaveImageFile(file.c_str(), grey, TImageFormat::Cut, TEncodeOptions{}), kOk);
  const std::string saved = ReadFile(file);
  for (const uint32_t bpp : {1u, 4u, 8u, 16u, 24u, 32u}) {
    TBitmap colour = MakeBitmap(30, 7, bpp);
    EXPECT_EQ(SaveImageFile(file.c_str(), colour, TImageFormat::Cut, TEncodeOptions{}), kNotImplemented) << bpp;
    EXPECT_TRUE(ReadFile(file) == saved) << "the last good copy stays";
    FreeBitmap(&colour);
  }
  // Grey pixels in any depth are kept exactly.
  for (const uint32_t bpp : {1u, 4u, 24u}) {
    TBitmap b = MakeBitmap(30, 7, bpp, /*grey=*/true);
    if (bpp == 24) {
      for (uint32_t y = 0; y < 7; ++y) {
        for (uint32_t x = 0; x < 30; ++x) SetPixelAt(b, RowOf(b, y), x, RGBQUAD{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(x * 8), static_cast<uint8_t>(x * 8), 0});
      }
    }
    ASSERT_EQ(SaveImageFile(file.c_str(), b, TImageFormat::Cut, TEncodeOptions{}), kOk) << bpp;
    TBitmap read;
    ASSERT_EQ(LoadImageFile(file.c_str(), &read), kOk);
    EXPECT_TRUE(AsRgb(read) == AsRgb(b)) << bpp;
    FreeBitmap(&read);
    FreeBitmap(&b);
  }
  FreeBitmap(&grey);
}

// Hold-and-modify pictures were refused; netpbm writes them and reads them back.
TEST(CrossRead, HamIlbmOfPpmtoilbmAgreesWithIlbmtoppm) {
  TempFolder folder;
  TBitmap b = MakeBitmap(37, 13, 24);
  const std::string ppm = folder.File("in.ppm"), iff = folder.File("ham.iff");
  WriteFile(ppm, "P6 37 13 255\n" + AsRgb(b));
  for (const char* options : {"-hamforce -ham6", "-hamforce -ham8", "-hamforce -ham6 -compress", "-hamforce -ham8 -nocompress"}) {
    SCOPED_TRACE(options);
    bool ok = false;
    RunTool(std::string("ppmtoilbm ") + options + " " + ppm + " > " + iff, &ok);
    ASSERT_TRUE(ok);
    const std::string theirs = PpmPixels(RunTool("ilbmtoppm " + iff, &ok));
    ASSERT_TRUE(ok);
    ASSERT_EQ(theirs.size(), 37u * 13u * 3u);
    TBitmap read;
    ASSERT_EQ(LoadImageFile(iff.c_str(), &read), kOk);
    EXPECT_EQ(read.bitsPerPixel, 24u);
    EXPECT_TRUE(AsRgb(read) == theirs);
    TImageInfo info{};
    ASSERT_EQ(PingImageFile(iff.c_str(), &info), kOk);
    EXPECT_EQ(info.bitsPerPixel, 24u);
    FreeBitmap(&read);
  }
  FreeBitmap(&b);
}

// Paletted black-and-white pictures came out of the PNG writer inverted or all black.
TEST(CrossRead, PngOfBlackAndWhitePalettesKeepsThePixels) {
  const RGBQUAD white{255, 255, 255, 0}, black{0, 0, 0, 0};
  struct Case {
    const char* name;
    uint32_t bpp;
    RGBQUAD first, second;
  };
  const Case cases[] = {{"8BitWhiteBlack", 8, white, black}, {"1BitWhiteBlack", 1, white, black},
                        {"8BitBlackWhite", 8, black, white}, {"1BitBlackWhite", 1, black, white},
                        {"4BitWhiteBlack", 4, white, black}};
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGBQUAD palette[256] = {};
    palette[0] = c.first, palette[1] = c.second;
    TBitmap b;
    ASSERT_EQ(AllocBitmap(&b, 19, 5, c.bpp, palette), kOk);
    for (uint32_t y = 0; y < 5; ++y) {
      for (uint32_t x = 0; x < 19; ++x) SetIndexAt(RowOf(b, y), x, c.bpp, (x * 3 + y) % 5 < 2 ? 1 : 0);
    }
    for (const bool trueColour : {false, true}) {
      const std::string file = folder.File("bw.png");
      TEncodeOptions options;
      options.trueColour = trueColour;
      ASSERT_EQ(SaveImageFile(file.c_str(), b, TImageFormat::Png, options), kOk);
      bool ok = false;
      EXPECT_TRUE(PpmPixels(RunTool("pngtopnm " + file + " | ppmtoppm", &ok)) == AsRgb(b)) << trueColour;
      EXPECT_TRUE(ok);
      TBitmap read;
      ASSERT_EQ(LoadImageFile(file.c_str(), &read), kOk);
      EXPECT_TRUE(AsRgb(read) == AsRgb(b)) << trueColour;
      FreeBitmap(&read);
    }
    FreeBitmap(&b);
  }
}

// The ping reported 8 bits for RGB PNG and Sun raster files that decode to 24.
TEST(PingImage, DepthIsTheDecodedBitmapsForEveryFormat) {
  const std::pair<TImageFormat, const char*> formats[] = {
      {TImageFormat::Bmp, "bmp"}, {TImageFormat::Jpeg, "jpg"}, {TImageFormat::Tiff, "tif"}, {TImageFormat::Png, "png"},
      {TImageFormat::Pcx, "pcx"}, {TImageFormat::Xpm, "xpm"}, {TImageFormat::Ilbm, "iff"}, {TImageFormat::Pnm, "pnm"},
      {TImageFormat::Psd, "psd"}, {TImageFormat::Sun, "ras"}, {TImageFormat::Wpg, "wpg"}, {TImageFormat::Pict, "pct"},
      {TImageFormat::Targa, "tga"}, {TImageFormat::Cut, "cut"}};
  TempFolder folder;
  for (const auto& [format, extension] : formats) {
    for (const uint32_t bpp : {1u, 4u, 8u, 24u}) {
      for (const bool grey : {false, true}) {
        SCOPED_TRACE(testing::Message() << extension << " " << bpp << (grey ? " grey" : ""));
        TBitmap b = MakeBitmap(21, 6, bpp, grey);
        const std::string file = folder.File(std::string("ping.") + extension);
        const int32_t saved = SaveImageFile(file.c_str(), b, format, TEncodeOptions{});
        FreeBitmap(&b);
        if (saved == kNotImplemented) continue; // colour as CUT
        ASSERT_EQ(saved, kOk);
        TBitmap read;
        ASSERT_EQ(LoadImageFile(file.c_str(), &read), kOk);
        TImageInfo info{};
        ASSERT_EQ(PingImageFile(file.c_str(), &info), kOk);
        EXPECT_EQ(info.bitsPerPixel, read.bitsPerPixel);
        FreeBitmap(&read);
      }
    }
  }
}

// A Sun raster written by hand: 8 bits per pixel over a colour map of `entries` entries (RMT_EQUAL_RGB),
// entry i being (i, 255 - i mod 256, 7i mod 256); pixel (x, y) takes entry (x + 5y) mod entries.
std::string SunWithColourMap(uint32_t width, uint32_t height, uint32_t entries, TBitmap* expected) {
  const auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
  };
  const uint32_t rowBytes = (width + 1) / 2 * 2;  // rows are padded to 16 bits
  std::string file;
  for (const uint32_t word : {0x59A66A95u, width, height, 8u, rowBytes * height, 1u, 1u, 3 * entries}) be32(file, word);
  const auto channel = [](uint32_t i, int c) { return static_cast<uint8_t>(c == 0 ? i : c == 1 ? 255 - i : 7 * i); };
  for (int c = 0; c < 3; ++c) {
    for (uint32_t i = 0; i < entries; ++i) file += static_cast<char>(channel(i, c));
  }
  EXPECT_EQ(AllocBitmap(expected, width, height, 24), kOk);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < rowBytes; ++x) {
      const uint32_t i = (x + 5 * y) % entries;
      file += static_cast<char>(x < width ? i : 0);
      if (x < width) SetPixelAt(*expected, RowOf(*expected, y), x, RGBQUAD{channel(i, 2), channel(i, 1), channel(i, 0), 0});
    }
  }
  return file;
}

// A colour-mapped 8-bit Sun raster whose map holds more than 256 entries pinged as 8 bits while its
// decode gave 24. Files of other tools in each format and depth they write: the ping gives the
// decode's size and depth, and the decode the pixels written.
TEST(PingImage, DepthOfOtherToolsFilesIsTheDecodedOnes) {
  struct Case {
    const char* writer;  // reads $p (a PPM: few colours, grey or many colours), writes $f
    const char* extension;
    bool colourMapOnly = false;  // writes 256 colours at most
  };
  const Case cases[] = {
      {"pnmtorast $p > $f", "ras"},         {"pnmtorast -rle $p > $f", "ras"},  {"ppmtopcx $p > $f", "pcx"},
      {"ppmtopcx -24bit $p > $f", "pcx"},   {"ppmtopcx -8bit $p > $f", "pcx"},  {"ppmtotga -rgb $p > $f", "tga"},
      {"ppmtotga -cmap $p > $f", "tga", true},    {"pnmtopng $p > $f", "png"},        {"ppmtoxpm $p > $f", "xpm"},
      {"ppmtopict $p > $f", "pct", true},         {"ppmtoilbm $p > $f", "iff"},       {"pnmtotiff $p > $f", "tif"},
      {"ppmtobmp $p > $f", "bmp"},          {"cat $p > $f", "ppm"},             {"gm convert $p sun:$f", "ras"},
      {"gm convert $p pcx:$f", "pcx"},      {"gm convert $p tga:$f", "tga"},    {"gm convert $p png:$f", "png"},
  };
  TempFolder folder;
  const TBitmap sources[] = {MakeBitmap(17, 9, 4), MakeBitmap(17, 9, 8, /*grey=*/true), MakeBitmap(40, 24, 24)};
  const std::string ppm = folder.File("in.ppm");
  for (const TBitmap& source : sources) {
    WriteFile(ppm, "P6 " + std::to_string(source.width) + " " + std::to_string(source.height) + " 255\n" + AsRgb(source));
    for (const Case& c : cases) {
      if (c.colourMapOnly && source.bitsPerPixel > 8) continue;
      SCOPED_TRACE(testing::Message() << c.writer << " of " << source.bitsPerPixel << " bits");
      const std::string file = folder.File(std::string("theirs.") + c.extension);
      Write(c.writer, ppm, ppm, file);
      TBitmap read;
      ExpectReadAndPingedAlike(file, source, &read);
      FreeBitmap(&read);
    }
  }
  for (const uint32_t entries : {256u, 257u, 300u, 2u}) {
    SCOPED_TRACE(testing::Message() << "Sun raster with " << entries << " colours");
    TBitmap expected;
    const std::string file = folder.File("mapped.ras");
    WriteFile(file, SunWithColourMap(19, 7, entries, &expected));
    TBitmap read;
    ExpectReadAndPingedAlike(file, expected, &read);
    EXPECT_EQ(read.bitsPerPixel, entries > 256 ? 24u : entries > 16 ? 8u : 1u);
    FreeBitmap(&read), FreeBitmap(&expected);
  }
  for (const TBitmap& source : sources) FreeBitmap(const_cast<TBitmap*>(&source));
}

} // namespace
} // namespace Imaging
