/*
 * Writes a field book from a data source in one pass. Execute makes a fresh working block and an
 * output, runs a fixed list of setup and write steps, and commits the output when all of that
 * answered kOk. Setup steps fill the block from the source or with constants, and write steps
 * store it through the Describe functions. The first step fetches the file version, by which the
 * later ones choose sections and layouts, so it has to stay first. Points, stations, readings,
 * entities, vertices and triangles skip the block and go from source to output record by record.
 */
#include "Bookal/IFBKSaverImp.h"

#include "Bookal/FBKHelpers.h"
#include "Bookal/FBKSections.h"
#include "Bookal/TFBKOutput.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

namespace Bookal {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Today's date in local time. The C library counts months from 0 and years from 1900, hence the
// additions: tm_mon 2 becomes month 3 and tm_year 100 becomes 2000.
TFBKDate SystemDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return TFBKDate{static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_mon + 1),
                  static_cast<uint16_t>(local.tm_year + 1900)};
}

// The point and line symbols every writer puts: six point symbols and seven line types.
struct TPointSymbol {
  const char* name;
  uint8_t elements; // bit k: drawing element k (dot, upright cross, diagonal cross, square, circle, triangle)
};
// The last three symbols combine an outline with the dot: 0x09 is bits 0 and 3, dot and square;
// 0x11 is bits 0 and 4, dot and circle; 0x21 is bits 0 and 5, dot and triangle.
constexpr TPointSymbol kPointSymbols[] = {{"Punto", 0x01},    {"Croce +", 0x02}, {"Croce x", 0x04},
                                          {"Quadrato", 0x09}, {"Cerchio", 0x11}, {"Triangolo", 0x21}};
// The number of record slots in the file, not of symbols defined above. The table takes 99 * 120 =
// 11880 bytes however few slots are filled, which keeps the line types behind it at a fixed place.
constexpr uint32_t kPointSymbolRecords = 99, kPointSymbolSize = 120;

// A 16-bit value and its byte offset from the start of the line type record. Offset 0 marks an
// unused entry; no real value can lie there because the record begins with its name.
struct TLineValue {
  uint16_t offset;
  int16_t value;
};
struct TLineType {
  const char* name;
  // Stored as two bytes at offset 16, directly behind the name field.
  uint16_t elements;
  // Eleven entries are what the longest list, that of the last line type, needs. Shorter lists are
  // filled up with zeros, which the writer skips.
  TLineValue values[11];
};
// A value takes two bytes, so an offset must lie between 18 and 114 to clear the name and element
// count and stay inside the 116-byte record. A longer list also needs a larger values array.
constexpr TLineType kLineTypes[] = {
    {"CONTINUA", 0, {}},
    {"- - - - - - -", 2, {{18, 1000}, {22, 500}, {86, 1}}},
    {". . . . . . .", 2, {{18, 1000}, {20, 500}, {22, 500}, {86, 1}}},
    {"- . - . - . -", 4, {{18, 1000}, {22, 500}, {24, 750}, {26, 750}, {86, 1}, {90, 1}}},
    {"+ + + + + + +", 4, {{18, 1000}, {22, 500}, {24, 250}, {26, 250}, {56, -250}, {58, 250}, {86, 1}, {90, 1}}},
    {"T T T T T T T", 4, {{18, 1000}, {22, 500}, {24, 250}, {26, 250}, {58, 250}, {86, 1}, {90, 1}}},
    {"|\"|\"|\"|\"|\"|\"|\"",
     6,
     {{18, 600},
      {24, 200},
      {26, 200},
      {28, 400},
      {30, 400},
      {54, 500},
      {58, 250},
      {62, 250},
      {86, 1},
      {90, 1},
      {94, 1}}},
};
constexpr uint32_t kLineTypeRecords = 98, kLineTypeSize = 116;

// Puts a name into the first 16 bytes of a symbol or line type record as a counted string. The
// extent handed to the record covers just that field, so everything from byte 16 on is left to the
// caller.
void StoreName(uint8_t* record, const char* name) {
  char text[16] = {};
  CopyText(text, sizeof text, name);
  TFBKRecord io = TFBKRecord::Storing(record, TFBKExtent{0, 16});
  io.CountedString(0, 16, text);
}

} // namespace

IFBKSaverImp::IFBKSaverImp() = default;

IFBKSaverImp::~IFBKSaverImp() = default;

// Replaces the source of the date that DoSetupPregeoPregeoType0 puts into the file, so that runs
// on different days can give the same bytes. Null goes back to the system date.
void IFBKSaverImp::SetClock(TFBKClock clock) { clock_ = clock; }

int32_t IFBKSaverImp::SetFileName(const char* name) {
  if (name == nullptr) return kInvalidArg;
  // Whatever reason Set has for refusing a name, the caller gets kFailed, as the interface
  // promises.
  return fileName_.Set(name) == kOk ? kOk : kFailed;
}

int32_t IFBKSaverImp::GetFileName(char* buffer, int32_t* length) { return fileName_.Get(buffer, length); }

int32_t IFBKSaverImp::GetFileVersionRange(uint32_t* lowest, uint32_t* highest) {
  if (lowest == nullptr && highest == nullptr) return kInvalidArg;
  if (lowest != nullptr) *lowest = kFBKFirstVersion;
  if (highest != nullptr) *highest = kFBKLastVersion;
  return kOk;
}

