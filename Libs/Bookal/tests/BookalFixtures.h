// Builders shared by the Bookal tests: the generated field books and their section maps (written by
// fixtures/make_fbk.py from the format tables), loads through a handler written as a lambda, files in
// memory (memfd) for cut and damaged variants, an in-memory data source for the saver, and a snapshot
// of everything a data source hands out, for round trips.
#pragma once

#include "Bookal/IFBKDataHandler.h"
#include "Bookal/IFBKDataSource.h"
#include "Bookal/IFBKSaverImp.h"
#include "Fundal/IStdInterfaceImp.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Bookal::Testing {

// -- Fixture files --------------------------------------------------------------------------------------
struct TMapSection {
  int number;
  std::string name;
  uint32_t offset, length;
  uint32_t End() const { return offset + length; }
};
// The fixture names ("fbk1059", "fbk1010-end22" ...), every one make_fbk.py writes.
std::vector<std::string> FixtureNames();
std::string FixturePath(const std::string& name);  // the .fbk file
std::string FixtureBytes(const std::string& name); // its bytes
std::vector<TMapSection> FixtureMap(const std::string& name);
uint32_t VersionOf(const std::string& fixtureName);

// -- Loading ---------------------------------------------------------------------------------------------
using TSourceVisitor = std::function<int32_t(IFBKDataSource& source)>;

// A handler that runs a visitor on the data source.
class TVisitorHandler : public virtual IFBKDataHandler, public virtual Fundal::IStdInterfaceImp {
public:
  explicit TVisitorHandler(TSourceVisitor visitor) : visitor_(std::move(visitor)) {}
  int32_t HandleDataSource(IFBKDataSource* source) override {
    ++calls;
    return source == nullptr ? Fundal::kInvalidArg : visitor_(*source);
  }
  int calls = 0;

private:
  TSourceVisitor visitor_;
};

// Loads `path` with a fresh loader (and the scaler, when given); answers Execute's answer.
int32_t LoadFile(const std::string& path, const TSourceVisitor& visitor, IFBKScaler* scaler = nullptr);
// Loads bytes held in an anonymous memory file.
int32_t LoadBytes(std::string_view bytes, const TSourceVisitor& visitor);

// An anonymous in-memory file; Path() names it for the loader. Truncate shortens it in place.
class TMemoryFile {
public:
  explicit TMemoryFile(std::string_view bytes);
  ~TMemoryFile();
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;
  std::string Path() const;
  void Truncate(uint64_t length);

private:
  int fd_ = -1;
};

// -- Saving ----------------------------------------------------------------------------------------------
inline constexpr TFBKDate kTestDate{24, 12, 2023};
// Saves `source` to `path` with a fresh saver whose clock answers kTestDate; answers Execute's answer.
int32_t SaveSource(IFBKDataSource& source, const std::string& path);

// -- Snapshot of a data source ---------------------------------------------------------------------------
struct TEntitySnapshot {
  TCADEntityHdrData header;
  int32_t dataCode;
  TCADGenericEntityData data;
  std::vector<TCADEntityVtxData> vertices;
};
struct TBookSnapshot {
  uint32_t version = 0;
  std::vector<TFBPointData> points;
  std::vector<TFBStationData> stations;
  std::vector<TFBReadingData> readings;
  std::vector<TLTLayerDef> layers;
  std::vector<TEntitySnapshot> entities;
  std::vector<Win32::LOGFONTA> fonts;
  int32_t hasTin = 0;
  TTINSettingsData tin{};
  std::vector<TTINTrgData> triangles;
  int32_t viewportCode = 0;
  TCADVPSettingsData viewport{};
  TPreferences preferences{};
};
// Everything the source hands out; test failures for any answer but kOk (entity data may fail).
TBookSnapshot Snapshot(IFBKDataSource& source);

// -- A data source in memory -------------------------------------------------------------------------
struct TFakeEntity {
  TCADEntityHdrData header;
  TCADGenericEntityData data;
  std::vector<TCADEntityVtxData> vertices;
};

