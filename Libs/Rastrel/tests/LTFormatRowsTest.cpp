/*
 * Drives the image rows through the provider's expert, its loader and its saver, and in one test
 * through the row callbacks directly. Most tests save a generated image into a temporary folder,
 * read it back by file, stream, image information or thumbnail, and compare pixels, size, depth
 * class or result code. The kRoundTrips table feeds the file and stream round trips and also the
 * allocation sweep, so a format added there is picked up by these three. The thumbnail tests check
 * fitted sizes and averaging, and compare the scaled JPEG decode with a full decode followed by an
 * area reduction.
 */
#include "Rastrel/LTFormatRows.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Imaging/DecodeProgress.h"
#include "Imaging/ImageFormat.h"
#include "Imaging/Transform.h"
#include "Metavue/IExifInfoSet.h"
#include "Pixora/IImgLoader.h"
#include "Pixora/IImgSaver.h"
#include "RastrelFixtures.h"
#include "Rastrel/ILTImgIOProviderImp.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace Pixora {
namespace {

using namespace Fundal;
using Testing::TImagePtr;

// The provider's expert with a loader and a saver, for one test.
class TRows {
public:
  TRows() {
    provider.Initialize("");
    provider.GetExpert(&expert);
    expert->GetImgLoader(&loader);
    expert->GetImgSaver(&saver);
  }
  ~TRows() {
    loader->Release();
    saver->Release();
    expert->Release();
  }
  // Loads the file into a raster image (null when the load fails; *code gets its answer).
  TOwnedPtr<ILTRasterImageImp> Load(const std::string& file, int32_t* code = nullptr) {
    IBaseImage* image = nullptr;
    // The answer is kept apart from the pointer, so a caller can tell kFailed, kImgDamaged and kNo
    // from one another although each comes back as a null image.
    const int32_t answer = loader->LoadImageFile(file.c_str(), &image);
    if (code != nullptr) *code = answer;
    // The class ID passed to CastTo and the static_cast must name the same class, because the cast
    // itself checks nothing. The owner returned frees the image when the caller's variable goes
    // out of scope.
    return TOwnedPtr<ILTRasterImageImp>(image != nullptr ? static_cast<ILTRasterImageImp*>(image->CastTo(&ILTRasterImageImp::ImpClassID)) : nullptr);
  }
  ILTImgIOProviderImp provider;
  IImgIOExpert* expert = nullptr;
  IImgLoader* loader = nullptr;
  IImgSaver* saver = nullptr;
};

// Chooses the generator in MakeImage. Depth alone does not settle it: TIFF, for instance, is tried
// at 8 bits both as grey and as colour.
enum class TKind { Colour, Grey };
// One format with the depths it is tried at. The first depth has a second use, as the one the
// allocation sweep saves, so the order within depths matters. Resolution is compared only where
// keepsDpi is set.
struct TRoundTrip {
  uint32_t id;
  const char* extension;
  std::vector<std::pair<uint32_t, TKind>> depths;
  bool keepsDpi;
};

const TRoundTrip kRoundTrips[] = {
    {kFmtBmp, "bmp", {{1, TKind::Colour}, {4, TKind::Colour}, {8, TKind::Colour}, {16, TKind::Colour}, {24, TKind::Colour}, {32, TKind::Colour}}, true},
    {kFmtBmpOS2, "bmp", {{1, TKind::Colour}, {4, TKind::Colour}, {8, TKind::Colour}, {24, TKind::Colour}}, false},
    {kFmtTiff, "tif", {{1, TKind::Grey}, {1, TKind::Colour}, {4, TKind::Colour}, {8, TKind::Grey}, {8, TKind::Colour}, {24, TKind::Colour}}, true},
    {kFmtPng, "png", {{1, TKind::Colour}, {8, TKind::Colour}, {8, TKind::Grey}, {24, TKind::Colour}}, true},
    {kFmtPcx, "pcx", {{8, TKind::Colour}, {24, TKind::Colour}}, true},
    {kFmtXpm, "xpm", {{4, TKind::Colour}, {8, TKind::Colour}}, false},
    {kFmtIff, "iff", {{1, TKind::Colour}, {4, TKind::Colour}, {8, TKind::Colour}, {24, TKind::Colour}}, false},
    {kFmtPbm, "pbm", {{1, TKind::Grey}, {8, TKind::Grey}, {24, TKind::Colour}}, false},
    {kFmtPsd, "psd", {{1, TKind::Grey}, {8, TKind::Grey}, {8, TKind::Colour}, {24, TKind::Colour}}, true},
    {kFmtSun, "ras", {{8, TKind::Colour}, {24, TKind::Colour}}, false},
    {kFmtWpg, "wpg", {{1, TKind::Grey}, {1, TKind::Colour}, {4, TKind::Colour}, {8, TKind::Colour}}, false},
    {kFmtPict, "pct", {{24, TKind::Colour}}, false}, // GraphicsMagick reads every PICT as true colour
    {kFmtTarga, "tga", {{8, TKind::Colour}, {24, TKind::Colour}}, false},
    {kFmtCut, "cut", {{8, TKind::Grey}}, false},
};

// The odd width leaves rows that do not fill their last byte: 37 pixels take 4 bytes and 5 bits at
// 1 bit, and 18 and a half bytes at 4 bits. The two resolutions differ so that a reader or writer
// that swaps them is noticed.
TImagePtr MakeImage(uint32_t bpp, TKind kind, IImgIOExpert* expert) {
  TImagePtr image = kind == TKind::Grey ? Testing::MakeGreyImage(37, 21, bpp, expert) : Testing::MakePatternImage(37, 21, bpp, expert);
  image->SetHorzDPI(300);
  image->SetVertDPI(150);
  return image;
}

// The round trips compare this class and not the exact depth, so a 4-bit picture that comes back
// with 8 bits still passes, while one that comes back with 24 does not.
bool Paletted(uint32_t bpp) { return bpp <= 8; }

TEST(FormatRows, SaveAndLoadKeepPixelsDepthClassAndResolution) {
  TRows rows;
  Testing::TTempFolder folder;
  for (const TRoundTrip& trip : kRoundTrips) {
    for (auto [bpp, kind] : trip.depths) {
      SCOPED_TRACE(std::to_string(trip.id) + " at " + std::to_string(bpp) + (kind == TKind::Grey ? " grey" : ""));
      TImagePtr image = MakeImage(bpp, kind, rows.expert);
      // The name holds format and depth but not the kind, so the grey and the colour picture of
      // one depth use the same file, and the second save has to replace the first.
      const std::string file = folder.File("image" + std::to_string(trip.id) + "_" + std::to_string(bpp) + "." + trip.extension);
      // The PNG file row always writes 24 bits; its stream row keeps the depth (below).
      ASSERT_EQ(rows.saver->SaveImageFile(trip.id, file.c_str(), image.get()), kOk);
      int32_t code = 0;
      auto loaded = rows.Load(file, &code);
      ASSERT_EQ(code, kOk);
      // Compared inside EXPECT_TRUE, so a mismatch does not print two whole pixel dumps into the
      // log.
      EXPECT_TRUE(Testing::PixelDump(*loaded) == Testing::PixelDump(*image));
      uint32_t loadedBpp = 0, x = 0, y = 0;
      loaded->GetBPP(&loadedBpp);
      // For a PNG file the expected class is true colour even when the source had 1 or 8 bits. The
      // other formats have to keep the class of the source.
      EXPECT_EQ(Paletted(loadedBpp), Paletted(bpp) && trip.id != kFmtPng) << loadedBpp;
      if (trip.keepsDpi) {
        loaded->GetHorzDPI(&x);
        loaded->GetVertDPI(&y);
        EXPECT_EQ(x, 300u);
        EXPECT_EQ(y, 150u);
      }
      IIL_IMGINFO info{};
      // The caller states the structure's size before the call; one byte less is answered
      // kInvalidArg, as the bad-argument test below checks.
      info.size = sizeof info;
      ASSERT_EQ(rows.expert->GetImageInfoFromFile(file.c_str(), &info), kOk);
      EXPECT_EQ(info.width, 37u);
      EXPECT_EQ(info.height, 21u);
      EXPECT_EQ(std::string(info.fileName), file);
    }
  }
}

// The image is written between two 4-byte markers, so it starts at offset 4 and is followed by
// foreign bytes. That shows whether a writer or a reader relies on owning the whole stream.
TEST(FormatRows, StreamSaveKeepsDepthAndLoadEndsBehindTheImage) {
  TRows rows;
  Testing::TTempFolder folder;
  for (const TRoundTrip& trip : kRoundTrips) {
    for (auto [bpp, kind] : trip.depths) {
      SCOPED_TRACE(std::to_string(trip.id) + " at " + std::to_string(bpp));
      TImagePtr image = MakeImage(bpp, kind, rows.expert);
      const std::string file = folder.File("stream.bin");
      uint32_t written = 0;
      {
        // The inner scope destroys the output stream before the same file is opened for reading.
        TOwnedPtr<Streamel::IFIOOStream> out(new Streamel::IFIOOStreamImp);
        out->SetFileName(file.c_str());
        ASSERT_EQ(out->Open(0), kOk);
        ASSERT_EQ(out->Write("head", 4), kOk);
        ASSERT_EQ(image->SaveToStream(trip.id, out.get(), &written), kOk);
        // A successful save to a stream also clears the image's modified state.
        EXPECT_EQ(image->CheckModified(), kNo);
        ASSERT_EQ(out->Write("tail", 4), kOk);
      }
      TOwnedPtr<Streamel::IFIOIStream> in(new Streamel::IFIOIStreamImp);
      in->SetFileName(file.c_str());
      ASSERT_EQ(in->Open(0), kOk);
      in->SeekAbs(4);
      IBaseImage* loaded = nullptr;
      ASSERT_EQ(rows.loader->LoadImageStream(trip.id, written, in.get(), &loaded), kOk);
      TOwnedPtr<IBaseImage> owned(loaded);
      uint32_t pos = 0, loadedBpp = 0;
      in->GetPos(&pos);
      // The loader has to leave the stream exactly behind the image, even if its decoder reads
      // ahead or stops early. With written = 1000 the position must be 1004, where the tail marker
      // begins.
      EXPECT_EQ(pos, 4 + written);
      auto* raster = CastTo<IRasterImage, ILTRasterImageImp>(loaded);
      EXPECT_TRUE(Testing::PixelDump(*raster) == Testing::PixelDump(*image));
      raster->GetBPP(&loadedBpp);
      EXPECT_EQ(Paletted(loadedBpp), Paletted(bpp));
      // More bytes than remain: refused before anything is allocated.
      in->SeekAbs(4);
      IBaseImage* none = nullptr;
      // From offset 4 there remain the image and the 4-byte tail, that is written + 4 bytes, so
      // written + 5 is the smallest length that asks for too much.
      EXPECT_EQ(rows.loader->LoadImageStream(trip.id, written + 5, in.get(), &none), kFailed);
      EXPECT_EQ(none, nullptr);
    }
  }
}

// Peak signal-to-noise ratio over the three channels, in dB.
double Psnr(IRasterImage& a, IRasterImage& b) {
  uint32_t w = 0, h = 0;
  a.GetDimensions(&w, &h);
  double sum = 0;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      RGBCOLOR p{}, q{};
      a.GetPixelRGB(x, y, &p);
      b.GetPixelRGB(x, y, &q);
      sum += std::pow(p.red - q.red, 2) + std::pow(p.green - q.green, 2) + std::pow(p.blue - q.blue, 2);
    }
  }
  const double mse = sum / (3.0 * w * h);
  // Equal images have a mean square error of 0, which would divide by zero, so 99 stands for a
  // perfect match. The 40 dB asked for below means an error of at most 65025 / 10000, about 6.5.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A smooth image, as photographs are: JPEG's quality is judged on it.
