/*
 * Reads generated book files through the loader and compares what the data source hands out with
 * values worked out from the file's layout version. The checks run inside a handler while the load
 * is in progress, because the data source stops answering once the load returns. One set of checks
 * serves old and new layouts by switching expectations at version thresholds. Further tests damage
 * a good file, cut it short or let memory run out, and expect a defined result code; section maps
 * that lie beside the fixtures tell them where to cut and patch. The remaining tests cover the
 * loader's references and its reader for other-window records.
 */
#include "Bookal/IFBKDataSourceImp.h"
#include "Bookal/IFBKLoaderImp.h"
#include "Bookal/IFBKScalerImp.h"
#include "BookalFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Fundal/testing/ShellWord.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Bookal {
namespace {

using namespace Testing;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using OrtivexTest::ReadBytes;
using OrtivexTest::TTempFolder;

constexpr double kPi = std::numbers::pi;

// -- What every fixture holds (see fixtures/make_fbk.py) -------------------------------------------------

struct TFixtureEnds {
  // Where a fixture stops early: right after section 22, or right after section 29. Both are false
  // for a book that runs on to its later sections.
  bool after22, after29;
};

// The file name alone carries this: "fbk1010-end22" gives {true, false}, and "fbk1059" gives
// {false, false}.
TFixtureEnds EndsOf(const std::string& name) {
  return {name.find("end22") != std::string::npos, name.find("end29") != std::string::npos};
}

// An ASSERT that fails here leaves only this helper, so the caller still goes on to the other
// groups of checks. The same holds for the helpers below, which is why they return void.
void ExpectPreferences(IFBKDataSource& source, uint32_t v) {
  char name[16];
  const char* expected[] = {"Est", "Nord", "Quota"};
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t length = 0;
    ASSERT_EQ(source.GetCoordName(i, name, &length), kOk);
    EXPECT_STREQ(name, expected[i]);
    // The length leaves out the terminator: 3 for "Est", 5 for "Quota".
    EXPECT_EQ(length, std::strlen(expected[i]));
  }
  // The answer code is itself the value for yes/no questions: kOk means yes and kNo means no, as
  // the half-decimal check below shows.
  EXPECT_EQ(source.GetIsCoordOrderXY(), kOk);
  uint32_t linear = 0, angular = 0;
  ASSERT_EQ(source.GetLinearDecimals(&linear), kOk);
  ASSERT_EQ(source.GetAngularDecimals(&angular), kOk);
  // Before 1028 the decimals come from the angle code (1: three decimals for angles).
  EXPECT_EQ(linear, v >= 1028 ? 2u : 3u);
  EXPECT_EQ(angular, v >= 1028 ? 5u : 3u);
  EXPECT_EQ(source.GetAngularHalfDecimalOn(), v >= 1028 ? kOk : kNo);

  TPreferences prefs{};
  // The size goes in before the call; layers, points and viewport settings are asked for in the
  // same way.
  prefs.size = sizeof prefs;
  ASSERT_EQ(source.GetPreferences(&prefs), kOk);
  EXPECT_STREQ(prefs.notes[0], "first note");
  // From 1050 the file has room for one note only, so the second reads as an empty string.
  EXPECT_STREQ(prefs.notes[1], v < 1050 ? "second note" : "");
  EXPECT_EQ(prefs.angleCode, 1);
  EXPECT_EQ(prefs.coordOrderXY, 1);
  EXPECT_EQ(prefs.flag23, 1);
  EXPECT_EQ(prefs.flag24, 0);
  // Here an unset real comes through as the unset marker, whereas the unset X of a survey point
  // reads 0 (see P2 below).
  EXPECT_TRUE(IsUnsetReal(prefs.real25));
  EXPECT_EQ(prefs.real35, 6377000.0);
  EXPECT_EQ(prefs.readingLayout, 1);
  EXPECT_EQ(prefs.part2Real, 2.5);
  EXPECT_EQ(prefs.part2Byte10, 3);
  EXPECT_EQ(prefs.part2Byte11, 4);
  const double errors[] = {0.1, 0.2, 0.3, 0.4};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(prefs.instrumentErrors[i], v >= 1037 ? errors[i] : 0.0) << i;
}

// Before 1040 the count is a fixed 16, although the fixture fills only the first three layers;
// from 1040 it is 3.
void ExpectLayers(IFBKDataSource& source, uint32_t v) {
  uint32_t count = 0;
  ASSERT_EQ(source.GetNumLayers(&count), kOk);
  ASSERT_EQ(count, v < 1040 ? 16u : 3u);
  struct Row {
    const char* name;
    int32_t colour;
    uint32_t lineType, flags;
  };
  // Colour 8 of a file before 1057 means "no colour of its own".
  const Row rows[] = {
      {"0", 7, 1, kLTLayerFlagA}, {"WALLS", v < 1057 ? -1 : 8, 2, kLTLayerFlagB}, {"TEXT", 2, 3, kLTLayerFlagA}};
  for (uint32_t i = 0; i < count; ++i) {
    TLTLayerDef layer{};
    layer.size = sizeof layer;
    ASSERT_EQ(source.GetLayerDef(i, &layer), kOk);
    // The table has three rows, so layers 3 to 15 of an old book are compared with a blank row
    // instead of indexing past its end.
    const Row row = i < 3 ? rows[i] : Row{"", 0, 0, 0};
    EXPECT_STREQ(layer.name, row.name) << i;
    EXPECT_EQ(layer.colour, row.colour) << i;
    EXPECT_EQ(layer.lineType, row.lineType) << i;
    EXPECT_EQ(layer.flags, row.flags) << i;
  }
}

void ExpectSurvey(IFBKDataSource& source, uint32_t v) {
  TBookSnapshot book = Snapshot(source);
  ASSERT_EQ(book.points.size(), 3u);
  struct PointRow {
    const char* name;
    uint32_t flags;
    double x, y, z;
    uint32_t attributes[3];
    const char* remark;
  };
  // P1 has both position flags. P3 lacks kFBPointZPresent and its Z reads 0, so a reader must look
  // at the flag to tell a missing height from a height of zero.
  const PointRow points[] = {
      {"P1",
       kFBPointFlag | kFBPointStoredBit1Clear | kFBPointXYPresent | kFBPointZPresent,
       1000,
       2000,
       3000,
       {500, 7, 9},
       "r1"},
      // X unset although byte 98 says present: no X and Y, the unset X reads 0.
      {"P2", kFBPointVariantB | kFBPointZPresent, 0, 5, 6, {501, 8, 10}, "r2"},
      {"P3", kFBPointStoredBit1Clear | kFBPointVariantA | kFBPointXYPresent, 10, 20, 0, {502, 9, 11}, "r3"}};
  for (size_t i = 0; i < 3; ++i) {
    const TFBPointData& p = book.points[i];
    EXPECT_STREQ(p.name, points[i].name);
    EXPECT_EQ(p.flags, points[i].flags) << i;
    EXPECT_EQ(p.x, points[i].x) << i;
    EXPECT_EQ(p.y, points[i].y) << i;
    EXPECT_EQ(p.z, points[i].z) << i;
    EXPECT_EQ(p.attribute1, points[i].attributes[0]);
    EXPECT_EQ(p.attribute2, points[i].attributes[1]);
    EXPECT_EQ(p.attribute3, points[i].attributes[2]);
    EXPECT_STREQ(p.remark, points[i].remark);
  }
  ASSERT_EQ(book.stations.size(), 3u);
  // The counts add up to the 5 readings below, and the middle station covers the case of no
  // readings at all.
  const uint32_t readingCounts[] = {2, 0, 3};
  for (uint32_t s = 0; s < 3; ++s) {
    EXPECT_EQ(book.stations[s].pointIndex, s);
    EXPECT_EQ(book.stations[s].value, 1.5 + s);
    EXPECT_EQ(book.stations[s].readingCount, readingCounts[s]);
  }
  ASSERT_EQ(book.readings.size(), 5u);
  // The survey point each reading refers to, in the order of the flat readings table.
  const uint32_t sighted[] = {0, 1, 2, 0, 1};
  for (uint32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(book.readings[k].pointIndex, sighted[k]);
    for (uint32_t j = 0; j < 9; ++j) {
      // Each value encodes its own place: reading 2, value 4 is 2 * 10 + 4 + 1.5 = 25.5, so a
      // shifted or swapped field shows up. Halves are exact in binary, which allows an exact
      // comparison. Values 6 to 8 came with 1036 and read 100.0 in older books.
      const double stored = k * 10 + j + 1.5;
      EXPECT_EQ(book.readings[k].values[j], j >= 6 && v < 1036 ? 100.0 : stored) << k << " " << j;
    }
  }
}

