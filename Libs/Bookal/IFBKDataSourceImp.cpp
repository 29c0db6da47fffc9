/*
 * Serves one FBK field book on request: counts, settings, fonts, layers and colours come from the
 * decoded block, while points, stations, readings, entities, vertices and triangles are read from
 * the stream at each call. A record getter tests the block, then the index and the output record,
 * and hands over to ReadRecord, which works out the file offset, fetches the bytes through that
 * table's own reader and decodes them for the file's version. Other answers build on these: a
 * vertex may stand for a survey point, and circles, arcs, iso-curves, polygon areas and triangles
 * are put together from vertices or points, so coordinates are scaled once, at the lowest level.
 * Detach drops the readers, the stream and the block, after which the methods that need the file
 * answer kFailed.
 */
#include "Bookal/IFBKDataSourceImp.h"

#include "Bookal/FBKHelpers.h"
#include "Bookal/FBKSections.h"
#include "Bookal/TFBKInput.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace Bookal {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

namespace {

// A size-prefixed output record the caller made large enough; cleared after its size word.
template <class Record>
bool Prepare(Record* out) {
  // The size word is tested before anything is written, so a record that is refused stays
  // untouched. Callers run this before they read the file, so a read that fails later leaves a
  // cleared record and not the caller's old contents.
  if (out == nullptr || out->size < sizeof(Record)) return false;
  Fundal::DSStructInit(out);
  return true;
}

// The value is worked out before the null test in here, so a caller that takes it from block_ must
// test block_ first.
template <class Out>
int32_t Answer(Out* out, Out value) {
  if (out == nullptr) return kInvalidArg;
  *out = value;
  return kOk;
}

// Keeps the unset marker out of the scaler and the distance formulas. The zero can't be told from
// a real 0 afterwards, so presence has to be judged from the stored value.
double UnsetAsZero(double x) { return IsUnsetReal(x) ? 0.0 : x; }

// The line pattern of the line bits: 4, 8 and 12 under the mask 0x000C select 1, 2 and 8.
uint32_t LinePattern(uint16_t lineBits) {
  // Only bits 2 and 3 count: 0x010A leaves 8 under the mask and selects pattern 2, and a word with
  // both bits clear gives 0.
  switch (lineBits & 0x000C) {
  case 4: return 1;
  case 8: return 2;
  case 12: return 8;
  default: return 0;
  }
}

// For a word of 0x00D0 this gives 1, and LineBits4to6 gives 5.
uint32_t LineBit7(uint16_t lineBits) { return (lineBits >> 7) & 1; }
uint32_t LineBits4to6(uint16_t lineBits) { return (lineBits >> 4) & 7; }
// Bits 8 and 1 of the line bits are stored inverted.
uint32_t InvertedLineFlags(uint16_t lineBits) {
  // A word of 0 therefore sets both flags, and 0x0102 sets neither.
  return ((lineBits & 0x0100) == 0 ? kCADLineBit8Clear : 0) | ((lineBits & 0x0002) == 0 ? kCADLineBit1Clear : 0);
}

// A view size in pixels worked out from a size in drawing units: the value must be a finite number
// inside the 32-bit range, else it counts as 0; then anything below 10 (as an unsigned number) is 10.
int32_t DerivedViewSize(double units, double unitsPerPixel) {
  // The factor 1.1 adds a tenth as margin and the fraction is dropped: 505 units at 2 units per
  // pixel give 277.75, so 277.
  const double size = std::trunc(1.1 * units / unitsPerPixel);
  // Tested before the cast, because converting a NaN or a number outside the 32-bit range to
  // int32_t is undefined.
  const bool fits =
      std::isfinite(size) && size >= std::numeric_limits<int32_t>::min() && size <= std::numeric_limits<int32_t>::max();
  const int32_t pixels = fits ? static_cast<int32_t>(size) : 0;
  return static_cast<uint32_t>(pixels) < 10 ? 10 : pixels;
}

} // namespace

// No reader is opened here; InputAt creates each one when it is first needed, either by Reserve or
// by a record read.
IFBKDataSourceImp::IFBKDataSourceImp(Streamel::IFIOIStream* stream, const TFBKBasicDataInfo* block)
    : stream_(stream), block_(block) {}

IFBKDataSourceImp::~IFBKDataSourceImp() = default;

int32_t IFBKDataSourceImp::Reserve() {
  // Creates the reader of each table in advance and lets it reserve, stopping at the first one
  // that fails. The offset 0 has no lasting effect, since ReadRecord moves the reader before each
  // read.
  if (stream_ == nullptr || block_ == nullptr) return kFailed;
  for (uint32_t t = 0; t < kTableCount; ++t) {
    if (const int32_t code = InputAt(static_cast<TTable>(t), 0).Reserve(); code != kOk) return code;
  }
  return kOk;
}

void IFBKDataSourceImp::Detach() {
  // The readers were built over the stream, so they go before the pointer to it is cleared. A null
  // block_ is the mark of a detached source that the other methods test; the scaler is kept.
  for (std::optional<Streamel::TBlockInput<>>& table : tables_) table.reset();
  stream_ = nullptr;
  block_ = nullptr;
}

// -- Scaler and file -----------------------------------------------------------------------------------

int32_t IFBKDataSourceImp::GetScaler(IFBKScaler** out) { return HandOut(scaler_, out); }

// Needs no block, so it works on a detached source too. No scaled coordinate is cached, so the new
// scaler applies from the next read on.
int32_t IFBKDataSourceImp::SetScaler(IFBKScaler* scaler) {
  scaler_ = Fundal::TRefPtr<IFBKScaler>(scaler);
  return kOk;
}