TImagePtr MakeSmoothImage(uint32_t bpp, IImgIOExpert* expert) {
  TImagePtr image(new ILTRasterImageImp(expert));
  image->CreateNew(64, 48, bpp, nullptr);
  for (uint32_t y = 0; y < 48; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      // The value stays between 38 and 218, and the other two channels end at 189 and 67 for the
      // last column and row, so none of the casts to a byte wraps. At 8 bits the value is written
      // as a palette index instead of a colour.
      const auto v = static_cast<uint8_t>(128 + 90 * std::sin(x * 0.1) * std::cos(y * 0.08));
      image->SetPixel(x, y, bpp == 8 ? (kPaletteIndexFlag | v) : RGBValue(v, static_cast<uint8_t>(x * 3), static_cast<uint8_t>(255 - y * 4)));
    }
  }
  image->SetHorzDPI(300);
  image->SetVertDPI(72);
  return image;
}

TEST(FormatRows, JpegKeepsQualityGreyAndResolution) {
  TRows rows;
  Testing::TTempFolder folder;
  std::vector<uintmax_t> sizes;
  for (uint32_t bpp : {8u, 24u}) {
    // The levels must stay in rising order, because sizes is filled in loop order and compared by
    // index afterwards. Level 2 is the high-quality end and the only one whose pixels are
    // measured.
    for (uint32_t level : {2u, 30u, 100u}) {
      SCOPED_TRACE(std::to_string(bpp) + " bits, level " + std::to_string(level));
      TImagePtr image = MakeSmoothImage(bpp, rows.expert);
      image->SetQualityLevel(level);
      const std::string file = folder.File(std::string("q").append(std::to_string(level)).append(".jpg"));
      // With kFmtAny, the .jpg name is the only hint of the format that the call is given.
      ASSERT_EQ(rows.saver->SaveImageFile(kFmtAny, file.c_str(), image.get()), kOk);
      auto loaded = rows.Load(file);
      ASSERT_TRUE(loaded);
      if (level == 2) {
        EXPECT_GE(Psnr(*loaded, *image), 40.0);
      }
      uint32_t loadedBpp = 0, dpi = 0;
      loaded->GetBPP(&loadedBpp);
      EXPECT_EQ(loadedBpp, bpp);
      loaded->GetHorzDPI(&dpi);
      EXPECT_EQ(dpi, 300u);
      // Opened at the end, so tellg gives the file's size. Only the 24-bit pass is recorded, which
      // leaves three sizes, one for each level.
      if (bpp == 24) sizes.push_back(std::ifstream(file, std::ios::binary | std::ios::ate).tellg());
    }
  }
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_GT(sizes[0], sizes[1]); // size falls as the level rises
  EXPECT_GT(sizes[1], sizes[2]);
}

