// The byte layout of the project file, shared by its writer and reader.
//
//   file   = header (44 bytes) chunk*
//   header = marker u32, signature char[16] "CORVA.VANTOR.32", version u32, header value u32, 16 zero bytes
//   chunk  = size u32 (bytes after these 12), version u32, tag u32, body
// Everything is little-endian; a tag is four ASCII characters in reading order ("SImL" = 53 49 6D 4C).
// Records are packed at fixed offsets; text fields char[N] hold at most N - 1 bytes and a terminator.
// The two byte cursors below move over one record whose bytes the caller has made sure of.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/LittleEndian.h"
#include "VantorLib/VantorImageRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VantorLib::PrjFormat {

constexpr uint32_t Tag(const char (&code)[5]) { return FourCC(code[0], code[1], code[2], code[3]); }

inline constexpr uint32_t kVersion1 = 0x10000;
inline constexpr uint32_t kVersion2 = 0x20000;
inline constexpr uint32_t kVersion3 = 0x30000;

// -- Header --------------------------------------------------------------------------------------------
inline constexpr uint32_t kHeaderSize = 44;
inline constexpr uint32_t kMarker = 0x41414141;
inline constexpr uint32_t kMarkerOld = 0x55555555;
inline constexpr char kSignature[16] = "CORVA.VANTOR.32";
inline constexpr uint32_t kFileVersion = kVersion2;  // written; read from kVersion1 on
inline constexpr uint32_t kStdHeaderSize = 12;       // chunk and element header

// -- Chunk tags ----------------------------------------------------------------------------------------
inline constexpr uint32_t kTagSearch = Tag("?Rec");
inline constexpr uint32_t kTagSrcImages = Tag("SImL");
inline constexpr uint32_t kTagCadenti = Tag("CadL");
inline constexpr uint32_t kTagSrcPoints = Tag("SGPL");
inline constexpr uint32_t kTagLayers = Tag("VaLT");
inline constexpr uint32_t kTagVectors = Tag("VaVL");
inline constexpr uint32_t kTagCmpImages = Tag("CImL");
inline constexpr uint32_t kTagRctfdPoints = Tag("RGPL");
inline constexpr uint32_t kTagKnownMeasures = Tag("RKML");
inline constexpr uint32_t kTagComputedMeasures = Tag("RCML");
inline constexpr uint32_t kTagRotoTrans = Tag("RRoT");
inline constexpr uint32_t kTagTolvexLayers = Tag("WTLL");
inline constexpr uint32_t kTagTarvel = Tag("TVAS");
inline constexpr uint32_t kTagBkColors = Tag("TVBC");
inline constexpr uint32_t kTagSrcThumbs = Tag("SThL");
inline constexpr uint32_t kTagCmpThumbs = Tag("CThL");
inline constexpr uint32_t kTagEnd = Tag("EOfF");
// A rectified image's verdict (VantorPrjVerdict.h).
inline constexpr uint32_t kTagVerdict = Tag("RVdL");
// How each image's file came to the project (TFileOrigin), after the image lists and before the
// thumbnails; older readers skip it, and a file without it reads with the records' defaults.
//   body  = count u32, entry[count]
//   entry = source image id u32, computed image id u32 (kNoCmpImage for the photo itself), origin u32
inline constexpr uint32_t kTagFileOrigins = Tag("IFOL");
inline constexpr uint32_t kFileOriginEntrySize = 12;

// -- Element tags (never at the top level) -----------------------------------------------------------
inline constexpr uint32_t kTagSrcImage = Tag("SImg");
inline constexpr uint32_t kTagSrcPoint = Tag("SGCP");
inline constexpr uint32_t kTagVector = Tag("VaVc");
inline constexpr uint32_t kTagCmpImage = Tag("CImg");
inline constexpr uint32_t kTagRctfdPoint = Tag("RGCP");
inline constexpr uint32_t kTagKnownMeasure = Tag("RKMe");
inline constexpr uint32_t kTagComputedMeasure = Tag("RCMe");
inline constexpr uint32_t kTagTolvexLayer = Tag("WTLy");
inline constexpr uint32_t kTagRefused = Tag("WTVc");
inline constexpr uint32_t kTagSrcThumb = Tag("SThu");
inline constexpr uint32_t kTagCmpThumb = Tag("CThu");

// -- Thumbnail formats -----------------------------------------------------------------------------------
inline constexpr uint32_t kThumbJpeg = Tag("JPEG");    // image I/O format 5
inline constexpr uint32_t kThumbBitmap = Tag("WBMP");  // image I/O format 2
inline constexpr uint32_t kFormatJpeg = 5;
inline constexpr uint32_t kFormatBitmap = 2;