int32_t IFBKSaverImp::SetDataSource(IFBKDataSource* source) {
  // The new reference is taken before the assignment lets go of the old one, so setting the source
  // already held cannot drop its last reference on the way.
  source_ = Fundal::TRefPtr<IFBKDataSource>(source);
  return kOk;
}

int32_t IFBKSaverImp::GetDataSource(IFBKDataSource** out) { return HandOut(source_, out); }

// -- Execute --------------------------------------------------------------------------------------------

int32_t IFBKSaverImp::Execute() {
  // The steps use source_ without testing it, so this check has to come before all of them.
  if (!source_) return kFailed;
  // The file replacement works with strings: memory running out there answers, it does not throw.
  const int32_t code = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [this] { return Save(); });
  // The block belongs to a single run and is released whatever Save answered. The steps reach
  // through work_ unchecked, so they can run only between its creation in Save and this line.
  work_.reset();
  return code;
}

// Makes the output and the block, then opens, writes and commits, each stage only if the one
// before answered kOk. On a failure the output is destroyed without a Commit, which is what leaves
// an existing file as it was.
int32_t IFBKSaverImp::Save() {
  std::unique_ptr<TFBKOutput> out;
  {
    // The guard's scope ends with the two allocations, before any step calls into the source.
    Toolra::TMakeAllocSafe allocSafe;
    out.reset(Toolra::NewNoThrow<TFBKOutput>());
    work_.reset(Toolra::NewNoThrow<TFBKBasicDataInfo>());
  }
  // NewNoThrow reports a lack of memory with null instead of an exception, so both pointers need
  // the test before the file is opened.
  if (!out || !work_) return kOutOfMemory;
  int32_t code = out->Open(fileName_.c_str());
  if (code == kOk) code = WriteSteps(out.get());
  if (code == kOk) code = out->Commit();
  return code;
}

// Lists the steps in file order, each setup ahead of the write that uses it. The steps are wrapped
// in lambdas because C++ leaves the order in which arguments are evaluated open: direct calls here
// could run in any order.
int32_t IFBKSaverImp::WriteSteps(TFBKOutput* out) {
  auto write = [this, out](int32_t (IFBKSaverImp::*step)(TFBKOutput*)) {
    return [this, out, step] { return (this->*step)(out); };
  };
  auto setup = [this](int32_t (IFBKSaverImp::*step)()) { return [this, step] { return (this->*step)(); }; };
  // The layer table is listed twice with opposite tests, so exactly one entry writes it: old-form
  // versions have it between preferences parts 1 and 2, the others behind the instrument errors.
  // Its setup comes before both places. The version is tested inside the lambdas, when they run,
  // because it is not yet known while this list is being built.
  return RunSteps(
      write(&IFBKSaverImp::DoWriteUpdateFileHeader), write(&IFBKSaverImp::DoWriteUpdateFieldbookHeader),
      write(&IFBKSaverImp::DoWriteUpdateProjectNotes), setup(&IFBKSaverImp::DoSetupLayerTable),
      setup(&IFBKSaverImp::DoSetupPrefsPart1), setup(&IFBKSaverImp::DoSetupPrefsPart2),
      setup(&IFBKSaverImp::DoSetupPrefsPart3), setup(&IFBKSaverImp::DoSetupIntrErrors),
      write(&IFBKSaverImp::DoWritePrefsPart1),
      [&] { return HasOldLayerTable(work_->version) ? DoWriteLayerTable(out) : kOk; },
      write(&IFBKSaverImp::DoWritePrefsPart2), write(&IFBKSaverImp::DoWritePrefsPart3),
      write(&IFBKSaverImp::DoWriteInstrErrors),
      [&] { return HasOldLayerTable(work_->version) ? kOk : DoWriteLayerTable(out); },
      setup(&IFBKSaverImp::DoSetupPregeoPregeoType0), write(&IFBKSaverImp::DoWritePregeoPregeoType0),
      setup(&IFBKSaverImp::DoSetupPregeoType9), write(&IFBKSaverImp::DoWritePregeoType9),
      setup(&IFBKSaverImp::DoSetupFldBkSchemaSettings), write(&IFBKSaverImp::DoWriteFldBkSchemaSettings),
      write(&IFBKSaverImp::DoWritePointTable), write(&IFBKSaverImp::DoWriteStationTable),
      write(&IFBKSaverImp::DoWriteReadingsTable), setup(&IFBKSaverImp::DoSetupEntityTableHeader),
      write(&IFBKSaverImp::DoWriteEntityTableHeader), write(&IFBKSaverImp::DoWriteEntityHeadersTable),
      write(&IFBKSaverImp::DoWriteEntityVertexTable), setup(&IFBKSaverImp::DoSetupPregeoRowTableHdr),
      write(&IFBKSaverImp::DoWritePregeoRowTableHdr), write(&IFBKSaverImp::DoWritePregeoRowTable),
      setup(&IFBKSaverImp::DoSetupTINHeader), write(&IFBKSaverImp::DoWriteTINHeader), write(&IFBKSaverImp::DoWriteTIN),
      write(&IFBKSaverImp::DoWritePtLnSymbols), write(&IFBKSaverImp::DoWriteWorkTimer),
      setup(&IFBKSaverImp::DoSetupDefGraphSettings), write(&IFBKSaverImp::DoWriteDefGraphSettings),
      setup(&IFBKSaverImp::DoSetupFontTable), write(&IFBKSaverImp::DoWriteFontTable),
      setup(&IFBKSaverImp::DoSetupColorTable), write(&IFBKSaverImp::DoWriteColorTable),
      setup(&IFBKSaverImp::DoSetupIsoCvParams), write(&IFBKSaverImp::DoWriteIsoCvParams),
      setup(&IFBKSaverImp::DoSetupTabletSettings), write(&IFBKSaverImp::DoWriteTabletSettings),
      setup(&IFBKSaverImp::DoSetupListsConfig), write(&IFBKSaverImp::DoWriteListsConfig),
      setup(&IFBKSaverImp::DoSetupCADWndSettings), write(&IFBKSaverImp::DoWriteCADWndSettings));
}

