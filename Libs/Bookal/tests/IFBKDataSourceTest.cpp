/*
 * Checks what a data source hands out of a field book: scaled coordinates, reading indices,
 * colours, polygon areas, entity kinds, viewport sizes and the answers to bad arguments. In most
 * tests a loader opens a book and passes the source to a lambda, which makes the checks while the
 * book is loaded and returns the code that the load then answers. Damaged books are made by
 * patching the bytes of the 1059 fixture at offsets taken from its section map. The block tests
 * save a large generated book instead, then read it in several orders, after truncation, through a
 * failing stream and with allocation watched.
 */
#include "Bookal/FBKFormat.h"
#include "Bookal/FBKHelpers.h"
#include "Bookal/IFBKDataSourceImp.h"
#include "Bookal/IFBKScalerImp.h"
#include "BookalFixtures.h"
#include "Fundal/Extended80.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Streamel/testing/TFailingIStream.h"
#include "Vcl/tests/TempFolder.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace Bookal {
namespace {

using namespace Testing;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;

constexpr double kPi = std::numbers::pi;

// A missing number records a test failure but does not stop the test, so the first section is
// returned to give the caller a valid reference. The map must therefore hold at least one section,
// and it must outlive the returned reference.
const TMapSection& Section(const std::vector<TMapSection>& map, int number) {
  for (const TMapSection& s : map) {
    if (s.number == number) return s;
  }
  ADD_FAILURE() << "no section " << number;
  return map.front();
}

// The 1059 fixture changed by `damage`, handed to `visit`.
void VisitChanged1059(const std::function<void(std::string&, const std::vector<TMapSection>&)>& damage,
                      const TSourceVisitor& visit) {
  // The map describes the undamaged file, so its offsets stay right only while `damage` overwrites
  // bytes in place and keeps the length. The damaged book must still load and `visit` must return
  // kOk, since any other answer fails the test here.
  std::string bytes = FixtureBytes("fbk1059");
  damage(bytes, FixtureMap("fbk1059"));
  EXPECT_EQ(LoadBytes(bytes, visit), kOk);
}

// Overwrites the ten bytes of an 80-bit little-endian real without checking the bounds: `offset` +
// 10 must lie within `bytes`.
void PutReal(std::string& bytes, size_t offset, double value) { Fundal::PutExtended80LE(bytes.data() + offset, value); }

// A vertex that lies on a point gets its coordinates from that point, which the scaler has already
// converted. Scaling divides by 1000 here, so a second pass would turn the expected x of 1.0 into
// 0.001.
TEST(IFBKDataSourceScaling, AVertexOnAScaledPointIsNotScaledTwice) {
  Fundal::TOwnedPtr<IFBKScalerImp> scaler(new IFBKScalerImp()); // scale 1000 about (0, 0, 0)
  EXPECT_EQ(LoadFile(
                FixturePath("fbk1059"),
                [](IFBKDataSource& source) {
                  // The getters check the record's size word and answer kInvalidArg when it is too
                  // small, so each output record starts from SizedRecord and not from a plain
                  // declaration.
                  auto point = SizedRecord<TFBPointData>();
                  EXPECT_EQ(source.GetFBPoint(0, &point), kOk);
                  EXPECT_EQ(point.x, 1.0);
                  EXPECT_EQ(point.y, 2.0);
                  EXPECT_EQ(point.z, 3.0);
                  auto vertex = SizedRecord<TCADEntityVtxData>();
                  EXPECT_EQ(source.GetCADEntityVertex(2, 0, &vertex), kOk); // the arrow's, on point 1
                  // Point indices count from 0, so the first point has index 0 and the vertex must
                  // repeat the coordinates just read from it.
                  EXPECT_EQ(vertex.pointIndex, 0);
                  EXPECT_EQ(vertex.x, 1.0);
                  EXPECT_EQ(vertex.y, 2.0);
                  EXPECT_EQ(vertex.z, 3.0);
                  // This vertex has coordinates of its own, so the scaler must be applied to it
                  // once: 1 / 1000 = 0.001.
                  EXPECT_EQ(source.GetCADEntityVertex(0, 2, &vertex), kOk); // own (1, 1, 0)
                  EXPECT_EQ(vertex.x, 0.001);
                  auto circle = SizedRecord<TCADGenericEntityData>();
                  EXPECT_EQ(source.GetCADEntityData(4, &circle), kOk);
                  EXPECT_EQ(circle.circle.x, 0.005);
                  // Lengths are scaled like coordinates, 5 / 1000 = 0.005. The radius may differ
                  // from the literal in its last bits, hence the comparison with a tolerance.
                  EXPECT_DOUBLE_EQ(circle.circle.radius, 0.005);
                  IFBKScaler* held = nullptr;
                  EXPECT_EQ(source.GetScaler(&held), kOk);
                  EXPECT_NE(held, nullptr);
                  // GetScaler hands out a counted reference that belongs to the caller. Without
                  // this Release the count checked after the load would not come back to 0.
                  held->Release();
                  return kOk;
                },
                scaler.get()),
            kOk);
  // The owning pointer adds nothing to the count, so the expected value is 0 and not 1 although
  // the scaler is still alive.
  EXPECT_EQ(scaler->GetRefCount(), 0u); // loader and data source let go
}

// Global reading indices run on through the stations in order. With 2, 0 and 3 readings, indices 0
// and 1 belong to station 0, indices 2 to 4 to station 2, and 5 is the first one out of range.
TEST(IFBKDataSourceReadings, GlobalIndicesSkipStationsWithoutReadings) {
  LoadFile(FixturePath("fbk1059"), [](IFBKDataSource& source) {
    struct Row {
      uint32_t reading;
      int32_t code;
      uint32_t station, inStation;
    };
    // Stations with 2, 0 and 3 readings.
    const Row rows[] = {{0, kOk, 0, 0}, {1, kOk, 0, 1}, {2, kOk, 2, 0}, {4, kOk, 2, 2}, {5, kInvalidArg, 99, 99}};
    for (const Row& row : rows) {
      // The outputs start at 99, which is no valid answer. The row for index 5 expects 99 back, so
      // a refused call must leave both outputs untouched.
      uint32_t station = 99, inStation = 99;
      EXPECT_EQ(source.GetFBIndicesByRdIndex(row.reading, &station, &inStation), row.code) << row.reading;
      EXPECT_EQ(station, row.station) << row.reading;
      EXPECT_EQ(inStation, row.inStation) << row.reading;
    }
    uint32_t station = 0;
    // The index within the station may be left out by passing null, but a call with both outputs
    // null is refused.
    EXPECT_EQ(source.GetFBIndicesByRdIndex(3, &station, nullptr), kOk);
    EXPECT_EQ(station, 2u);
    EXPECT_EQ(source.GetFBIndicesByRdIndex(0, nullptr, nullptr), kInvalidArg);
    auto byStation = SizedRecord<TFBReadingData>(), byIndex = SizedRecord<TFBReadingData>();
    // Reading 1 of station 2 comes after the two readings of station 0, so its global index is 2 +
    // 0 + 1 = 3. Both ways of asking must fill the record identically, byte for byte.
    EXPECT_EQ(source.GetFBReading(2, 1, &byStation), kOk);
    EXPECT_EQ(source.GetFBReadingEx(3, &byIndex), kOk);
    EXPECT_EQ(std::memcmp(&byStation, &byIndex, sizeof byIndex), 0);
    // Station 1 exists but has no readings, so even its reading 0 is out of range. Station 3 on
    // the next line is past the last station.
    EXPECT_EQ(source.GetFBReading(1, 0, &byStation), kInvalidArg);
    EXPECT_EQ(source.GetFBReading(3, 0, &byStation), kInvalidArg);
    return kOk;
  });
}

TEST(IFBKDataSourceReadings, ValuesFiveAndSixOnlyWithReadingLayoutZeroOrOne) {
  for (uint8_t layout : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
    VisitChanged1059([&](std::string& b, auto&) { b[268 + 45] = static_cast<char>(layout); },
                     [&](IFBKDataSource& source) {
                       auto reading = SizedRecord<TFBReadingData>();
                       EXPECT_EQ(source.GetFBReadingEx(0, &reading), kOk);
                       // The array counts from 0, so values five and six are at indices 4 and 5.
                       // Layout 2 makes them 0.0, while the seventh value must come through under
                       // each of the three layouts, which shows that the fields after them are
                       // still found.
                       EXPECT_EQ(reading.values[4], layout <= 1 ? 5.5 : 0.0);
                       EXPECT_EQ(reading.values[5], layout <= 1 ? 6.5 : 0.0);
                       EXPECT_EQ(reading.values[6], 7.5);
                       return kOk;
                     });
  }
}

TEST(IFBKDataSourceMapColorToRGB, PaletteCodesByVersion) {
  struct Row {
    const char* fixture;
    uint8_t code;
    uint32_t layer;
    uint32_t rgb;
  };
  // A code without a colour is not an error: the call answers kOk with black. The layer matters in
  // the rows with code 254, which takes the colour of the given layer and turns black if that
  // layer does not exist.
  const Row rows[] = {
      {"fbk1056", 7, 0, 0x808080},   {"fbk1056", 9, 0, 0x000000}, // before 1057 only codes 0 to 7
      {"fbk1057", 9, 0, 0x0000FF},   {"fbk1057", 20, 0, 0x00102034},
      {"fbk1057", 21, 0, 0x000000},                                 // above the highest code in use
      {"fbk1057", 254, 2, 0x008000},                                // the layer's colour 2
      {"fbk1057", 255, 0, 0x808080}, {"fbk1057", 254, 3, 0x000000}, // no layer 3
  };
  for (const Row& row : rows) {
    LoadFile(FixturePath(row.fixture), [&](IFBKDataSource& source) {
      // Starts at 1, a value that no row expects, so that an expected black has to be written by
      // the call.
      uint32_t rgb = 1;
      EXPECT_EQ(source.MapColorToRGB(row.code, row.layer, &rgb), kOk);
      EXPECT_EQ(rgb, row.rgb) << row.fixture << " code " << int(row.code) << " layer " << row.layer;
      EXPECT_EQ(source.MapColorToRGB(row.code, row.layer, nullptr), kInvalidArg);
      return kOk;
    });
  }
}

TEST(IFBKDataSourcePolygon, ClockwiseAreaIsNegative) {
  VisitChanged1059(
      [](std::string& b, const std::vector<TMapSection>& map) {
        // Reverse the polygon's four vertices (records 12 to 15 of 39 bytes).
        const size_t first = Section(map, 18).offset + 12 * 39;
        // The records are copied first because the loop overwrites its own source: by the third
        // step records 0 and 1 already hold the old 3 and 2.
        std::string records = b.substr(first, 4 * 39);
        for (int i = 0; i < 4; ++i) b.replace(first + 39 * i, 39, records.substr(39 * (3 - i), 39));
      },
      [](IFBKDataSource& source) {
        T_POINT2D centroid{};
        double area = 0;
        EXPECT_EQ(source.CalcPolygonCentroidAndArea(7, &centroid, &area), kOk);
        // Walking the corners the other way round flips the sign of the area. The centroid stays
        // at (1, 1), because the sums it is worked out from change sign together with the area
        // they are divided by.
        EXPECT_EQ(area, -4.0);
        EXPECT_EQ(centroid.x, 1.0);
        EXPECT_EQ(centroid.y, 1.0);
        EXPECT_EQ(source.CalcPolygonCentroidAndArea(7, nullptr, &area), kOk);
        EXPECT_EQ(source.CalcPolygonCentroidAndArea(7, nullptr, nullptr), kInvalidArg);
        EXPECT_EQ(source.CalcPolygonCentroidAndArea(0, &centroid, &area), kFailed); // a polyline
        return kOk;
      });
}

// The header of such an entity must stay readable and name its kind, or kFBKEntityNone for an
// unknown stored kind. Only the request for the entity's data fails.
TEST(IFBKDataSourceEntities, UndecodableEntitiesAnswerFailed) {
  struct Row {
    const char* name;
    uint32_t entity;
    uint32_t offset; // in the entity's header record
    uint32_t value, width;
    uint32_t headerKind;
  };
  // Offset 208 of a header record holds the 4-byte vertex count and offset 212 the one-byte stored
  // kind. The first two rows give a count that does not fit the kind, and the last cuts the curve
  // down to one vertex.
  const Row rows[] = {
      {"ArcWithTwoVertices", 3, 208, 2, 4, kFBKEntityArc},
      {"CircleWithFourVertices", 4, 208, 4, 4, kFBKEntityCircle},
      {"StoredKind7", 8, 212, 7, 1, kFBKEntityNone},
      {"IsoCurveWithoutHeights", 1, 208, 1, 4, kFBKEntityIsoCurve}, // only its first vertex, without Z
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VisitChanged1059(
        [&](std::string& b, const std::vector<TMapSection>& map) {
          // Header records are 244 bytes long, so the circle's vertex count (entity 4) lies 244 *
          // 4 + 208 = 1184 bytes into section 17. The width matters because a 4-byte write at the
          // stored kind would also destroy the three bytes after it.
          char* at = b.data() + Section(map, 17).offset + 244 * row.entity + row.offset;
          if (row.width == 4)
            Fundal::PutLE<uint32_t>(at, row.value);
          else
            *at = static_cast<char>(row.value);
        },
        [&](IFBKDataSource& source) {
          auto header = SizedRecord<TCADEntityHdrData>();
          EXPECT_EQ(source.GetCADEntityHeader(row.entity, &header), kOk);
          EXPECT_EQ(header.kind, row.headerKind);
          auto data = SizedRecord<TCADGenericEntityData>();
          EXPECT_EQ(source.GetCADEntityData(row.entity, &data), kFailed);
          return kOk;
        });
  }
}

TEST(IFBKDataSourceEntities, ThreeDimensionalVerticesAndEmptyPolygons) {
  VisitChanged1059(
      [](std::string& b, const std::vector<TMapSection>& map) {
        // Vertex records are 39 bytes long with Z at byte 24, so the third vertex's Z starts 2 *
        // 39 + 24 = 102 bytes into section 18.
        PutReal(b, Section(map, 18).offset + 2 * 39 + 24, 5.0); // the polyline's third Z
        Fundal::PutLE<uint32_t>(b.data() + Section(map, 17).offset + 244 * 7 + 208,
                                0); // a polygon without vertices
      },
      [](IFBKDataSource& source) {
        EXPECT_EQ(source.CheckPolylineHas3DVertices(0), kOk);
        // A polygon without vertices answers kOk, so this answer alone does not tell a caller that
        // there is a vertex to read. The wrong kind of entity answers kFailed, an index out of
        // range kInvalidArg.
        EXPECT_EQ(source.CheckPolygonHas3DVertices(7), kOk);
        EXPECT_EQ(source.CheckPolygonHas3DVertices(0), kFailed);
        EXPECT_EQ(source.CheckPolylineHas3DVertices(99), kInvalidArg);
        return kOk;
      });
}

TEST(IFBKDataSourceDecodeEntityType, StoredKindAndName) {
  struct Row {
    uint8_t kind;
    const char* name;
    uint32_t expected;
  };
  // The name counts for stored kinds 0, 1 and 4, where "CDL" makes an iso curve. "ACL" makes an
  // arrow of kind 0 but leaves kind 1 a polyline, and the comparison is case-sensitive, so "acl"
  // stays a line. Kinds 2 and 255 ignore "CDL".
  const Row rows[] = {{0, "CDL", kFBKEntityIsoCurve}, {0, "ACL", kFBKEntityArrow},    {0, "acl", kFBKEntityLine},
                      {1, "CDL", kFBKEntityIsoCurve}, {1, "ACL", kFBKEntityPolyline}, {2, "CDL", kFBKEntityArc},
                      {3, "", kFBKEntityCircle},      {4, "CDL", kFBKEntityIsoCurve}, {4, "X", kFBKEntityPolygon},
                      {10, "", kFBKEntityPoint},      {11, "", kFBKEntityText},       {5, "", kFBKEntityNone},
                      {255, "CDL", kFBKEntityNone}};
  // Decoding looks at nothing but the header passed in, so a source without a stream or a book is
  // enough.
  Fundal::TOwnedPtr<IFBKDataSourceImp> source(new IFBKDataSourceImp(nullptr, nullptr));
  for (const Row& row : rows) {
    FBKCADENTITYHEADER header{};
    header.kind = row.kind;
    std::strcpy(header.name, row.name);
    EXPECT_EQ(source->DecodeEntityType(header), row.expected) << int(row.kind) << " " << row.name;
  }
}

// A size is the view's real divided by the units per pixel, times 1.1: 1000 / 0.5 * 1.1 = 2200 and
// 400 / 0.5 * 1.1 = 880. If either stored size is 0, both are worked out anew, which is why the
// stored 640 is dropped in HeightZero. "TooLarge" gives 3.3e9, above the signed 32-bit limit of
// 2147483647, and becomes 10; "Small" gives 5.5 and is raised to 10.
TEST(IFBKDataSourceViewport, SizesWorkedOutFromTheViewReals) {
  struct Row {
    const char* name;
    int16_t width, height;
    double real4, unitsX;
    int32_t expectedWidth, expectedHeight;
  };
  // Real 5 is 400 and the units per pixel in Y are 0 (taken from X) in every row.
  const Row rows[] = {
      {"HeightZero", 640, 0, 1000, 0.5, 2200, 880},
      {"BothStored", 640, 200, 1000, 0.5, 640, 200},
      {"Infinite", 0, 200, 1e300, 1e-300, 10, 10},  // 1.1e600 has no double: counts as 0, then 10
      {"TooLarge", 0, 200, 3e9, 1, 10, 440},        // beyond 32 bits
      {"Negative", 0, 200, -1000, 0.5, -2200, 880}, // negative: not below 10 as an unsigned number
      {"Small", 0, 200, 5, 1, 10, 440},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VisitChanged1059(
        [&](std::string& b, const std::vector<TMapSection>& map) {
          // The two stored sizes take two bytes each at 264 and 266, and the reals follow from 268
          // on, ten bytes apart. So +30 is the fourth real and +60 the seventh.
          const size_t view = Section(map, 31).offset;
          Fundal::PutLE<int16_t>(b.data() + view + 264, row.width);
          Fundal::PutLE<int16_t>(b.data() + view + 266, row.height);
          PutReal(b, view + 268 + 30, row.real4);
          PutReal(b, view + 268 + 60, row.unitsX);
        },
        [&](IFBKDataSource& source) {
          auto view = SizedRecord<TCADVPSettingsData>();
          EXPECT_EQ(source.GetCADViewportSettings(&view), kOk);
          EXPECT_EQ(view.widthPx, row.expectedWidth);
          EXPECT_EQ(view.heightPx, row.expectedHeight);
          return kOk;
        });
  }
}

// A call of `get` with a record whose size word is `sizeCut` bytes short.
template <class Record>
std::function<int32_t(uint32_t, uint32_t)> Getter(IFBKDataSource& source,
                                                  int32_t (IFBKDataSource::*get)(uint32_t, Record*)) {
  // The closure keeps a reference to the source, so it may be used only while the visitor runs.
  // The record is always full-sized and only its size word is lowered, so a getter that wrote it
  // anyway would stay within its memory.
  return [&source, get](uint32_t index, uint32_t sizeCut) {
    auto record = SizedRecord<Record>();
    record.size -= sizeCut;
    return (source.*get)(index, &record);
  };
}

TEST(IFBKDataSourceArguments, OutOfRangeNullAndShortRecordsAnswerInvalidArg) {
  LoadFile(FixturePath("fbk1059"), [](IFBKDataSource& source) {
    // Each getter takes an index and how many bytes short of its record size the size word is.
    const std::pair<const char*, std::function<int32_t(uint32_t, uint32_t)>> getters[] = {
        {"point", Getter(source, &IFBKDataSource::GetFBPoint)},
        {"station", Getter(source, &IFBKDataSource::GetFBStation)},
        {"reading", Getter(source, &IFBKDataSource::GetFBReadingEx)},
        {"layer", Getter(source, &IFBKDataSource::GetLayerDef)},
        {"header", Getter(source, &IFBKDataSource::GetCADEntityHeader)},
        {"data", Getter(source, &IFBKDataSource::GetCADEntityData)},
        {"vertex", Getter(source, &IFBKDataSource::GetCADEntityVertexEx)},
        {"triangle", Getter(source, &IFBKDataSource::GetTINTriangle)}};
    // Must stay in the order of `getters`: each number is the count of that table's records in the
    // fixture.
    const uint32_t counts[] = {3, 3, 5, 3, 9, 9, 18, 2};
    for (size_t k = 0; k < std::size(getters); ++k) {
      SCOPED_TRACE(getters[k].first);
      // The last index must work and the one after it must not. The largest 32-bit index catches a
      // range check that adds 1 and wraps round to 0, and the short record uses index 0 so that
      // only its size can be the reason for the refusal.
      EXPECT_EQ(getters[k].second(counts[k] - 1, 0), kOk);
      EXPECT_EQ(getters[k].second(counts[k], 0), kInvalidArg);
      EXPECT_EQ(getters[k].second(0xFFFFFFFFu, 0), kInvalidArg);
      EXPECT_EQ(getters[k].second(0, 1), kInvalidArg);
    }
    auto view = SizedRecord<TCADVPSettingsData>();
    view.size -= 1;
    EXPECT_EQ(source.GetCADViewportSettings(&view), kInvalidArg);
    auto tin = SizedRecord<TTINSettingsData>();
    tin.size -= 1;
    EXPECT_EQ(source.GetTINSettings(&tin), kInvalidArg);
    auto prefs = SizedRecord<TPreferences>();
    prefs.size -= 1;
    EXPECT_EQ(source.GetPreferences(&prefs), kInvalidArg);
    EXPECT_EQ(source.GetPreferences(nullptr), kInvalidArg);
    Win32::LOGFONTA font{};
    EXPECT_EQ(source.GetFontDef(2, &font), kInvalidArg);
    EXPECT_EQ(source.GetFontDef(0, nullptr), kInvalidArg);
    EXPECT_EQ(source.GetCoordName(3, nullptr, nullptr), kInvalidArg);
    EXPECT_EQ(source.GetCoordName(0, nullptr, nullptr), kInvalidArg);
    EXPECT_EQ(source.GetCADEntityVertex(0, 3, nullptr), kInvalidArg);
    // The list compiles only while each method in it has the same signature, with one uint32_t
    // output, because the loop variable takes a single pointer type.
    for (auto get :
         {&IFBKDataSource::GetFBNumPoints, &IFBKDataSource::GetFBNumStations, &IFBKDataSource::GetFBNumReadings,
          &IFBKDataSource::GetCADNumEntities, &IFBKDataSource::GetTINNumTriangles, &IFBKDataSource::GetNumFonts,
          &IFBKDataSource::GetNumLayers, &IFBKDataSource::GetFileVersion}) {
      EXPECT_EQ((source.*get)(nullptr), kInvalidArg);
    }
    EXPECT_EQ(source.GetBBox(Fundal::T_RECT3D{}), kNotImplemented);
    return kOk;
  });
}

TEST(IFBKDataSourceAzimut, ClockwiseFromNorth) {
  struct Row {
    T_POINT2D to;
    long double azimuth;
  };
  const long double pi = std::numbers::pi_v<long double>;
  // X points east and Y north, so (1, 0) gives a quarter turn, and two equal points give 0. The
  // exact azimuth for the last row is about 1e-7 above 3 * pi / 2, far outside the tolerance of
  // 1e-15, so it passes only if such a small Y difference counts as none.
  const Row rows[] = {{{0, 1}, 0},           {{1, 1}, pi / 4}, {{1, 0}, pi / 2},
                      {{1, -1}, 3 * pi / 4}, {{0, -1}, pi},    {{-1, 0}, 3 * pi / 2},
                      {{-1, 1}, 7 * pi / 4}, {{0, 0}, 0},      {{-1, 1e-7}, 3 * pi / 2}};
  for (const Row& row : rows) {
    const long double azimuth = uCalcAzimut(T_POINT2D{0, 0}, row.to);
    EXPECT_NEAR(static_cast<double>(azimuth), static_cast<double>(row.azimuth), 1e-15) << row.to.x << "," << row.to.y;
  }
  EXPECT_EQ(uCalcAzimut(T_POINT2D{5, 5}, T_POINT2D{5, 6}), 0.0L);
}

// -- Reading the tables a block at a time --------------------------------------------------------------

// A saved large book (every table many read blocks long) and its in-memory original.
struct TLargeBook {
  explicit TLargeBook(uint32_t points) : fake(new TFakeDataSource()) {
    MakeLargeBook(*fake, points);
    EXPECT_EQ(SaveSource(*fake, path), kOk);
  }
  // Must be declared before `path`, whose initializer asks it for a file name. Both are ready
  // before the constructor's body saves the book there.
  OrtivexTest::TTempFolder folder;
  std::string path = folder.File("large.fbk");
  Fundal::TOwnedPtr<TFakeDataSource> fake;
};

// Reads every record of the points, the readings, the vertices and the triangles backwards, then by a
// stride, the tables interleaved, and compares each with `inOrder`'s.
void ExpectEveryOrderReads(IFBKDataSource& source, const TBookSnapshot& inOrder) {
  // The book needs at least 4 points, or `k % entities` below divides by zero, and as many
  // readings as points, since `i` indexes both.
  const uint32_t n = static_cast<uint32_t>(inOrder.points.size());
  const uint32_t entities = static_cast<uint32_t>(inOrder.entities.size());
  const uint32_t triangles = static_cast<uint32_t>(inOrder.triangles.size());
  // 1009 is prime, so the stride reaches each index once unless the count is a multiple of it.
  // With 3000 points it goes 0, 1009, 2018, 27 and so on, jumping far between calls. The product
  // is 64 bits wide so that it cannot overflow in a bigger book.
  const std::function<uint32_t(uint32_t, uint32_t)> orders[] = {
      [](uint32_t k, uint32_t count) { return count - 1 - k; },
      [](uint32_t k, uint32_t count) { return static_cast<uint32_t>(k * 1009ull % count); }};
  for (const auto& order : orders) {
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t i = order(k, n), e = order(k % entities, entities), t = order(k % triangles, triangles);
      auto point = SizedRecord<TFBPointData>();
      auto reading = SizedRecord<TFBReadingData>();
      auto vertex = SizedRecord<TCADEntityVtxData>();
      auto triangle = SizedRecord<TTINTrgData>();
      // ASSERT_EQ returns from the enclosing function and so needs one returning void, which the
      // visitors are not. Stopping here keeps a failed read from being compared as if it had
      // filled its record.
      ASSERT_EQ(source.GetFBPoint(i, &point), kOk);
      ASSERT_EQ(source.GetFBReadingEx(i, &reading), kOk);
      ASSERT_EQ(source.GetCADEntityVertex(e, k % 3, &vertex), kOk);
      ASSERT_EQ(source.GetTINTriangle(t, &triangle), kOk);
      EXPECT_EQ(std::memcmp(&point, &inOrder.points[i], sizeof point), 0) << i;
      EXPECT_EQ(std::memcmp(&reading, &inOrder.readings[i], sizeof reading), 0) << i;
      EXPECT_EQ(std::memcmp(&vertex, &inOrder.entities[e].vertices[k % 3], sizeof vertex), 0) << e;
      EXPECT_EQ(std::memcmp(&triangle, &inOrder.triangles[t], sizeof triangle), 0) << t;
    }
  }
}

