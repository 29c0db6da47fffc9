/*
 * Turns a stored field book into a decoded block and lends it to the handler through a data source
 * for one call. Load makes the stream and a fresh block, ReadSections walks the file front to
 * back, and HandOver passes the result on. Small sections are decoded into the block; for the big
 * tables it keeps positions and counts, from which the data source fetches records later. The
 * version and counts found early decide the layout and size of what follows, so the order of the
 * readers is fixed. DoProcessOtherWndData works separately, appending a record to a block from a
 * stream its caller supplies.
 */
#include "Bookal/IFBKLoaderImp.h"

#include "Bookal/FBKHelpers.h"
#include "Bookal/FBKSections.h"
#include "Bookal/IFBKDataSourceImp.h"
#include "Bookal/TFBKInput.h"
#include "Fundal/Extended80.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <strings.h>

namespace Bookal {

using Fundal::BadData;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Compares just the parts that NormalizeFonts leaves as stored: face name without regard to case,
// weight, and the three style flags. Flags count as equal when both are zero or both nonzero, so
// an italic byte of 1 matches one of 255.
bool SameFontStyle(const Win32::LOGFONTA& a, const Win32::LOGFONTA& b) {
  auto set = [](uint8_t flag) { return flag != 0; };
  return strcasecmp(a.lfFaceName, b.lfFaceName) == 0 && a.lfWeight == b.lfWeight &&
         set(a.lfItalic) == set(b.lfItalic) && set(a.lfUnderline) == set(b.lfUnderline) &&
         set(a.lfStrikeOut) == set(b.lfStrikeOut);
}

// Gives every font the fixed parts the library uses, merges fonts that differ only in those parts and
// closes the gaps; the map then takes every stored font number to its font after merging.
void NormalizeFonts(TFBKBasicDataInfo& block) {
  const uint32_t count = block.fontCount;
  // A current font number outside the table falls back to font 0, which is always given a usable
  // face below.
  if (block.graphic[kGraphicCurrentFont] >= count) block.graphic[kGraphicCurrentFont] = 0;
  Win32::LOGFONTA& first = block.fonts[0];
  first.lfWeight = 400;
  first.lfItalic = first.lfUnderline = first.lfStrikeOut = 0;
  // Clearing the whole name first leaves no tail of a longer stored name behind the terminator.
  std::memset(first.lfFaceName, 0, sizeof first.lfFaceName);
  std::strcpy(first.lfFaceName, "Times New Roman");
  for (uint32_t i = 0; i < count; ++i) {
    Win32::LOGFONTA& font = block.fonts[i];
    font.lfHeight = -12;
    font.lfWidth = font.lfEscapement = font.lfOrientation = 0;
    font.lfCharSet = 1;
    font.lfOutPrecision = font.lfClipPrecision = font.lfQuality = font.lfPitchAndFamily = 0;
    // Each font starts as its own representative; the merging loop changes the entries of
    // duplicates only.
    block.fontMap[i] = static_cast<uint8_t>(i);
  }
  for (uint32_t i = 0; i < count; ++i) {
    // A font already merged into an earlier one cannot attract others: whatever matches it matched
    // that earlier font too.
    if (block.fontMap[i] != i) continue;
    for (uint32_t j = i + 1; j < count; ++j) {
      if (SameFontStyle(block.fonts[i], block.fonts[j])) block.fontMap[j] = static_cast<uint8_t>(i);
    }
  }
  // Renumbers the survivors without gaps. With styles A, B, A, C the map is 0, 1, 0, 3 at this
  // point; fonts 0, 1 and 3 survive as 0, 1 and 2, the map becomes 0, 1, 0, 2 and the count 3.
  uint8_t newNumber[kFBKMaxFonts] = {};
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (block.fontMap[i] != i) continue;
    // Moving in place is possible because kept never exceeds i, so no font is overwritten before
    // it has been looked at.
    block.fonts[kept] = block.fonts[i];
    newNumber[i] = static_cast<uint8_t>(kept++);
  }
  // Entries hold representatives, and those are the indices that newNumber was filled for. Entries
  // past the stored count are still 0 from the fresh block and lead to font 0.
  for (uint8_t& entry : block.fontMap) entry = newNumber[entry];
  block.fontCount = kept;
}

} // namespace