void ExpectEntities(IFBKDataSource& source, uint32_t v) {
  TBookSnapshot book = Snapshot(source);
  ASSERT_EQ(book.entities.size(), 9u);
  struct HeaderRow {
    uint32_t kind;
    int32_t colour;
    uint32_t vertexCount, firstVertex;
  };
  // firstVertex is a running total over one shared vertex table: 3 vertices from 0, 2 from 3, 2
  // from 5 and so on up to 16. The text and the point have no vertices and do not advance it; the
  // point's 1 equals the point index checked further down.
  const HeaderRow headers[] = {{kFBKEntityPolyline, 3, 3, 0}, // stored as a line of 3 vertices
                               {kFBKEntityIsoCurve, -1, 2, 3}, {kFBKEntityArrow, 3, 2, 5}, {kFBKEntityArc, 4, 3, 7},
                               {kFBKEntityCircle, 5, 2, 10},   {kFBKEntityText, 6, 0, 0},  {kFBKEntityPoint, 7, 0, 1},
                               {kFBKEntityPolygon, 1, 4, 12},  {kFBKEntityLine, 9, 2, 16}};
  for (uint32_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(std::string("entity ") + std::to_string(i));
    const TCADEntityHdrData& h = book.entities[i].header;
    EXPECT_EQ(h.kind, headers[i].kind);
    EXPECT_EQ(h.colour, headers[i].colour);
    EXPECT_EQ(h.vertexCount, headers[i].vertexCount);
    EXPECT_EQ(h.firstVertex, headers[i].firstVertex);
    EXPECT_EQ(h.layer, i % 3);
    EXPECT_EQ(h.description, std::string("entity ") + std::to_string(i));
    // For entity 3 these are 1003, -3, 3, 6, -6, 4, -4: the sign and the factor tell neighbouring
    // fields apart.
    const int32_t values[] = {1000 + int32_t(i), -int32_t(i), int32_t(i), 2 * int32_t(i), -2 * int32_t(i), 4, -4};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(h.headerValues[k], values[k]) << k;
    EXPECT_EQ(book.entities[i].dataCode, kOk);
  }
  // The text named the third stored font, which merged into the second.
  EXPECT_EQ(book.entities[5].header.font, v >= 1024 ? 1u : 0u);

  // Returns a reference into the snapshot, so nothing is copied. The const reference keeps the
  // lambda alive to the end of the function. The caller has to pick the member that fits the
  // entity's kind, such as polyline for 0 or line for 8.
  const auto& d = [&](uint32_t i) -> const TCADGenericEntityData& { return book.entities[i].data; };
  EXPECT_EQ(d(0).flags, 0u);
  // The styles checked here follow the entity index: style1 is 10 + i, style2 is 20 + i and style3
  // is 30 + i. Entity 6 therefore has 16 and 36, and a style taken from another field or entity
  // would not match.
  EXPECT_EQ(d(0).polyline.style2, 20u);
  EXPECT_EQ(d(0).polyline.style1, 10u);
  EXPECT_EQ(d(0).polyline.lineBit7, 1u);
  EXPECT_EQ(d(0).polyline.lineBits4to6, 5u);
  EXPECT_EQ(d(1).flags, kCADIsoStoredKind4);
  EXPECT_EQ(d(1).isoCurve.elevation, 5.0); // the first vertex has no Z
  EXPECT_EQ(d(2).arrow.style3, 32u);
  EXPECT_EQ(d(3).flags, kCADZPresent);
  EXPECT_EQ(d(3).arc.radius, 1.0);
  EXPECT_EQ(d(3).arc.startAngleRad, 0.0);
  EXPECT_DOUBLE_EQ(d(3).arc.endAngleRad, -kPi); // not brought into a range
  EXPECT_EQ(d(4).flags, kCADZPresent);
  EXPECT_EQ(d(4).circle.pattern, 8u);
  EXPECT_EQ(d(4).circle.radius, 5.0);
  EXPECT_EQ(d(4).circle.z, 1.0);
  EXPECT_EQ(d(5).text.x, 1.0);
  EXPECT_EQ(d(5).text.z, 3.0);
  EXPECT_EQ(d(5).text.text1, 4.5);
  EXPECT_EQ(d(5).text.text2, v >= 1057 ? 7.0 : 6.5);
  EXPECT_EQ(d(6).point.pointIndex, 1u);
  EXPECT_EQ(d(6).point.style1, 16u);
  EXPECT_EQ(d(6).point.style3, 36u);
  EXPECT_EQ(d(6).point.pointCode, 5u);
  EXPECT_EQ(d(7).flags, kCADLineBit8Clear | kCADLineBit1Clear);
  EXPECT_EQ(d(7).polygon.pattern, 2u);
  EXPECT_EQ(d(7).polygon.real223, 1.25);
  EXPECT_EQ(d(8).flags, kCADLineBit8Clear | kCADLineBit1Clear | kCADLineBit15 | kCADLineBit12);
  EXPECT_EQ(d(8).line.style3, 38u);

  const auto& vertices0 = book.entities[0].vertices;
  // Vertex colours count from 1032 on, where -1 stands for no colour. In older books the vertices
  // checked here read 0, including the one that later reads -1.
  const int32_t noColour = v >= 1032 ? -1 : 0;
  const int32_t colour4 = v >= 1032 ? 4 : 0;
  EXPECT_EQ(vertices0[0].colour, v >= 1032 ? 1 : 0);
  EXPECT_EQ(vertices0[2].colour, noColour);
  EXPECT_EQ(vertices0[2].flags, kCADVertexOwnCoords | kCADVertexXYPresent | kCADVertexZPresent);
  EXPECT_EQ(vertices0[2].x, 1.0);
  EXPECT_EQ(vertices0[2].y, 1.0);
  const auto& iso = book.entities[1].vertices;
  // The vertex has X and Y but no Z: the flag is missing and z reads 0. The curve's elevation of
  // 5.0 checked above therefore cannot be read off this vertex.
  EXPECT_EQ(iso[0].flags, kCADVertexOwnCoords | kCADVertexXYPresent);
  EXPECT_EQ(iso[0].z, 0.0);
  EXPECT_EQ(iso[1].colour, colour4);
  const auto& arrow = book.entities[2].vertices;
  // The arrow's vertices refer to survey points, so kCADVertexOwnCoords is missing and the
  // coordinates are those of the points. Index 0 is P1 with Z 3000; index 2 is P3 with Y 20 and no
  // Z, hence no kCADVertexZPresent.
  EXPECT_EQ(arrow[0].pointIndex, 0);
  EXPECT_EQ(arrow[0].flags, kCADVertexXYPresent | kCADVertexZPresent);
  EXPECT_EQ(arrow[0].z, 3000.0);
  EXPECT_EQ(arrow[1].pointIndex, 2);
  EXPECT_EQ(arrow[1].flags, kCADVertexXYPresent);
  EXPECT_EQ(arrow[1].y, 20.0);

  Fundal::T_POINT2D centroid{};
  double area = 0;
  EXPECT_EQ(source.CalcPolygonCentroidAndArea(7, &centroid, &area), kOk);
  EXPECT_EQ(area, 4.0);
  EXPECT_EQ(centroid.x, 1.0);
  EXPECT_EQ(centroid.y, 1.0);
  EXPECT_EQ(source.CheckPolylineHas3DVertices(0), kNo);
  EXPECT_EQ(source.CheckPolygonHas3DVertices(7), kNo);
  // Entity 7 is a polygon, so the polyline question fails outright. That is a different answer
  // from kNo, which means the right kind of entity without 3D vertices.
  EXPECT_EQ(source.CheckPolylineHas3DVertices(7), kFailed);
}