// Every record of each table read in order, backwards and by a stride, the tables interleaved: each
// order hands out the same records, and they are the saved book's.
TEST(IFBKDataSourceBlocks, EveryOrderReadsTheSavedRecords) {
  const TLargeBook large(3000);
  const TFakeDataSource& fake = *large.fake;
  const int32_t code = LoadFile(large.path, [&](IFBKDataSource& source) {
    const TBookSnapshot inOrder = Snapshot(source);
    const size_t n = fake.points.size();
    EXPECT_EQ(inOrder.points.size(), n);
    EXPECT_EQ(inOrder.readings.size(), n);
    EXPECT_EQ(inOrder.entities.size(), n / 4);
    EXPECT_EQ(inOrder.triangles.size(), n / 2);
    // The size checks above do not stop the visitor, and the loop below as well as
    // ExpectEveryOrderReads index both tables up to `n`. The returned kFailed then also shows up
    // in the check after the load.
    if (inOrder.points.size() != n || inOrder.readings.size() != n) return kFailed;
    for (size_t i = 0; i < n; ++i) {
      EXPECT_STREQ(inOrder.points[i].name, fake.points[i].name);
      EXPECT_EQ(inOrder.points[i].z, fake.points[i].z);
      EXPECT_EQ(inOrder.readings[i].pointIndex, fake.readings[i].pointIndex);
      EXPECT_EQ(inOrder.readings[i].values[3], fake.readings[i].values[3]);
    }
    ExpectEveryOrderReads(source, inOrder);
    return kOk;
  });
  EXPECT_EQ(code, kOk);
}