IFBKLoaderImp::IFBKLoaderImp() = default;

IFBKLoaderImp::~IFBKLoaderImp() {
  SetDataHandler(nullptr);
  SetScaler(nullptr);
}

int32_t IFBKLoaderImp::SetFileName(const char* name) {
  if (name == nullptr) return kInvalidArg;
  // Whatever code the name holder fails with, the caller sees kFailed.
  return fileName_.Set(name) == kOk ? kOk : kFailed;
}

int32_t IFBKLoaderImp::GetFileName(char* buffer, int32_t* length) { return fileName_.Get(buffer, length); }

int32_t IFBKLoaderImp::SetDataHandler(IFBKDataHandler* handler) {
  handler_ = Fundal::TRefPtr<IFBKDataHandler>(handler);
  return kOk;
}

int32_t IFBKLoaderImp::GetDataHandler(IFBKDataHandler** out) { return HandOut(handler_, out); }

int32_t IFBKLoaderImp::GetScaler(IFBKScaler** out) {
  const int32_t code = HandOut(scaler_, out);
  // HandOut reports success for an empty scaler, unlike this method. The code is tested before
  // *out is read, so a null out is not dereferenced here.
  return code == kOk && *out == nullptr ? kInvalidArg : code;
}

int32_t IFBKLoaderImp::SetScaler(IFBKScaler* scaler) {
  scaler_ = Fundal::TRefPtr<IFBKScaler>(scaler);
  return kOk;
}

// -- Execute --------------------------------------------------------------------------------------------

int32_t IFBKLoaderImp::Execute() {
  if (!handler_) return kFailed;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [this] { return Load(); });
}

// Runs one load from start to end. The stream lives only as long as this call, whereas the block's
// memory stays with the loader and is used again by the next run.
int32_t IFBKLoaderImp::Load() {
  Fundal::TOwnedPtr<Streamel::IFIOIStreamImp> stream;
  {
    Toolra::TMakeAllocSafe allocSafe;
    stream.reset(Toolra::NewNoThrow<Streamel::IFIOIStreamImp>());
    if (!block_) block_.reset(Toolra::NewNoThrow<TFBKBasicDataInfo>());
  }
  // Both allocations report failure by a null pointer, so they are tested together once the
  // allocation scope has closed.
  if (!stream || !block_) return kOutOfMemory;
  // As a new block: zeroed, the last run's other-window entries freed.
  std::destroy_at(block_.get());
  // Rebuilding in the same memory keeps block_ valid and spares an allocation per run. Data left
  // from an earlier file would otherwise show through wherever a section is absent from this one
  // and its reader returns early.
  std::construct_at(block_.get());
  if (const int32_t code = stream->SetFileName(fileName_.c_str()); code != kOk) return code;
  if (const int32_t code = stream->Open(0); code != kOk) return code;
  TFBKInput in(stream.get());
  int32_t code = ReadSections(in, *block_);
  // The handler is called only when every section was read, so it does not see a half-filled
  // block.
  if (code == kOk) code = HandOver(stream.get(), *block_);
  return code;
}

// Lends the stream and block to a new data source, calls the handler, and takes both back. The
// handler's code becomes the result.
int32_t IFBKLoaderImp::HandOver(Streamel::IFIOIStream* stream, const TFBKBasicDataInfo& block) {
  IFBKDataSourceImp* source = nullptr;
  {
    Toolra::TMakeAllocSafe allocSafe;
    source = Toolra::NewNoThrow<IFBKDataSourceImp>(stream, &block);
  }
  if (source == nullptr) return kOutOfMemory;
  // The table buffers are made before the handler sees the source, so running out of memory here
  // ends the load without calling it.
  if (const int32_t code = source->Reserve(); code != kOk) {
    Fundal::StdClassFree(source);
    return code;
  }
  source->SetScaler(scaler_.get());
  const int32_t code = handler_->HandleDataSource(source);
  // A handler may have kept a reference: the source outlives this call, but not its file and block.
  source->Detach();
  Fundal::StdClassFree(source);
  return code;
}