// -- Header sections -------------------------------------------------------------------------------------

int32_t IFBKSaverImp::DoWriteUpdateFileHeader(TFBKOutput* out) {
  // Every write step opens with this check; Save passes an output it has already tested.
  if (out == nullptr) return kInvalidArg;
  if (const int32_t code = source_->GetFileVersion(&work_->version); code != kOk) return code;
  // Section choices hang on the version: a word outside the range would make a file no reader takes.
  if (!IsFBKVersion(work_->version)) return kFailed;
  uint8_t* bytes = out->Append(4);
  if (bytes == nullptr) return kFailed;
  // The version goes out low byte first: 1059 is 0x0423 and is stored as 23 04 00 00.
  Fundal::PutLE<uint32_t>(bytes, work_->version);
  return kOk;
}

int32_t IFBKSaverImp::DoWriteUpdateFieldbookHeader(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  TFBKCounts counts{};
  if (const int32_t code = source_->GetFBNumPoints(&counts.points); code != kOk) return code;
  if (const int32_t code = source_->GetFBNumStations(&counts.stations); code != kOk) return code;
  // Kept because the point and station tables loop by these numbers without asking the source
  // again, so the tables hold as many records as the header announces.
  work_->pointCount = counts.points;
  work_->stationCount = counts.stations;
  return out->Store(counts, DescribeCounts, work_->version);
}

int32_t IFBKSaverImp::DoWriteUpdateProjectNotes(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  // No step fills the notes; what is stored is what the new block holds.
  return out->Store(work_->notes, DescribeNotes, work_->version);
}

// Fills every slot of the layer table: the source's layers first, then placeholders. With 3
// layers, slots 0 to 2 come from the source and slot 3 is named "Empty Layer 4".
int32_t IFBKSaverImp::DoSetupLayerTable() {
  const uint32_t v = work_->version;
  uint32_t count = 0;
  if (const int32_t code = source_->GetNumLayers(&count); code != kOk) return code;
  // Too many layers are refused rather than cut off, since entities refer to layers by number and
  // could otherwise name one that was not written. A source with 20 layers fails for a version
  // before 1040 and passes from 1040 on.
  if (count == 0 || count > kFBKMaxLayers || (HasOldLayerTable(v) && count > kFBKOldFormLayers)) return kFailed;
  TFBKLayerTable& table = work_->layers;
  // The full table size, not the source's count, because the placeholders are written as records
  // too.
  table.count = kFBKMaxLayers;
  for (uint32_t i = 0; i < kFBKMaxLayers; ++i) {
    TFBKLayer& layer = table.layers[i];
    // Placeholders keep these values apart from the name. A layer from the source replaces its
    // name, colour, line type and flagB, and keeps the rest.
    layer = TFBKLayer{1, 0, {}, 0, 1, 0x7FFFFFFF, 0};
    if (i >= count) {
      std::snprintf(layer.name, sizeof layer.name, "Empty Layer %u", i + 1);
      continue;
    }
    auto def = SizedRecord<TLTLayerDef>();
    if (const int32_t code = source_->GetLayerDef(i, &def); code != kOk) return code;
    CopyText(layer.name, sizeof layer.name, def.name);
    // The source says "no colour" with -1, which needs its own code in the file. Other colours are
    // stored in one byte.
    layer.colour = def.colour == -1 ? kFBKNoColour : static_cast<uint8_t>(def.colour);
    layer.lineType = static_cast<uint8_t>(def.lineType);
    layer.flagB = (def.flags & kLTLayerFlagB) != 0 ? 1 : 0;
  }
  return kOk;
}

// A source that does not answer here does not stop the save: names and axis order fall back to
// defaults, so this step answers kOk in every case.
int32_t IFBKSaverImp::DoSetupPrefsPart1() {
  TFBKPreferences& prefs = work_->prefs;
  static constexpr const char* kDefaultNames[3] = {"EST", "NORD", "QUOTA"};
  for (uint32_t i = 0; i < 3; ++i) {
    char name[256] = {};
    const bool known = source_->GetCoordName(i, name, nullptr) == kOk;
    // The source writes into a roomy 256-byte buffer, and CopyText is told that the stored field
    // has 7 bytes.
    CopyText(prefs.coordNames[i], 7, known ? name : kDefaultNames[i]);
  }
  prefs.angleCode = 0;
  // Just kOk counts as XY order and is stored as 0; every other answer, a failure included, is
  // stored as 1.
  prefs.coordOrder = source_->GetIsCoordOrderXY() == kOk ? 0 : 1;
  prefs.flag23 = 1;
  prefs.flag24 = 0;
  prefs.real25 = kFBKUnsetReal;
  prefs.real35 = 6377000.0;
  prefs.readingLayout = 0;
  return kOk;
}