// Serves whatever its members hold; the first vertex index of each entity is taken as written.
class TFakeDataSource : public virtual IFBKDataSource, public virtual Fundal::IStdInterfaceImp {
public:
  uint32_t version = 1059;
  bool coordOrderXY = true;
  std::vector<std::string> coordNames = {"E", "N", "H"};
  std::vector<TFBPointData> points;
  std::vector<TFBStationData> stations;
  std::vector<TFBReadingData> readings;
  std::vector<TLTLayerDef> layers;
  std::vector<TFakeEntity> entities;
  std::vector<Win32::LOGFONTA> fonts;
  std::optional<TCADVPSettingsData> viewport;
  std::optional<TTINSettingsData> tin;
  std::vector<TTINTrgData> triangles;
  // Set: this operation answers this code (by its name, as in "GetFBPoint").
  std::string failing;
  int32_t failingCode = Fundal::kFailed;

  int32_t GetScaler(IFBKScaler** out) override;
  int32_t SetScaler(IFBKScaler* scaler) override;
  int32_t GetFileVersion(uint32_t* out) override;
  int32_t GetIsCoordOrderXY() override;
  int32_t GetCoordName(uint32_t which, char* buffer, uint32_t* length) override;
  int32_t GetLinearDecimals(uint32_t* out) override;
  int32_t GetAngularDecimals(uint32_t* out) override;
  int32_t GetAngularHalfDecimalOn() override;
  int32_t GetNumFonts(uint32_t* out) override;
  int32_t GetFontDef(uint32_t index, Win32::LOGFONTA* out) override;
  int32_t MapColorToRGB(uint8_t colourCode, uint32_t layer, uint32_t* rgb) override;
  int32_t GetNumLayers(uint32_t* out) override;
  int32_t GetLayerDef(uint32_t index, TLTLayerDef* out) override;
  int32_t GetBBox(Fundal::T_RECT3D box) override;
  int32_t GetPreferences(TPreferences* out) override;
  int32_t GetFBNumPoints(uint32_t* out) override;
  int32_t GetFBPoint(uint32_t index, TFBPointData* out) override;
  int32_t GetFBNumStations(uint32_t* out) override;
  int32_t GetFBStation(uint32_t index, TFBStationData* out) override;
  int32_t GetFBNumReadings(uint32_t* out) override;
  int32_t GetFBIndicesByRdIndex(uint32_t reading, uint32_t* station, uint32_t* readingInStation) override;
  int32_t GetFBReadingEx(uint32_t reading, TFBReadingData* out) override;
  int32_t GetFBReading(uint32_t station, uint32_t j, TFBReadingData* out) override;
  int32_t GetCADViewportSettings(TCADVPSettingsData* out) override;
  int32_t ConvertMicronToMeters(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t GetCADNumEntities(uint32_t* out) override;
  int32_t GetCADEntityHeader(uint32_t index, TCADEntityHdrData* out) override;
  int32_t GetCADEntityData(uint32_t index, TCADGenericEntityData* out) override;
  int32_t GetCADEntityVertexEx(uint32_t vertex, TCADEntityVtxData* out) override;
  int32_t GetCADEntityVertex(uint32_t entity, uint32_t j, TCADEntityVtxData* out) override;
  int32_t CheckPolylineHas3DVertices(uint32_t entity) override;
  int32_t CheckPolygonHas3DVertices(uint32_t entity) override;
  int32_t CalcPolygonCentroidAndArea(uint32_t entity, Fundal::T_POINT2D* centroid, double* area) override;
  int32_t CheckHasTIN() override;
  int32_t GetTINNumTriangles(uint32_t* out) override;
  int32_t GetTINSettings(TTINSettingsData* out) override;
  int32_t GetTINTriangle(uint32_t index, TTINTrgData* out) override;

private:
  bool Fails(const char* operation) const { return failing == operation; }
};

// An empty book of `version`: no survey data, 64 layers (16 before 1040), viewport settings, no TIN.
void MakeEmptyBook(TFakeDataSource& source, uint32_t version);
// A 1059 book of `points` points, as many readings over 200 stations, a polyline of 3 vertices on the
// points for every 4 points and a triangle for every 2: each value tells its record's index.
void MakeLargeBook(TFakeDataSource& source, uint32_t points);
TLTLayerDef MakeLayer(const char* name, int32_t colour, uint32_t flags = 0);
TCADVPSettingsData MakeViewport();

} // namespace Bookal::Testing