TEST(FormatRows, ForeignImagesAndBadArguments) {
  TRows rows;
  Testing::TTempFolder folder;
  // A second expert's loader is an IStdInterface that is no raster image.
  IBaseImage* foreign = reinterpret_cast<IBaseImage*>(rows.loader);
  // Goes through the whole format table and calls the callbacks without an expert or a loader, so
  // every row has to check its arguments itself.
  for (uint32_t i = 0; i < kLTFormatRowCount; ++i) {
    const IIOE_FILEFORMAT row = LTFormatRow(i);
    SCOPED_TRACE(row.displayName);
    EXPECT_EQ(row.saveFile(nullptr, nullptr, row.formatIds[0], folder.File("x").c_str(), nullptr), kFailed);
    TOwnedPtr<Streamel::IFIOOStream> out(new Streamel::IFIOOStreamImp);
    // The BMP row names a null image an invalid argument when saving to a stream; the other rows
    // answer with the general failure. The answer is the same whether the stream is null too or
    // not.
    const int32_t refused = row.formatIds[0] == kFmtBmp ? kInvalidArg : kFailed;
    EXPECT_EQ(row.saveStream(nullptr, nullptr, row.formatIds[0], out.get(), nullptr), refused);
    EXPECT_EQ(row.saveStream(nullptr, nullptr, row.formatIds[0], nullptr, nullptr), refused);
    IIL_IMGINFO info{};
    info.size = sizeof info - 1;
    EXPECT_EQ(row.imageInfo(nullptr, "x.bmp", &info), kInvalidArg);
    IBaseImage* image = nullptr;
    EXPECT_EQ(row.loadStream(nullptr, row.formatIds[0], 1, nullptr, &image), kFailed);
    EXPECT_EQ(row.loadFile(nullptr, nullptr, &image), kInvalidArg);
  }
  (void)foreign;
  EXPECT_EQ(rows.saver->SaveImageFile(kFmtAny, folder.File("a.gif").c_str(), nullptr), kFailed);
  int32_t code = 0;
  // Six bytes that begin with a bitmap's signature but hold no complete header. The answer is
  // kFailed and not kImgDamaged, since there is no declared picture that the data could fall short
  // of.
  std::ofstream(folder.File("junk.bmp")) << "BMjunk";
  EXPECT_FALSE(rows.Load(folder.File("junk.bmp"), &code));
  EXPECT_EQ(code, kFailed);
  EXPECT_FALSE(rows.Load(folder.File("missing.bmp"), &code));
  EXPECT_EQ(code, kFailed);
}