int32_t IFBKSaverImp::DoSetupPrefsPart2() {
  work_->prefs.part2Real = 1.0;
  work_->prefs.part2Byte10 = work_->prefs.part2Byte11 = 0;
  return kOk;
}

int32_t IFBKSaverImp::DoSetupPrefsPart3() {
  work_->prefs.lengthDecimals = 3;
  work_->prefs.angleDecimals = 4;
  work_->prefs.halfDecimal = 0;
  return kOk;
}

int32_t IFBKSaverImp::DoSetupIntrErrors() {
  for (double& error : work_->prefs.instrumentErrors) error = 0;
  return kOk;
}

int32_t IFBKSaverImp::DoWritePrefsPart1(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  // The file header, the counts and the notes must together end exactly where this version's
  // preferences begin. A size change in any of those three shows up here.
  ORTIVEX_ASSERT(out->Size() == PrefsPart1Offset(work_->version));
  return out->Store(work_->prefs, DescribePrefsPart1, work_->version);
}

int32_t IFBKSaverImp::DoWriteLayerTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  const uint32_t v = work_->version;
  if (const int32_t code = out->Store(work_->layers, DescribeLayerHeader, v); code != kOk) return code;
  // The old form has a fixed number of records; the newer one writes as many as the table's count,
  // which setup put at the maximum. Setup has already refused more layers than the old form holds,
  // so none of the source's layers is lost here.
  const uint32_t records = HasOldLayerTable(v) ? kFBKOldFormLayers : work_->layers.count;
  for (uint32_t i = 0; i < records; ++i) {
    if (const int32_t code = out->Store(work_->layers.layers[i], DescribeLayerRecord, v); code != kOk) return code;
  }
  return kOk;
}

int32_t IFBKSaverImp::DoWritePrefsPart2(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  return out->Store(work_->prefs, DescribePrefsPart2, work_->version);
}

int32_t IFBKSaverImp::DoWritePrefsPart3(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  // A section that the version does not have is answered with kOk and no bytes, so that the save
  // goes on. The later write steps treat their optional sections the same way.
  if (!HasPrefsPart3(work_->version)) return kOk;
  return out->Store(work_->prefs, DescribePrefsPart3, work_->version);
}

int32_t IFBKSaverImp::DoWriteInstrErrors(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  if (!HasInstrumentErrors(work_->version)) return kOk;
  return out->Store(work_->prefs, DescribeInstrumentErrors, work_->version);
}

int32_t IFBKSaverImp::DoSetupPregeoPregeoType0() {
  const TFBKDate today = clock_ != nullptr ? clock_() : SystemDate();
  work_->pregeo0 = TFBKPregeo0{today.day, today.month, today.year, {}};
  return kOk;
}

int32_t IFBKSaverImp::DoWritePregeoPregeoType0(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  return out->Store(work_->pregeo0, DescribePregeoType0, work_->version);
}

int32_t IFBKSaverImp::DoSetupPregeoType9() {
  work_->pregeo9 = TFBKPregeo9{0.0, kFBKUnsetReal, 10, 20, {}, "7.52-G"};
  return kOk;
}

int32_t IFBKSaverImp::DoWritePregeoType9(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  return out->Store(work_->pregeo9, DescribePregeoType9, work_->version);
}

int32_t IFBKSaverImp::DoSetupFldBkSchemaSettings() {
  work_->schema = TFBKSchema{{7, 7, 1, 2}, 0};
  return kOk;
}

int32_t IFBKSaverImp::DoWriteFldBkSchemaSettings(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  return out->Store(work_->schema, DescribeSchema, work_->version);
}

// -- Survey tables --------------------------------------------------------------------------------------

int32_t IFBKSaverImp::DoWritePointTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  for (uint32_t i = 0; i < work_->pointCount; ++i) {
    auto data = SizedRecord<TFBPointData>();
    if (const int32_t code = source_->GetFBPoint(i, &data); code != kOk) return code;
    FBKPOINT point{};
    CopyText(point.name, sizeof point.name, data.name);
    CopyText(point.description, sizeof point.description, data.description);
    CopyText(point.remark, sizeof point.remark, data.remark);
    point.attribute1 = data.attribute1;
    point.attribute2 = data.attribute2;
    point.attribute3 = data.attribute3;
    point.pointFlag = (data.flags & kFBPointFlag) != 0 ? 1 : 0;
    point.xyPresent = (data.flags & kFBPointXYPresent) != 0 ? 1 : 0;
    point.zPresent = (data.flags & kFBPointZPresent) != 0 ? 1 : 0;
    point.x = data.x;
    point.y = data.y;
    point.z = data.z;
    const bool variantA = (data.flags & kFBPointVariantA) != 0, variantB = (data.flags & kFBPointVariantB) != 0;
    // Bit 1 is set when the "clear" flag is absent, bit 0 when either variant flag is present. A
    // point with none of these flags gets 2; one with variant B alone gets 2 | 1 = 3.
    point.bitField =
        static_cast<uint8_t>(((data.flags & kFBPointStoredBit1Clear) == 0 ? 2 : 0) | (variantA || variantB ? 1 : 0));
    // Variant A wins when both flags are set. Since A and no variant at all both give 0 here, bit
    // 0 of bitField is what tells them apart.
    point.variant = variantB && !variantA ? 1 : 0;
    if (const int32_t code = out->Store(point, DescribePoint, work_->version); code != kOk) return code;
  }
  return kOk;
}