// Reads the sections in file order. Later readers use what earlier ones stored: the version picks
// layouts, the field book header sizes the point and station tables, and the station records size
// the reading table.
int32_t IFBKLoaderImp::ReadSections(TFBKInput& in, TFBKBasicDataInfo& block) {
  // Tells how far the optional trailing sections go: 2 means they are read, 0 that the file ends
  // after the triangles, 1 that it ends after the georeferencing. The readers of those sections
  // test it themselves and fall back to defaults.
  block.continuation = 2;
  if (const int32_t code = in.Start(); code != kOk) return code;
  block.fileSize = in.Size();
  if (in.Size() < kFBKMinFileSize) return BadData();
  // Binds a section reader to this input and block, giving the argument-free callable that
  // RunSteps takes.
  auto step = [&](int32_t (IFBKLoaderImp::*reader)(TFBKInput&, TFBKBasicDataInfo&)) {
    return [this, reader, &in, &block] { return (this->*reader)(in, block); };
  };
  // The layer table has two possible places: before preferences part 2 in versions with the old
  // table, after the instrument errors in the others. The two lambdas test opposite conditions, so
  // it is read exactly once. They test when they run, because the version is unknown until the
  // first step is done.
  const int32_t code = RunSteps(
      step(&IFBKLoaderImp::DoProcessFileHeader), step(&IFBKLoaderImp::DoProcessFieldbookHeader),
      step(&IFBKLoaderImp::DoProcessProjectNotes), step(&IFBKLoaderImp::DoProcessPrefsPart1),
      [&] { return HasOldLayerTable(block.version) ? DoProcessLayerTable(in, block) : kOk; },
      step(&IFBKLoaderImp::DoProcessPrefsPart2), step(&IFBKLoaderImp::DoProcessPrefsPart3),
      step(&IFBKLoaderImp::DoProcessInstrumentErrors),
      [&] { return HasOldLayerTable(block.version) ? kOk : DoProcessLayerTable(in, block); },
      step(&IFBKLoaderImp::DoProcessPregeoType0), step(&IFBKLoaderImp::DoProcessPregeoType9),
      step(&IFBKLoaderImp::DoProcessFldBkSchemaSettings), step(&IFBKLoaderImp::DoProcessPointTable),
      step(&IFBKLoaderImp::DoProcessStationTable), step(&IFBKLoaderImp::DoProcessReadingsTable),
      step(&IFBKLoaderImp::DoProcessEntityTableHeader), step(&IFBKLoaderImp::DoProcessEntityHeadersTable),
      step(&IFBKLoaderImp::DoProcessEntityVertexTable), step(&IFBKLoaderImp::DoProcessPregeoRowTableHdr),
      step(&IFBKLoaderImp::DoProcessPregeoRowTable), step(&IFBKLoaderImp::DoProcessTINHeader),
      step(&IFBKLoaderImp::DoProcessTIN),
      [&] {
        // Too few bytes left here is no error: the graphic settings, fonts, colours and other
        // trailing data then take their defaults.
        if (in.Remaining() < kFBKContinuationBytes) block.continuation = 0;
        return kOk;
      },
      step(&IFBKLoaderImp::DoProcessPtLnSymbols), step(&IFBKLoaderImp::DoProcessWorkTimer),
      step(&IFBKLoaderImp::DoProcessDefGraphSettings), step(&IFBKLoaderImp::DoProcessFontTable),
      step(&IFBKLoaderImp::DoProcessColorTable), step(&IFBKLoaderImp::DoProcessIsoCvParams),
      step(&IFBKLoaderImp::DoProcessTabletSettings),
      [&] {
        // The test for 2 keeps an earlier 0 from being raised to 1.
        if (block.continuation == 2 && in.Remaining() < kFBKContinuationBytes) block.continuation = 1;
        return kOk;
      },
      step(&IFBKLoaderImp::DoProcessListsConfig), step(&IFBKLoaderImp::DoProcessCADWndSettings));
  return code;
}

// -- Header sections -------------------------------------------------------------------------------------

int32_t IFBKLoaderImp::DoProcessFileHeader(TFBKInput& in, TFBKBasicDataInfo& block) {
  uint8_t bytes[4];
  if (const int32_t code = in.Read(bytes, sizeof bytes); code != kOk) return code;
  // Assembled as little-endian, whatever the byte order of the host. An unknown version is refused
  // at once, as no later layout could be chosen for it.
  block.version = Fundal::GetLE<uint32_t>(bytes);
  return IsFBKVersion(block.version) ? kOk : BadData();
}