int32_t IFBKDataSourceImp::GetFileVersion(uint32_t* out) {
  // The block is tested before the arguments, so a detached source answers kFailed even for a null
  // output.
  if (block_ == nullptr) return kFailed;
  return Answer(out, block_->version);
}

int32_t IFBKDataSourceImp::GetIsCoordOrderXY() {
  if (block_ == nullptr) return kFailed;
  return block_->prefs.coordOrder == 0 ? kOk : kNo;
}

int32_t IFBKDataSourceImp::GetCoordName(uint32_t which, char* buffer, uint32_t* length) {
  if (block_ == nullptr) return kFailed;
  if (which > 2 || (buffer == nullptr && length == nullptr)) return kInvalidArg;
  const char* name = block_->prefs.coordNames[which];
  if (buffer != nullptr) std::strcpy(buffer, name);
  // The length leaves out the terminating zero that is copied into the buffer, so a caller sizing
  // a buffer by it needs one byte more.
  if (length != nullptr) *length = static_cast<uint32_t>(std::strlen(name));
  return kOk;
}

int32_t IFBKDataSourceImp::GetLinearDecimals(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer<uint32_t>(out, block_->prefs.lengthDecimals);
}

int32_t IFBKDataSourceImp::GetAngularDecimals(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer<uint32_t>(out, block_->prefs.angleDecimals);
}

int32_t IFBKDataSourceImp::GetAngularHalfDecimalOn() {
  if (block_ == nullptr) return kFailed;
  return block_->prefs.halfDecimal != 0 ? kOk : kNo;
}

// -- Fonts, colours, layers ------------------------------------------------------------------------------

int32_t IFBKDataSourceImp::GetNumFonts(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer(out, block_->fontCount);
}

int32_t IFBKDataSourceImp::GetFontDef(uint32_t index, Win32::LOGFONTA* out) {
  if (block_ == nullptr) return kFailed;
  if (index >= block_->fontCount) return kInvalidArg;
  return Answer(out, block_->fonts[index]);
}

int32_t IFBKDataSourceImp::MapColorToRGB(uint8_t colourCode, uint32_t layer, uint32_t* rgb) {
  if (block_ == nullptr) return kFailed;
  if (rgb == nullptr) return kInvalidArg;
  const TFBKColourTable& table = block_->colourTable;
  uint32_t code = colourCode;
  bool inPalette = false;
  if (block_->version >= 1057) {
    // The layer's colour replaces the code before the palette test, as it may itself lie outside
    // the palette. With code 255 on a layer of colour 12, entry 12 is used if the highest code is
    // at least 12. With a layer index out of range the code stays 255 and ends at entry 0.
    if (code >= kFBKPaletteSize && layer < block_->layers.count) code = block_->layers.layers[layer].colour;
    // Codes 254 and 255 are no palette entries, whatever the highest code claims.
    inPalette = code < kFBKPaletteSize && code <= table.highest;
  } else {
    // Before 1057 the layer plays no part and only codes 0 to 7 have an entry: 7 gives entry 7, 8
    // gives entry 0.
    inPalette = code < 8;
  }
  *rgb = table.colours[inPalette ? code : 0];
  return kOk;
}

int32_t IFBKDataSourceImp::GetNumLayers(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer(out, block_->layers.count);
}

int32_t IFBKDataSourceImp::GetLayerDef(uint32_t index, TLTLayerDef* out) {
  if (block_ == nullptr) return kFailed;
  // The index is tested first, so a wrong index leaves the caller's record as it was, while a good
  // one has it cleared.
  if (index >= block_->layers.count || !Prepare(out)) return kInvalidArg;
  const TFBKLayer& layer = block_->layers.layers[index];
  CopyText(out->name, sizeof out->name, layer.name);
  // The marker for no colour is handed out as -1, so a client need not know the stored code.
  out->colour = layer.colour == kFBKNoColour ? -1 : layer.colour;
  out->lineType = layer.lineType;
  out->flags = (layer.flagA != 0 ? kLTLayerFlagA : 0) | (layer.flagB != 0 ? kLTLayerFlagB : 0);
  return kOk;
}

int32_t IFBKDataSourceImp::GetBBox(Fundal::T_RECT3D) { return kNotImplemented; }

int32_t IFBKDataSourceImp::GetPreferences(TPreferences* out) {
  if (block_ == nullptr) return kFailed;
  if (!Prepare(out)) return kInvalidArg;
  const TFBKPreferences& prefs = block_->prefs;
  // This copy and the one of the coordinate names take their length from the output field, so the
  // stored arrays must be at least that large if either record changes.
  std::memcpy(out->notes, block_->notes, sizeof out->notes);
  out->angleCode = prefs.angleCode;
  std::memcpy(out->coordNames, prefs.coordNames, sizeof out->coordNames);
  // Stored the other way round: 0 means X, Y and comes out as 1, in line with GetIsCoordOrderXY.
  out->coordOrderXY = prefs.coordOrder == 0 ? 1 : 0;
  out->flag23 = prefs.flag23;
  out->flag24 = prefs.flag24;
  out->real25 = prefs.real25;
  out->real35 = prefs.real35;
  out->readingLayout = prefs.readingLayout;
  out->part2Real = prefs.part2Real;
  out->part2Byte10 = prefs.part2Byte10;
  out->part2Byte11 = prefs.part2Byte11;
  out->lengthDecimals = prefs.lengthDecimals;
  out->angleDecimals = prefs.angleDecimals;
  out->halfDecimal = prefs.halfDecimal;
  for (uint32_t i = 0; i < 4; ++i) out->instrumentErrors[i] = prefs.instrumentErrors[i];
  return kOk;
}

