/*
 * Converts the fixed-size records of a project file to and from the model's structures: header,
 * trailer, images, list elements, acquisition settings, vectors and vertices. Most record layouts
 * are written once as a template that a writing or a reading cursor runs through, so the order of
 * the calls in it is the byte order of the file and both directions stay in step. The functions
 * take bare pointers and do not check their length, so the caller must supply whole records.
 * Vector records of older layouts are first widened to the current one, after which a single
 * reader serves them all.
 */
#include "VantorLib/VantorPrjRecords.h"

#include "Parlex/MessageText.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VantorLib::PrjFormat {

// -- Text fields ---------------------------------------------------------------------------------------

void TPutBytes::PutText(const char* field, size_t fieldSize, size_t n) {
  // The cut at n - 1 leaves room for a terminator, but neither it nor the padding is written here:
  // the bytes after the text keep what the buffer held, so the caller must hand in a zero-filled
  // record.
  const std::string_view text = CutOnCharBoundary(FieldText(field, fieldSize), n - 1);
  std::memcpy(at_, text.data(), text.size());
  at_ += n;
}

// The last byte of the field is never taken as text, so a field without a terminator still ends
// inside its n bytes.
void TGetBytes::GetText(char* field, size_t fieldSize, size_t n) {
  const std::string_view raw(reinterpret_cast<const char*>(at_),
                             ::strnlen(reinterpret_cast<const char*>(at_), n - 1));
  at_ += n;
  // Valid UTF-8, plain ASCII included, is taken as it stands; other bytes are converted as ANSI
  // text.
  if (Parlex::IsValidUtf8(raw)) {
    FillField(field, fieldSize, CutOnCharBoundary(raw, fieldSize - 1));
    return;
  }
  const std::string converted = Vcl::AnsiToUtf8(raw);
  // The cut comes after the conversion because one ANSI byte can become two or more in UTF-8, so a
  // text that fitted before may no longer fit.
  FillField(field, fieldSize, CutOnCharBoundary(converted, fieldSize - 1));
}