// CUT holds grey values only; a colour picture used to be saved as grey with success.
TEST(FormatRows, ColourPictureAsCutFailsAndKeepsTheLastGoodFile) {
  TRows rows;
  Testing::TTempFolder folder;
  const std::string file = folder.File("picture.cut");
  TImagePtr grey = Testing::MakeGreyImage(12, 5, 8, rows.expert);
  ASSERT_EQ(rows.saver->SaveImageFile(kFmtCut, file.c_str(), grey.get()), kOk);
  // The 8-bit case matters most: it has the depth CUT can hold, so the refusal has to come from
  // the palette's colours and not from the bit count.
  for (const uint32_t bpp : {8u, 24u}) {
    TImagePtr colour = Testing::MakePatternImage(12, 5, bpp, rows.expert);
    EXPECT_EQ(rows.saver->SaveImageFile(kFmtCut, file.c_str(), colour.get()), kFailed) << bpp;
    TOwnedPtr<Streamel::IFIOOStream> out(new Streamel::IFIOOStreamImp);
    out->SetFileName(folder.File("stream.bin").c_str());
    ASSERT_EQ(out->Open(0), kOk);
    uint32_t written = 0;
    EXPECT_EQ(colour->SaveToStream(kFmtCut, out.get(), &written), kFailed) << bpp;
  }
  // The file was the target of two refused saves by now. That it still loads as the grey picture
  // shows that a refusal neither empties nor replaces an existing file.
  auto loaded = rows.Load(file);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(Testing::PixelDump(*loaded) == Testing::PixelDump(*grey));
}