// -- Survey -----------------------------------------------------------------------------------------------

Streamel::TBlockInput<>& IFBKDataSourceImp::InputAt(TTable which, uint32_t at) {
  // Each reader spans the file as loaded: a record the file still holds reads, whatever happened to the
  // bytes after it.
  std::optional<Streamel::TBlockInput<>>& input = tables_[which];
  if (!input) {
    // Each table has a reader with a position of its own, so looking up a survey point in the
    // middle of a run of vertices does not move the vertex reader. It starts at 0, which makes the
    // offsets given to MoveTo absolute file offsets.
    input.emplace(*stream_, 0, block_->fileSize, TFBKInput::kBlockSize, Streamel::TShortStream::kAtTheBytes);
  } else if (input->Error() != kOk) {
    input->Restart(0, block_->fileSize); // the next try after a failure
  }
  input->MoveTo(at);
  return *input;
}

template <class Record>
int32_t IFBKDataSourceImp::ReadRecord(TTable which, uint32_t index, Record& record,
                                      TFBKExtent (*describe)(TFBKRecord&, Record&, uint32_t)) {
  // The order must be that of the TTable enumerators, because the same value picks the offset here
  // and the reader in tables_.
  static constexpr int64_t TFBKBasicDataInfo::*kTables[kTableCount] = {
      &TFBKBasicDataInfo::pointTable,  &TFBKBasicDataInfo::stationTable, &TFBKBasicDataInfo::readingTable,
      &TFBKBasicDataInfo::entityTable, &TFBKBasicDataInfo::vertexTable,  &TFBKBasicDataInfo::triangleTable};
  const int64_t table = block_->*kTables[which];
  const uint32_t version = block_->version;
  // The record size depends on the file version. It comes from the same describe function that
  // decodes the bytes below, so size and decoding can't drift apart when a field is added.
  const TFBKExtent extent = ExtentOf(describe, version);
  // Worked out in 64 bits, so a large index can't wrap round to a wrong place. With a table at
  // 1000 and records of 40 bytes, index 3 lies at 1000 + 3 x 40 = 1120.
  const uint64_t at = static_cast<uint64_t>(table) + uint64_t{index} * extent.Size();
  // A negative table offset has no place in the file, and the reader takes 32-bit positions, so
  // both cases end here before the cast further down.
  if (table < 0 || at > std::numeric_limits<uint32_t>::max()) return kFailed;
  // One buffer serves all tables and takes its size from the entity header record. A record that
  // grows beyond that trips the assert and needs a larger buffer.
  uint8_t bytes[kEntityHeaderRecordSize];
  ORTIVEX_ASSERT(extent.Size() <= sizeof bytes);
  Streamel::TBlockInput<>& input = InputAt(which, static_cast<uint32_t>(at));
  if (const int32_t code = input.Read(bytes, extent.Size()); code != kOk) return code;
  TFBKRecord io = TFBKRecord::Loading(bytes, extent);
  describe(io, record, version);
  return kOk;
}

void IFBKDataSourceImp::Scale(T_POINT3D* p) {
  // The point is changed in place, so a scaler must accept the same address as input and output.
  // Without a scaler the stored coordinates go out unchanged.
  if (scaler_) scaler_->ScalePt3D(p, p);
}

int32_t IFBKDataSourceImp::GetFBNumPoints(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer(out, block_->pointCount);
}

int32_t IFBKDataSourceImp::GetFBPoint(uint32_t index, TFBPointData* out) {
  if (block_ == nullptr) return kFailed;
  if (index >= block_->pointCount || !Prepare(out)) return kInvalidArg;
  FBKPOINT point{};
  if (const int32_t code = ReadRecord(kPointTable, index, point, DescribePoint); code != kOk) return code;
  CopyText(out->name, sizeof out->name, point.name);
  CopyText(out->description, sizeof out->description, point.description);
  CopyText(out->remark, sizeof out->remark, point.remark);
  // A coordinate counts as present only if its flag is set and its value is real. X and Y share
  // one flag, so one unset value makes the pair absent.
  const bool xyPresent = point.xyPresent != 0 && !IsUnsetReal(point.x) && !IsUnsetReal(point.y);
  const bool zPresent = point.zPresent != 0 && !IsUnsetReal(point.z);
  uint32_t flags = point.pointFlag != 0 ? kFBPointFlag : 0;
  // Bit 1 is reported when it is clear. The variant byte counts only when bit 0 is set; otherwise
  // neither variant flag is given.
  if ((point.bitField & 2) == 0) flags |= kFBPointStoredBit1Clear;
  if ((point.bitField & 1) != 0) flags |= point.variant != 0 ? kFBPointVariantB : kFBPointVariantA;
  if (xyPresent) flags |= kFBPointXYPresent;
  if (zPresent) flags |= kFBPointZPresent;
  out->flags = flags;
  // Unset values become 0 only after the flags have been worked out. The zeros pass through the
  // scaler as well, so a missing coordinate may come out as something else than 0; clients must go
  // by the flags.
  T_POINT3D p{UnsetAsZero(point.x), UnsetAsZero(point.y), UnsetAsZero(point.z)};
  Scale(&p);
  out->x = p.x;
  out->y = p.y;
  out->z = p.z;
  out->attribute1 = point.attribute1;
  out->attribute2 = point.attribute2;
  out->attribute3 = point.attribute3;
  return kOk;
}

int32_t IFBKDataSourceImp::GetFBNumStations(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer(out, block_->stationCount);
}