// -- Record sizes --------------------------------------------------------------------------------------
inline constexpr uint32_t kSearchSize = 100;
inline constexpr uint32_t kSrcImageSize = 1624;
inline constexpr uint32_t kCadenteSize = 136;
inline constexpr uint32_t kCadenteSizeV1 = 132;
inline constexpr uint32_t kSrcPointSize = 124;
inline constexpr uint32_t kLayerSize = 408;
inline constexpr uint32_t kVectorSize = 560;
inline constexpr uint32_t kVectorSize548 = 548;
inline constexpr uint32_t kVectorSizeV1 = 412;
inline constexpr uint32_t kVertexSize = 88;
inline constexpr uint32_t kVertexSizeV1 = 32;
inline constexpr uint32_t kSplineExtraSize = 4;
inline constexpr uint32_t kHatchExtraSize = 92;  // + 4 per boundary vector
inline constexpr uint32_t kExtraMin = 5;         // bytes after the vertices: length word and block
inline constexpr uint32_t kExtraMax = 262144;
// The most boundary vectors a hatch's block can name.
inline constexpr uint32_t kMaxHatchBoundaries = (kExtraMax - 4 - kHatchExtraSize) / 4;
inline constexpr uint32_t kCmpCommonSize = 1616;
inline constexpr uint32_t kRectPartSize = 96;
inline constexpr uint32_t kMosaPartSize = 4;
inline constexpr uint32_t kCmpSizeCounted = 1628;  // what the "CImL" size word counts per element
inline constexpr uint32_t kRctfdPointSize = 112;
inline constexpr uint32_t kKnownMeasureSize = 112;
inline constexpr uint32_t kComputedMeasureSize = 116;
inline constexpr uint32_t kRotoTransSize = 308;
inline constexpr uint32_t kTolvexLayerSize = 556;
inline constexpr uint32_t kTolvexLayerSizeV1 = 540;
inline constexpr uint32_t kTarvelSize = 26768;
inline constexpr uint32_t kTarvelSizeV1 = 24;
inline constexpr uint32_t kTarvelSizeV2 = 284;
inline constexpr uint32_t kTarvelSetSize = 836;
inline constexpr uint32_t kThumbHeaderSize = 12;
inline constexpr uint32_t kEndSize = 20;

// -- Trailer of a project block appended to an image file ----------------------------------------------
inline constexpr uint32_t kTrailerSize = 40;
inline constexpr char kTrailerSignature[16] = "$_$ZEVEVURAV$_$";
inline constexpr char kTrailerBlockSignature[16] = "$_$DATABLOCK$_$";

// -- Limits --------------------------------------------------------------------------------------------
inline constexpr uint32_t kMaxSrcImages = 2000;
inline constexpr uint32_t kMaxCmpImages = 100000;
inline constexpr uint32_t kMaxCadenti = 2000;
inline constexpr uint32_t kMaxPoints = 16000;
inline constexpr uint32_t kMaxKnownMeasures = 2000;
inline constexpr uint32_t kMaxComputedMeasures = 5000;
inline constexpr uint32_t kMaxLayers = 1024;
inline constexpr uint32_t kMaxVectors = 5000000;
inline constexpr uint32_t kTolvexLayerElements = 7;
inline constexpr uint32_t kNoCmpImage = 0xFFFFFFFF;  // list header: the source image's own list

// Writes one record into zero-filled bytes. Text fields are cut to fit on a UTF-8 character boundary.
class TPutBytes {
 public:
  explicit TPutBytes(uint8_t* at) : at_(at) {}
  void U32(uint32_t v) { Put(v); }
  void I32(int32_t v) { Put(v); }
  void U16(uint16_t v) { Put(v); }
  void U8(uint8_t v) { Put(v); }
  void F64(double v) { Put(v); }
  void Point(const Fundal::T_POINT2D& p) { F64(p.x), F64(p.y); }
  void Skip(size_t n) { at_ += n; }
  // Bits [shift, shift + width) of `word` as a u32.
  void Bits(uint32_t word, uint32_t shift, uint32_t width) { U32((word >> shift) & ((1u << width) - 1)); }
  void Raw(const void* bytes, size_t n) {
    std::memcpy(at_, bytes, n);
    at_ += n;
  }
  template <size_t M>
  void Text(const char (&field)[M], size_t n) {
    PutText(field, M, n);
  }
  uint8_t* At() const { return at_; }

 private:
  template <class T>
  void Put(T v) {
    Fundal::PutLE(at_, v);
    at_ += sizeof(T);
  }
  void PutText(const char* field, size_t fieldSize, size_t n);

  uint8_t* at_;
};

// Reads one record whose bytes are all there. A text field takes at most N - 1 bytes up to its
// terminator; bytes that are no valid UTF-8 are read as Windows-1252, and the result is cut to fit the
// model's field on a character boundary.
class TGetBytes {
 public:
  explicit TGetBytes(const uint8_t* at) : at_(at) {}
  void U32(uint32_t& v) { Get(v); }
  void I32(int32_t& v) { Get(v); }
  void U16(uint16_t& v) { Get(v); }
  void U8(uint8_t& v) { Get(v); }
  void F64(double& v) { Get(v); }
  void Point(Fundal::T_POINT2D& p) { F64(p.x), F64(p.y); }
  void Skip(size_t n) { at_ += n; }
  void Bits(uint32_t& word, uint32_t shift, uint32_t width) {
    uint32_t v = 0;
    U32(v);
    const uint32_t mask = ((1u << width) - 1) << shift;
    word = (word & ~mask) | ((v << shift) & mask);
  }
  void Raw(void* bytes, size_t n) {
    std::memcpy(bytes, at_, n);
    at_ += n;
  }
  template <size_t M>
  void Text(char (&field)[M], size_t n) {
    GetText(field, M, n);
  }
  const uint8_t* At() const { return at_; }

 private:
  template <class T>
  void Get(T& v) {
    v = Fundal::GetLE<T>(at_);
    at_ += sizeof(T);
  }
  void GetText(char* field, size_t fieldSize, size_t n);

  const uint8_t* at_;
};

}  // namespace VantorLib::PrjFormat