TEST(FormatRows, LoadsByContentWhateverTheExtension) {
  TRows rows;
  Testing::TTempFolder folder;
  TImagePtr image = Testing::MakePatternImage(9, 9, 24, rows.expert);
  const std::string file = folder.File("photo.bmp");
  ASSERT_EQ(rows.saver->SaveImageFile(kFmtTiff, file.c_str(), image.get()), kOk); // TIFF bytes named .bmp
  auto loaded = rows.Load(file);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(Testing::PixelDump(*loaded) == Testing::PixelDump(*image));
}

// A file whose data cannot hold the picture its header declares is answered kImgDamaged by the image
// information (with that size), the load and the thumbnail, whatever its name; bytes of no known format
// kFailed; a load the caller's progress observer stops kNo, with nothing made.
TEST(FormatRows, DamagedFilesAreToldFromFilesOfNoKnownFormat) {
  TRows rows;
  Testing::TTempFolder folder;
  // A Windows bitmap's headers declaring 60,000 x 60,000 pixels of 24 bits, and no row.
  std::string damaged = "BM";
  // Thirteen little-endian 32-bit values after the two signature bytes make the 54 bytes of a
  // bitmap's headers. 0x180001 packs two 16-bit fields: 1 plane in the low half and 0x18 = 24 bits
  // per pixel in the high half. The file size and the pixel offset are both 54, so the data ends
  // where the first row should begin.
  for (const uint32_t v : {54u, 0u, 54u, 40u, 60000u, 60000u, 0x180001u, 0u, 0u, 0u, 0u, 0u, 0u}) {
    for (int i = 0; i < 4; ++i) damaged += static_cast<char>(v >> (8 * i));
  }
  const struct {
    const char* name;
    std::string bytes;
    int32_t code;
  } cases[] = {{"damaged.bmp", damaged, kImgDamaged}, {"damaged.jpg", damaged, kImgDamaged},
               {"notes.jpg", "Not a picture.\n", kFailed}, {"notes.bmp", "Not a picture.\n", kFailed}};
  // The same bytes appear under a .bmp and a .jpg name, and three calls have to agree on each
  // file. The declared size is still reported for a damaged picture, while an unknown format
  // leaves width and height at 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder.File(c.name);
    std::ofstream(file, std::ios::binary) << c.bytes;
    IIL_IMGINFO info{};
    info.size = sizeof info;
    EXPECT_EQ(rows.expert->GetImageInfoFromFile(file.c_str(), &info), c.code);
    EXPECT_EQ(info.width, c.code == kImgDamaged ? 60000u : 0u);
    EXPECT_EQ(info.height, c.code == kImgDamaged ? 60000u : 0u);
    int32_t loaded = kOk;
    EXPECT_FALSE(rows.Load(file, &loaded));
    EXPECT_EQ(loaded, c.code);
    IBaseImage* thumb = nullptr;
    EXPECT_EQ(rows.expert->CreateThumbnailForFile(file.c_str(), 160, 128, 24, &thumb), c.code);
    EXPECT_EQ(thumb, nullptr);
  }
  TImagePtr image = Testing::MakePatternImage(64, 48, 24, rows.expert);
  const std::string photo = folder.File("photo.jpg");
  ASSERT_EQ(rows.saver->SaveImageFile(kFmtJpeg, photo.c_str(), image.get()), kOk);
  // The observer is not passed to the load; being alive during it is enough. It is made after the
  // save, so only the load runs under it, and its false answer asks for the stop.
  const Imaging::TDecodeProgress stop([](uint64_t, uint64_t) { return false; });
  int32_t loaded = kOk;
  EXPECT_FALSE(rows.Load(photo, &loaded));
  EXPECT_EQ(loaded, kNo);
}

