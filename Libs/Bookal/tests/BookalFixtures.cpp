/*
 * Supplies books for tests from two sides: files with section maps from the test data folder, and
 * books built in memory in TFakeDataSource. LoadFile and LoadBytes pass the loaded source to a
 * visitor, SaveSource runs the saver over a source, and Snapshot flattens a source into plain
 * records that can be compared. File and setup problems are reported with EXPECT checks, which
 * record a failure and carry on, so a caller may still get an empty or partial result.
 * MakeEmptyBook replaces the layers and viewport, so a test's own changes to those must follow it.
 */
#include "BookalFixtures.h"

#include "Bookal/IFBKLoaderImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace Bookal::Testing {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;

// -- Fixture files --------------------------------------------------------------------------------------

std::vector<std::string> FixtureNames() {
  // VersionOf depends on the form of these names: three letters, then four digits. A suffix is
  // free, so "fbk1059" and "fbk1059-end29" both give version 1059.
  return {"fbk1010-end22", "fbk1012", "fbk1013", "fbk1023", "fbk1034", "fbk1035",
          "fbk1036",       "fbk1039", "fbk1040", "fbk1047", "fbk1049", "fbk1050",
          "fbk1054",       "fbk1056", "fbk1057", "fbk1058", "fbk1059", "fbk1059-end29"};
}

std::string FixturePath(const std::string& name) { return std::string(ORTIVEX_TEST_DATA) + "/" + name + ".fbk"; }