// A file that shrinks under a loaded book: the records it still holds read, those it lost (whole or
// in part) answer kFailed, and a failure leaves the next call working.
TEST(IFBKDataSourceBlocks, AFileShrinkingLosesOnlyTheRecordsPastItsEnd) {
  const TLargeBook large(1000);
  TMemoryFile file(OrtivexTest::ReadBytes(large.path));
  ASSERT_EQ(LoadFile(file.Path(),
                     [&](IFBKDataSource& source) {
                       // The table's offset in the file is known only to the implementation, hence
                       // the cast, which throws if the source is of another class.
                       const int64_t table = dynamic_cast<IFBKDataSourceImp&>(source).Block()->pointTable;
                       // Keeps 100 whole point records and 10 bytes of the next: index 99 is the
                       // last one readable, 100 is cut in two and 500 is gone. The cut comes after
                       // the load, so the book still counts all 1000 points.
                       file.Truncate(static_cast<uint64_t>(table) + 100 * kPointRecordSize + 10);
                       auto point = SizedRecord<TFBPointData>();
                       // The order matters: 0 and 57 each follow a failure and must still read,
                       // and 100 is asked for again after a good read and must fail again.
                       for (const uint32_t i : {99u, 100u, 500u, 0u, 100u, 57u}) {
                         EXPECT_EQ(source.GetFBPoint(i, &point), i < 100 ? kOk : kFailed) << i;
                         if (i < 100) {
                           EXPECT_EQ(point.x, i);
                         }
                       }
                       return kOk;
                     }),
            kOk);
}