int32_t IFBKDataSourceImp::GetFBStation(uint32_t index, TFBStationData* out) {
  if (block_ == nullptr) return kFailed;
  if (index >= block_->stationCount || !Prepare(out)) return kInvalidArg;
  FBKSTATION station{};
  if (const int32_t code = ReadRecord(kStationTable, index, station, DescribeStation); code != kOk) {
    return code;
  }
  // Point numbers are stored 1-based, so 7 becomes index 6. The range is tested by GetFBPoint when
  // the index is used.
  out->pointIndex = station.pointNumber - 1;
  out->value = station.value;
  out->readingCount = station.readingCount;
  return kOk;
}

int32_t IFBKDataSourceImp::GetFBNumReadings(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer(out, block_->readingCount);
}

int32_t IFBKDataSourceImp::GetFBIndicesByRdIndex(uint32_t reading, uint32_t* station, uint32_t* readingInStation) {
  if (block_ == nullptr) return kFailed;
  if (reading >= block_->readingCount || (station == nullptr && readingInStation == nullptr)) return kInvalidArg;
  // Walks the stations and takes off the readings of each one passed. With counts 3, 0 and 4,
  // reading 3 drops to 0 after the first station, skips the empty second one and ends as reading 0
  // of station 2.
  for (uint32_t s = 0; s < block_->stationCount; ++s) {
    const uint32_t count = block_->stationReadings[s];
    if (reading < count) {
      if (station != nullptr) *station = s;
      if (readingInStation != nullptr) *readingInStation = reading;
      return kOk;
    }
    reading -= count;
  }
  // Reached only if the counts of the stations add up to less than the total number of readings.
  return kInvalidArg;
}

int32_t IFBKDataSourceImp::GetFBReadingEx(uint32_t reading, TFBReadingData* out) {
  if (block_ == nullptr) return kFailed;
  if (reading >= block_->readingCount || !Prepare(out)) return kInvalidArg;
  FBKREADING stored{};
  if (const int32_t code = ReadRecord(kReadingTable, reading, stored, DescribeReading); code != kOk) {
    return code;
  }
  out->pointIndex = stored.pointNumber - 1;
  std::memcpy(out->values, stored.values, sizeof out->values);
  // For layouts above 1 these two values are cleared, whatever the record holds in their place.
  if (block_->prefs.readingLayout > 1) out->values[4] = out->values[5] = 0.0;
  return kOk;
}

int32_t IFBKDataSourceImp::GetFBReading(uint32_t station, uint32_t j, TFBReadingData* out) {
  if (block_ == nullptr) return kFailed;
  // The station must be tested first, as it then indexes the array of counts.
  if (station >= block_->stationCount || j >= block_->stationReadings[station]) return kInvalidArg;
  // The reverse of GetFBIndicesByRdIndex: with counts 3, 0 and 4, reading 1 of station 2 is global
  // reading 3 + 0 + 1 = 4. The output record is tested by GetFBReadingEx.
  uint32_t global = j;
  for (uint32_t s = 0; s < station; ++s) global += block_->stationReadings[s];
  return GetFBReadingEx(global, out);
}

// -- CAD drawing ------------------------------------------------------------------------------------------

int32_t IFBKDataSourceImp::GetCADViewportSettings(TCADVPSettingsData* out) {
  if (block_ == nullptr) return kFailed;
  if (!Prepare(out)) return kInvalidArg;
  // Comes after Prepare, so a caller that gets kNo holds a cleared record.
  if (!block_->hasCadWindow) return kNo;
  const FBKCADINQSETTINGS_V1034& view = block_->view;
  out->valueA = view.valueA;
  out->valueB = view.valueB;
  out->valueC = view.valueC;
  out->valueD = view.valueD;
  out->widthPx = view.widthPx;
  out->heightPx = view.heightPx;
  std::memcpy(out->reals1to6, view.reals, sizeof out->reals1to6);
  // The output fields count the reals from 1 and the array from 0, so elements 6 and 7 are the
  // seventh and eighth, and the ninth starts at element 8.
  out->unitsPerPixelX = view.reals[6];
  out->unitsPerPixelY = view.reals[7];
  std::memcpy(out->reals9to14, view.reals + 8, sizeof out->reals9to14);
  out->flags = view.flag != 0 ? kCADVPViewFlag : 0;
  out->real15 = view.real15;
  out->flag2 = view.flag2;
  // A missing scale is taken from the other axis: 0 and 2.5 become 2.5 and 2.5. If both are
  // missing, both become 10. This has to come before the view size below, which divides by these
  // values.
  if (out->unitsPerPixelX == 0) {
    out->unitsPerPixelX = out->unitsPerPixelY;
  } else if (out->unitsPerPixelY == 0) {
    out->unitsPerPixelY = out->unitsPerPixelX;
  }
  if (out->unitsPerPixelX == 0 && out->unitsPerPixelY == 0) out->unitsPerPixelX = out->unitsPerPixelY = 10.0;
  // If one side is missing, both are worked out again, so a stored width is not paired with a
  // derived height.
  if (out->widthPx == 0 || out->heightPx == 0) {
    out->widthPx = DerivedViewSize(out->reals1to6[3], out->unitsPerPixelX);
    out->heightPx = DerivedViewSize(out->reals1to6[4], out->unitsPerPixelY);
  }
  return kOk;
}

int32_t IFBKDataSourceImp::ConvertMicronToMeters(const T_POINT2D* in, T_POINT2D* out) {
  if (block_ == nullptr) return kFailed;
  if (in == nullptr || out == nullptr) return kInvalidArg;
  auto settings = SizedRecord<TCADVPSettingsData>();
  if (GetCADViewportSettings(&settings) != kOk) return kFailed;
  // The first of the reals is the drawing scale factor: at 500, an input of 2000 gives 2000 x 1e-6
  // x 500 = 1. The result is built before it is stored, so in and out may be the same point.
  const double factor = 1e-6 * settings.reals1to6[0];
  *out = T_POINT2D{in->x * factor, in->y * factor};
  return kOk;
}