int32_t IFBKSaverImp::DoWriteStationTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  for (uint32_t i = 0; i < work_->stationCount; ++i) {
    auto data = SizedRecord<TFBStationData>();
    if (const int32_t code = source_->GetFBStation(i, &data); code != kOk) return code;
    // The source numbers points from 0 and the file from 1, so point index 0 is stored as 1.
    // Readings, point entities, vertices and triangle corners are shifted the same way.
    FBKSTATION station{data.pointIndex + 1, data.value, data.readingCount};
    if (const int32_t code = out->Store(station, DescribeStation, work_->version); code != kOk) return code;
  }
  return kOk;
}

int32_t IFBKSaverImp::DoWriteReadingsTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  uint32_t count = 0;
  // This step stores the readings without a count of their own; the station records written before
  // carry a readingCount each.
  if (const int32_t code = source_->GetFBNumReadings(&count); code != kOk) return code;
  for (uint32_t i = 0; i < count; ++i) {
    auto data = SizedRecord<TFBReadingData>();
    if (const int32_t code = source_->GetFBReadingEx(i, &data); code != kOk) return code;
    FBKREADING reading{data.pointIndex + 1, {}};
    // The stored array sets the length copied, so the source record's array must be at least as
    // large.
    std::memcpy(reading.values, data.values, sizeof reading.values);
    if (const int32_t code = out->Store(reading, DescribeReading, work_->version); code != kOk) return code;
  }
  return kOk;
}

// -- Entities --------------------------------------------------------------------------------------------

int32_t IFBKSaverImp::DoSetupEntityTableHeader() {
  if (const int32_t code = source_->GetCADNumEntities(&work_->entityCount); code != kOk) return code;
  // Summed in 64 bits so that the limit below can be tested: two entities of 3,000,000,000
  // vertices would wrap to 1,705,032,704 in 32 bits and pass unnoticed. The extra pass over all
  // entities is needed because the total is written ahead of their headers.
  uint64_t vertices = 0;
  for (uint32_t i = 0; i < work_->entityCount; ++i) {
    auto header = SizedRecord<TCADEntityHdrData>();
    if (const int32_t code = source_->GetCADEntityHeader(i, &header); code != kOk) return code;
    vertices += header.vertexCount;
  }
  if (vertices > UINT32_MAX) return kFailed;
  work_->vertexCount = static_cast<uint32_t>(vertices);
  return kOk;
}

int32_t IFBKSaverImp::DoWriteEntityTableHeader(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  TFBKEntityTotals totals{work_->entityCount, work_->vertexCount};
  return out->Store(totals, DescribeEntityTableHeader, work_->version);
}

// Entities use the "no colour" code of the file's version, whereas layers use a fixed one. Headers
// and vertices both go through here, so a vertex carries the same colour as its entity.
uint8_t IFBKSaverImp::EntityColour(int32_t colour) const {
  return colour == -1 ? NoColourCode(work_->version) : static_cast<uint8_t>(colour);
}

// Builds the stored header of one entity from the source's header and data records. The parameter
// first is the number, counted from 1, that its first vertex will have in the vertex table. An
// unknown kind answers kFailed and so ends the whole save; stored is complete only on kOk.
int32_t IFBKSaverImp::MakeEntityHeader(uint32_t index, uint32_t first, FBKCADENTITYHEADER& stored) {
  auto header = SizedRecord<TCADEntityHdrData>();
  auto data = SizedRecord<TCADGenericEntityData>();
  if (const int32_t code = source_->GetCADEntityHeader(index, &header); code != kOk) return code;
  if (const int32_t code = source_->GetCADEntityData(index, &data); code != kOk) return code;
  stored = FBKCADENTITYHEADER{};
  CopyText(stored.name, sizeof stored.name, header.name);
  CopyText(stored.description, sizeof stored.description, header.description);
  stored.layer = static_cast<uint8_t>(header.layer);
  stored.vertexCount = header.vertexCount;
  // Vertex numbers start at 1, which leaves 0 to say that the entity has no vertices.
  stored.first = header.vertexCount == 0 ? 0 : first;
  stored.colour = EntityColour(header.colour);
  stored.font = static_cast<uint8_t>(header.font);
  stored.headerValue1 = static_cast<uint16_t>(header.headerValues[0]);
  stored.headerValue2 = static_cast<int16_t>(header.headerValues[1]);
  stored.headerValue3 = static_cast<int16_t>(header.headerValues[2]);
  stored.headerValue4 = static_cast<int16_t>(header.headerValues[3]);
  stored.headerValue5 = static_cast<int16_t>(header.headerValues[4]);
  stored.headerValue6 = static_cast<int16_t>(header.headerValues[5]);
  stored.headerValue7 = static_cast<int16_t>(header.headerValues[6]);
  // Starting values for kinds that carry no such data. The switch below overwrites those that a
  // kind does carry, so these assignments must stay ahead of it.
  stored.style1 = 1;
  stored.style2 = 2;
  stored.zPresent = 1;
  stored.text1 = stored.text2Real = kFBKUnsetReal;
  // Positions without a present Z are written unset, so that they stay absent when read back.
  auto position = [&stored](double x, double y, double z, uint32_t flags) {
    const bool zPresent = (flags & kCADZPresent) != 0;
    stored.zPresent = zPresent ? 1 : 0;
    stored.x = x;
    stored.y = y;
    stored.z = zPresent ? z : kFBKUnsetReal;
  };
  // The source's kinds and the stored kinds are different numberings, so each is mapped by hand.
  // Lines, iso curves and arrows all become 0.
  switch (header.kind) {
  case kFBKEntityPoint:
    stored.kind = 10;
    // For a point entity this field holds the number of its survey point, replacing the vertex
    // number set above.
    stored.first = data.point.pointIndex + 1;
    stored.style1 = static_cast<uint8_t>(data.point.style1);
    stored.style3 = static_cast<uint16_t>(data.point.style3);
    // Code 7 is stored as 6 and anything above 7 as 0, while codes up to 6 pass unchanged: 5 stays
    // 5, 7 becomes 6, 8 becomes 0.
    stored.pointCode = static_cast<uint8_t>(data.point.pointCode == 7  ? 6
                                            : data.point.pointCode > 7 ? 0
                                                                       : data.point.pointCode);
    return kOk;
  case kFBKEntityLine:
  case kFBKEntityIsoCurve: // the name ("CDL") carries the kind
  case kFBKEntityArrow:    // the name ("ACL") carries the kind
    stored.kind = 0;
    return kOk;
  case kFBKEntityPolyline: stored.kind = 1; return kOk;
  case kFBKEntityPolygon: stored.kind = 4; return kOk;
  case kFBKEntityCircle:
    stored.kind = 3;
    position(data.circle.x, data.circle.y, data.circle.z, data.flags);
    return kOk;
  case kFBKEntityArc:
    stored.kind = 2;
    position(data.arc.x, data.arc.y, data.arc.z, data.flags);
    return kOk;
  case kFBKEntityText:
    stored.kind = 11;
    position(data.text.x, data.text.y, data.text.z, data.flags);
    stored.text1 = data.text.text1;
    stored.text2Real = 0;
    return kOk;
  default: return kFailed;
  }
}