// A source over a stream failing from its n-th seek or read on, for every n a save of the book makes:
// the save answers the stream's code, and once the stream works again the next save writes what a save
// of the loaded book writes.
TEST(IFBKDataSourceBlocks, AFailingStreamAnswersItsCodeAndTheNextTryWorks) {
  const TLargeBook large(400);
  const std::string saved = large.folder.File("saved.fbk");
  const int32_t code = LoadFile(large.path, [&](IFBKDataSource& loaded) {
    const TFBKBasicDataInfo* block = dynamic_cast<IFBKDataSourceImp&>(loaded).Block();
    EXPECT_EQ(SaveSource(loaded, saved), kOk);
    const std::string expected = OrtivexTest::ReadBytes(saved);
    for (const bool seek : {true, false}) {
      bool failed = true;
      // Each round fails one operation later than the last, until a save finishes without reaching
      // the n-th. If a save makes 12 reads, rounds 1 to 12 fail and round 13 succeeds and ends the
      // loop.
      for (uint32_t n = 1; failed; ++n) {
        SCOPED_TRACE((seek ? "seek " : "read ") + std::to_string(n));
        // A new stream each round starts its counts afresh. It is declared before the source that
        // reads from it, so the source is destroyed first.
        Fundal::TOwnedPtr<Streamel::Testing::TFailingIStream> stream(new Streamel::Testing::TFailingIStream());
        EXPECT_EQ(stream->SetFileName(large.path.c_str()), kOk);
        EXPECT_EQ(stream->Open(0), kOk);
        (seek ? stream->failSeek : stream->failRead) = n;
        // Shares the block of the loaded book instead of parsing the file again, so it may be used
        // only while `loaded` is alive, that is, inside this visitor.
        Fundal::TOwnedPtr<IFBKDataSourceImp> source(new IFBKDataSourceImp(stream.get(), block));
        EXPECT_EQ(source->Reserve(), kOk);
        const int32_t answer = SaveSource(*source, saved);
        // Worked out before the second save, whose own seeks and reads would raise the counts.
        failed = (seek ? stream->seeks : stream->reads) >= n;
        if (failed) {
          EXPECT_EQ(answer, kNotImplemented);
          stream->failSeek = stream->failRead = 0;
          EXPECT_EQ(SaveSource(*source, saved), kOk);
        } else {
          EXPECT_GT(n, 10u);  // the save read the tables
          EXPECT_EQ(answer, kOk);
        }
        // Holds for both branches: after a failure the second save must have replaced whatever the
        // first one left in the same file.
        EXPECT_EQ(OrtivexTest::ReadBytes(saved), expected);
      }
    }
    return kOk;
  });
  EXPECT_EQ(code, kOk);
}