int32_t IFBKDataSourceImp::GetCADNumEntities(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer(out, block_->entityCount);
}

int32_t IFBKDataSourceImp::ReadEntityHeader(uint32_t index, FBKCADENTITYHEADER& header) {
  // Callers pass a header they have not filled, so it is cleared before the record is decoded into
  // it.
  header = FBKCADENTITYHEADER{};
  if (const int32_t code = ReadRecord(kEntityTable, index, header, DescribeEntityHeader); code != kOk) {
    return code;
  }
  // A line with more than two vertices is treated as a polyline. Doing it here keeps the header,
  // the entity data and the 3D checks agreed on the kind; it also means that an entity named ACL
  // with three vertices is a polyline and no arrow.
  if (header.kind == 0 && header.vertexCount > 2) header.kind = 1;
  return kOk;
}

uint32_t IFBKDataSourceImp::FirstVertexIndex(const FBKCADENTITYHEADER& header) {
  // Stored 1-based, and 0 is taken as index 0, because subtracting 1 from it would wrap round.
  return header.first == 0 ? 0 : header.first - 1;
}

int32_t IFBKDataSourceImp::ColourCode(uint8_t stored) const {
  // Which code stands for no colour depends on the file version, so it must not be compared with a
  // fixed value. The result is signed to leave room for -1.
  return stored == NoColourCode(block_->version) ? -1 : stored;
}

int32_t IFBKDataSourceImp::GetCADEntityHeader(uint32_t index, TCADEntityHdrData* out) {
  if (block_ == nullptr) return kFailed;
  if (index >= block_->entityCount || !Prepare(out)) return kInvalidArg;
  FBKCADENTITYHEADER header;
  if (const int32_t code = ReadEntityHeader(index, header); code != kOk) return code;
  // The decoded kind, not the stored one: it also depends on the name, and the other methods
  // compare against it.
  out->kind = DecodeEntityType(header);
  out->layer = header.layer;
  out->vertexCount = header.vertexCount;
  out->firstVertex = FirstVertexIndex(header);
  CopyText(out->name, sizeof out->name, header.name);
  CopyText(out->description, sizeof out->description, header.description);
  out->colour = ColourCode(header.colour);
  out->font = block_->fontMap[header.font];
  out->headerValues[0] = header.headerValue1;
  out->headerValues[1] = header.headerValue2;
  out->headerValues[2] = header.headerValue3;
  out->headerValues[3] = header.headerValue4;
  out->headerValues[4] = header.headerValue5;
  out->headerValues[5] = header.headerValue6;
  out->headerValues[6] = header.headerValue7;
  return kOk;
}

int32_t IFBKDataSourceImp::GetCADEntityData(uint32_t index, TCADGenericEntityData* out) {
  if (block_ == nullptr) return kFailed;
  if (index >= block_->entityCount || !Prepare(out)) return kInvalidArg;
  FBKCADENTITYHEADER header;
  if (const int32_t code = ReadEntityHeader(index, header); code != kOk) return code;
  // Each decoder fills the member of its own kind, so a client has to read the member that matches
  // the kind given by GetCADEntityHeader.
  switch (DecodeEntityType(header)) {
  case kFBKEntityPoint: return DecodePointData(header, out);
  case kFBKEntityLine: return DecodeLineData(header, out);
  case kFBKEntityPolyline: return DecodePolylineData(header, out);
  case kFBKEntityPolygon: return DecodePolygonData(header, out);
  case kFBKEntityCircle: return DecodeCircleData(header, out);
  case kFBKEntityArc: return DecodeArcData(header, out);
  case kFBKEntityText: return DecodeTextData(header, out);
  case kFBKEntityIsoCurve: return DecodeIsoCurveData(header, out);
  case kFBKEntityArrow: return DecodeAclArrowData(header, out);
  default: return kFailed;
  }
}

int32_t IFBKDataSourceImp::GetCADEntityVertexEx(uint32_t vertex, TCADEntityVtxData* out) {
  if (block_ == nullptr) return kFailed;
  if (vertex >= block_->vertexCount || !Prepare(out)) return kInvalidArg;
  FBKCADENTITYVERTEX stored{};
  if (const int32_t code = ReadRecord(kVertexTable, vertex, stored, DescribeVertex); code != kOk) return code;
  out->colour = ColourCode(stored.colour);
  // Point number 0 marks a vertex with coordinates of its own; any other number refers to a survey
  // point, whose coordinates are used instead.
  if (stored.pointNumber == 0) {
    uint32_t flags = kCADVertexOwnCoords;
    if (!IsUnsetReal(stored.x) && !IsUnsetReal(stored.y)) flags |= kCADVertexXYPresent;
    if (!IsUnsetReal(stored.z)) flags |= kCADVertexZPresent;
    T_POINT3D p{UnsetAsZero(stored.x), UnsetAsZero(stored.y), UnsetAsZero(stored.z)};
    Scale(&p);
    out->flags = flags;
    out->pointIndex = -1;
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
    return kOk;
  }
  // GetFBPoint has already scaled these coordinates, so they are not scaled again here. A point
  // number beyond the survey points makes the vertex answer the kInvalidArg of GetFBPoint.
  auto point = SizedRecord<TFBPointData>();
  if (const int32_t code = GetFBPoint(stored.pointNumber - 1, &point); code != kOk) return code;
  out->flags = ((point.flags & kFBPointXYPresent) != 0 ? kCADVertexXYPresent : 0) |
               ((point.flags & kFBPointZPresent) != 0 ? kCADVertexZPresent : 0);
  out->pointIndex = static_cast<int32_t>(stored.pointNumber - 1);
  out->x = point.x;
  out->y = point.y;
  out->z = point.z;
  return kOk;
}