int32_t IFBKSaverImp::DoWriteEntityHeadersTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  // Vertices are written entity after entity, so each entity's first vertex number is the running
  // total, whatever order the source keeps its vertices in.
  uint32_t first = 1;
  // Vertex counts of 4, 0 and 3 give first numbers 1, 0 and 5: the empty entity gets 0 and does
  // not move the running total.
  for (uint32_t i = 0; i < work_->entityCount; ++i) {
    FBKCADENTITYHEADER stored;
    if (const int32_t code = MakeEntityHeader(i, first, stored); code != kOk) return code;
    // Added for every kind, points included, because the vertex table writes an entity's vertices
    // without looking at its kind.
    first += stored.vertexCount;
    if (const int32_t code = out->Store(stored, DescribeEntityHeader, work_->version); code != kOk) return code;
  }
  return kOk;
}

int32_t IFBKSaverImp::DoWriteEntityVertexTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  // With nothing to write, this saves asking the source for every header again.
  if (work_->entityCount == 0 || work_->vertexCount == 0) return kOk;
  // The entities must come in the same order as in the header table, or the first numbers stored
  // there would point at other entities' vertices. This is the third time the source is asked for
  // each header, so its vertex counts have to stay the same throughout a run.
  for (uint32_t i = 0; i < work_->entityCount; ++i) {
    auto header = SizedRecord<TCADEntityHdrData>();
    if (const int32_t code = source_->GetCADEntityHeader(i, &header); code != kOk) return code;
    for (uint32_t j = 0; j < header.vertexCount; ++j) {
      auto data = SizedRecord<TCADEntityVtxData>();
      if (const int32_t code = source_->GetCADEntityVertex(i, j, &data); code != kOk) return code;
      const bool own = (data.flags & kCADVertexOwnCoords) != 0;
      const bool xyPresent = (data.flags & kCADVertexXYPresent) != 0;
      const bool zPresent = (data.flags & kCADVertexZPresent) != 0;
      // Point number 0 marks a vertex with coordinates of its own; otherwise index 4 is stored as
      // point 5. Coordinates are written in both cases if flagged present, with one flag for X and
      // Y together and another for Z.
      FBKCADENTITYVERTEX vertex{own ? 0 : static_cast<uint32_t>(data.pointIndex) + 1,
                                xyPresent ? data.x : kFBKUnsetReal, xyPresent ? data.y : kFBKUnsetReal,
                                zPresent ? data.z : kFBKUnsetReal, EntityColour(header.colour)};
      if (const int32_t code = out->Store(vertex, DescribeVertex, work_->version); code != kOk) return code;
    }
  }
  return kOk;
}

int32_t IFBKSaverImp::DoSetupPregeoRowTableHdr() {
  work_->pregeoRowCount = 0;
  return kOk;
}

int32_t IFBKSaverImp::DoWritePregeoRowTableHdr(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  return out->Store(work_->pregeoRowCount, DescribePregeoRowHeader, work_->version);
}

int32_t IFBKSaverImp::DoWritePregeoRowTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  // Setup fixes the count at 0. Should a count ever be set without a writer for the rows, the save
  // fails here instead of producing a header whose rows are absent.
  return work_->pregeoRowCount == 0 ? kOk : Fundal::kNotImplemented;
}

// -- TIN ---------------------------------------------------------------------------------------------------