int32_t IFBKLoaderImp::DoProcessFieldbookHeader(TFBKInput& in, TFBKBasicDataInfo& block) {
  TFBKCounts counts{};
  if (const int32_t code = in.Load(counts, DescribeCounts, block.version); code != kOk) return code;
  // The block keeps the reading counts of a bounded number of stations.
  if (counts.stations > kFBKMaxStations) return BadData();
  block.pointCount = counts.points;
  block.stationCount = counts.stations;
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessProjectNotes(TFBKInput& in, TFBKBasicDataInfo& block) {
  return in.Load(block.notes, DescribeNotes, block.version);
}

int32_t IFBKLoaderImp::DoProcessPrefsPart1(TFBKInput& in, TFBKBasicDataInfo& block) {
  return in.Load(block.prefs, DescribePrefsPart1, block.version);
}

int32_t IFBKLoaderImp::DoProcessLayerTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  const uint32_t v = block.version;
  if (const int32_t code = in.Load(block.layers, DescribeLayerHeader, v); code != kOk) return code;
  // Checked before the loop, which uses the count to index the fixed array of layers.
  if (block.layers.count > kFBKMaxLayers) return BadData();
  for (uint32_t i = 0; i < block.layers.count; ++i) {
    TFBKLayer& layer = block.layers.layers[i];
    if (const int32_t code = in.Load(layer, DescribeLayerRecord, v); code != kOk) return code;
    // Versions before 1057 mark a layer without colour by another value; translating it here
    // leaves later code a single marker to test.
    if (v < 1057 && layer.colour == kFBKOldNoColour) layer.colour = kFBKNoColour;
  }
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessPrefsPart2(TFBKInput& in, TFBKBasicDataInfo& block) {
  return in.Load(block.prefs, DescribePrefsPart2, block.version);
}

int32_t IFBKLoaderImp::DoProcessPrefsPart3(TFBKInput& in, TFBKBasicDataInfo& block) {
  if (HasPrefsPart3(block.version)) return in.Load(block.prefs, DescribePrefsPart3, block.version);
  // No bytes are consumed in versions without this part, but its fields still get defined values.
  SetAbsentPrefsPart3(block.prefs);
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessInstrumentErrors(TFBKInput& in, TFBKBasicDataInfo& block) {
  if (!HasInstrumentErrors(block.version)) return kOk; // the block starts with zeros
  return in.Load(block.prefs, DescribeInstrumentErrors, block.version);
}

int32_t IFBKLoaderImp::DoProcessPregeoType0(TFBKInput& in, TFBKBasicDataInfo& block) {
  return in.Load(block.pregeo0, DescribePregeoType0, block.version);
}

int32_t IFBKLoaderImp::DoProcessPregeoType9(TFBKInput& in, TFBKBasicDataInfo& block) {
  return in.Load(block.pregeo9, DescribePregeoType9, block.version);
}

int32_t IFBKLoaderImp::DoProcessFldBkSchemaSettings(TFBKInput& in, TFBKBasicDataInfo& block) {
  return in.Load(block.schema, DescribeSchema, block.version);
}

// -- Tables -----------------------------------------------------------------------------------------------

int32_t IFBKLoaderImp::SkipTable(TFBKInput& in, uint64_t count, uint32_t recordSize, int64_t* position) {
  // Counts and record sizes multiply in 64 bits, so no count can wrap the size of its table.
  const uint64_t bytes = count * recordSize;
  // For example, 50,000,000 records of 100 bytes make 5,000,000,000 bytes, which 32 bits would cut
  // to 705,032,704 and might let pass. The position is stored only after this test, so a failure
  // leaves it unchanged.
  if (bytes > in.Remaining()) return BadData();
  *position = count == 0 ? kFBKNoTable : in.Pos();
  // The records are passed over, not decoded; this leaves the input at the start of the next
  // section.
  return in.Skip(bytes);
}

int32_t IFBKLoaderImp::DoProcessPointTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  // Taken before SkipTable moves the input on. For zero points SkipTable stores kFBKNoTable, which
  // the later assignment replaces with this position.
  const uint32_t start = in.Pos();
  if (const int32_t code = SkipTable(in, block.pointCount, kPointRecordSize, &block.pointTable); code != kOk) {
    return code;
  }
  block.pointTable = start; // located even when empty
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessStationTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  // Refuses a table that is cut short before any of its records is decoded.
  if (uint64_t{block.stationCount} * kStationRecordSize > in.Remaining()) return BadData();
  block.stationTable = block.stationCount == 0 ? kFBKNoTable : in.Pos();
  // Readings of all stations lie in one table without a count of its own, so the counts are summed
  // here: stations with 3, 0 and 5 readings give 8. With the bounded number of stations, the
  // 64-bit sum cannot wrap.
  uint64_t total = 0;
  for (uint32_t s = 0; s < block.stationCount; ++s) {
    FBKSTATION station{};
    if (const int32_t code = in.Load(station, DescribeStation, block.version); code != kOk) return code;
    // The index stays inside the array because DoProcessFieldbookHeader has already limited the
    // station count.
    block.stationReadings[s] = station.readingCount;
    total += station.readingCount;
  }
  // The readings must fit the file, which also keeps their total inside 32 bits.
  if (total * ReadingRecordSize(block.version) > in.Remaining()) return BadData();
  block.readingCount = static_cast<uint32_t>(total);
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessReadingsTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  // Needs the total that DoProcessStationTable worked out, so it cannot run before it.
  return SkipTable(in, block.readingCount, ReadingRecordSize(block.version), &block.readingTable);
}

int32_t IFBKLoaderImp::DoProcessEntityTableHeader(TFBKInput& in, TFBKBasicDataInfo& block) {
  TFBKEntityTotals totals{};
  if (const int32_t code = in.Load(totals, DescribeEntityTableHeader, block.version); code != kOk) return code;
  block.entityCount = totals.entities;
  block.vertexCount = totals.vertices;
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessEntityHeadersTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  return SkipTable(in, block.entityCount, kEntityHeaderRecordSize, &block.entityTable);
}

int32_t IFBKLoaderImp::DoProcessEntityVertexTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  // With no entities the vertex table is taken as absent even when the header gives a vertex
  // count, and no bytes are skipped.
  if (block.entityCount == 0 || block.vertexCount == 0) {
    block.vertexTable = kFBKNoTable;
    return kOk;
  }
  return SkipTable(in, block.vertexCount, VertexRecordSize(block.version), &block.vertexTable);
}