namespace {

// Each record once, for both cursors: IO is TPutBytes with a const record or TGetBytes with a
// mutable one.

template <class IO, class R>
void IoSearch(IO& io, R& p) {
  // The list order is the file order: one u32 and twelve doubles, 100 bytes in all. Reordering it
  // would change the format.
  io.U32(p.cycles);
  for (auto* v : {&p.focalMin, &p.focalMax, &p.reserved, &p.focalStep, &p.focalTol, &p.angleTol, &p.angleStep,
                  &p.omegaRange, &p.fiRange, &p.kappaRange, &p.windowFactor, &p.stepDivisor})
    io.F64(*v);
}

// File name and image information: 256 + 1348 bytes.
template <class IO, class R>
void IoImageBase(IO& io, R& image) {
  io.Text(image.fileName, 256);
  auto& info = image.info;
  io.Text(info.code, 80);
  io.Text(info.subject, 120);
  io.Text(info.description, 1024);
  io.Text(info.author, 80);
  io.U16(info.year), io.U16(info.month), io.U16(info.day);
  io.U8(info.hour), io.U8(info.minute), io.U8(info.second);
  // The texts, date and time of the information end at byte 1313 (1304 + 6 + 3); three filler
  // bytes bring the first double to 1316.
  io.Skip(3);
  io.F64(info.focalDist), io.F64(info.objDist);
  io.U32(info.kindMark);
  // The size of this member is part of the format: the information stands at 1336 bytes here and
  // must end at 1348.
  io.Raw(info.reserved, sizeof info.reserved);
}

// The older layout lacks the word for flag bit 2. Reading such a record with v2 set would run four
// bytes into what follows it.
template <class IO, class R>
void IoCadente(IO& io, R& c, bool v2) {
  io.U32(c.id);
  io.Text(c.code, 64);
  io.Point(c.p1), io.Point(c.p2);
  io.F64(c.angle), io.F64(c.length), io.F64(c.weight);
  io.Bits(c.flags, 0, 1), io.Bits(c.flags, 1, 1);
  if (v2) io.Bits(c.flags, 2, 1);
}

// Each Bits call takes a u32 of its own, so the two flags fill eight bytes here, whereas
// IoRctfdPoint packs three bits into one word.
template <class IO, class R>
void IoSrcPoint(IO& io, R& p) {
  io.U32(p.id);
  io.Text(p.code, 64);
  io.Point(p.photoPt);
  io.F64(p.objPt.x), io.F64(p.objPt.y), io.F64(p.objPt.z);
  io.F64(p.weight);
  io.Bits(p.flags, 0, 1), io.Bits(p.flags, 1, 1);
}

template <class IO, class R>
void IoRctfdPoint(IO& io, R& p) {
  io.U32(p.id);
  io.Text(p.code, 64);
  io.Point(p.photoPt);
  io.F64(p.objPt.x), io.F64(p.objPt.y), io.F64(p.objPt.z);
  // Bit 2 (carried) rides in the same word; a reader that takes bits 0 and 1 alone drops it.
  io.Bits(p.flags, 0, 3);
}

template <class IO, class R>
void IoMeasure(IO& io, R& m) {
  io.U32(m.id);
  io.Text(m.code, 64);
  io.Point(m.p1), io.Point(m.p2);
  io.F64(m.length);
  io.Bits(m.flags, 0, 1);
}

template <class IO, class R>
void IoLayer(IO& io, R& l) {
  io.U32(l.reserved);
  io.Text(l.name, 256);
  io.U32(l.flags), io.U32(l.color);
  io.Text(l.lineStyle, 128);
  io.F64(l.lineStyleScale);
  io.I32(l.lineWidth);
}

template <class IO, class R>
void IoTolvexLayer(IO& io, R& e) {
  io.U32(e.value);
  io.Text(e.name, 512);
  io.Text(e.code, 16);
  io.Bits(e.flags, 0, 1), io.Bits(e.flags, 1, 1);
  io.Text(e.shortText, 8);
  io.U32(e.tail[0]), io.U32(e.tail[1]);
}

// Every parameter slot is moved whatever paramCount says, which keeps the set at a fixed size;
// judging the count is left to the callers.
template <class IO, class R>
void IoTarvelSet(IO& io, R& set) {
  io.Text(set.name, 64);
  io.U32(set.paramCount);
  for (auto& param : set.params) io.U32(param.key), io.F64(param.value);
}

// Vector record offsets of the 560-byte layout.
constexpr size_t kVecTextLength = 92;
// 96: whether a font follows; the font block is read whole either way.
constexpr size_t kVecFont = 100;
// 256 for the face name, 4 for the height, 4 for the second value and eight flag words of 4 make
// 296, so the block ends where the vertex count starts, at 396.
constexpr size_t kVecFontBlock = 296;  // 100 to 395
constexpr size_t kVecVertexCount = 396;
constexpr size_t kVecLineStyle = 400;
// The line style at 400 takes 128 bytes and its scale 8, which gives 536. Four bytes of flags,
// four of filler and two doubles then end the record at 560.
constexpr size_t kVecFlags = 536;
constexpr uint32_t kVecFlagBits = 0x7;
constexpr uint32_t kFontHeightNegative = Pictal::kText2PTenthsOfDrawingUnits;  // flag bit 11

// The font's flag word as the record spreads it: (shift, width) per u32 from offset 364.
constexpr struct {
  // The entries cover bits 0 to 10. Bit 11 is absent because the record keeps it as the sign of
  // the height.
  uint32_t shift, width;
} kFontFields[] = {{0, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {9, 2}};

template <class IO, class R>
void IoFont(IO& io, R& font) {
  io.Text(font.faceName, 256);
  io.Skip(4);  // the height, signed by flag bit 11: done by the callers
  io.I32(font.secondValue);
  for (const auto& field : kFontFields) io.Bits(font.flags, field.shift, field.width);
}

}  // namespace

// The output values are filled in even when the answer is false, so a caller must test the answer
// before using them. A version above kFileVersion is refused, and a marker of zero is accepted.
bool GetFileHeader(const uint8_t* at, uint32_t& version, uint32_t& headerValue) {
  TGetBytes io(at);
  uint32_t marker = 0;
  io.U32(marker);
  const bool signature = std::memcmp(io.At(), kSignature, sizeof kSignature) == 0;
  io.Skip(sizeof kSignature);
  io.U32(version), io.U32(headerValue);
  return (marker == kMarker || marker == kMarkerOld || marker == 0) && signature && version >= kVersion1 &&
         version <= kFileVersion;
}

void PutTrailer(uint8_t* at, uint32_t start, uint32_t length) {
  TPutBytes io(at);
  io.Raw(kTrailerSignature, sizeof kTrailerSignature);
  io.Raw(kTrailerBlockSignature, sizeof kTrailerBlockSignature);
  io.U32(start), io.U32(length);
}

// Accepts a trailer only if block and trailer reach exactly to the end of the file: with fileSize
// 1000 and start 600, length must be 400 - kTrailerSize. The size test comes before the
// subtraction, which would otherwise wrap, and the sum is made in 64 bits so that a huge length
// cannot wrap into a match. On failure *start is left alone.
bool GetTrailer(const uint8_t* at, uint32_t fileSize, uint32_t* start) {
  TGetBytes io(at + 32);
  uint32_t offset = 0, length = 0;
  io.U32(offset), io.U32(length);
  const bool signatures =
      std::memcmp(at, kTrailerSignature, 16) == 0 && std::memcmp(at + 16, kTrailerBlockSignature, 16) == 0;
  if (!signatures || fileSize < kTrailerSize || offset >= fileSize - kTrailerSize ||
      uint64_t{fileSize} - offset != uint64_t{length} + kTrailerSize)
    return false;
  *start = offset;
  return true;
}

// -- Project and images ----------------------------------------------------------------------------------

void PutSearchParms(uint8_t* at, const VantorRctfISearchParms& parms) {
  TPutBytes io(at);
  IoSearch(io, parms);
}
void GetSearchParms(const uint8_t* at, VantorRctfISearchParms& parms) {
  TGetBytes io(at);
  IoSearch(io, parms);
  // The structure's size is not in the record, so it is set here from the structure compiled in.
  parms.size = sizeof parms;
}

void PutSrcImage(uint8_t* at, const VS_SRCIMAGE& image) {
  TPutBytes io(at);
  io.U32(image.image.id);
  IoImageBase(io, image.image);
  io.Point(image.opticalAxis);
}
void GetSrcImage(const uint8_t* at, VS_SRCIMAGE& image) {
  TGetBytes io(at);
  io.U32(image.image.id);
  IoImageBase(io, image.image);
  io.Point(image.opticalAxis);
}

void PutCmpCommon(uint8_t* at, const VS_CMPIMAGE& image) {
  TPutBytes io(at);
  io.U32(image.image.id), io.U32(image.srcImageId);
  IoImageBase(io, image.image);
  io.U32(image.kind);
}
// Leaves image.kind unset; the caller gets it from CmpKindOf.
void GetCmpCommon(const uint8_t* at, VS_CMPIMAGE& image) {
  TGetBytes io(at);
  io.U32(image.image.id), io.U32(image.srcImageId);
  IoImageBase(io, image.image);
}
// The kind is the last word PutCmpCommon writes, at offset 1612 (two identifiers, then 1604 bytes
// of name and information). A field added behind it would break this.
uint32_t CmpKindOf(const uint8_t* common) { return Fundal::GetLE<uint32_t>(common + kCmpCommonSize - 4); }

template <class IO, class R>
static void IoRectPart(IO& io, R& image) {
  io.F64(image.omega), io.F64(image.fi), io.F64(image.kappa), io.F64(image.focalDist);
  for (auto& corner : image.trapezium) io.Point(corner);
}
void PutRectPart(uint8_t* at, const VS_CMPIMAGE& image) {
  TPutBytes io(at);
  IoRectPart(io, image);
}
void GetRectPart(const uint8_t* at, VS_CMPIMAGE& image) {
  TGetBytes io(at);
  IoRectPart(io, image);
}

// -- List elements -------------------------------------------------------------------------------------

void PutCadente(uint8_t* at, const VantorSrcCadente& cadente) {
  TPutBytes io(at);
  // Writing uses the newer layout in every case; the older one exists for reading alone.
  IoCadente(io, cadente, true);
}
void GetCadente(const uint8_t* at, bool v2, VantorSrcCadente& cadente) {
  TGetBytes io(at);
  IoCadente(io, cadente, v2);
}
void PutSrcPoint(uint8_t* at, const VantorSrcGCPoint& point) {
  TPutBytes io(at);
  IoSrcPoint(io, point);
}
void GetSrcPoint(const uint8_t* at, VantorSrcGCPoint& point) {
  TGetBytes io(at);
  IoSrcPoint(io, point);
}
void PutRctfdPoint(uint8_t* at, const VantorRctfdGCPoint& point) {
  TPutBytes io(at);
  IoRctfdPoint(io, point);
}
void GetRctfdPoint(const uint8_t* at, VantorRctfdGCPoint& point) {
  TGetBytes io(at);
  IoRctfdPoint(io, point);
}
void PutMeasure(uint8_t* at, const VantorRctfdMeasure& measure) {
  TPutBytes io(at);
  IoMeasure(io, measure);
}
void GetMeasure(const uint8_t* at, VantorRctfdMeasure& measure) {
  TGetBytes io(at);
  IoMeasure(io, measure);
}
void PutLayer(uint8_t* at, const VantorLayerSettings& layer) {
  TPutBytes io(at);
  IoLayer(io, layer);
}
void GetLayer(const uint8_t* at, VantorLayerSettings& layer) {
  TGetBytes io(at);
  IoLayer(io, layer);
}
void PutTolvexLayer(uint8_t* at, const TolvexLayerEntry& entry) {
  TPutBytes io(at);
  IoTolvexLayer(io, entry);
}
void GetTolvexLayer(const uint8_t* at, TolvexLayerEntry& entry) {
  TGetBytes io(at);
  IoTolvexLayer(io, entry);
}

void PutTarvel(uint8_t* at, const VantorTarvelAcqSettings& settings) {
  TPutBytes io(at);
  io.U32(settings.profileCount), io.U32(settings.currentProfile);
  // Sets past the count are written as zero.
  for (uint32_t i = 0; i < kTarvelMaxProfiles; ++i) {
    if (i < settings.profileCount) {
      // Works on a copy, so that clearing the unused parameters does not touch the caller's
      // settings. With paramCount 3, slots 3 and up are written as zero instead of leftover
      // values. The std::min only bounds where the clearing starts.
      VantorTarvelProfile set = settings.profiles[i];
      for (uint32_t k = std::min(set.paramCount, kTarvelMaxParams); k < kTarvelMaxParams; ++k)
        set.params[k] = {};
      IoTarvelSet(io, set);
    } else {
      // kTarvelSetSize must equal what IoTarvelSet moves, or the record would change length with
      // the profile count.
      io.Skip(kTarvelSetSize);
    }
  }
}

bool GetTarvel(const uint8_t* at, VantorTarvelAcqSettings& settings) {
  TGetBytes io(at);
  // Reading goes into a copy of the current settings, which replaces them only after all counts
  // have passed. A refused record therefore changes nothing, and profiles past the count keep
  // their present values.
  VantorTarvelAcqSettings read = settings;
  io.U32(read.profileCount), io.U32(read.currentProfile);
  if (read.profileCount > kTarvelMaxProfiles) return false;
  for (uint32_t i = 0; i < read.profileCount; ++i) {
    VantorTarvelProfile set = {};
    IoTarvelSet(io, set);
    // Must precede the std::copy below, which trusts the count as an index into the fixed array.
    if (set.paramCount > kTarvelMaxParams) return false;
    // Only the parameters in use are taken; the rest keep the defaults.
    VantorTarvelProfile& kept = read.profiles[i];
    std::memcpy(kept.name, set.name, sizeof kept.name);
    kept.paramCount = set.paramCount;
    std::copy(set.params, set.params + set.paramCount, kept.params);
  }
  settings = read;
  return true;
}

// -- Vectors -------------------------------------------------------------------------------------------

void PutVectorRecord(uint8_t* at, const VS_VANTORVECTOR& vector, const TVectorCounts& counts) {
  TPutBytes io(at);
  io.I32(vector.kind.kind), io.I32(vector.kind.subKind);
  io.U32(vector.uniqueId), io.U32(vector.parentUniqueId);
  io.U32(vector.layer);
  io.Text(vector.code, 64);
  io.I32(vector.color), io.I32(vector.lineWidth);
  io.U32(counts.textLength);
  // Without a font nothing is written from offset 96 to 395. GetVectorRecord then finds no font
  // only if the buffer was zero beforehand.
  if (vector.font != nullptr) {
    const Pictal::GfxDrawTargetText2PFontSettings& font = *vector.font;
    io.U32(1);
    IoFont(io, font);
    // The magnitude is kept by the model and the sign by its flag; INT32_MIN has no magnitude.
    const int32_t magnitude = font.height == INT32_MIN ? INT32_MAX : std::abs(font.height);
    // A height of 120 with the flag set is stored as -120; GetVectorRecord turns that back into
    // 120 and the flag.
    Fundal::PutLE(at + kVecFont + 256, (font.flags & kFontHeightNegative) != 0 ? -magnitude : magnitude);
  }
  // The cursor is placed anew because its position depends on whether the font branch ran.
  io = TPutBytes(at + kVecVertexCount);
  io.U32(counts.vertexCount);
  io.Text(vector.lineStyle, 128);
  io.F64(vector.lineStyleScale);
  io.U32(vector.flags & kVecFlagBits);
  io.Skip(4);
  io.F64(vector.z), io.F64(vector.elevation);
}

VantorVectorKind VectorKindOf(const uint8_t* record) {
  return {Fundal::GetLE<int32_t>(record), Fundal::GetLE<int32_t>(record + 4)};
}

// Allocates nothing and does not set vector.code or vector.font: the text goes to `code`, the font
// to `font`, and the answer tells whether the record had one. Attaching them, and reading the text
// and vertices that `counts` announces, is up to the caller.
bool GetVectorRecord(const uint8_t* record, VS_VANTORVECTOR& vector, TVectorCounts& counts, char (&code)[64],
                     Pictal::GfxDrawTargetText2PFontSettings& font) {
  TGetBytes io(record);
  io.I32(vector.kind.kind), io.I32(vector.kind.subKind);
  io.U32(vector.uniqueId), io.U32(vector.parentUniqueId);
  io.U32(vector.layer);
  io.Text(code, 64);
  io.I32(vector.color), io.I32(vector.lineWidth);
  io.U32(counts.textLength);
  uint32_t fontPresent = 0;
  io.U32(fontPresent);
  // Reset even when no font follows, so an object reused from vector to vector carries nothing
  // over. The clear flags also let the sign test below set bit 11 alone.
  font = {};
  font.size = sizeof font;
  if (fontPresent != 0) {
    IoFont(io, font);
    const int32_t height = Fundal::GetLE<int32_t>(record + kVecFont + 256);
    if (height < 0) font.flags |= kFontHeightNegative;
    font.height = height == INT32_MIN ? INT32_MAX : std::abs(height);
  }
  io = TGetBytes(record + kVecVertexCount);
  io.U32(counts.vertexCount);
  io.Text(vector.lineStyle, 128);
  io.F64(vector.lineStyleScale);
  uint32_t flags = 0;
  io.U32(flags);
  // Bits above the lowest three are dropped, as they are on writing.
  vector.flags = flags & kVecFlagBits;
  io.Skip(4);
  io.F64(vector.z), io.F64(vector.elevation);
  return fontPresent != 0;
}

// Judges by content, using the offsets of the older layout, where 8 and 96 are the words
// WidenVectorRecord skips, 20 is the layer and 100 the text length. In the 560-byte layout offset
// 8 holds the unique id, so a record with id 7 fails at once. All seven tests must hold; the
// caller must supply at least 396 bytes.
bool Is548Layout(const uint8_t* record) {
  const auto u32 = [record](size_t offset) { return Fundal::GetLE<uint32_t>(record + offset); };
  return u32(8) == 0 && u32(20) < 64 && u32(96) == 0 && u32(100) < 256 && u32(368) == 0 && u32(384) == 0 &&
         u32(392) == 0;
}

// Rebuilds an older record in the 560-byte layout. The two buffers must not overlap, since the
// target is cleared first. That clearing also gives zero for what the old layout lacks, such as z
// and elevation.
void WidenVectorRecord(const uint8_t* old, bool has548, uint8_t* record) {
  std::memset(record, 0, kVectorSize);
  std::memcpy(record, old, 8);                         // kind, sub-kind
  std::memcpy(record + 8, old + 12, 12);               // unique id, parent, layer (a u32 at 8 is skipped)
  std::memcpy(record + 20, old + 24, 64 + 8);          // code, colour, width
  std::memcpy(record + kVecTextLength, old + 100, 8);  // text length, font present (a u32 at 96 skipped)
  // The font bytes are copied only when the old record says they are in use; otherwise the block
  // stays zero.
  if (Fundal::GetLE<uint32_t>(old + 104) != 0) std::memcpy(record + kVecFont, old + 108, kVecFontBlock);
  std::memcpy(record + kVecVertexCount, old + 408, 4);
  // In the old layout the flags come before the vertex count, at 404, and only bit 0 is taken
  // over.
  Fundal::PutLE(record + kVecFlags, Fundal::GetLE<uint32_t>(old + 404) & 1);
  if (has548) {
    // The longer of the two old layouts has the line style and its scale, 136 bytes, directly
    // behind the shorter one.
    std::memcpy(record + kVecLineStyle, old + kVectorSizeV1, 128 + 8);
  } else {
    // The style is copied without its terminator, which the cleared record already provides. A
    // scale of 1.0 must be set explicitly, as the clearing left 0.
    std::memcpy(record + kVecLineStyle, kLineStyleContinuous, std::strlen(kLineStyleContinuous));
    Fundal::PutLE(record + kVecLineStyle + 128, 1.0);
  }
}

template <class IO, class R>
static void IoVertexPoints(IO& io, R& v, bool v2) {
  io.Point(v.image);
  io.F64(v.world.x), io.F64(v.world.y);
  if (v2) io.F64(v.world.z);
}

// The three hatch words are written for hatches only; for other vectors those bytes of the record
// stay as the buffer had them, and GetVertices does not read them.
void PutVertex(uint8_t* at, const VS_VANTORVECTORVERTEX& vertex, bool hatch) {
  TPutBytes io(at);
  IoVertexPoints(io, vertex, true);
  if (hatch) io.U32(vertex.path), io.U32(vertex.secondValue), io.U32(vertex.segmentKind);
}

// `at` must hold vertices.size() records of the chosen size. The step depends on the version and
// not on `hatch`, so newer vertices take kVertexSize bytes even when their hatch words go unread.
void GetVertices(const uint8_t* at, bool v2, bool hatch, std::span<VS_VANTORVECTORVERTEX> vertices) {
  const size_t size = v2 ? kVertexSize : kVertexSizeV1;
  for (VS_VANTORVECTORVERTEX& vertex : vertices) {
    // Clearing first gives z and the hatch fields a value of zero where the layout or the kind of
    // vector does not supply them.
    vertex = {};
    TGetBytes io(at);
    at += size;
    IoVertexPoints(io, vertex, v2);
    if (!v2 || !hatch) continue;
    uint32_t second = 0, segment = 0;
    io.U32(vertex.path), io.U32(second), io.U32(segment);
    // The file has 32 bits for each of these two values and the model takes the low 16: 0x10002
    // would become 2.
    vertex.secondValue = uint16_t(second);
    vertex.segmentKind = uint16_t(segment);
  }
}

}  // namespace VantorLib::PrjFormat