// `ended` means that the book stops after section 22. The font table is section 26, so a book that
// stops after section 29 still has it.
void ExpectFonts(IFBKDataSource& source, uint32_t v, bool ended) {
  TBookSnapshot book = Snapshot(source);
  // Absent (before 1023 or cut off): one font; 1023 stores the table without counting a font.
  const size_t count = ended || v < 1023 ? 1 : v == 1023 ? 0 : 2;
  ASSERT_EQ(book.fonts.size(), count);
  // With no font counted there is no entry 0 to look at; the return for a count of 1 guards entry
  // 1 in the same way.
  if (count == 0) return;
  EXPECT_STREQ(book.fonts[0].lfFaceName, "Times New Roman");
  EXPECT_EQ(book.fonts[0].lfWeight, 400);
  EXPECT_EQ(book.fonts[0].lfHeight, -12);
  EXPECT_EQ(book.fonts[0].lfCharSet, 1);
  if (count == 1) return;
  EXPECT_STREQ(book.fonts[1].lfFaceName, "Arial");
  EXPECT_EQ(book.fonts[1].lfWeight, 700);
  EXPECT_EQ(book.fonts[1].lfItalic, 1);
  EXPECT_EQ(book.fonts[1].lfHeight, -12);
  EXPECT_EQ(book.fonts[1].lfWidth, 0);
}