int32_t IFBKDataSourceImp::GetCADEntityVertex(uint32_t entity, uint32_t j, TCADEntityVtxData* out) {
  if (block_ == nullptr) return kFailed;
  // The header is read again at each call. Code that runs over a whole entity does better to read
  // it once and use firstVertex with GetCADEntityVertexEx, as the methods below do.
  auto header = SizedRecord<TCADEntityHdrData>();
  if (const int32_t code = GetCADEntityHeader(entity, &header); code != kOk) return code;
  if (j >= header.vertexCount) return kInvalidArg;
  return GetCADEntityVertexEx(header.firstVertex + j, out);
}

int32_t IFBKDataSourceImp::CheckHas3DVertices(uint32_t entity, uint32_t kind) {
  if (block_ == nullptr) return kFailed;
  auto header = SizedRecord<TCADEntityHdrData>();
  if (const int32_t code = GetCADEntityHeader(entity, &header); code != kOk) return code;
  // The decoded kind is compared, so an iso-curve stored as a polyline or polygon answers kFailed.
  if (header.kind != kind) return kFailed;
  if (header.vertexCount == 0) return kOk;
  for (uint32_t j = 0; j < header.vertexCount; ++j) {
    TCADEntityVtxData vertex{};
    vertex.size = sizeof vertex;
    if (const int32_t code = GetCADEntityVertexEx(header.firstVertex + j, &vertex); code != kOk) return code;
    // One vertex with a height is enough and ends the search. The limit applies to Z after
    // scaling.
    if ((vertex.flags & kCADVertexZPresent) != 0 && std::fabs(vertex.z) > 1e-10) return kOk;
  }
  return kNo;
}

int32_t IFBKDataSourceImp::CheckPolylineHas3DVertices(uint32_t entity) {
  return CheckHas3DVertices(entity, kFBKEntityPolyline);
}

int32_t IFBKDataSourceImp::CheckPolygonHas3DVertices(uint32_t entity) {
  return CheckHas3DVertices(entity, kFBKEntityPolygon);
}

int32_t IFBKDataSourceImp::CalcPolygonCentroidAndArea(uint32_t entity, T_POINT2D* centroid, double* area) {
  if (block_ == nullptr) return kFailed;
  if (centroid == nullptr && area == nullptr) return kInvalidArg;
  auto header = SizedRecord<TCADEntityHdrData>();
  if (const int32_t code = GetCADEntityHeader(entity, &header); code != kOk) return code;
  if (header.kind != kFBKEntityPolygon) return kFailed;
  double a = 0, sx = 0, sy = 0;
  // Starts as the last vertex, so the first pass of the loop covers the closing edge and the file
  // need not repeat the first vertex. The count is tested because 0 - 1 would wrap round.
  auto previous = SizedRecord<TCADEntityVtxData>();
  if (header.vertexCount > 0) {
    const int32_t code = GetCADEntityVertexEx(header.firstVertex + header.vertexCount - 1, &previous);
    if (code != kOk) return code;
  }
  for (uint32_t j = 0; j < header.vertexCount; ++j) {
    TCADEntityVtxData current{};
    current.size = sizeof current;
    if (const int32_t code = GetCADEntityVertexEx(header.firstVertex + j, &current); code != kOk) return code;
    // The cross product of an edge's end points is twice the signed area of its triangle with the
    // origin. For the square (0,0), (2,0), (2,2), (0,2) the edges give 0, 0, 4 and 4, so a = 8 and
    // the area is 4; sx and sy both reach 24, and 24 / (3 x 8) puts the centroid at (1,1).
    const double c = previous.x * current.y - current.x * previous.y;
    a += c;
    sx += c * (previous.x + current.x);
    sy += c * (previous.y + current.y);
    previous = current;
  }
  if (area != nullptr) *area = a / 2;
  // As a is twice the area, 3a is the usual divisor of six times the area. An area of 0, as with
  // no vertices or all on one line, would divide by zero and gives the origin instead.
  if (centroid != nullptr) *centroid = a == 0 ? T_POINT2D{0, 0} : T_POINT2D{sx / (3 * a), sy / (3 * a)};
  return kOk;
}

// -- TIN --------------------------------------------------------------------------------------------------

int32_t IFBKDataSourceImp::CheckHasTIN() {
  if (block_ == nullptr) return kFailed;
  return block_->triangleCount > 0 ? kOk : kNo;
}

int32_t IFBKDataSourceImp::GetTINNumTriangles(uint32_t* out) {
  if (block_ == nullptr) return kFailed;
  return Answer(out, block_->triangleCount);
}

int32_t IFBKDataSourceImp::GetTINSettings(TTINSettingsData* out) {
  if (block_ == nullptr) return kFailed;
  if (!Prepare(out)) return kInvalidArg;
  const TFBKTinHeader& tin = block_->tin;
  out->triangleCount = block_->triangleCount;
  out->flags = (tin.flag3 != 0 ? kTINFlag3 : 0) | (tin.flag1 != 0 ? kTINFlag1 : 0) | (tin.flag2 != 0 ? kTINFlag2 : 0);
  CopyText(out->name, sizeof out->name, tin.name);
  // The stored byte is one higher than the number, so a stored 0 comes out as -1.
  out->number = static_cast<int32_t>(tin.numberByte) - 1;
  out->value = tin.value;
  // The stored direction counts only if the file has window settings and its version has the
  // window part. Otherwise the default is a unit vector of about (0.7071, -0.7071, -6e-17).
  if (block_->hasCadWindow && HasWindowPart(block_->version)) {
    std::memcpy(out->direction, block_->tinDirection, sizeof out->direction);
  } else {
    // Kept as the format defines it: the z of the default is -cos(pi/2), a tiny non-zero number.
    const double x = std::cos(std::numbers::pi / 4), y = -std::sin(std::numbers::pi / 4);
    const double z = -std::cos(std::numbers::pi / 2);
    const double length = std::sqrt(x * x + y * y + z * z);
    out->direction[0] = x / length;
    out->direction[1] = y / length;
    out->direction[2] = z / length;
  }
  return kOk;
}