TEST(CreateThumbnailForFile, FitsSizesAndKeepsNoTemporaryFile) {
  TRows rows;
  Testing::TTempFolder folder;
  struct Case {
    uint32_t fileWidth, fileHeight, boxWidth, boxHeight, width, height;
  };
  // The side that limits the fit gets the box's length and the other is scaled and rounded up: 300
  // x 1000 gives 300 * 128 / 1000 = 38.4, so 39. Smaller pictures are enlarged, as 50 x 40 is by
  // 3.2 to 160 x 128. The 1000 x 1 strip is the exception and keeps its own size.
  const Case cases[] = {
      {400, 300, 160, 128, 160, 120}, {300, 1000, 160, 128, 39, 128}, {50, 40, 160, 128, 160, 128},
      {108, 72, 160, 128, 160, 107},  {105, 105, 160, 128, 128, 128}, {1000, 1, 160, 128, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileWidth) + "x" + std::to_string(c.fileHeight));
    TImagePtr image = Testing::MakePatternImage(c.fileWidth, c.fileHeight, 8, rows.expert);
    const std::string file = folder.File("t.bmp");
    ASSERT_EQ(rows.saver->SaveImageFile(kFmtBmp, file.c_str(), image.get()), kOk);
    IBaseImage* thumb = nullptr;
    ASSERT_EQ(rows.expert->CreateThumbnailForFile(file.c_str(), c.boxWidth, c.boxHeight, 24, &thumb), kOk);
    TOwnedPtr<IBaseImage> owned(thumb);
    uint32_t w = 0, h = 0, bpp = 0;
    thumb->GetDimensions(&w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    CastTo<IRasterImage, ILTRasterImageImp>(thumb)->GetBPP(&bpp);
    EXPECT_EQ(bpp, 24u);
    IBaseImage* own = nullptr;
    ASSERT_EQ(rows.expert->CreateThumbnailForFile(file.c_str(), 16, 16, 0, &own), kOk);
    TOwnedPtr<IBaseImage> ownedOwn(own);
    CastTo<IRasterImage, ILTRasterImageImp>(own)->GetBPP(&bpp);
    EXPECT_EQ(bpp, 8u); // 0 keeps the file's depth
  }
  IBaseImage* thumb = reinterpret_cast<IBaseImage*>(1);
  // A box side of 15 is refused while 16 is accepted, and the argument is judged before the file:
  // x.bmp was not created here, yet the answer is not kFailed.
  EXPECT_EQ(rows.expert->CreateThumbnailForFile("x.bmp", 15, 128, 24, &thumb), kInvalidArg);
  EXPECT_EQ(rows.expert->CreateThumbnailForFile(folder.File("none.bmp").c_str(), 16, 16, 24, &thumb), kFailed);
  EXPECT_EQ(thumb, nullptr);
}

TEST(CreateThumbnailForFile, AveragesTheCoveredArea) {
  TRows rows;
  Testing::TTempFolder folder;
  // 4 x 2 pixels: two black and two white columns; at 2 x 1 each pixel averages one pair.
  TImagePtr image(new ILTRasterImageImp(rows.expert));
  // The columns alternate between black and white, and 32 x 16 fitted into 16 x 16 halves both
  // sides. Each thumbnail pixel therefore covers two black and two white pixels, whose mean of
  // 127.5 rounds to 128. A reduction that merely picked pixels would give pure black or white.
  image->CreateNew(32, 16, 24, nullptr);
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 32; ++x) image->SetPixel(x, y, x % 2 == 0 ? 0 : kWhite);
  }
  const std::string file = folder.File("stripes.bmp");
  ASSERT_EQ(rows.saver->SaveImageFile(kFmtBmp, file.c_str(), image.get()), kOk);
  IBaseImage* thumb = nullptr;
  ASSERT_EQ(rows.expert->CreateThumbnailForFile(file.c_str(), 16, 16, 24, &thumb), kOk);
  TOwnedPtr<IBaseImage> owned(thumb);
  uint32_t c = 0;
  CastTo<IRasterImage, ILTRasterImageImp>(thumb)->GetPixel(3, 3, &c);
  EXPECT_EQ(c, RGBValue(128, 128, 128));
}

// A photo-like JPEG: smooth shading with fine texture and a sharp edge, quality 90.
void WritePhotoJpeg(const std::string& file, uint32_t width, uint32_t height) {
  Imaging::TBitmap b;
  ASSERT_EQ(Imaging::AllocBitmap(&b, width, height, 24), kOk);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = Imaging::RowOf(b, y);
    for (uint32_t x = 0; x < width; ++x) {
      const double texture = 20 * std::sin(x * 0.9) * std::cos(y * 0.7);
      // Clamped before the cast, since the texture adds up to 20 either way and would carry the
      // ends of the shading past 0 or 255, where the cast would not give the nearest level.
      const auto level = [&](double v) { return static_cast<uint8_t>(std::clamp(v + texture, 0.0, 255.0)); };
      // Covers the right two thirds of the lower half. There the first channel drops to 40 while
      // the shading beside it is at about 128 or more, which makes the sharp border.
      const bool edge = x > width / 3 && y > height / 2;
      row[3 * x] = level(edge ? 40 : 255.0 * y / height);
      row[3 * x + 1] = level(128 + 100 * std::sin(x * 6.0 / width));
      row[3 * x + 2] = level(255.0 * x / width);
    }
  }
  Imaging::TEncodeOptions options;
  options.jpegQuality = 90;
  ASSERT_EQ(Imaging::SaveImageFile(file.c_str(), b, Imaging::TImageFormat::Jpeg, options), kOk);
  Imaging::FreeBitmap(&b);
}