int32_t IFBKSaverImp::DoSetupTINHeader() {
  TFBKTinHeader& tin = work_->tin;
  // The header section is written even for a source without a TIN, and this is what it then holds,
  // with no triangles.
  tin = TFBKTinHeader{1, 0, "TIN", 0, 0, 1, 0};
  const int32_t hasTin = source_->CheckHasTIN();
  // Having no TIN is a normal case and keeps the defaults. Any other answer than kOk is an error
  // and ends the save.
  if (hasTin == kNo) return kOk;
  if (hasTin != kOk) return hasTin;
  auto settings = SizedRecord<TTINSettingsData>();
  if (const int32_t code = source_->GetTINSettings(&settings); code != kOk) return code;
  // Stored counting from 1: the source's number 0 becomes 1.
  tin.numberByte = static_cast<uint8_t>(settings.number + 1);
  tin.value = static_cast<uint8_t>(settings.value);
  CopyText(tin.name, sizeof tin.name, settings.name);
  tin.flag1 = (settings.flags & kTINFlag1) != 0 ? 1 : 0;
  tin.flag2 = (settings.flags & kTINFlag2) != 0 ? 1 : 0;
  tin.flag3 = (settings.flags & kTINFlag3) != 0 ? 1 : 0;
  // This count also drives the loop in DoWriteTIN.
  tin.triangleCount = settings.triangleCount;
  return kOk;
}

int32_t IFBKSaverImp::DoWriteTINHeader(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  return out->Store(work_->tin, DescribeTinHeader, work_->version);
}

int32_t IFBKSaverImp::DoWriteTIN(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  if (!HasTriangles(work_->version)) return kOk;
  for (uint32_t i = 0; i < work_->tin.triangleCount; ++i) {
    auto data = SizedRecord<TTINTrgData>();
    if (const int32_t code = source_->GetTINTriangle(i, &data); code != kOk) return code;
    FBKTINTRIANGLE triangle{{data.corners[0] + 1, data.corners[1] + 1, data.corners[2] + 1}, 0x00FFFF00};
    if (const int32_t code = out->Store(triangle, DescribeTriangle, work_->version); code != kOk) return code;
  }
  return kOk;
}

// -- Trailing sections ------------------------------------------------------------------------------

int32_t IFBKSaverImp::DoWritePtLnSymbols(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  if (!HasSymbols(work_->version)) return kOk;
  // The whole section is claimed at once and filled in place. The pointers below lead into the
  // output's own bytes, so nothing else is appended until both tables are filled.
  uint8_t* bytes = out->Append(kSymbolsSize);
  if (bytes == nullptr) return kFailed;
  // The number of filled records, 6, stands ahead of the 99 slots.
  bytes[0] = static_cast<uint8_t>(std::size(kPointSymbols));
  uint8_t* record = bytes + 1;
  for (const TPointSymbol& symbol : kPointSymbols) {
    StoreName(record, symbol.name);
    // Spreads the bit mask over six bytes, one per element: 0x09 becomes 1, 0, 0, 1, 0, 0 at
    // offsets 16 to 21.
    for (uint32_t k = 0; k < 6; ++k) record[16 + k] = (symbol.elements >> k) & 1;
    record += kPointSymbolSize;
  }
  // Found from the full number of slots, not from where the loop stopped: the line types begin at
  // byte 1 + 11880 = 11881 of the section.
  uint8_t* lineTypes = bytes + 1 + kPointSymbolRecords * kPointSymbolSize;
  lineTypes[0] = static_cast<uint8_t>(std::size(kLineTypes));
  record = lineTypes + 1;
  for (const TLineType& type : kLineTypes) {
    StoreName(record, type.name);
    Fundal::PutLE<uint16_t>(record + 16, type.elements);
    for (const TLineValue& value : type.values) {
      // Negative values go out in two's complement, low byte first: -250 is 0xFF06 and is stored
      // as 06 FF.
      if (value.offset != 0) Fundal::PutLE<int16_t>(record + value.offset, value.value);
    }
    record += kLineTypeSize;
  }
  // Two count bytes and both full tables, 1 + 11880 + 1 + 11368 = 23250 bytes, must fill the
  // section exactly.
  ORTIVEX_ASSERT(lineTypes + 1 + kLineTypeRecords * kLineTypeSize == bytes + kSymbolsSize);
  return kOk;
}

int32_t IFBKSaverImp::DoWriteWorkTimer(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  if (!HasWorkTimer(work_->version)) return kOk;
  work_->workTimer = 0;
  return out->Store(work_->workTimer, DescribeWorkTimer, work_->version);
}

int32_t IFBKSaverImp::DoSetupDefGraphSettings() {
  SetDefaultGraphicSettings(work_->graphic);
  return kOk;
}

int32_t IFBKSaverImp::DoWriteDefGraphSettings(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  return out->Store(work_->graphic, DescribeGraphicSettings, work_->version);
}

int32_t IFBKSaverImp::DoSetupFontTable() {
  uint32_t count = 0;
  if (const int32_t code = source_->GetNumFonts(&count); code != kOk) return code;
  // Fonts beyond the limit are left out without an error, unlike surplus layers, and the last slot
  // of the table is not filled from the source.
  work_->fontCount = std::min<uint32_t>(count, kFBKMaxFonts - 1);
  for (uint32_t i = 0; i < work_->fontCount; ++i) {
    Win32::LOGFONTA font{};
    if (const int32_t code = source_->GetFontDef(i, &font); code != kOk) return code;
    // In a Windows LOGFONT a width of 0 lets the system choose the width that suits the height.
    font.lfWidth = 0;
    // The source may have used the whole array, so the terminator is set here before the name is
    // stored.
    font.lfFaceName[sizeof font.lfFaceName - 1] = '\0';
    work_->fonts[i] = font;
  }
  return kOk;
}