int32_t IFBKDataSourceImp::GetTINTriangle(uint32_t index, TTINTrgData* out) {
  if (block_ == nullptr) return kFailed;
  if (index >= block_->triangleCount || !Prepare(out)) return kInvalidArg;
  FBKTINTRIANGLE triangle{};
  if (const int32_t code = ReadRecord(kTriangleTable, index, triangle, DescribeTriangle); code != kOk) {
    return code;
  }
  for (uint32_t i = 0; i < 3; ++i) {
    // Corners are stored as 1-based point numbers, so 12 becomes index 11. The coordinates come
    // from GetFBPoint and are scaled there. A corner that can't be read fails the whole call, and
    // the presence flags of the points are not passed on.
    out->corners[i] = triangle.corners[i] - 1;
    TFBPointData point{};
    point.size = sizeof point;
    if (const int32_t code = GetFBPoint(out->corners[i], &point); code != kOk) return code;
    out->points[i] = T_POINT3D{point.x, point.y, point.z};
  }
  return kOk;
}

// -- Entity decoding ----------------------------------------------------------------------------------

uint32_t IFBKDataSourceImp::DecodeEntityType(const FBKCADENTITYHEADER& header) const {
  // The name decides only for some kinds: CDL turns the stored kinds 0, 1 and 4 into an iso-curve,
  // and ACL turns kind 0 into an arrow. For the other kinds it has no effect. The whole name must
  // match, including case.
  const bool isoCurve = std::strcmp(header.name, "CDL") == 0;
  switch (header.kind) {
  case 0:
    if (isoCurve) return kFBKEntityIsoCurve;
    return std::strcmp(header.name, "ACL") == 0 ? kFBKEntityArrow : kFBKEntityLine;
  case 1: return isoCurve ? kFBKEntityIsoCurve : kFBKEntityPolyline;
  case 2: return kFBKEntityArc;
  case 3: return kFBKEntityCircle;
  case 4: return isoCurve ? kFBKEntityIsoCurve : kFBKEntityPolygon;
  case 10: return kFBKEntityPoint;
  case 11: return kFBKEntityText;
  default: return kFBKEntityNone;
  }
}

int32_t IFBKDataSourceImp::DecodePointData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  // For a point entity this field holds the number of a survey point and not of a vertex, which is
  // why FirstVertexIndex is not used.
  out->point.pointIndex = header.first - 1;
  out->point.style1 = header.style1;
  out->point.style3 = header.style3;
  // Codes outside 1 to 6 are handed out as 0.
  out->point.pointCode = header.pointCode >= 1 && header.pointCode <= 6 ? header.pointCode : 0;
  return kOk;
}

int32_t IFBKDataSourceImp::DecodeLineData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  // Bits 15 and 12 are reported when set, unlike bits 8 and 1. A word of 0x8004 gives
  // kCADLineBit15 and both inverted flags, with line pattern 1.
  out->flags = InvertedLineFlags(header.lineBits) | ((header.lineBits & 0x8000) != 0 ? kCADLineBit15 : 0) |
               ((header.lineBits & 0x1000) != 0 ? kCADLineBit12 : 0);
  // The values are matched by position, and style2 comes before style1 here as in the other
  // entities with a line style. Swapping them would still compile.
  out->line = TFBKLineEntity{header.style2, header.style1, header.style3, LinePattern(header.lineBits)};
  return kOk;
}

int32_t IFBKDataSourceImp::DecodePolylineData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  out->flags = InvertedLineFlags(header.lineBits);
  out->polyline =
      TFBKPolylineEntity{header.style2, header.style1, LineBit7(header.lineBits), LineBits4to6(header.lineBits)};
  return kOk;
}

int32_t IFBKDataSourceImp::DecodePolygonData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  out->flags = InvertedLineFlags(header.lineBits);
  // The header's text2Real goes out here as stored, without turning an unset value into 0; text
  // entities of files before 1057 use the same field.
  out->polygon = TFBKPolygonEntity{header.style2,
                                   header.style1,
                                   LinePattern(header.lineBits),
                                   header.text2Real,
                                   LineBit7(header.lineBits),
                                   LineBits4to6(header.lineBits)};
  return kOk;
}

// Gives the scaled position from the header and returns whether the height is present. That is
// judged from the stored z, because in the output an unset height has already become 0.
bool IFBKDataSourceImp::EntityPosition(const FBKCADENTITYHEADER& header, T_POINT3D* at) {
  *at = T_POINT3D{UnsetAsZero(header.x), UnsetAsZero(header.y), UnsetAsZero(header.z)};
  Scale(at);
  return header.zPresent != 0 && !IsUnsetReal(header.z);
}

// Sets the size word itself, so callers can pass a vertex that is merely zeroed. It does not
// compare j with the entity's vertex count; the callers keep j below it.
int32_t IFBKDataSourceImp::VertexOf(const FBKCADENTITYHEADER& header, uint32_t j, TCADEntityVtxData* vertex) {
  vertex->size = sizeof *vertex;
  return GetCADEntityVertexEx(FirstVertexIndex(header) + j, vertex);
}