std::string FixtureBytes(const std::string& name) {
  std::ifstream file(FixturePath(name), std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << FixturePath(name);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A map is a run of whitespace-separated entries: number, name, offset, length. Reading stops at
// the end or at the first entry that does not parse, and the sections before it are returned.
std::vector<TMapSection> FixtureMap(const std::string& name) {
  std::ifstream file(std::string(ORTIVEX_TEST_DATA) + "/" + name + ".map");
  EXPECT_TRUE(file) << "no map for " << name;
  std::vector<TMapSection> sections;
  TMapSection section;
  while (file >> section.number >> section.name >> section.offset >> section.length) sections.push_back(section);
  return sections;
}

uint32_t VersionOf(const std::string& fixtureName) {
  // "fbk1010-end22" gives the substring "1010" and so 1010. A name without digits at that place
  // makes stoul throw.
  return static_cast<uint32_t>(std::stoul(fixtureName.substr(3, 4)));
}

// -- Loading ---------------------------------------------------------------------------------------------

int32_t LoadFile(const std::string& path, const TSourceVisitor& visitor, IFBKScaler* scaler) {
  Fundal::TOwnedPtr<IFBKLoaderImp> loader(new IFBKLoaderImp());
  // The handler carries the visitor into Execute, so the visitor has run, if it runs at all, by
  // the time the code is returned. Loader and handler are both let go on return, so work on the
  // source belongs inside the visitor.
  Fundal::TOwnedPtr<TVisitorHandler> handler(new TVisitorHandler(visitor));
  EXPECT_EQ(loader->SetFileName(path.c_str()), kOk);
  loader->SetDataHandler(handler.get());
  loader->SetScaler(scaler);
  return loader->Execute();
}

int32_t LoadBytes(std::string_view bytes, const TSourceVisitor& visitor) {
  // The file must be a named local: its path stops working once the descriptor is closed, and
  // LoadFile opens it by that path.
  TMemoryFile file(bytes);
  return LoadFile(file.Path(), visitor);
}

// The write leaves this descriptor at the end of the file. That does not disturb readers, because
// opening the /proc path gives them a separate position that starts at 0.
TMemoryFile::TMemoryFile(std::string_view bytes) : fd_(::memfd_create("fbk", MFD_CLOEXEC)) {
  EXPECT_GE(fd_, 0);
  EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TMemoryFile::~TMemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string TMemoryFile::Path() const { return std::string("/proc/self/fd/") + std::to_string(fd_); }

// The length belongs to the file and not to the descriptor, so a reader that already has Path()
// open sees the change as well. A greater length extends the file with zeros.
void TMemoryFile::Truncate(uint64_t length) { EXPECT_EQ(::ftruncate(fd_, static_cast<off_t>(length)), 0); }

// -- Saving ----------------------------------------------------------------------------------------------

int32_t SaveSource(IFBKDataSource& source, const std::string& path) {
  Fundal::TOwnedPtr<IFBKSaverImp> saver(new IFBKSaverImp());
  // With a fixed date, two saves of the same book do not differ merely because they ran on
  // different days.
  saver->SetClock([] { return kTestDate; });
  EXPECT_EQ(saver->SetFileName(path.c_str()), kOk);
  saver->SetDataSource(&source);
  return saver->Execute();
}

// -- Snapshot ---------------------------------------------------------------------------------------------

namespace {

// A record for an output: its size word set where it has one.
template <class Record>
Record Sized() {
  Record record{};
  // LOGFONTA has no size member and is only zeroed. The other records need the size before they
  // are passed as outputs, since a check such as the one in CopyOut refuses a size that is too
  // small.
  if constexpr (requires { record.size; }) record.size = sizeof record;
  return record;
}

// Reads count records through `get`, each of which must answer kOk.
template <class Record, class Get>
std::vector<Record> ReadAll(uint32_t count, Get get) {
  std::vector<Record> records;
  for (uint32_t i = 0; i < count; ++i) {
    Record record = Sized<Record>();
    EXPECT_EQ(get(i, &record), kOk) << "record " << i;
    // A record is kept even when its read failed, so the result has count entries and positions
    // still match the source's indices.
    records.push_back(record);
  }
  return records;
}

} // namespace

TBookSnapshot Snapshot(IFBKDataSource& source) {
  TBookSnapshot book;
  // One variable serves all the tables, so each table has to be read before the next count is
  // fetched.
  uint32_t count = 0;
  EXPECT_EQ(source.GetFileVersion(&book.version), kOk);
  EXPECT_EQ(source.GetFBNumPoints(&count), kOk);
  book.points = ReadAll<TFBPointData>(count, [&](uint32_t i, TFBPointData* r) { return source.GetFBPoint(i, r); });
  EXPECT_EQ(source.GetFBNumStations(&count), kOk);
  book.stations =
      ReadAll<TFBStationData>(count, [&](uint32_t i, TFBStationData* r) { return source.GetFBStation(i, r); });
  EXPECT_EQ(source.GetFBNumReadings(&count), kOk);
  book.readings =
      ReadAll<TFBReadingData>(count, [&](uint32_t i, TFBReadingData* r) { return source.GetFBReadingEx(i, r); });
  EXPECT_EQ(source.GetNumLayers(&count), kOk);
  book.layers = ReadAll<TLTLayerDef>(count, [&](uint32_t i, TLTLayerDef* r) { return source.GetLayerDef(i, r); });
  EXPECT_EQ(source.GetCADNumEntities(&count), kOk);
  for (uint32_t i = 0; i < count; ++i) {
    TEntitySnapshot entity{Sized<TCADEntityHdrData>(), 0, Sized<TCADGenericEntityData>(), {}};
    EXPECT_EQ(source.GetCADEntityHeader(i, &entity.header), kOk);
    // The code is stored, not expected to be kOk, so an entity whose data is refused can still be
    // captured and compared.
    entity.dataCode = source.GetCADEntityData(i, &entity.data);
    // The header must have been read by now, as its vertex count sets how many vertices are asked
    // for.
    entity.vertices = ReadAll<TCADEntityVtxData>(entity.header.vertexCount, [&](uint32_t j, TCADEntityVtxData* r) {
      return source.GetCADEntityVertex(i, j, r);
    });
    book.entities.push_back(entity);
  }
  EXPECT_EQ(source.GetNumFonts(&count), kOk);
  book.fonts = ReadAll<Win32::LOGFONTA>(count, [&](uint32_t i, Win32::LOGFONTA* r) { return source.GetFontDef(i, r); });
  book.hasTin = source.CheckHasTIN();
  book.tin = Sized<TTINSettingsData>();
  EXPECT_EQ(source.GetTINSettings(&book.tin), kOk);
  // The count comes from the settings just read, not from GetTINNumTriangles. Settings that
  // promise more triangles than the source holds therefore show up as failed reads.
  book.triangles = ReadAll<TTINTrgData>(book.tin.triangleCount,
                                        [&](uint32_t i, TTINTrgData* r) { return source.GetTINTriangle(i, r); });
  book.viewport = Sized<TCADVPSettingsData>();
  // A book may have no viewport, so this code too is recorded for comparison; the fake source
  // answers kNo in that case.
  book.viewportCode = source.GetCADViewportSettings(&book.viewport);
  book.preferences = Sized<TPreferences>();
  EXPECT_EQ(source.GetPreferences(&book.preferences), kOk);
  return book;
}

// -- The in-memory data source -----------------------------------------------------------------------

namespace {

template <class Record>
int32_t CopyOut(const Record& value, Record* out) {
  // The caller's size is a precondition: it must cover the whole record, so a zeroed record whose
  // size was never set is refused and left untouched.
  if (out == nullptr || out->size < sizeof(Record)) return kInvalidArg;
  const uint32_t size = out->size;
  *out = value;
  // The assignment also overwrites the size, so the caller's value is put back. A record passed in
  // with a larger size keeps it and can be used again.
  out->size = size;
  return kOk;
}

template <class T>
int32_t Count(const std::vector<T>& items, uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = static_cast<uint32_t>(items.size());
  return kOk;
}

} // namespace

int32_t TFakeDataSource::GetScaler(IFBKScaler** out) {
  // The fake source keeps no scaler: SetScaler accepts one and drops it, and this reports null
  // with kOk.
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  return kOk;
}
int32_t TFakeDataSource::SetScaler(IFBKScaler*) { return kOk; }
int32_t TFakeDataSource::GetFileVersion(uint32_t* out) {
  // Where Fails is asked, it comes before the argument checks and before any write, so a simulated
  // failure leaves the caller's output as it was.
  if (Fails("GetFileVersion")) return failingCode;
  *out = version;
  return kOk;
}
int32_t TFakeDataSource::GetIsCoordOrderXY() { return coordOrderXY ? kOk : kNo; }
int32_t TFakeDataSource::GetCoordName(uint32_t which, char* buffer, uint32_t* length) {
  if (Fails("GetCoordName")) return failingCode;
  if (which >= coordNames.size()) return kInvalidArg;
  // Buffer and length are each optional. The buffer must have space for the name and its
  // terminator, whereas the length reported leaves the terminator out.
  if (buffer != nullptr) std::strcpy(buffer, coordNames[which].c_str());
  if (length != nullptr) *length = static_cast<uint32_t>(coordNames[which].size());
  return kOk;
}
int32_t TFakeDataSource::GetLinearDecimals(uint32_t* out) {
  *out = 3;
  return kOk;
}
int32_t TFakeDataSource::GetAngularDecimals(uint32_t* out) {
  *out = 4;
  return kOk;
}
int32_t TFakeDataSource::GetAngularHalfDecimalOn() { return kNo; }
int32_t TFakeDataSource::GetNumFonts(uint32_t* out) { return Count(fonts, out); }
int32_t TFakeDataSource::GetFontDef(uint32_t index, Win32::LOGFONTA* out) {
  if (Fails("GetFontDef")) return failingCode;
  if (index >= fonts.size() || out == nullptr) return kInvalidArg;
  *out = fonts[index];
  return kOk;
}
int32_t TFakeDataSource::MapColorToRGB(uint8_t, uint32_t, uint32_t* rgb) {
  *rgb = 0;
  return kOk;
}
int32_t TFakeDataSource::GetNumLayers(uint32_t* out) { return Count(layers, out); }
int32_t TFakeDataSource::GetLayerDef(uint32_t index, TLTLayerDef* out) {
  if (Fails("GetLayerDef")) return failingCode;
  return index < layers.size() ? CopyOut(layers[index], out) : kInvalidArg;
}
int32_t TFakeDataSource::GetBBox(Fundal::T_RECT3D) { return kNotImplemented; }
int32_t TFakeDataSource::GetPreferences(TPreferences* out) { return CopyOut(Sized<TPreferences>(), out); }
int32_t TFakeDataSource::GetFBNumPoints(uint32_t* out) { return Count(points, out); }
int32_t TFakeDataSource::GetFBPoint(uint32_t index, TFBPointData* out) {
  if (Fails("GetFBPoint")) return failingCode;
  return index < points.size() ? CopyOut(points[index], out) : kInvalidArg;
}
int32_t TFakeDataSource::GetFBNumStations(uint32_t* out) { return Count(stations, out); }
int32_t TFakeDataSource::GetFBStation(uint32_t index, TFBStationData* out) {
  return index < stations.size() ? CopyOut(stations[index], out) : kInvalidArg;
}
int32_t TFakeDataSource::GetFBNumReadings(uint32_t* out) { return Count(readings, out); }
int32_t TFakeDataSource::GetFBIndicesByRdIndex(uint32_t, uint32_t*, uint32_t*) { return kNotImplemented; }
int32_t TFakeDataSource::GetFBReadingEx(uint32_t reading, TFBReadingData* out) {
  return reading < readings.size() ? CopyOut(readings[reading], out) : kInvalidArg;
}
int32_t TFakeDataSource::GetFBReading(uint32_t, uint32_t, TFBReadingData*) { return kNotImplemented; }
int32_t TFakeDataSource::GetCADViewportSettings(TCADVPSettingsData* out) {
  // Answered before the output is looked at, so a missing viewport gives kNo even for a null or
  // undersized record.
  if (!viewport) return kNo;
  return CopyOut(*viewport, out);
}
int32_t TFakeDataSource::ConvertMicronToMeters(const Fundal::T_POINT2D*, Fundal::T_POINT2D*) { return kNotImplemented; }
int32_t TFakeDataSource::GetCADNumEntities(uint32_t* out) { return Count(entities, out); }
int32_t TFakeDataSource::GetCADEntityHeader(uint32_t index, TCADEntityHdrData* out) {
  return index < entities.size() ? CopyOut(entities[index].header, out) : kInvalidArg;
}
int32_t TFakeDataSource::GetCADEntityData(uint32_t index, TCADGenericEntityData* out) {
  if (Fails("GetCADEntityData")) return failingCode;
  return index < entities.size() ? CopyOut(entities[index].data, out) : kInvalidArg;
}
int32_t TFakeDataSource::GetCADEntityVertexEx(uint32_t vertex, TCADEntityVtxData* out) {
  // The index runs through the vertices of all entities in order. With two entities of 3 vertices
  // each, 4 becomes 1 after the first is passed and picks the second entity's middle vertex; 6
  // runs off the end and is refused. Each call walks from the first entity.
  for (const TFakeEntity& entity : entities) {
    if (vertex < entity.vertices.size()) return CopyOut(entity.vertices[vertex], out);
    vertex -= static_cast<uint32_t>(entity.vertices.size());
  }
  return kInvalidArg;
}
int32_t TFakeDataSource::GetCADEntityVertex(uint32_t entity, uint32_t j, TCADEntityVtxData* out) {
  // The entity is tested first, so the vertex test never indexes an entity that does not exist.
  if (entity >= entities.size() || j >= entities[entity].vertices.size()) return kInvalidArg;
  return CopyOut(entities[entity].vertices[j], out);
}
int32_t TFakeDataSource::CheckPolylineHas3DVertices(uint32_t) { return kNotImplemented; }
int32_t TFakeDataSource::CheckPolygonHas3DVertices(uint32_t) { return kNotImplemented; }
int32_t TFakeDataSource::CalcPolygonCentroidAndArea(uint32_t, Fundal::T_POINT2D*, double*) { return kNotImplemented; }
// This follows the count in the settings, while GetTINNumTriangles counts the stored triangles. A
// test that sets one must keep the other in step, as MakeLargeBook does.
int32_t TFakeDataSource::CheckHasTIN() { return tin && tin->triangleCount > 0 ? kOk : kNo; }
int32_t TFakeDataSource::GetTINNumTriangles(uint32_t* out) { return Count(triangles, out); }
int32_t TFakeDataSource::GetTINSettings(TTINSettingsData* out) {
  // Without a TIN the answer is still kOk, with a zeroed record. Snapshot relies on this: it
  // expects kOk and then reads zero triangles.
  return tin ? CopyOut(*tin, out) : CopyOut(Sized<TTINSettingsData>(), out);
}
int32_t TFakeDataSource::GetTINTriangle(uint32_t index, TTINTrgData* out) {
  return index < triangles.size() ? CopyOut(triangles[index], out) : kInvalidArg;
}

TLTLayerDef MakeLayer(const char* name, int32_t colour, uint32_t flags) {
  TLTLayerDef layer = Sized<TLTLayerDef>();
  std::strcpy(layer.name, name);
  layer.colour = colour;
  layer.lineType = 1;
  layer.flags = flags;
  return layer;
}

TCADVPSettingsData MakeViewport() {
  TCADVPSettingsData viewport = Sized<TCADVPSettingsData>();
  viewport.valueA = viewport.valueB = 72;
  viewport.widthPx = 320;
  viewport.heightPx = 200;
  viewport.reals1to6[0] = 1.0;
  viewport.unitsPerPixelX = viewport.unitsPerPixelY = 1.0;
  return viewport;
}

void MakeEmptyBook(TFakeDataSource& source, uint32_t version) {
  source.version = version;
  // Only the version, layers and viewport are replaced. Points, entities and other tables stay, so
  // the book is empty only if the source was new.
  source.layers.clear();
  // Version 1039 gets 16 layers and version 1040 gets 64.
  const uint32_t layers = version < 1040 ? 16 : 64;
  for (uint32_t i = 0; i < layers; ++i)
    source.layers.push_back(MakeLayer((std::string("L") + std::to_string(i)).c_str(), 7));
  source.viewport = MakeViewport();
}

// Adds to the source's tables without clearing them, so it expects a new source. The count of
// points must not be 0, because the indices below are taken modulo it.
void MakeLargeBook(TFakeDataSource& source, uint32_t points) {
  MakeEmptyBook(source, 1059);
  for (uint32_t i = 0; i < points; ++i) {
    auto point = SizedRecord<TFBPointData>();
    std::snprintf(point.name, sizeof point.name, "P%u", i);
    point.flags = kFBPointXYPresent | kFBPointZPresent;
    point.x = i, point.y = 2.0 * i, point.z = 0.5 * i;
    source.points.push_back(point);
  }
  constexpr uint32_t kStations = 200;
  for (uint32_t s = 0; s < kStations; ++s) {
    auto station = SizedRecord<TFBStationData>();
    // With fewer than 200 points the stations wrap round and share them.
    station.pointIndex = s % points;
    station.value = s;
    // The remainder goes to the first stations, so the counts add up to the number of readings
    // pushed below. For 1050 points, 50 stations get 6 and 150 get 5, which is 300 + 750 = 1050.
    station.readingCount = points / kStations + (s < points % kStations ? 1 : 0);
    source.stations.push_back(station);
  }
  for (uint32_t i = 0; i < points; ++i) {
    auto reading = SizedRecord<TFBReadingData>();
    // Steps of 7 spread the targets over the book: with 100,000 points, reading 20,000 refers to
    // point 140,000 - 100,000 = 40,000.
    reading.pointIndex = (i * 7) % points;
    // Multiples of 0.125 are exact in a double at this scale, so the values can be compared
    // without a tolerance.
    for (uint32_t k = 0; k < 9; ++k) reading.values[k] = i + 0.125 * k;
    source.readings.push_back(reading);
  }
  // Each polyline takes three points of a group of four and an incomplete last group is dropped:
  // 10 points give polylines at 0 and 4 only, and 100,000 give 25,000.
  for (uint32_t first = 0; first + 3 < points; first += 4) {
    TFakeEntity polyline{SizedRecord<TCADEntityHdrData>(), SizedRecord<TCADGenericEntityData>(), {}};
    polyline.header.kind = kFBKEntityPolyline;
    // Must equal the number of vertices pushed below, since readers such as Snapshot trust the
    // header while GetCADEntityVertex checks against the stored vertices.
    polyline.header.vertexCount = 3;
    for (uint32_t j = 0; j < 3; ++j) {
      auto vertex = SizedRecord<TCADEntityVtxData>();
      vertex.flags = kCADVertexXYPresent | kCADVertexZPresent;
      vertex.pointIndex = static_cast<int32_t>(first + j);
      polyline.vertices.push_back(vertex);
    }
    source.entities.push_back(polyline);
  }
  auto tin = SizedRecord<TTINSettingsData>();
  tin.triangleCount = points / 2;
  source.tin = tin;
  for (uint32_t t = 0; t < tin.triangleCount; ++t) {
    auto triangle = SizedRecord<TTINTrgData>();
    // Neighbouring triangles share a corner, and the modulo keeps the last one in range: with
    // 100,000 points, triangle 49,999 has corners 99,998, 99,999 and 0.
    for (uint32_t k = 0; k < 3; ++k) triangle.corners[k] = (2 * t + k) % points;
    source.triangles.push_back(triangle);
  }
}

} // namespace Bookal::Testing