// hasCadWindow is false for a book that stops after section 22 or 29; the stored direction is then
// missing whatever the version.
void ExpectTin(IFBKDataSource& source, uint32_t v, bool hasCadWindow) {
  TBookSnapshot book = Snapshot(source);
  EXPECT_EQ(book.hasTin, v >= 1013 ? kOk : kNo);
  ASSERT_EQ(book.triangles.size(), v >= 1013 ? 2u : 0u);
  if (v >= 1013) {
    // The corners are indexes of survey points and the reader fills in the coordinates: corner 2
    // is P3 with X 10, and the first corner of triangle 0 has the Z of P1, 3000.
    EXPECT_EQ(book.triangles[1].corners[0], 2u);
    EXPECT_EQ(book.triangles[1].points[0].x, 10.0);
    EXPECT_EQ(book.triangles[0].points[0].z, 3000.0);
  }
  // Example: 1019 gives flags 1 and 2, 1017 gives flags 1 and 3, and 1010 gives flag 3 alone.
  const uint32_t flags = v >= 1019   ? kTINFlag1 | kTINFlag2
                         : v >= 1016 ? kTINFlag1 | kTINFlag3
                                     : kTINFlag3; // absent flags: 0, 0 and 1
  EXPECT_EQ(book.tin.flags, flags);
  EXPECT_STREQ(book.tin.name, v >= 1014 ? "Terrain" : "");
  // -1 marks a missing number, so it cannot be mistaken for a stored 0.
  EXPECT_EQ(book.tin.number, v >= 1014 ? 1 : -1);
  EXPECT_EQ(book.tin.value, v >= 1014 ? 7u : 0u);
  if (hasCadWindow && v >= 1021) {
    EXPECT_EQ(book.tin.direction[1], 0.6);
    EXPECT_EQ(book.tin.direction[2], 0.8);
  } else {
    // The default direction, used before 1021 and for a book without the CAD window section.
    EXPECT_DOUBLE_EQ(book.tin.direction[0], std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(book.tin.direction[1], -std::sqrt(0.5));
    // kPi / 2 is a rounded value, so its cosine is about 6e-17. The exact comparison holds only
    // while the default is computed in this same way; replacing it by a plain 0 breaks both this
    // check and the next.
    EXPECT_EQ(book.tin.direction[2], -std::cos(kPi / 2)); // tiny, not zero
    EXPECT_NE(book.tin.direction[2], 0.0);
  }
}

void ExpectViewport(IFBKDataSource& source, uint32_t v, bool hasCadWindow) {
  TCADVPSettingsData view{};
  view.size = sizeof view;
  if (!hasCadWindow) {
    // A missing section is a plain kNo for the settings, but the conversion that depends on them
    // fails.
    EXPECT_EQ(source.GetCADViewportSettings(&view), kNo);
    Fundal::T_POINT2D metres{};
    EXPECT_EQ(source.ConvertMicronToMeters(&metres, &metres), kFailed);
    return;
  }
  ASSERT_EQ(source.GetCADViewportSettings(&view), kOk);
  EXPECT_EQ(view.reals1to6[0], 2.0);
  EXPECT_EQ(view.unitsPerPixelX, 0.5);
  EXPECT_EQ(view.unitsPerPixelY, 0.5); // stored 0: takes X's
  EXPECT_EQ(view.reals9to14[5], 14.5);
  EXPECT_EQ(view.flags, kCADVPViewFlag);
  EXPECT_EQ(view.real15, 15.5);
  EXPECT_EQ(view.flag2, 1);
  if (v < 1021) {
    EXPECT_EQ(view.valueA, 72u);
    EXPECT_EQ(view.valueC, 0);
    EXPECT_EQ(view.widthPx, 320);
    EXPECT_EQ(view.heightPx, 200);
  } else {
    EXPECT_EQ(view.valueA, 96u);
    EXPECT_EQ(view.valueB, 97u);
    EXPECT_EQ(view.valueD, 4);
    // A stored height of 0: both sizes come from view reals 4 and 5 and the units per pixel.
    EXPECT_EQ(view.widthPx, 2200);
    EXPECT_EQ(view.heightPx, 880);
  }
  const Fundal::T_POINT2D microns{1e6, -5e5};
  Fundal::T_POINT2D metres{};
  ASSERT_EQ(source.ConvertMicronToMeters(&microns, &metres), kOk);
  // 1e6 microns are one metre, yet the result is 2.0: besides the change of unit a scale of 2
  // applies. In the same way -5e5 becomes -0.5 * 2 = -1.0.
  EXPECT_EQ(metres.x, 2.0);
  EXPECT_EQ(metres.y, -1.0);
}

// The sections no interface hands out, read from the decoded block.
void ExpectBlock(const TFBKBasicDataInfo& b, uint32_t v, const TFixtureEnds& ends) {
  // The block notes how far the book went: 0 when it stops after section 22, 1 when it stops after
  // section 29, 2 when it carries on past both.
  EXPECT_EQ(b.continuation, ends.after22 ? 0u : ends.after29 ? 1u : 2u);
  EXPECT_EQ(b.pregeo0.year, 1999);
  EXPECT_STREQ(b.pregeo0.texts[6], "T7");
  EXPECT_STREQ(b.pregeo9.version, v >= 1044 ? "7.52-G" : "7.01-G");
  // The values and the word change at different versions: 1038 gives {7, 7, 1, 2} with word 0,
  // 1040 the same values with word 5, and 1041 gives {1, 2, 3, 4} with word 5.
  const TFBKSchema schema = v >= 1041 ? TFBKSchema{{1, 2, 3, 4}, 5} : TFBKSchema{{7, 7, 1, 2}, v >= 1039 ? 5u : 0u};
  EXPECT_EQ(std::memcmp(b.schema.values, schema.values, 4), 0);
  EXPECT_EQ(b.schema.word, schema.word);
  EXPECT_EQ(b.pregeoRowCount, 3u);
  EXPECT_EQ(b.pregeoLongRowCount, 2u); // kinds 3 and 6
  // Everything checked from here on lies behind section 22, so a book that stops there has nothing
  // to compare.
  if (ends.after22) return;
  EXPECT_EQ(b.graphic[0], 5);
  EXPECT_EQ(b.graphic[1], 6); // stored before byte 0 before 1048
  EXPECT_EQ(b.graphic[17], v >= 1015 ? 7 : 1);
  EXPECT_EQ(b.graphic[18], v >= 1015 ? 8 : 0);
  EXPECT_EQ(b.graphic[kGraphicCurrentFont], v >= 1024 ? 2 : 0);
  // The 16-bit number starts at the odd offset 7, so it is put together from its bytes instead of
  // being read through a pointer.
  EXPECT_EQ(Fundal::GetLE<uint16_t>(b.graphic + 7), 3000);
  EXPECT_EQ(b.workTimer, v >= 1051 ? 1234u : 0u);
  EXPECT_EQ(b.colourTable.highest, v >= 1057 ? 20 : 15);
  EXPECT_EQ(b.isoCurves.carried[0], v >= 1017 ? 1 : 0);
  if (v >= 1017) {
    // Three cases: nothing is carried before 1017, the pair reads 3.0 and 1000.0 in 1017 to 1019,
    // and 0.5 and 250.0 from 1020.
    EXPECT_EQ(b.isoCurves.reals[0], v >= 1020 ? 0.5 : 3.0);
    EXPECT_EQ(b.isoCurves.reals[1], v >= 1020 ? 250.0 : 1000.0);
  }
  EXPECT_EQ(b.georef.flag, v >= 1027 ? 1 : 0);
  if (v >= 1027) {
    EXPECT_EQ(b.georef.b, 2.0);
    EXPECT_EQ(b.georef.columns[3][1], 301.0);
    // Before 1035 the angle is derived: a = 0, b > 0 gives pi/2, then 2pi - pi/2.
    EXPECT_DOUBLE_EQ(b.georef.angleRad, v >= 1035 ? 0.25 : 1.5 * kPi);
    // Books before 1059 read the neutral factor 1.0.
    EXPECT_EQ(b.georef.factor, v >= 1059 ? 2.0 : 1.0);
  }
  // The lists and the windows follow section 29, so a book that stops there ends its checks here.
  if (ends.after29) return;
  EXPECT_STREQ(b.lists[3], v >= 1046 ? "L4" : "");
  EXPECT_TRUE(b.hasCadWindow);
  // From 1058 the fixture gives two windows, from 1034 to 1057 a single one, and before that none.
  const uint32_t windows = v >= 1058 ? 2 : v >= 1034 ? 1 : 0;
  ASSERT_EQ(b.windowCount, windows);
  if (windows >= 1) {
    EXPECT_STREQ(b.windows[0].name, v >= 1058 ? "W1" : "pic.bmp");
    EXPECT_EQ(b.windows[0].width, kFBKDefaultWindowSize);
    // Before 1058 both sizes of the single window are the default; from 1058 the height is the
    // window's own 300, while the width is still the default.
    EXPECT_EQ(b.windows[0].height, v >= 1058 ? 300 : kFBKDefaultWindowSize);
    EXPECT_EQ(b.windows[0].value133, v >= 1058 ? 21 : 11);
    EXPECT_EQ(b.windowGeorefs[0].a, 3.0);
  }
  if (windows == 2) {
    EXPECT_EQ(b.windows[1].width, 640);
    EXPECT_EQ(b.windows[1].height, kFBKDefaultWindowSize); // stored -5
    EXPECT_EQ(b.windowGeorefs[1].a, 4.0);
  }
}

TEST(IFBKLoaderExecute, EveryFixtureReadsBackTheBookItHolds) {
  for (const std::string& name : FixtureNames()) {
    SCOPED_TRACE(name);
    const uint32_t v = VersionOf(name);
    const TFixtureEnds ends = EndsOf(name);
    const bool hasCadWindow = !ends.after22 && !ends.after29;
    // Expectations inside the handler count only if it runs. The check for exactly one call
    // catches a load that answers kOk without handing over a data source, and one that hands it
    // over twice.
    int calls = 0;
    const int32_t code = LoadFile(FixturePath(name), [&](IFBKDataSource& source) {
      ++calls;
      uint32_t version = 0;
      EXPECT_EQ(source.GetFileVersion(&version), kOk);
      EXPECT_EQ(version, v);
      ExpectPreferences(source, v);
      ExpectLayers(source, v);
      ExpectSurvey(source, v);
      ExpectEntities(source, v);
      // Only after22 is passed on, because the font table comes before the end of section 29.
      ExpectFonts(source, v, ends.after22);
      ExpectTin(source, v, hasCadWindow);
      ExpectViewport(source, v, hasCadWindow);
      // The sections without an interface are reached through the implementation class. The cast
      // is to a reference, so a source of another class throws instead of giving a null block.
      ExpectBlock(*dynamic_cast<IFBKDataSourceImp&>(source).Block(), v, ends);
      return kOk;
    });
    EXPECT_EQ(code, kOk);
    EXPECT_EQ(calls, 1);
  }
}

// Bytes a reader of the format finds by hand in the fixtures: the version words and where the
// preferences begin (after two notes before 1050, one from 1050).
TEST(IFBKLoaderFixtures, KeyBytesSitWhereTheFormatPutsThem) {
  struct Row {
    const char* name;
    uint8_t version[4];
    uint32_t prefsOffset;
  };
  // The notes start at byte 12 and take 256 bytes each: 12 + 2 * 256 = 524 with two notes, 12 +
  // 256 = 268 with one. The version is little-endian: F2 03 is 0x03F2 = 1010.
  const Row rows[] = {{"fbk1010-end22", {0xF2, 0x03, 0x00, 0x00}, 524},
                      {"fbk1049", {0x19, 0x04, 0x00, 0x00}, 524},
                      {"fbk1050", {0x1A, 0x04, 0x00, 0x00}, 268},
                      {"fbk1059", {0x23, 0x04, 0x00, 0x00}, 268}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes = FixtureBytes(row.name);
    // Stops a fixture that is too short before the substr calls below, which throw when their
    // start lies beyond the end of the string.
    ASSERT_GT(bytes.size(), 600u);
    EXPECT_EQ(std::memcmp(bytes.data(), row.version, 4), 0);
    // The length 8 is spelled out because the literal contains zero bytes; without it the string
    // would end after the first \3.
    EXPECT_EQ(bytes.substr(4, 8), std::string("\3\0\0\0\3\0\0\0", 8)); // 3 points, 3 stations
    // The literal is split after \x0A because a hex escape takes in as many hex digits as follow,
    // and the "f" of "first" is one. The "E" of "Est" below needs the same split.
    EXPECT_EQ(bytes.substr(12, 11), std::string("\x0A"
                                                "first note"));
    // Angle code 1, then "Est" as a counted string.
    EXPECT_EQ(bytes.substr(row.prefsOffset, 5), std::string("\x01\x03"
                                                            "Est"));
  }
}

// The committed fixtures are what the generator writes today: a change of the generator or a hand edit
// of a fixture shows here.
TEST(IFBKLoaderFixtures, CommittedFilesAreTheGeneratorsOutput) {
  // The generator writes into a temporary folder, so the committed files stay untouched and can be
  // compared afterwards.
  TTempFolder folder;
  const std::string command = "python3 " +
                              Fundal::Testing::ShellWord(ORTIVEX_TEST_DATA "/../fixtures/make_fbk.py") + " " +
                              Fundal::Testing::ShellWord(folder.Path().string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const std::string& name : FixtureNames()) {
    EXPECT_EQ(ReadBytes(folder.File(name + ".fbk")), FixtureBytes(name)) << name;
    // The maps matter as much as the books: the tests below take from them the offsets they patch
    // and the lengths they cut at.
    EXPECT_EQ(ReadBytes(folder.File(name + ".map")), ReadBytes(std::string(ORTIVEX_TEST_DATA) + "/" + name + ".map"))
        << name;
  }
}

// -- Bad input --------------------------------------------------------------------------------------------

TEST(IFBKLoaderExecute, WithoutHandlerAnswersFailedBeforeTouchingTheFile) {
  Fundal::TOwnedPtr<IFBKLoaderImp> loader(new IFBKLoaderImp());
  // Setting the name does not open anything, so a path that does not exist is accepted here.
  ASSERT_EQ(loader->SetFileName("/nonexistent/folder/book.fbk"), kOk);
  EXPECT_EQ(loader->Execute(), kFailed);
}

TEST(IFBKLoaderExecute, MissingFileAnswersTheOpenCode) {
  int calls = 0;
  // The handler is never called when the file does not open, so the code comes from the loader
  // alone.
  EXPECT_EQ(LoadFile("/nonexistent/folder/book.fbk", [&](IFBKDataSource&) { return ++calls, kOk; }), kFailed);
  EXPECT_EQ(calls, 0);
}

TEST(IFBKLoaderExecute, HandlerAnswerIsTheAnswer) {
  // 77 is an arbitrary number that the loader passes on unchanged.
  EXPECT_EQ(LoadFile(FixturePath("fbk1059"), [](IFBKDataSource&) { return 77; }), 77);
}

// The answer of a load of `bytes` whose handler does nothing.
int32_t LoadCode(std::string_view bytes) {
  return LoadBytes(bytes, [](IFBKDataSource&) { return kOk; });
}

// Overwrites four bytes in place, little-endian, without making the string longer; offset + 4 has
// to lie within it.
void Put32(std::string& bytes, size_t offset, uint32_t value) { Fundal::PutLE<uint32_t>(bytes.data() + offset, value); }

// The smallest count whose table of recordSize-byte records passes 2^32 bytes: in 32 bits its size
// would wrap to fewer bytes than one record and a few more.
uint32_t WrappingCount(uint32_t recordSize) { return static_cast<uint32_t>((uint64_t{1} << 32) / recordSize + 1); }

// Searches by section number, since a section's number need not be its position in the vector. A
// missing number is reported as a test failure and the first section is returned to have something
// valid to refer to, so the map must not be empty.
const TMapSection& SectionOf(const std::vector<TMapSection>& map, int number) {
  for (const TMapSection& section : map) {
    if (section.number == number) return section;
  }
  ADD_FAILURE() << "no section " << number;
  return map.front();
}

TEST(IFBKLoaderExecute, CorruptBooksAnswerFailed) {
  // Each row damages one thing in a good book, so that the expected kFailed can be traced to that
  // change.
  struct Row {
    const char* name;
    const char* fixture;
    std::function<void(std::string&, const std::vector<TMapSection>&)> damage;
  };
  const Row rows[] = {
      {"Version1009", "fbk1059", [](std::string& b, auto&) { Put32(b, 0, 1009); }},
      {"Version1060", "fbk1059", [](std::string& b, auto&) { Put32(b, 0, 1060); }},
      {"LayerCountField64", "fbk1059", [](std::string& b, auto& map) { Put32(b, SectionOf(map, 9).offset, 64); }},
      {"LayerCountFieldHuge", "fbk1054",
       [](std::string& b, auto& map) { Put32(b, SectionOf(map, 9).offset, 0xFFFFFFFF); }},
      {"Stations257", "fbk1059", [](std::string& b, auto&) { Put32(b, 8, 257); }},
      // Counts whose table size wraps to a few bytes in 32 bits.
      {"PointCountWraps32Bits", "fbk1059", [](std::string& b, auto&) { Put32(b, 4, WrappingCount(196)); }},
      {"ReadingTotalWraps32Bits", "fbk1059",
       [](std::string& b, auto& map) {
         const uint32_t stations = SectionOf(map, 14).offset;
         // Station records are 40 bytes apart with the reading count at offset 14. The three
         // counts add up to 0xFFFFFFFF + 2 + 0 = 2^32 + 1, which in 32 bits would look like a
         // single reading.
         Put32(b, stations + 14, 0xFFFFFFFFu);
         Put32(b, stations + 40 + 14, 2);
         Put32(b, stations + 80 + 14, 0);
       }},
      {"EntityCountWraps32Bits", "fbk1059",
       [](std::string& b, auto& map) { Put32(b, SectionOf(map, 16).offset, WrappingCount(244)); }},
      {"VertexCountWraps32Bits", "fbk1059",
       [](std::string& b, auto& map) { Put32(b, SectionOf(map, 16).offset + 4, WrappingCount(39)); }},
      {"PregeoRowCountWraps32Bits", "fbk1059",
       [](std::string& b, auto& map) { Put32(b, SectionOf(map, 19).offset, WrappingCount(44)); }},
      {"TriangleCountWraps32Bits", "fbk1059",
       [](std::string& b, auto& map) { Put32(b, SectionOf(map, 21).offset + 261, WrappingCount(35)); }},
      {"Windows65", "fbk1059",
       [](std::string& b, auto& map) { b[SectionOf(map, 31).offset + 425] = static_cast<char>(65); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each row, so that the damage does not add up.
    std::string bytes = FixtureBytes(row.fixture);
    row.damage(bytes, FixtureMap(row.fixture));
    EXPECT_EQ(LoadCode(bytes), kFailed);
  }
}

TEST(IFBKLoaderExecute, FileShorterThan524BytesAnswersFailed) {
  const std::string bytes = FixtureBytes("fbk1059").substr(0, 523);
  EXPECT_EQ(LoadCode(bytes), kFailed);
}

// Texts longer than their field claims, a face name without terminator, non-numbers among the view
// reals, colour codes beyond the palette: read within bounds, with defined values.
TEST(IFBKLoaderExecute, OverlongTextsAndBadValuesStayInsideTheirFields) {
  std::string bytes = FixtureBytes("fbk1059");
  const auto map = FixtureMap("fbk1059");
  const uint32_t points = SectionOf(map, 13).offset;
  // The length byte claims 255, but only 15 bytes of the field are left for characters. The name
  // is therefore expected to be 15 times N.
  bytes[points] = static_cast<char>(255); // name length 255 in a 16-byte field
  std::memset(bytes.data() + points + 1, 'N', 15);
  const uint32_t fonts = SectionOf(map, 26).offset + 1;
  // Font records are 50 bytes long and the face name starts at 18, so its 32 bytes run to the very
  // end of the record (18 + 32 = 50). The reader has to make room for a terminator, which leaves
  // the 31 characters checked below.
  std::memset(bytes.data() + fonts + 50 + 18, 'F', 32); // font 1's face name fills its 32 bytes
  const uint32_t view = SectionOf(map, 31).offset;
  for (uint32_t k : {3u, 6u}) { // view real 4 and the units per pixel in X become NaN
    // The view reals are 10-byte extended numbers: 8 bytes of mantissa, then 2 bytes of sign and
    // exponent. An exponent of 0x7FFF with this mantissa is a NaN. k counts from 0, so k = 3 at
    // 268 + 30 is real 4.
    Fundal::PutLE<uint64_t>(bytes.data() + view + 268 + 10 * k, 0xC000000000000000ull);
    Fundal::PutLE<uint16_t>(bytes.data() + view + 268 + 10 * k + 8, 0x7FFF);
  }
  const uint32_t colours = SectionOf(map, 27).offset;
  bytes[colours] = static_cast<char>(255); // highest code 255
  const uint32_t layers = SectionOf(map, 9).offset;
  bytes[layers + 68 + 16] = static_cast<char>(255); // layer 0's colour code 255
  EXPECT_EQ(LoadBytes(bytes,
                      [](IFBKDataSource& source) {
                        TFBPointData point{};
                        point.size = sizeof point;
                        EXPECT_EQ(source.GetFBPoint(0, &point), kOk);
                        EXPECT_EQ(std::string(point.name), std::string(15, 'N'));
                        Win32::LOGFONTA font{};
                        EXPECT_EQ(source.GetFontDef(1, &font), kOk);
                        EXPECT_EQ(std::string(font.lfFaceName), std::string(31, 'F'));
                        TCADVPSettingsData view{};
                        view.size = sizeof view;
                        EXPECT_EQ(source.GetCADViewportSettings(&view), kOk);
                        // NaN reads as 0: X takes Y's 0 too, both become 10; 0 units give 10 pixels.
                        EXPECT_EQ(view.unitsPerPixelX, 10.0);
                        EXPECT_EQ(view.widthPx, 10);
                        // Starts at a value other than 0, so that the expected 0 must have been
                        // written by the call.
                        uint32_t rgb = 1;
                        for (uint8_t code : {uint8_t{254}, uint8_t{255}}) {
                          EXPECT_EQ(source.MapColorToRGB(code, 0, &rgb), kOk);
                          EXPECT_EQ(rgb, 0u) << int(code); // palette entry 0, not past the palette
                        }
                        // A valid code still maps to its own colour, although the claimed highest
                        // code was changed.
                        EXPECT_EQ(source.MapColorToRGB(20, 0, &rgb), kOk);
                        EXPECT_EQ(rgb, 0x00102034u);
                        return kOk;
                      }),
            kOk);
}

// Where a file cut at `length` stops: kOk when it ends at one of the two places a book may end (fewer
// than 4 bytes after the triangles or the georeferencing record); kNo inside the symbol block, the
// work timer or the list configuration; kFailed anywhere else.
int32_t ExpectedCutCode(const std::vector<TMapSection>& map, uint32_t length) {
  // The minimum size comes first: a shorter file fails whatever sections would fit into it.
  if (length < kFBKMinFileSize) return kFailed;
  // The end of the last section numbered at most lastNumber. Sections may be missing, so it keeps
  // the latest match instead of looking for the exact number; this relies on the map being in file
  // order.
  const auto continuationPoint = [&](int lastNumber) {
    uint32_t end = 0;
    for (const TMapSection& s : map) {
      if (s.number <= lastNumber) end = s.End();
    }
    return end;
  };
  const uint32_t end22 = continuationPoint(22), end29 = continuationPoint(29);
  // The first section that does not fit completely decides the answer. Suppose section 22 ends at
  // 1000: a cut at 1003 leaves 3 bytes and gives kOk, while a cut at 1004 that falls inside
  // section 23 gives kNo.
  for (const TMapSection& s : map) {
    if (s.End() <= length) continue;
    if (s.number > 22 && length >= end22 && length - end22 < kFBKContinuationBytes) return kOk;
    if (s.number > 29 && length >= end29 && length - end29 < kFBKContinuationBytes) return kOk;
    return s.number == 23 || s.number == 24 || s.number == 30 ? kNo : kFailed;
  }
  // Everything in the map fits, so the book is whole.
  return kOk;
}

TEST(IFBKLoaderExecute, BooksCutAtEverySectionBoundaryAnswerWhatTheMapImplies) {
  for (const std::string& name : FixtureNames()) {
    SCOPED_TRACE(name);
    const std::string bytes = FixtureBytes(name);
    const auto map = FixtureMap(name);
    TMemoryFile file(bytes);
    std::vector<uint32_t> lengths;
    for (const TMapSection& s : map) {
      for (int64_t delta : {-2, -1, 0, 1, 2}) {
        // Signed 64-bit arithmetic keeps a negative delta from wrapping around; the next line then
        // drops lengths outside the file.
        const int64_t length = int64_t{s.End()} + delta;
        if (length >= 0 && length <= int64_t(bytes.size())) lengths.push_back(static_cast<uint32_t>(length));
      }
    }
    // Longest first, because one file is shortened step by step and bytes that were cut off are
    // not there for a longer cut later. Equal lengths stay in the list and are merely loaded
    // again.
    std::sort(lengths.rbegin(), lengths.rend());
    for (uint32_t length : lengths) {
      file.Truncate(length);
      EXPECT_EQ(LoadFile(file.Path(), [](IFBKDataSource&) { return kOk; }), ExpectedCutCode(map, length))
          << "cut at " << length;
    }
  }
}

// One loader reads every cut, as a program reading book after book would (the cuts at the section
// boundaries above take a fresh loader each).
TEST(IFBKLoaderExecute, BooksCutAtEveryLengthAnswerWhatTheMapImplies) {
  Fundal::TOwnedPtr<IFBKLoaderImp> loader(new IFBKLoaderImp());
  Fundal::TOwnedPtr<TVisitorHandler> handler(new TVisitorHandler([](IFBKDataSource&) { return kOk; }));
  loader->SetDataHandler(handler.get());
  for (const char* name : {"fbk1010-end22", "fbk1059"}) {
    SCOPED_TRACE(name);
    const std::string bytes = FixtureBytes(name);
    const auto map = FixtureMap(name);
    TMemoryFile file(bytes);
    // The name is set once per book; each Execute then meets the same path with a shorter file.
    ASSERT_EQ(loader->SetFileName(file.Path().c_str()), kOk);
    // The test compares before it decrements, so the body sees the full size first and 0 last, and
    // the unsigned counter does not wrap inside the loop.
    for (uint32_t length = static_cast<uint32_t>(bytes.size()) + 1; length-- > 0;) {
      file.Truncate(length);
      const int32_t code = loader->Execute();
      if (code != ExpectedCutCode(map, length)) {
        ADD_FAILURE() << "cut at " << length << " answers " << code;
        // Stops at the first wrong answer, so one mistake does not produce a message for every
        // remaining length.
        break;
      }
    }
  }
}

// -- Fonts, layers, Pregeo rows, other-window data ------------------------------------------------------

TEST(IFBKLoaderExecute, LayerColourEightMeansNoColourOnlyBefore1057) {
  for (const char* name : {"fbk1056", "fbk1057"}) {
    SCOPED_TRACE(name);
    LoadFile(FixturePath(name), [&](IFBKDataSource& source) {
      // Looks at the block itself, where the missing colour is kFBKNoColour; ExpectLayers checks
      // the same rule through the interface.
      const TFBKBasicDataInfo& block = *dynamic_cast<IFBKDataSourceImp&>(source).Block();
      EXPECT_EQ(block.layers.layers[1].colour, VersionOf(name) < 1057 ? kFBKNoColour : 8);
      return kOk;
    });
  }
}

TEST(IFBKLoaderExecute, AllocationFailuresAnswerOutOfMemory) {
  for (uint32_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    int calls = 0;
    // The nth allocation is made to fail for this load only; the setting goes back to 0 before
    // anything else is checked.
    Fundal::FailNthAllocation(n);
    EXPECT_EQ(LoadFile(FixturePath("fbk1059"), [&](IFBKDataSource&) { return ++calls, kOk; }), kOutOfMemory);
    Fundal::FailNthAllocation(0);
    // The load gives up before the handler is called, so the caller does not see a half-filled
    // book.
    EXPECT_EQ(calls, 0);
  }
}

// Memory running out at any single allocation, through operator new (the platform's string work
// included) or the guarded helpers, answers kOutOfMemory, for a file of every layout version.
TEST(IFBKLoaderExecute, MemoryRunningOutAnywhereAnswersACode) {
  // One loader goes through all the files and failures, so anything a failed run left behind would
  // disturb the runs after it.
  Fundal::TOwnedPtr<IFBKLoaderImp> loader(new IFBKLoaderImp());
  Fundal::TOwnedPtr<TVisitorHandler> handler(new TVisitorHandler([](IFBKDataSource&) { return kOk; }));
  loader->SetDataHandler(handler.get());
  for (const auto& entry : std::filesystem::directory_iterator(ORTIVEX_TEST_DATA)) {
    if (entry.path().extension() != ".fbk") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ASSERT_EQ(loader->SetFileName(entry.path().c_str()), kOk);
    // The undisturbed answer is the yardstick for the runs with failing allocations.
    const int32_t whole = loader->Execute();
    ASSERT_TRUE(whole == kOk || whole == kFailed) << whole;  // some files end early on purpose
    Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] {
      const int32_t answer = loader->Execute();
      // An answer equal to the undisturbed one is passed on as kOk, so files that normally answer
      // kFailed can be used as well. Other codes go through unchanged.
      return answer == whole ? kOk : answer;
    });
  }
}

TEST(IFBKLoaderExecute, KeptDataSourceAnswersFailedAfterTheCall) {
  IFBKDataSource* kept = nullptr;
  EXPECT_EQ(LoadFile(FixturePath("fbk1059"),
                     [&](IFBKDataSource& source) {
                       // The extra reference keeps the object alive after the load, but not the
                       // book behind it: the calls below answer kFailed instead of reading data
                       // that is gone. The Release at the end gives this reference back.
                       source.AddRef();
                       kept = &source;
                       return kOk;
                     }),
            kOk);
  ASSERT_NE(kept, nullptr);
  uint32_t count = 0;
  TFBPointData point{};
  point.size = sizeof point;
  EXPECT_EQ(kept->GetFBNumPoints(&count), kFailed);
  EXPECT_EQ(kept->GetFBPoint(0, &point), kFailed);
  EXPECT_EQ(kept->MapColorToRGB(1, 0, &count), kFailed);
  kept->Release();
}

TEST(IFBKLoaderExecute, RunsAgainWithNothingLeftFromTheLastRun) {
  Fundal::TOwnedPtr<IFBKLoaderImp> loader(new IFBKLoaderImp());
  std::vector<uint32_t> versions;
  Fundal::TOwnedPtr<TVisitorHandler> handler(new TVisitorHandler([&](IFBKDataSource& source) {
    uint32_t v = 0, windows = 0;
    source.GetFileVersion(&v);
    windows = dynamic_cast<IFBKDataSourceImp&>(source).Block()->windowCount;
    // Packs the version and the window count into one number: version 1059 with 2 windows is
    // 105902.
    versions.push_back(v * 100 + windows);
    return kOk;
  }));
  loader->SetDataHandler(handler.get());
  for (const char* name : {"fbk1059", "fbk1023", "fbk1059"}) {
    ASSERT_EQ(loader->SetFileName(FixturePath(name).c_str()), kOk);
    EXPECT_EQ(loader->Execute(), kOk);
  }
  // The middle book has no windows. A count left over from the first run would show as 102302
  // instead of 102300.
  EXPECT_EQ(versions, (std::vector<uint32_t>{105902, 102300, 105902}));
}

TEST(IFBKLoaderNames, FileNameAndReferences) {
  Fundal::TOwnedPtr<IFBKLoaderImp> loader(new IFBKLoaderImp());
  EXPECT_EQ(loader->SetFileName(nullptr), kInvalidArg);
  // 259 characters and a terminator fill the 260-byte buffer used below; one character more is
  // refused.
  EXPECT_EQ(loader->SetFileName(std::string(260, 'a').c_str()), kFailed);
  EXPECT_EQ(loader->SetFileName(std::string(259, 'a').c_str()), kOk);
  char buffer[260];
  int32_t length = 0;
  EXPECT_EQ(loader->GetFileName(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(loader->GetFileName(buffer, &length), kOk);
  EXPECT_EQ(length, 259);

  // Starts as a non-null dummy that is never dereferenced, to show that the call sets the pointer
  // to null even when it fails.
  IFBKScaler* scaler = reinterpret_cast<IFBKScaler*>(1);
  EXPECT_EQ(loader->GetScaler(&scaler), kInvalidArg); // none set
  EXPECT_EQ(scaler, nullptr);
  Fundal::TOwnedPtr<IFBKScalerImp> own(new IFBKScalerImp());
  loader->SetScaler(own.get());
  // The owning pointer does not count as a reference, so the 1 belongs to the loader. GetScaler
  // adds one for its caller, who has to release it.
  EXPECT_EQ(own->GetRefCount(), 1u);
  ASSERT_EQ(loader->GetScaler(&scaler), kOk);
  EXPECT_EQ(own->GetRefCount(), 2u);
  scaler->Release();
  loader->SetScaler(nullptr);
  // The loader has given up its reference. The object outlives a count of 0 because `own` still
  // holds it and deletes it at the end.
  EXPECT_EQ(own->GetRefCount(), 0u);

  IFBKDataHandler* handler = nullptr;
  EXPECT_EQ(loader->GetDataHandler(nullptr), kInvalidArg);
  // With no handler set this answers kOk and null, whereas GetScaler answers kInvalidArg when
  // there is no scaler.
  EXPECT_EQ(loader->GetDataHandler(&handler), kOk);
  EXPECT_EQ(handler, nullptr);
}

// A loader that exposes the other-window reader of a caller's stream.
class TOtherWindowReader : public IFBKLoaderImp {
public:
  using IFBKLoaderImp::DoProcessOtherWndData;
};

// A caller's stream opened on a file of `bytes` (null where it does not open).
struct TCallersStream {
  explicit TCallersStream(std::string_view bytes) : file(bytes), stream(new Streamel::IFIOIStreamImp()) {
    // A stream that does not open is dropped, so that callers can check for null before they use
    // it.
    if (stream->SetFileName(file.Path().c_str()) != kOk || stream->Open(0) != kOk) stream.reset();
  }
  // Declared before the stream because the stream is opened on it. Members are destroyed in
  // reverse order, so the stream goes first.
  TMemoryFile file;
  Fundal::TOwnedPtr<Streamel::IFIOIStreamImp> stream;
};

// The reader needs only the version from the block and appends its records there, so these tests
// can do without a loaded book.
std::unique_ptr<TFBKBasicDataInfo> BlockOfVersion(uint32_t version) {
  auto block = std::make_unique<TFBKBasicDataInfo>();
  block->version = version;
  return block;
}

TEST(IFBKLoaderOtherWindows, DrwPrfDataIsReadIntoTheNextRecord) {
  // 268 + 1969 class bytes, two reals, 2 entries of 45 bytes in an area of 46080 bytes.
  std::string bytes(268 + 1969 + 22 + 46080, '\0');
  bytes[0] = 'C';
  // The two reals take 20 bytes and the entry count the next two, which makes the 22 in the size
  // above.
  Fundal::PutLE<uint16_t>(bytes.data() + 268 + 1969 + 20, 2);
  bytes[268 + 1969 + 22] = 'E';
  const auto block = BlockOfVersion(1059);
  const TCallersStream opened(bytes);
  Streamel::IFIOIStreamImp* const stream = opened.stream.get();
  ASSERT_NE(stream, nullptr);
  TOtherWindowReader reader;
  // The name is matched without regard to case: "drwPrf" works as well as "DRWPRF".
  EXPECT_EQ(reader.DoProcessOtherWndData(stream, block.get(), "drwPrf"), kOk);
  EXPECT_EQ(block->otherWindowCount, 1u);
  EXPECT_EQ(block->otherWindows[0].classData1[0], 'C');
  ASSERT_EQ(block->otherWindows[0].entryCount, 2u);
  EXPECT_EQ(block->otherWindows[0].entries[0], 'E');
  uint32_t pos = 0;
  EXPECT_EQ(stream->GetPos(&pos), kOk);
  // The whole entry area is consumed, 1024 places of 45 bytes, although only 2 entries are in use.
  // Otherwise the caller would continue in the middle of the record.
  EXPECT_EQ(pos, bytes.size());

  // The name must match as a whole: "DRWPRFX" fails although it begins with the accepted name.
  for (const char* name : {"DRWOBJ", "drwvect", "DRWTR2", "OTHER", "DRWPRFX"}) {
    EXPECT_EQ(reader.DoProcessOtherWndData(stream, block.get(), name), kFailed) << name;
  }
  EXPECT_EQ(reader.DoProcessOtherWndData(nullptr, block.get(), "DRWPRF"), kInvalidArg);
}

// Memory running out at any allocation of the read (its block, the entries) answers kOutOfMemory.
TEST(IFBKLoaderOtherWindows, MemoryRunningOutAnswersOutOfMemory) {
  std::string bytes(268 + 1969 + 22 + 46080, '\0');
  Fundal::PutLE<uint16_t>(bytes.data() + 268 + 1969 + 20, 2);
  const TCallersStream opened(bytes);
  Streamel::IFIOIStreamImp* const stream = opened.stream.get();
  ASSERT_NE(stream, nullptr);
  const auto block = BlockOfVersion(1059);
  TOtherWindowReader reader;
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter(
      [&] {
        // Puts the block and the stream back before an attempt. Without this a further attempt
        // would append a second record, or begin reading where the last one stopped.
        block->otherWindowCount = 0;
        block->otherWindows[0].entries.reset();
        EXPECT_EQ(stream->SeekAbs(0), kOk);
      },
      [&] { return reader.DoProcessOtherWndData(stream, block.get(), "DRWPRF"); });
}

TEST(IFBKLoaderOtherWindows, EachCallReadsItsOwnRecordOfTheCallersStream) {
  // Two records without entries back to back: the reader leaves the stream at the end of the one it read.
  constexpr size_t kRecord = 268 + 1969 + 22;
  // The zero bytes also give an entry count of 0, and a record without entries has no entry area
  // behind it.
  std::string bytes(2 * kRecord, '\0');
  bytes[0] = 'A';
  bytes[kRecord] = 'B';
  const auto block = BlockOfVersion(1059);
  const TCallersStream opened(bytes);
  Streamel::IFIOIStreamImp* const stream = opened.stream.get();
  ASSERT_NE(stream, nullptr);
  TOtherWindowReader reader;
  for (uint32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(reader.DoProcessOtherWndData(stream, block.get(), "DRWPRF"), kOk) << i;
    uint32_t pos = 0;
    ASSERT_EQ(stream->GetPos(&pos), kOk);
    // A record is 2259 bytes long, so the stream stands at 2259 after the first call and at 4518
    // after the second.
    EXPECT_EQ(pos, (i + 1) * kRecord);
  }
  ASSERT_EQ(block->otherWindowCount, 2u);
  EXPECT_EQ(block->otherWindows[0].classData1[0], 'A');
  EXPECT_EQ(block->otherWindows[1].classData1[0], 'B');
}

TEST(IFBKLoaderOtherWindows, LimitsAnswerFailedWithoutWritingPastTheBlock) {
  std::string bytes(268 + 1969 + 22 + 46080, '\0');
  const auto block = BlockOfVersion(0);
  TOtherWindowReader reader;
  struct Row {
    const char* name;
    uint32_t version;
    uint16_t entries;
    uint32_t records;
    size_t length;
  };
  // Each row breaks one limit: a version below 1029, a full table, one entry more than the 1024
  // places (46080 / 45), an entry area one byte short, and a file that ends inside the 2237 class
  // bytes.
  const Row rows[] = {{"Before1029", 1028, 0, 0, bytes.size()},
                      {"TableFull", 1059, 0, kFBKMaxOtherWindows, bytes.size()},
                      {"Entries1025", 1059, 1025, 0, bytes.size()},
                      {"EntryAreaCut", 1059, 2, 0, bytes.size() - 1},
                      {"ClassDataCut", 1059, 0, 0, 2000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string data = bytes;
    // Written before the resize, because in the last row the count's offset of 2257 lies beyond
    // the 2000 bytes that remain.
    Fundal::PutLE<uint16_t>(data.data() + 268 + 1969 + 20, row.entries);
    data.resize(row.length);
    block->version = row.version;
    block->otherWindowCount = row.records;
    const TCallersStream opened(data);
    ASSERT_NE(opened.stream.get(), nullptr);
    EXPECT_EQ(reader.DoProcessOtherWndData(opened.stream.get(), block.get(), "DRWPRF"), kFailed);
    // A failed read leaves the record count as it was, so a record that was read only in part is
    // not counted.
    EXPECT_EQ(block->otherWindowCount, row.records);
  }
}

} // namespace
} // namespace Bookal