// The buffers are made when the book is handed over: reading every table allocates nothing.
TEST(IFBKDataSourceBlocks, ReadingTheTablesAllocatesNothing) {
  const TLargeBook large(1000);
  ASSERT_EQ(LoadFile(large.path,
                     [&](IFBKDataSource& source) {
                       auto point = SizedRecord<TFBPointData>();
                       auto reading = SizedRecord<TFBReadingData>();
                       auto header = SizedRecord<TCADEntityHdrData>();
                       auto vertex = SizedRecord<TCADEntityVtxData>();
                       auto triangle = SizedRecord<TTINTrgData>();
                       auto station = SizedRecord<TFBStationData>();
                       // From here the next `new` would fail. The records are set up before this
                       // line and the checks wait until it is switched off again, so that only the
                       // reads are watched.
                       Fundal::Testing::FailNthNew(1);
                       int32_t code = kOk;
                       // Each table is read from its first record to its last: with `i` up to 999,
                       // the divisions end at entity 249, vertex 749, triangle 499 and station
                       // 199.
                       for (uint32_t i = 0; i < 1000 && code == kOk; ++i) {
                         code = RunSteps([&] { return source.GetFBPoint(i, &point); },
                                         [&] { return source.GetFBReadingEx(i, &reading); },
                                         [&] { return source.GetCADEntityHeader(i / 4, &header); },
                                         [&] { return source.GetCADEntityVertexEx(i * 3 / 4, &vertex); },
                                         [&] { return source.GetTINTriangle(i / 2, &triangle); },
                                         [&] { return source.GetFBStation(i / 5, &station); });
                       }
                       // A failure still pending means that no `new` used it up. It has to be
                       // asked before the next line withdraws it.
                       const bool allocated = !Fundal::Testing::NewFailurePending();
                       Fundal::Testing::FailNthNew(0);
                       EXPECT_EQ(code, kOk);
                       EXPECT_FALSE(allocated);
                       return kOk;
                     }),
            kOk);
}

TEST(IFBKDataSourceDetach, EveryFileOperationAnswersFailed) {
  Fundal::TOwnedPtr<IFBKDataSourceImp> source(new IFBKDataSourceImp(nullptr, nullptr));
  uint32_t value = 0;
  auto point = SizedRecord<TFBPointData>();
  EXPECT_EQ(source->GetFileVersion(&value), kFailed);
  EXPECT_EQ(source->GetIsCoordOrderXY(), kFailed);
  EXPECT_EQ(source->GetFBPoint(0, &point), kFailed);
  EXPECT_EQ(source->CheckHasTIN(), kFailed);
  // The missing book is noticed before the arguments are checked: with a book loaded, the same
  // null outputs answer kInvalidArg.
  EXPECT_EQ(source->CalcPolygonCentroidAndArea(0, nullptr, nullptr), kFailed);
  // Setting the scaler needs no file, so it works on a detached source too, and null is accepted.
  EXPECT_EQ(source->SetScaler(nullptr), kOk);
}

} // namespace
} // namespace Bookal