int32_t IFBKLoaderImp::DoProcessPregeoRowTableHdr(TFBKInput& in, TFBKBasicDataInfo& block) {
  return in.Load(block.pregeoRowCount, DescribePregeoRowHeader, block.version);
}

int32_t IFBKLoaderImp::DoProcessPregeoRowTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  // Establishes that all rows are there before the first batch is read.
  if (uint64_t{block.pregeoRowCount} * kPregeoRowSize > in.Remaining()) return BadData();
  block.pregeoRowTable = block.pregeoRowCount == 0 ? kFBKNoTable : in.Pos();
  // Only the first byte of a row tells its kind; rows are read a batch at a time.
  constexpr uint32_t kBatchRows = 64;
  uint8_t rows[kBatchRows * kPregeoRowSize];
  uint32_t longRows = 0;
  for (uint32_t done = 0; done < block.pregeoRowCount;) {
    // The last batch may be smaller: 150 rows are read as 64, 64 and 22.
    const uint32_t batch = std::min(kBatchRows, block.pregeoRowCount - done);
    if (const int32_t code = in.Read(rows, batch * kPregeoRowSize); code != kOk) return code;
    for (uint32_t r = 0; r < batch; ++r) {
      // The low four bits hold the kind and the high ones are ignored: 0x13 is kind 3 and gets
      // counted, 0x25 is kind 5 and does not.
      const uint32_t kind = rows[r * kPregeoRowSize] & 0x0F;
      if (kind == 3 || kind == 4 || kind == 6) ++longRows;
    }
    done += batch;
  }
  block.pregeoLongRowCount = longRows;
  // The long rows follow directly and have no count in the file, so a miscount of kinds above
  // would shift every later section.
  return SkipTable(in, longRows, kPregeoLongRowSize, &block.pregeoLongRowTable);
}