int32_t IFBKSaverImp::DoWriteFontTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  const uint32_t v = work_->version;
  if (!HasFontTable(v)) return kOk;
  if (const int32_t code = out->Store(work_->fontCount, DescribeFontCount, v); code != kOk) return code;
  // The table has a fixed length: all slots are written, those beyond fontCount as the new block
  // holds them.
  for (Win32::LOGFONTA& font : work_->fonts) {
    if (const int32_t code = out->Store(font, DescribeFont, v); code != kOk) return code;
  }
  return kOk;
}

int32_t IFBKSaverImp::DoSetupColorTable() {
  SetDefaultColourTable(work_->colourTable);
  return kOk;
}

int32_t IFBKSaverImp::DoWriteColorTable(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  if (!HasColourTable(work_->version)) return kOk;
  return out->Store(work_->colourTable, DescribeColourTable, work_->version);
}

int32_t IFBKSaverImp::DoSetupIsoCvParams() {
  work_->isoCurves = TFBKIsoCurves{};
  return kOk;
}

int32_t IFBKSaverImp::DoWriteIsoCvParams(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  if (!HasIsoCurves(work_->version)) return kOk;
  return out->Store(work_->isoCurves, DescribeIsoCurves, work_->version);
}

int32_t IFBKSaverImp::DoSetupTabletSettings() {
  work_->georef = FBKRTTRSLSETTINGS_V1059{}; // all bytes zero when written
  return kOk;
}

int32_t IFBKSaverImp::DoWriteTabletSettings(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  if (!HasGeoreferencing(work_->version)) return kOk;
  return out->Store(work_->georef, DescribeGeoref, work_->version);
}

int32_t IFBKSaverImp::DoSetupListsConfig() {
  std::memset(work_->lists, 0, sizeof work_->lists);
  return kOk;
}

int32_t IFBKSaverImp::DoWriteListsConfig(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  if (!HasListsConfig(work_->version)) return kOk;
  return out->Store(work_->lists, DescribeListsConfig, work_->version);
}

// Fills the window section from the source's viewport. There is no default for it, so a source
// without viewport settings ends the save with its own answer.
int32_t IFBKSaverImp::DoSetupCADWndSettings() {
  auto settings = SizedRecord<TCADVPSettingsData>();
  if (const int32_t code = source_->GetCADViewportSettings(&settings); code != kOk) return code;
  FBKCADINQSETTINGS_V1034& view = work_->view;
  view = FBKCADINQSETTINGS_V1034{};
  std::strcpy(view.name, "CAD");
  view.valueA = static_cast<uint16_t>(settings.valueA);
  view.valueB = static_cast<uint16_t>(settings.valueB);
  // The source's valueC and valueD are each stored twice, in C and E and in D and F.
  view.valueC = view.valueE = static_cast<int16_t>(settings.valueC);
  view.valueD = view.valueF = static_cast<int16_t>(settings.valueD);
  view.widthPx = static_cast<int16_t>(settings.widthPx);
  view.heightPx = static_cast<int16_t>(settings.heightPx);
  // The fourteen reals come from three places: indices 0 to 5 from the first array, 6 and 7 from
  // the units per pixel, and 8 onwards from the second array. An index is thus one below the
  // number in the source's field names.
  std::memcpy(view.reals, settings.reals1to6, sizeof settings.reals1to6);
  view.reals[6] = settings.unitsPerPixelX;
  view.reals[7] = settings.unitsPerPixelY;
  std::memcpy(view.reals + 8, settings.reals9to14, sizeof settings.reals9to14);
  view.flag = (settings.flags & kCADVPViewFlag) != 0 ? 1 : 0;
  view.real15 = settings.real15;
  view.flag2 = settings.flag2;
  work_->windowCount = 0;
  work_->tinDirection[0] = 1;
  work_->tinDirection[1] = work_->tinDirection[2] = 0;
  return kOk;
}

int32_t IFBKSaverImp::DoWriteCADWndSettings(TFBKOutput* out) {
  if (out == nullptr) return kInvalidArg;
  const uint32_t v = work_->version;
  if (const int32_t code = out->Store(work_->view, DescribeViewRecord, v); code != kOk) return code;
  if (!HasWindowPart(v)) return kOk;
  // The picture record and the window table exclude each other: a version with the picture record
  // gets no window table.
  if (HasPictureRecord(v)) {
    FBKBMPREC_V1054 picture{}; // no picture, so no georeferencing record follows
    if (const int32_t code = out->Store(picture, DescribePicture, v); code != kOk) return code;
  } else if (HasWindowTable(v)) {
    if (const int32_t code = out->Store(work_->windowCount, DescribeWindowTableHeader, v); code != kOk) return code;
    // The window table has a fixed length, so all its records are written as zeros although the
    // count ahead of them is 0.
    if (const int32_t code = out->AppendZeros(uint64_t{kFBKMaxWindows} * kWindowRecordSize); code != kOk) {
      return code;
    }
  }
  // Reached by every version with a window part, whichever of the two records above it has.
  return out->Store(work_->tinDirection, DescribeTinDirection, v);
}

} // namespace Bookal