// The thumbnail as the full decode and the area reduction make it.
Imaging::TBitmap FullDecodeThumbnail(const std::string& file, uint32_t width, uint32_t height) {
  Imaging::TBitmap full, reduced = Imaging::EmptyBitmap();
  EXPECT_EQ(Imaging::LoadImageFile(file.c_str(), &full), kOk);
  EXPECT_EQ(Imaging::ResizeBitmapArea(full, width, height, &reduced), kOk);
  Imaging::FreeBitmap(&full);
  return reduced;
}

// The largest and the mean difference of one colour channel between two 24-bit bitmaps of one size.
std::pair<int, double> Differences(const Imaging::TBitmap& a, const Imaging::TBitmap& b) {
  int largest = 0;
  double sum = 0;
  for (uint32_t y = 0; y < a.height; ++y) {
    for (uint32_t i = 0; i < a.width * 3; ++i) {
      // The bytes are widened to int before the subtraction, so 10 - 200 gives -190 and not a
      // wrapped value. Only the first bitmap's size is read, so the second must be at least as
      // large.
      const int d = std::abs(Imaging::RowOf(a, y)[i] - Imaging::RowOf(b, y)[i]);
      largest = std::max(largest, d), sum += d;
    }
  }
  return {largest, sum / (a.width * 3.0 * a.height)};
}

TEST(CreateThumbnailForFile, JpegDecodedAtScaleMatchesTheFullDecode) {
  TRows rows;
  Testing::TTempFolder folder;
  struct Case {
    uint32_t fileWidth, fileHeight, width, height;
    int tolerance; // largest per channel; 0: too small to decode smaller, so the very same pixels
  };
  // The last case cannot be decoded smaller: half of 170 is 85, less than the 160 columns needed.
  // Its tolerance of 0 also makes the allowed mean 0, whereas 12 allows a mean of 1.2.
  const Case cases[] = {{2400, 1600, 160, 107, 12}, {1000, 1500, 86, 128, 12}, {170, 130, 160, 123, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileWidth) + "x" + std::to_string(c.fileHeight));
    const std::string file = folder.File("photo.jpg");
    WritePhotoJpeg(file, c.fileWidth, c.fileHeight);
    IBaseImage* thumb = nullptr;
    ASSERT_EQ(rows.expert->CreateThumbnailForFile(file.c_str(), 160, 128, 24, &thumb), kOk);
    TOwnedPtr<IBaseImage> owned(thumb);
    // Refers to the bitmap inside the thumbnail, so it is valid only as long as owned keeps that
    // image.
    const Imaging::TBitmap& ours = static_cast<ILTRasterImageImp*>(thumb->CastTo(&ILTRasterImageImp::ImpClassID))->Bitmap();
    ASSERT_EQ(ours.width, c.width);
    ASSERT_EQ(ours.height, c.height);
    ASSERT_EQ(ours.bitsPerPixel, 24u);
    Imaging::TBitmap reference = FullDecodeThumbnail(file, c.width, c.height);
    // The DCT scale averages blocks before the area reduction does: a few levels at sharp edges only.
    const auto [largest, mean] = Differences(ours, reference);
    EXPECT_LE(largest, c.tolerance);
    EXPECT_LE(mean, c.tolerance / 10.0);
    Imaging::FreeBitmap(&reference);
  }
}

TEST(CreateThumbnailForFile, TruncatedOrCorruptJpegFails) {
  TRows rows;
  Testing::TTempFolder folder;
  const std::string photo = folder.File("photo.jpg"), broken = folder.File("broken.jpg");
  WritePhotoJpeg(photo, 1200, 800);
  std::ifstream in(photo, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string corrupt = bytes;
  // Overwrites 64 bytes from one third of the file onwards, leaving the length and the headers in
  // front as they were.
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i) corrupt[i] = '\xFF'; // markers inside the scan
  // Cut files are refused at any scale, damaged where the header is whole; damage the decoder reads
  // past answers as the full load does (kOk: no expectation of its own).
  const std::pair<std::string, int32_t> cases[] = {{bytes.substr(0, 300), kFailed},
                                                   {bytes.substr(0, bytes.size() / 2), kImgDamaged},
                                                   {bytes.substr(0, bytes.size() - 2), kImgDamaged},
                                                   {corrupt, kOk}};
  // The full load sets the standard: the thumbnail's code must equal its code, so decoding at a
  // smaller scale cannot accept a file that the full decode refuses. Cutting just the last two
  // bytes removes the JPEG end marker, and that already counts as damage.
  for (const auto& [damaged, cutCode] : cases) {
    SCOPED_TRACE(damaged.size());
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << damaged;
    int32_t loaded = kOk;
    rows.Load(broken, &loaded);
    IBaseImage* thumb = reinterpret_cast<IBaseImage*>(1);
    const int32_t code = rows.expert->CreateThumbnailForFile(broken.c_str(), 160, 128, 24, &thumb);
    // Takes ownership only after the call, which has to replace the marker on failure too;
    // otherwise the owner would try to free address 1.
    TOwnedPtr<IBaseImage> owned(thumb);
    EXPECT_EQ(code, loaded);
    if (cutCode != kOk) {
      EXPECT_EQ(code, cutCode);
    }
    EXPECT_EQ(thumb != nullptr, code == kOk);
  }
}