int32_t IFBKLoaderImp::DoProcessTINHeader(TFBKInput& in, TFBKBasicDataInfo& block) {
  if (const int32_t code = in.Load(block.tin, DescribeTinHeader, block.version); code != kOk) return code;
  block.triangleCount = block.tin.triangleCount;
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessTIN(TFBKInput& in, TFBKBasicDataInfo& block) {
  if (!HasTriangles(block.version)) {
    // Clears the count that the header step stored, so that count and table position agree that
    // there are no triangles.
    block.triangleCount = 0;
    block.triangleTable = kFBKNoTable;
    return kOk;
  }
  return SkipTable(in, block.triangleCount, TriangleRecordSize(block.version), &block.triangleTable);
}

// -- Trailing sections ------------------------------------------------------------------------------

int32_t IFBKLoaderImp::DoProcessPtLnSymbols(TFBKInput& in, TFBKBasicDataInfo& block) {
  if (block.continuation < 2 || !HasSymbols(block.version)) return kOk;
  // A short symbol block answers kNo instead of the bad data code used for the tables. Its
  // contents are passed over and not kept.
  if (in.Remaining() < kSymbolsSize) return kNo;
  return in.Skip(kSymbolsSize);
}

int32_t IFBKLoaderImp::DoProcessWorkTimer(TFBKInput& in, TFBKBasicDataInfo& block) {
  if (block.continuation < 2 || !HasWorkTimer(block.version)) return kOk;
  // The last argument is the code for a record that is cut short.
  return in.Load(block.workTimer, DescribeWorkTimer, block.version, kNo);
}

int32_t IFBKLoaderImp::DoProcessDefGraphSettings(TFBKInput& in, TFBKBasicDataInfo& block) {
  // Set before the early return, so the settings are defined even when the file has none. The font
  // step and, for old versions, the iso-curve step read them afterwards.
  SetDefaultGraphicSettings(block.graphic);
  if (block.continuation < 2) return kOk;
  return in.Load(block.graphic, DescribeGraphicSettings, block.version);
}

int32_t IFBKLoaderImp::DoProcessFontTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  const uint32_t v = block.version;
  // Without a stored table there is a single font, which NormalizeFonts turns into the standard
  // one.
  block.fontCount = 1;
  if (block.continuation == 2 && HasFontTable(v)) {
    block.fontCount = 0; // 1023 stores the records without a count
    if (const int32_t code = in.Load(block.fontCount, DescribeFontCount, v); code != kOk) return code;
    // The table has a fixed number of records whatever its count says, so the size test and the
    // loop cover all of them; stopping at the count would leave the input inside the table.
    if (kFBKMaxFonts * uint64_t{kFontRecordSize} > in.Remaining()) return BadData();
    for (Win32::LOGFONTA& font : block.fonts) {
      if (const int32_t code = in.Load(font, DescribeFont, v); code != kOk) return code;
    }
  }
  NormalizeFonts(block);
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessColorTable(TFBKInput& in, TFBKBasicDataInfo& block) {
  // As with the graphic settings, defaults go in first and stay when the section is absent.
  SetDefaultColourTable(block.colourTable);
  if (block.continuation < 2 || !HasColourTable(block.version)) return kOk;
  return in.Load(block.colourTable, DescribeColourTable, block.version);
}

int32_t IFBKLoaderImp::DoProcessIsoCvParams(TFBKInput& in, TFBKBasicDataInfo& block) {
  const uint32_t v = block.version;
  block.isoCurves = TFBKIsoCurves{};
  if (block.continuation < 2 || !HasIsoCurves(v)) return kOk;
  if (const int32_t code = in.Load(block.isoCurves, DescribeIsoCurves, v); code != kOk) return code;
  if (v < 1020) {
    // Before version 1020 this value comes from the graphic settings as a 16-bit count of
    // thousandths: bytes C4 09 are 2500 and give 2.5. It replaces what the load put there, and
    // relies on the graphic settings having been read earlier.
    block.isoCurves.reals[0] = Fundal::GetLE<uint16_t>(block.graphic + kGraphicIsoSpacing) * 0.001;
    block.isoCurves.reals[1] = 1000.0;
  }
  return kOk;
}

int32_t IFBKLoaderImp::DoProcessTabletSettings(TFBKInput& in, TFBKBasicDataInfo& block) {
  // Uses the same record reader as the windows, with the block's own georeferencing as the target.
  return DoProcessRTTRSLSettings(in, block, block.georef);
}

int32_t IFBKLoaderImp::DoProcessRTTRSLSettings(TFBKInput& in, TFBKBasicDataInfo& block,
                                               FBKRTTRSLSETTINGS_V1059& georef) {
  // Marks the target as absent first, so an early return leaves it defined. The caller chooses the
  // target: the block's own record or that of one window.
  SetAbsentGeoref(georef);
  if (block.continuation < 1 || !HasGeoreferencing(block.version)) return kOk;
  return in.Load(georef, DescribeGeoref, block.version);
}

int32_t IFBKLoaderImp::DoProcessListsConfig(TFBKInput& in, TFBKBasicDataInfo& block) {
  if (block.continuation < 2 || !HasListsConfig(block.version)) return kOk;
  return in.Load(block.lists, DescribeListsConfig, block.version, kNo);
}

int32_t IFBKLoaderImp::DoProcessCADWndSettings(TFBKInput& in, TFBKBasicDataInfo& block) {
  if (block.continuation < 2) return kOk;
  const uint32_t v = block.version;
  // Set before the view record is read, so the flag says that the section was reached; an error
  // after this ends the load anyway.
  block.hasCadWindow = true;
  if (const int32_t code = DoProcessRotSettings(in, block); code != kOk) return code;
  if (!HasWindowPart(v)) return kOk;
  if (HasWindowTable(v)) {
    if (const int32_t code = in.Load(block.windowCount, DescribeWindowTableHeader, v); code != kOk) return code;
    // The count limits the georeferencing loop below, which indexes a fixed array.
    if (block.windowCount > kFBKMaxWindows) return BadData();
    // Every slot of the window array is stored, used or not, but georeferencing records follow
    // only for the first windowCount. With 3 windows, all slots are read and then 3 such records.
    for (FBKWNDREC_V1058& window : block.windows) {
      if (const int32_t code = in.Load(window, DescribeWindow, v); code != kOk) return code;
    }
    for (uint32_t w = 0; w < block.windowCount; ++w) {
      if (const int32_t code = DoProcessRTTRSLSettings(in, block, block.windowGeorefs[w]); code != kOk) return code;
    }
  } else if (const int32_t code = DoProcessBmpRecV1054(in, block); code != kOk) {
    return code;
  }
  // Comes last in both branches, so each branch must consume exactly its own bytes to leave the
  // input here.
  return in.Load(block.tinDirection, DescribeTinDirection, v);
}

int32_t IFBKLoaderImp::DoProcessRotSettings(TFBKInput& in, TFBKBasicDataInfo& block) {
  return in.Load(block.view, DescribeViewRecord, block.version);
}

int32_t IFBKLoaderImp::DoProcessBmpRecV1054(TFBKInput& in, TFBKBasicDataInfo& block) {
  // Zeroed, so a version without the picture record has flag 0 and leaves below with no window
  // made.
  FBKBMPREC_V1054 picture{};
  if (HasPictureRecord(block.version)) {
    if (const int32_t code = in.Load(picture, DescribePicture, block.version); code != kOk) return code;
  }
  if (picture.flag == 0) return kOk;
  // The attached picture becomes window 0 of the window table of later versions.
  block.windowCount = 1;
  FBKWNDREC_V1058& window = block.windows[0];
  // Both names are filled from the one picture name, which therefore has to be at least as long as
  // either target.
  std::memcpy(window.name, picture.name, sizeof window.name);
  std::memcpy(window.name2, picture.name, sizeof window.name2);
  window.value133 = picture.value134;
  window.value135 = picture.value136;
  window.width = window.height = kFBKDefaultWindowSize;
  window.value149 = 1;
  window.value150 = 0;
  // The picture's georeferencing record comes right after it in the file and goes to the same
  // window index, 0.
  return DoProcessRTTRSLSettings(in, block, block.windowGeorefs[0]);
}

// -- Other-window data ------------------------------------------------------------------------------

int32_t IFBKLoaderImp::DoProcessOtherWndData(Streamel::IFIOIStream* stream, TFBKBasicDataInfo* block,
                                             const char* className) {
  // Adds the data of one window, chosen by class name, to a block whose version is already set.
  // The stream remains the caller's.
  if (stream == nullptr || block == nullptr || className == nullptr) return kInvalidArg;
  char upper[8] = {};
  // Room for seven characters and a terminator, which the zeroed buffer supplies. A length of 8
  // means no terminator was found in that space, so the name is refused without reading further.
  const size_t length = strnlen(className, sizeof upper);
  if (length == sizeof upper) return kFailed;
  std::transform(className, className + length, upper,
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  static constexpr const char* kUnsupported[] = {"DRWOBJ", "DRWMTF", "DRWVECT", "DRWCAD", "DRWCD2", "DRWTRG", "DRWTR2"};
  for (const char* name : kUnsupported) {
    if (std::strcmp(upper, name) == 0) return kFailed; // known classes this library does not read
  }
  if (std::strcmp(upper, "DRWPRF") != 0) return kFailed;
  TFBKInput in(stream);
  if (const int32_t code = in.Start(); code != kOk) return code;
  const int32_t code = DoProcessClassData_DrwPrf(in, *block);
  const int32_t settled = in.Settle();
  // Settle is called even after a failed read, but the reader's own error takes precedence over
  // its code.
  return code != kOk ? code : settled;
}

int32_t IFBKLoaderImp::DoProcessClassData_DrwPrf(TFBKInput& in, TFBKBasicDataInfo& block) {
  const uint32_t v = block.version;
  if (v < 1029 || block.otherWindowCount >= kFBKMaxOtherWindows) return kFailed;
  // Fills the next free slot without counting it yet. A failed attempt leaves the count alone, so
  // the next call uses the same slot again; hence the clearing of its fields first.
  TFBKOtherWindow& record = block.otherWindows[block.otherWindowCount];
  record.reals[0] = record.reals[1] = 0;
  record.entryCount = 0;
  record.entries.reset();
  uint8_t bytes[22];
  int32_t code = RunSteps([&] { return in.Read(record.classData1, sizeof record.classData1); },
                          [&] { return in.Read(record.classData2, sizeof record.classData2); });
  // The layout grows with the version: 1029 and 1030 have just the two class data parts, 1031 to
  // 1042 add one 10-byte real, and 1043 onwards has two reals and a 16-bit entry count, 22 bytes
  // together.
  if (code == kOk && v >= 1031 && v <= 1042) {
    code = in.Read(bytes, 10);
    if (code == kOk) record.reals[0] = Fundal::GetExtended80LE(bytes);
  }
  if (code == kOk && v >= 1043) {
    code = in.Read(bytes, 22);
    if (code == kOk) {
      record.reals[0] = Fundal::GetExtended80LE(bytes);
      record.reals[1] = Fundal::GetExtended80LE(bytes + 10);
      record.entryCount = Fundal::GetLE<uint16_t>(bytes + 20);
    }
  }
  if (code == kOk && record.entryCount != 0) {
    if (record.entryCount > kFBKMaxOtherWindowEntries) return BadData();
    // The entries sit in an area of fixed size, which must be there in full however few are used.
    if (in.Remaining() < kFBKOtherWindowEntryArea) return BadData();
    const uint32_t entryBytes = record.entryCount * kFBKOtherWindowEntryBytes;
    Toolra::TMakeAllocSafe allocSafe;
    record.entries.reset(static_cast<uint8_t*>(Toolra::AllocNoThrow(entryBytes)));
    if (!record.entries) return kOutOfMemory;
    // Keeps the used entries and skips the rest of the area, so the input ends behind it. The
    // subtraction needs the largest permitted entry count to fit the area, so those constants must
    // be changed together.
    code = RunSteps([&] { return in.Read(record.entries.get(), entryBytes); },
                    [&] { return in.Skip(kFBKOtherWindowEntryArea - entryBytes); });
  }
  // Counting comes last, so only completely read records become part of the block.
  if (code == kOk) ++block.otherWindowCount;
  return code;
}

} // namespace Bookal