int32_t IFBKDataSourceImp::DecodeCircleData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  if (header.vertexCount != 2 && header.vertexCount != 3) return kFailed;
  T_POINT3D centre;
  out->flags =
      (EntityPosition(header, &centre) ? kCADZPresent : 0) | (header.vertexCount == 3 ? kCADCircleThreeVertices : 0);
  TCADEntityVtxData second{};
  if (const int32_t code = VertexOf(header, 1, &second); code != kOk) return code;
  // The centre comes from the header and the radius is the distance in plan to the vertex at index
  // 1: centre (10,10) and vertex (13,14) give 5. Both points are scaled, so the radius is too.
  out->circle = TFBKCircleEntity{
      header.style2, header.style1, header.style3, LinePattern(header.lineBits),
      centre.x,      centre.y,      centre.z,      std::hypot(second.x - centre.x, second.y - centre.y)};
  return kOk;
}

int32_t IFBKDataSourceImp::DecodeArcData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  if (header.vertexCount != 3) return kFailed;
  T_POINT3D centre;
  out->flags = EntityPosition(header, &centre) ? kCADZPresent : 0;
  TCADEntityVtxData vertices[3] = {};
  for (uint32_t j = 0; j < 3; ++j) {
    if (const int32_t code = VertexOf(header, j, &vertices[j]); code != kOk) return code;
  }
  const T_POINT2D from{centre.x, centre.y};
  constexpr long double kQuarterTurn = std::numbers::pi_v<long double> / 2;
  // Turns an azimuth, clockwise from +Y, into an angle counter-clockwise from +X. Seen from the
  // centre, a vertex straight along +X has azimuth pi/2 and angle 0, and one along -Y has pi and
  // -pi/2. The angles are not brought into a positive range and run from -3pi/2 to pi/2. Vertex 0
  // gives the start, vertex 2 the end and vertex 1 the radius.
  const long double start = kQuarterTurn - uCalcAzimut(from, T_POINT2D{vertices[0].x, vertices[0].y});
  const long double end = kQuarterTurn - uCalcAzimut(from, T_POINT2D{vertices[2].x, vertices[2].y});
  out->arc = TFBKArcEntity{header.style2,
                           header.style1,
                           header.style3,
                           LinePattern(header.lineBits),
                           centre.x,
                           centre.y,
                           centre.z,
                           std::hypot(vertices[1].x - centre.x, vertices[1].y - centre.y),
                           static_cast<double>(start),
                           static_cast<double>(end)};
  return kOk;
}

int32_t IFBKDataSourceImp::DecodeTextData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  T_POINT3D at;
  out->flags = EntityPosition(header, &at) ? kCADZPresent : 0;
  double second = 0;
  // From 1057 the second value is a whole number with INT16_MIN for unset; before that it is a
  // real with its own unset marker. Either way unset gives 0.
  if (block_->version >= 1057) {
    second = header.text2Int == INT16_MIN ? 0.0 : header.text2Int;
  } else {
    second = UnsetAsZero(header.text2Real);
  }
  out->text = TFBKTextEntity{at.x, at.y, at.z, header.text1, second};
  return kOk;
}

int32_t IFBKDataSourceImp::DecodeIsoCurveData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  out->flags = header.kind == 4 ? kCADIsoStoredKind4 : 0;
  // The curve has a single height, taken from the first vertex that has one; later vertices are
  // neither read nor compared with it.
  for (uint32_t j = 0; j < header.vertexCount; ++j) {
    TCADEntityVtxData vertex{};
    if (const int32_t code = VertexOf(header, j, &vertex); code != kOk) return code;
    if ((vertex.flags & kCADVertexZPresent) != 0) {
      out->isoCurve = TFBKIsoCurveEntity{header.style2, header.style1, vertex.z, LineBit7(header.lineBits),
                                         LineBits4to6(header.lineBits)};
      return kOk;
    }
  }
  return kFailed;
}

int32_t IFBKDataSourceImp::DecodeAclArrowData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out) {
  // Only the styles are handed out here; the position of the arrow is found in the entity's
  // vertices.
  out->arrow = TFBKArrowEntity{header.style2, header.style1, header.style3};
  return kOk;
}

long double uCalcAzimut(const T_POINT2D& from, const T_POINT2D& to) {
  constexpr long double kPi = std::numbers::pi_v<long double>;
  // Widened before the subtraction, so the difference of two large coordinates is taken in the
  // higher precision.
  const long double dx = static_cast<long double>(to.x) - from.x;
  const long double dy = static_cast<long double>(to.y) - from.y;
  long double azimuth = 0;
  // Avoids dividing by a dy close to 0. The limit is a fixed length in coordinate units and not an
  // angle, so two points that nearly coincide also get a direction along the X axis, or 0 if dx is
  // 0.
  if (std::fabs(dy) < 1e-6L) {
    azimuth = dx > 0 ? kPi / 2 : dx < 0 ? -kPi / 2 : 0;
  } else {
    // The arctangent covers only the half with dy > 0, so a half turn is added for the other:
    // (1,1) gives pi/4 and (1,-1) gives -pi/4 + pi = 3pi/4.
    azimuth = std::atan(dx / dy);
    if (dy < 0) azimuth += kPi;
  }
  // Directions to the left are still negative when they point up or along the axis: (-1,1) goes
  // from -pi/4 to 7pi/4, and (-1,0) from -pi/2 to 3pi/2.
  if (azimuth < 0) azimuth += 2 * kPi;
  if (azimuth > 2 * kPi) azimuth -= 2 * kPi;
  return azimuth;
}

} // namespace Bookal