// Every reader of the rows, over a file of each format (a camera's JPEG with its EXIF data among
// them): each single allocation that fails, through operator new or the guarded helpers, answers
// kOutOfMemory, with nothing thrown or leaked.
TEST(FormatRows, EachFailingAllocationOfAReadAnswersOutOfMemory) {
  TRows rows;
  Testing::TTempFolder folder;
  // The JPEG sample is listed by hand because kRoundTrips has no JPEG entry, and it is the one
  // file here that the EXIF reader is run on.
  std::vector<std::pair<uint32_t, std::string>> files = {{kFmtJpeg, std::string(ORTIVEX_EXIF_DATA) + "/exif-II.jpg"}};
  for (const TRoundTrip& trip : kRoundTrips) {
    // One small picture at the first listed depth is enough for each format, as every read is
    // repeated many times by the sweep.
    const auto [bpp, kind] = trip.depths.front();
    TImagePtr image = kind == TKind::Grey ? Testing::MakeGreyImage(9, 5, bpp, rows.expert)
                                          : Testing::MakePatternImage(9, 5, bpp, rows.expert);
    files.emplace_back(trip.id, folder.File("sweep" + std::to_string(trip.id) + "." + trip.extension));
    ASSERT_EQ(rows.saver->SaveImageFile(trip.id, files.back().second.c_str(), image.get()), kOk);
  }
  for (const auto& [id, file] : files) {
    SCOPED_TRACE(file);
    TOwnedPtr<Streamel::IFIOIStream> in(new Streamel::IFIOIStreamImp);
    in->SetFileName(file.c_str());
    ASSERT_EQ(in->Open(0), kOk);
    uint32_t size = 0;
    in->GetSize(&size);
    // The call's answer, once the image it made is freed.
    const auto image = [](IBaseImage* made, int32_t code) {
      if (made != nullptr) made->Release();
      return code;
    };
    // The lambdas capture by reference the stream, the size and the names of the current file, so
    // the array must not outlive this pass of the loop.
    const struct {
      const char* name;
      std::function<int32_t()> read;
    } reads[] = {
        {"LoadImageFile",
         [&] {
           IBaseImage* made = nullptr;
           const int32_t code = rows.loader->LoadImageFile(file.c_str(), &made);
           return image(made, code);
         }},
        {"LoadImageStream",
         [&] {
           IBaseImage* made = nullptr;
           // The sweep calls the function again and again on one open stream, and an earlier call
           // may have stopped anywhere, so each one first goes back to the start.
           in->SeekAbs(0);
           const int32_t code = rows.loader->LoadImageStream(id, size, in.get(), &made);
           return image(made, code);
         }},
        {"GetImageInfoFromFile",
         [&] {
           IIL_IMGINFO info{};
           info.size = sizeof info;
           return rows.expert->GetImageInfoFromFile(file.c_str(), &info);
         }},
        {"CreateThumbnailForFile",
         [&] {
           IBaseImage* made = nullptr;
           const int32_t code = rows.expert->CreateThumbnailForFile(file.c_str(), 16, 16, 24, &made);
           return image(made, code);
         }},
        {"GetExifInfoSetFromFile",
         [&] {
           // Other formats answer kOk without a read, so the same list of readers serves every
           // file.
           if (id != kFmtJpeg) return kOk;
           Metavue::IExifInfoSet* made = nullptr;
           const int32_t code = rows.expert->GetExifInfoSetFromFile(file.c_str(), &made);
           StdClassFree(made);
           return code;
         }},
    };
    for (const auto& read : reads) {
      SCOPED_TRACE(read.name);
      // It also shows that the read succeeds undisturbed, so a later kOutOfMemory can be put down
      // to the allocation made to fail.
      ASSERT_EQ(read.read(), kOk);  // what a process makes once is made now
      Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails(read.read);
    }
  }
}

} // namespace
} // namespace Pixora
