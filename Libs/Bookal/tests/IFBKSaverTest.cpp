/*
 * Checks the book saver by writing books to a temporary folder and then loading them again or
 * reading their raw bytes. Size functions compute from the version alone where the parts of an
 * empty book end, and the tests use those results both as expected file lengths and as offsets
 * into saved files. Sources are either fixture books during a load or an in-memory fake that can
 * claim a version and fail on request. ExpectKept holds the version rules for what survives a
 * save, so the round-trip tests share it. Further tests cover failing saves, which must leave the
 * old file alone, and the setters of the saver.
 */
#include "Bookal/FBKFormat.h"
#include "Bookal/IFBKDataSourceImp.h"
#include "Bookal/IFBKSaverImp.h"
#include "BookalFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Vcl/tests/TempFolder.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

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
using OrtivexTest::WriteBytes;

// -- The sizes of an empty book, transcribed here from the format's section table ------------------------

uint32_t PointTableOffset(uint32_t v) {
  uint32_t size = 4 + 8 + (v < 1050 ? 512 : 256) + 46;
  // The layer table has two places. Before 1040 it holds 16 records of 18 bytes here; from 1040 on
  // it holds 64 records behind a 68-byte head and comes after the 40 bytes of 1037. Just one of
  // the two applies to a version.
  if (v < 1040) size += 4 + 16 * 18;
  size += 12;
  if (v >= 1028) size += 3;
  if (v >= 1037) size += 40;
  if (v >= 1040) size += 68 + 64 * (v >= 1054 ? 26 : 18);
  size += 454 + (v >= 1044 ? 94 : 86);
  // The newer test has to come first: 1041 and later also satisfy v >= 1039 and would otherwise
  // get 4 bytes instead of 8.
  if (v >= 1041)
    size += 8;
  else if (v >= 1039)
    size += 4;
  return size;
}

// The header grows by version: nothing before 1012, one byte in 1012, four in 1013, and from 1014
// a block of at least 262 bytes. From 1019 on it is 1 + 1 + 256 + 1 + 2 + 4 = 265. The extra bytes
// of 1016 and 1019 match the versions at which ExpectKept sees more of the TIN flags return.
uint32_t TinHeaderSize(uint32_t v) {
  if (v < 1012) return 0;
  if (v == 1012) return 1;
  if (v == 1013) return 4;
  return 1 + 1 + 256 + (v >= 1016 ? 1 : 0) + (v >= 1019 ? 2 : 0) + 4;
}

// The first place where a book may end. Of the 12 bytes added, 8 lie between the point table and
// the entity headers, as the offsets in the byte test show. For 1059 the sum is 2657 + 12 + 265 =
// 2934.
uint32_t EmptyBookEnd22(uint32_t v) { return PointTableOffset(v) + 8 + 4 + TinHeaderSize(v); }

// From 1048 the size is fixed; before that it is summed from the fields each version had. For 1047
// this gives 11 + 6 + 4 + 1 + 1 + 1 = 24, the same as the fixed size of 1048. The 6 bytes belong
// to 1047 alone, hence the equality test.
uint32_t GraphicSettingsSize(uint32_t v) {
  if (v >= 1057) return 28;
  if (v >= 1048) return 24;
  uint32_t size = 7 + 2 + 2; // bytes 1, 0, 2 to 6, the uint16 at 7 and the one at 13
  if (v == 1047) size += 4 + 2;
  if (v >= 1015) size += 4;
  if (v >= 1022) size += 1;
  if (v >= 1026) size += 1;
  if (v >= 1033) size += 1;
  return size;
}

// The second place where a book may end, counted on from the first. For 1010 just the 11 bytes of
// graphic settings are added, 1426 + 11 = 1437, while 1059 adds 38131 bytes and reaches 41065.
uint32_t EmptyBookEnd29(uint32_t v) {
  uint32_t size = EmptyBookEnd22(v);
  if (v >= 1056) size += 23250;
  if (v >= 1051) size += 4;
  size += GraphicSettingsSize(v);
  if (v >= 1023) size += v >= 1024 ? 12801 : 12800;
  if (v >= 1057) size += 1017;
  if (v >= 1017) size += v >= 1020 ? 72 : 52;
  // The nested choice tests the highest version first, because 1059 also satisfies the lower
  // bounds. The section has 939 bytes from 1027, 949 from 1035 and 959 from 1059.
  if (v >= 1027) size += v >= 1059 ? 959 : v >= 1035 ? 949 : 939;
  return size;
}

// The full length of an empty book. For 1059 it is 41065 + 1040 + 425 + 33282 + 30 = 75842, the
// length that the out-of-memory test expects of its finished file.
uint32_t EmptyBookEnd(uint32_t v) {
  uint32_t size = EmptyBookEnd29(v);
  if (v >= 1046) size += 1040;
  size += v < 1021 ? 153 : v < 1030 ? 421 : 425;
  // This block has an upper bound as well: 1058 drops its 142 bytes and has the 33282 bytes
  // instead, so no version counts both.
  if (v >= 1034 && v <= 1057) size += 142;
  if (v >= 1058) size += 33282;
  if (v >= 1021) size += 30;
  return size;
}

// Compares the size functions with fixed totals without saving anything. A failure here points to
// the arithmetic, while a failure in the next test alone points to the saver or the loader. The
// five versions take different branches: 1010 skips nearly every optional part, and 1059 takes the
// newest sizes.
TEST(IFBKSaverSizeOracle, TranscriptionMatchesTheKnownAnchors) {
  struct Row {
    uint32_t version, end22, end29, end;
  };
  const Row rows[] = {{1010, 1426, 1437, 1590},
                      {1023, 1691, 14579, 15030},
                      {1040, 2666, 16506, 17103},
                      {1050, 2422, 16268, 17905},
                      {1059, 2934, 41065, 75842}};
  for (const Row& row : rows) {
    EXPECT_EQ(EmptyBookEnd22(row.version), row.end22) << row.version;
    EXPECT_EQ(EmptyBookEnd29(row.version), row.end29) << row.version;
    EXPECT_EQ(EmptyBookEnd(row.version), row.end) << row.version;
  }
}

// The empty book of every version has the transcribed size, and the two places where a book may end
// are where the transcription puts them: cut there, it still loads.
TEST(IFBKSaverSizeOracle, EmptyBookOfEveryVersionHasTheTranscribedSize) {
  TTempFolder folder;
  for (uint32_t v = kFBKFirstVersion; v <= kFBKLastVersion; ++v) {
    SCOPED_TRACE(v);
    Fundal::TOwnedPtr<TFakeDataSource> source(new TFakeDataSource());
    MakeEmptyBook(*source, v);
    const std::string path = folder.File("empty.fbk");
    ASSERT_EQ(SaveSource(*source, path), kOk);
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), EmptyBookEnd(v));
    struct Cut {
      uint32_t length, continuation;
    };
    for (const Cut& cut : {Cut{EmptyBookEnd22(v), 0}, Cut{EmptyBookEnd29(v), 1}, Cut{EmptyBookEnd(v), 2}}) {
      // The value 99 is none of the expected ones, so a callback that never runs shows up as a
      // mismatch.
      uint32_t continuation = 99;
      // The same saved bytes are cut to three lengths, and the loader has to accept each. It
      // records how far it got: 0 after the first part, 1 after the second and 2 for the whole
      // book.
      EXPECT_EQ(LoadBytes(std::string_view(bytes).substr(0, cut.length),
                          [&](IFBKDataSource& loaded) {
                            continuation = dynamic_cast<IFBKDataSourceImp&>(loaded).Block()->continuation;
                            return kOk;
                          }),
                kOk)
          << "cut at " << cut.length;
      EXPECT_EQ(continuation, cut.continuation);
    }
  }
}

// -- Load, save, load ------------------------------------------------------------------------------------

// What comes back from a book saved as version v: the data the saver takes from its source, and the
// saver's own values for the rest.
void ExpectKept(const TBookSnapshot& original, const TBookSnapshot& reloaded, uint32_t v) {
  ASSERT_EQ(reloaded.version, v);
  ASSERT_EQ(reloaded.points.size(), original.points.size());
  for (size_t i = 0; i < original.points.size(); ++i) {
    const TFBPointData &a = original.points[i], &b = reloaded.points[i];
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.description, b.description);
    EXPECT_STREQ(a.remark, b.remark);
    EXPECT_EQ(a.flags, b.flags) << i;
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.attribute1, b.attribute1);
    EXPECT_EQ(a.attribute2, b.attribute2);
    EXPECT_EQ(a.attribute3, b.attribute3);
  }
  ASSERT_EQ(reloaded.stations.size(), original.stations.size());
  for (size_t i = 0; i < original.stations.size(); ++i) {
    // Stations are compared as raw memory, so each byte of the structure has to return, including
    // the fields that no other check names.
    EXPECT_EQ(std::memcmp(&original.stations[i], &reloaded.stations[i], sizeof(TFBStationData)), 0) << i;
  }
  ASSERT_EQ(reloaded.readings.size(), original.readings.size());
  for (size_t k = 0; k < original.readings.size(); ++k) {
    EXPECT_EQ(reloaded.readings[k].pointIndex, original.readings[k].pointIndex);
    for (int j = 0; j < 9; ++j) {
      // The last three of the nine values are kept only from 1036 on. In older versions they load
      // as 100.0, whatever the source gave.
      EXPECT_EQ(reloaded.readings[k].values[j], j >= 6 && v < 1036 ? 100.0 : original.readings[k].values[j]);
    }
  }

  // The number of layers follows from the version and not from the source: a source with three
  // layers still reloads as 64 from 1040 on. The slots past the source's own layers are checked as
  // fillers.
  ASSERT_EQ(reloaded.layers.size(), v < 1040 ? 16u : 64u);
  for (size_t i = 0; i < reloaded.layers.size(); ++i) {
    SCOPED_TRACE(std::string("layer ") + std::to_string(i));
    const TLTLayerDef& b = reloaded.layers[i];
    // Every bit of set A; the form of 1040 to 1053 keeps the bits of 16 layers only.
    const bool hasBits = i < 16 || v < 1040 || v >= 1054;
    EXPECT_EQ(b.flags & kLTLayerFlagA, hasBits ? kLTLayerFlagA : 0);
    if (i >= original.layers.size()) {
      // Filler names count from 1, so index 3 is "Empty Layer 4".
      EXPECT_EQ(std::string(b.name), std::string("Empty Layer ") + std::to_string(i + 1));
      EXPECT_EQ(b.colour, 0);
      EXPECT_EQ(b.lineType, 1u);
      continue;
    }
    const TLTLayerDef& a = original.layers[i];
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(b.colour, a.colour == 8 && v < 1057 ? -1 : a.colour); // 8 means no colour before 1057
    EXPECT_EQ(a.lineType, b.lineType);
    EXPECT_EQ(a.flags & kLTLayerFlagB, b.flags & kLTLayerFlagB);
  }

  ASSERT_EQ(reloaded.entities.size(), original.entities.size());
  for (size_t i = 0; i < original.entities.size(); ++i) {
    SCOPED_TRACE(std::string("entity ") + std::to_string(i));
    const TEntitySnapshot &a = original.entities[i], &b = reloaded.entities[i];
    EXPECT_EQ(a.header.kind, b.header.kind);
    EXPECT_STREQ(a.header.name, b.header.name);
    EXPECT_STREQ(a.header.description, b.header.description);
    EXPECT_EQ(a.header.layer, b.header.layer);
    EXPECT_EQ(a.header.colour, b.header.colour);
    EXPECT_EQ(a.header.vertexCount, b.header.vertexCount);
    EXPECT_EQ(a.header.firstVertex, b.header.firstVertex);
    // The font index of an entity comes back only from 1024 on; older versions load it as 0.
    EXPECT_EQ(b.header.font, v >= 1024 ? a.header.font : 0u);
    EXPECT_EQ(std::memcmp(a.header.headerValues, b.header.headerValues, sizeof a.header.headerValues), 0);
    ASSERT_EQ(b.dataCode, a.dataCode);
    const TCADGenericEntityData &x = a.data, &y = b.data;
    // These flags report bits that are clear in the file. The saver writes the line bits as 0, so
    // both flags come back set, whatever the original entity had.
    constexpr uint32_t kDefaultLineFlags = kCADLineBit8Clear | kCADLineBit1Clear; // line bits written 0
    switch (a.header.kind) {
    case kFBKEntityPoint: EXPECT_EQ(std::memcmp(&x.point, &y.point, sizeof x.point), 0); break;
    case kFBKEntityLine:
      EXPECT_EQ(y.flags, kDefaultLineFlags);
      EXPECT_EQ(y.line.style2, 2u);
      EXPECT_EQ(y.line.style1, 1u);
      EXPECT_EQ(y.line.pattern, 0u);
      break;
    case kFBKEntityPolyline:
      EXPECT_EQ(y.flags, kDefaultLineFlags);
      EXPECT_EQ(y.polyline.lineBits4to6, 0u);
      break;
    case kFBKEntityPolygon:
      EXPECT_EQ(y.flags, kDefaultLineFlags);
      EXPECT_EQ(y.polygon.pattern, 0u);
      EXPECT_TRUE(IsUnsetReal(y.polygon.real223));
      break;
    case kFBKEntityCircle:
      EXPECT_EQ(x.flags, y.flags);
      EXPECT_EQ(x.circle.x, y.circle.x);
      EXPECT_EQ(x.circle.z, y.circle.z);
      EXPECT_EQ(x.circle.radius, y.circle.radius);
      EXPECT_EQ(y.circle.style3, 0u);
      break;
    case kFBKEntityArc:
      EXPECT_EQ(x.flags, y.flags);
      EXPECT_EQ(x.arc.radius, y.arc.radius);
      EXPECT_EQ(x.arc.startAngleRad, y.arc.startAngleRad);
      EXPECT_EQ(x.arc.endAngleRad, y.arc.endAngleRad);
      break;
    case kFBKEntityText:
      EXPECT_EQ(x.flags, y.flags);
      EXPECT_EQ(x.text.x, y.text.x);
      EXPECT_EQ(x.text.z, y.text.z);
      EXPECT_EQ(x.text.text1, y.text.text1);
      EXPECT_EQ(y.text.text2, 0.0);
      break;
    case kFBKEntityIsoCurve:
      EXPECT_EQ(y.flags, 0u); // written with the stored kind 0
      EXPECT_EQ(x.isoCurve.elevation, y.isoCurve.elevation);
      break;
    case kFBKEntityArrow:
      EXPECT_EQ(y.arrow.style2, 2u);
      EXPECT_EQ(y.arrow.style3, 0u);
      break;
    default: ADD_FAILURE() << "unexpected kind " << a.header.kind;
    }
    ASSERT_EQ(b.vertices.size(), a.vertices.size());
    for (size_t j = 0; j < a.vertices.size(); ++j) {
      const TCADEntityVtxData &p = a.vertices[j], &q = b.vertices[j];
      EXPECT_EQ(p.flags, q.flags) << j;
      EXPECT_EQ(p.pointIndex, q.pointIndex) << j;
      EXPECT_EQ(p.x, q.x) << j;
      EXPECT_EQ(p.y, q.y) << j;
      EXPECT_EQ(p.z, q.z) << j;
      // The vertex colour of the original is not compared, because the saver writes the entity's
      // colour into each vertex. Before 1032 a vertex loads with colour 0.
      EXPECT_EQ(q.colour, v >= 1032 ? b.header.colour : 0) << j; // the entity's colour
    }
  }

  // From 1024 on the whole font list returns, in 1023 none, and before that a single font. For
  // those oldest versions the loop below still compares font 0, so the original needs at least one
  // font.
  const size_t fonts = v >= 1024 ? original.fonts.size() : v == 1023 ? 0 : 1;
  ASSERT_EQ(reloaded.fonts.size(), fonts);
  for (size_t i = 0; i < fonts; ++i) {
    EXPECT_STREQ(original.fonts[i].lfFaceName, reloaded.fonts[i].lfFaceName);
    EXPECT_EQ(original.fonts[i].lfWeight, reloaded.fonts[i].lfWeight);
    EXPECT_EQ(original.fonts[i].lfItalic, reloaded.fonts[i].lfItalic);
  }

  EXPECT_EQ(reloaded.hasTin, v >= 1013 ? original.hasTin : kNo);
  ASSERT_EQ(reloaded.triangles.size(), v >= 1013 ? original.triangles.size() : 0u);
  for (size_t i = 0; i < reloaded.triangles.size(); ++i) {
    // The 12 bytes are the three corner indices of a triangle.
    EXPECT_EQ(std::memcmp(original.triangles[i].corners, reloaded.triangles[i].corners, 12), 0);
    EXPECT_EQ(original.triangles[i].points[2].y, reloaded.triangles[i].points[2].y);
  }
  if (v >= 1014) {
    EXPECT_STREQ(original.tin.name, reloaded.tin.name);
    EXPECT_EQ(original.tin.number, reloaded.tin.number);
    EXPECT_EQ(original.tin.value, reloaded.tin.value);
  }
  const uint32_t tinFlags = original.tin.flags;
  // The stored flags grew in steps. From 1019 they return as they were; 1016 to 1018 keep only
  // kTINFlag1 and load with kTINFlag3 set; older versions load with kTINFlag3 alone.
  EXPECT_EQ(reloaded.tin.flags, v >= 1019 ? tinFlags : v >= 1016 ? (tinFlags & kTINFlag1) | kTINFlag3 : kTINFlag3);
  if (v >= 1021) {
    EXPECT_EQ(reloaded.tin.direction[0], 1.0); // the saver's direction
    EXPECT_EQ(reloaded.tin.direction[2], 0.0);
  }

  ASSERT_EQ(reloaded.viewportCode, kOk);
  const TCADVPSettingsData &va = original.viewport, &vb = reloaded.viewport;
  EXPECT_EQ(std::memcmp(va.reals1to6, vb.reals1to6, sizeof va.reals1to6), 0);
  EXPECT_EQ(std::memcmp(va.reals9to14, vb.reals9to14, sizeof va.reals9to14), 0);
  EXPECT_EQ(va.unitsPerPixelX, vb.unitsPerPixelX);
  EXPECT_EQ(va.unitsPerPixelY, vb.unitsPerPixelY);
  EXPECT_EQ(va.flags, vb.flags);
  EXPECT_EQ(va.real15, vb.real15);
  EXPECT_EQ(va.flag2, vb.flag2);
  // Before 1021 these values do not survive the save, and the loader supplies 72 and a window of
  // 320 by 200.
  if (v >= 1021) {
    EXPECT_EQ(va.valueA, vb.valueA);
    EXPECT_EQ(va.valueD, vb.valueD);
    EXPECT_EQ(va.widthPx, vb.widthPx);
    EXPECT_EQ(va.heightPx, vb.heightPx);
  } else {
    EXPECT_EQ(vb.valueA, 72u);
    EXPECT_EQ(vb.widthPx, 320);
    EXPECT_EQ(vb.heightPx, 200);
  }

  // Only the coordinate names and their order are compared with the original. The other
  // preferences are values the saver sets itself, so they are checked against constants even when
  // the loaded book had different ones.
  const TPreferences& prefs = reloaded.preferences;
  EXPECT_STREQ(prefs.notes[0], "");
  EXPECT_EQ(prefs.angleCode, 0);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(prefs.coordNames[i], original.preferences.coordNames[i]);
  EXPECT_EQ(prefs.coordOrderXY, original.preferences.coordOrderXY);
  EXPECT_EQ(prefs.flag23, 1);
  EXPECT_TRUE(IsUnsetReal(prefs.real25));
  EXPECT_EQ(prefs.real35, 6377000.0);
  EXPECT_EQ(prefs.readingLayout, 0);
  EXPECT_EQ(prefs.part2Real, 1.0);
  EXPECT_EQ(prefs.lengthDecimals, 3);
  EXPECT_EQ(prefs.angleDecimals, v >= 1028 ? 4 : 5); // derived from angle code 0 before 1028
  EXPECT_EQ(prefs.instrumentErrors[3], 0.0);
}

TEST(IFBKSaverExecute, LoadSaveLoadKeepsTheSurveyDataOfEveryFixture) {
  TTempFolder folder;
  const std::string path = folder.File("saved.fbk");
  for (const std::string& name : FixtureNames()) {
    SCOPED_TRACE(name);
    const uint32_t v = VersionOf(name);
    // Fixtures with "-end" in their name stop before the CAD window settings. The saver answers
    // kNo for such a source, just as it does for the fake whose viewport is reset.
    const bool hasCadWindow = name.find("-end") == std::string::npos;
    TBookSnapshot original;
    int32_t saveCode = -1;
    // The snapshot and the save both happen inside the callback, while the loaded source is
    // available. The callback returns kOk even when the save fails, so the load result and
    // saveCode are checked separately.
    ASSERT_EQ(LoadFile(FixturePath(name),
                       [&](IFBKDataSource& source) {
                         original = Snapshot(source);
                         saveCode = SaveSource(source, path);
                         return kOk;
                       }),
              kOk);
    if (!hasCadWindow) {
      EXPECT_EQ(saveCode, kNo); // a book without CAD window settings is not written
      // The path is shared by the fixtures, so after a refused save it may still hold the previous
      // book. Going on here keeps that file from being compared with the wrong original.
      continue;
    }
    ASSERT_EQ(saveCode, kOk);
    // The comma operator lets the callback run the void ExpectKept and still return kOk to the
    // loader.
    ASSERT_EQ(LoadFile(path, [&](IFBKDataSource& source) { return ExpectKept(original, Snapshot(source), v), kOk; }),
              kOk);
  }
}

// The survey data of the 1059 book, served by an in-memory source that claims version v.
void FillFromSnapshot(TFakeDataSource& fake, const TBookSnapshot& book, uint32_t v) {
  fake.version = v;
  fake.coordNames = {book.preferences.coordNames[0], book.preferences.coordNames[1], book.preferences.coordNames[2]};
  fake.points = book.points;
  fake.stations = book.stations;
  fake.readings = book.readings;
  fake.layers = book.layers;
  for (const TEntitySnapshot& e : book.entities) fake.entities.push_back(TFakeEntity{e.header, e.data, e.vertices});
  fake.fonts = book.fonts;
  fake.viewport = book.viewport;
  fake.tin = book.tin;
  fake.triangles = book.triangles;
}

TEST(IFBKSaverExecute, SavedInEveryVersionTheSurveyDataComesBack) {
  TBookSnapshot original;
  ASSERT_EQ(LoadFile(FixturePath("fbk1059"), [&](IFBKDataSource& source) { return original = Snapshot(source), kOk; }),
            kOk);
  TTempFolder folder;
  const std::string path = folder.File("saved.fbk");
  for (uint32_t v = kFBKFirstVersion; v <= kFBKLastVersion; ++v) {
    SCOPED_TRACE(v);
    Fundal::TOwnedPtr<TFakeDataSource> fake(new TFakeDataSource());
    FillFromSnapshot(*fake, original, v);
    // The 1059 fixture must have no more than 16 layers for this to pass, since the saver refuses
    // a 17th layer in versions before 1040.
    ASSERT_EQ(SaveSource(*fake, path), kOk);
    ASSERT_EQ(LoadFile(path, [&](IFBKDataSource& source) { return ExpectKept(original, Snapshot(source), v), kOk; }),
              kOk);
  }
}

// -- Safe saving -----------------------------------------------------------------------------------------

TEST(IFBKSaverExecute, SavingOverTheFileBeingLoadedLeavesTheLoadReadingTheOldFile) {
  TTempFolder folder;
  const std::string path = folder.File("book.fbk");
  WriteBytes(path, FixtureBytes("fbk1059"));
  TBookSnapshot before;
  ASSERT_EQ(LoadFile(path,
                     [&](IFBKDataSource& source) {
                       before = Snapshot(source);
                       // The target is the file the source is still reading from, so the save must
                       // not overwrite its bytes in place. The second snapshot would differ if it
                       // did.
                       EXPECT_EQ(SaveSource(source, path), kOk);
                       // The load reads on from the old file, whose bytes are still there.
                       const TBookSnapshot after = Snapshot(source);
                       EXPECT_EQ(after.points.size(), before.points.size());
                       EXPECT_EQ(std::memcmp(after.points.data(), before.points.data(),
                                             before.points.size() * sizeof(TFBPointData)),
                                 0);
                       EXPECT_EQ(after.entities.size(), before.entities.size());
                       EXPECT_EQ(after.viewport.widthPx, before.viewport.widthPx);
                       return kOk;
                     }),
            kOk);
  ASSERT_EQ(LoadFile(path, [&](IFBKDataSource& source) { return ExpectKept(before, Snapshot(source), 1059), kOk; }),
            kOk);
  // A default-constructed directory iterator marks the end, so the distance is the number of
  // entries. One entry means the book alone is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Each row starts from a valid empty 1059 book and breaks one thing. The old file has to stay byte
// for byte the same, and the code must tell the cases apart: a source's own kOutOfMemory is passed
// on, and a missing viewport gives kNo instead of kFailed.
TEST(IFBKSaverExecute, AFailingSaveLeavesTheOldFileAsItWas) {
  struct Row {
    const char* name;
    std::function<void(TFakeDataSource&)> change;
    int32_t code;
  };
  const Row rows[] = {
      {"PointFails", [](TFakeDataSource& s) { s.points.resize(2), s.failing = "GetFBPoint"; }, kFailed},
      {"EntityDataOutOfMemory",
       [](TFakeDataSource& s) {
         s.entities.resize(1);
         // This is the same entity without a kind that a later row uses to get kFailed. Here the
         // code of the failing data call comes out instead, so the saver asks for the data before
         // it refuses the kind.
         s.entities[0].header.size = sizeof(TCADEntityHdrData);
         s.failing = "GetCADEntityData";
         s.failingCode = kOutOfMemory;
       },
       kOutOfMemory},
      {"NoViewport", [](TFakeDataSource& s) { s.viewport.reset(); }, kNo},
      {"NoLayers", [](TFakeDataSource& s) { s.layers.clear(); }, kFailed},
      {"SixtyFiveLayers", [](TFakeDataSource& s) { s.layers.resize(65, MakeLayer("X", 1)); }, kFailed},
      {"SeventeenLayersBefore1040",
       [](TFakeDataSource& s) {
         s.version = 1039;
         s.layers.resize(17, MakeLayer("X", 1));
       },
       kFailed},
      {"EntityWithoutKind",
       [](TFakeDataSource& s) {
         s.entities.resize(1);
         s.entities[0].header.size = sizeof(TCADEntityHdrData);
       },
       kFailed},
      {"Version1060", [](TFakeDataSource& s) { s.version = 1060; }, kFailed},
      {"VersionFails", [](TFakeDataSource& s) { s.failing = "GetFileVersion"; }, kFailed},
  };
  TTempFolder folder;
  const std::string path = folder.File("book.fbk");
  const std::string old = FixtureBytes("fbk1059");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(path, old);
    Fundal::TOwnedPtr<TFakeDataSource> source(new TFakeDataSource());
    MakeEmptyBook(*source, 1059);
    // The change must follow MakeEmptyBook, because it alters the book set up there, for example
    // by removing its viewport or layers.
    row.change(*source);
    EXPECT_EQ(SaveSource(*source, path), row.code);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1); // no temporary left
  }
}

TEST(IFBKSaverExecute, WithoutSourceOrWritableFolderNothingIsWritten) {
  TTempFolder folder;
  Fundal::TOwnedPtr<IFBKSaverImp> saver(new IFBKSaverImp());
  ASSERT_EQ(saver->SetFileName(folder.File("book.fbk").c_str()), kOk);
  EXPECT_EQ(saver->Execute(), kFailed);
  EXPECT_FALSE(std::filesystem::exists(folder.File("book.fbk")));
  Fundal::TOwnedPtr<TFakeDataSource> source(new TFakeDataSource());
  MakeEmptyBook(*source, 1059);
  // The folder "missing" was never created, so the file cannot be opened there even though the
  // source is valid.
  EXPECT_EQ(SaveSource(*source, folder.File("missing/book.fbk")), kFailed);
}

TEST(IFBKSaverExecute, AllocationFailuresAnswerOutOfMemory) {
  TTempFolder folder;
  Fundal::TOwnedPtr<TFakeDataSource> source(new TFakeDataSource());
  MakeEmptyBook(*source, 1059);
  // The first, second and third allocation fail in turn, and each must surface as kOutOfMemory.
  // The check does not stop the test on failure, so the call with 0 still runs and switches the
  // failure off again.
  for (uint32_t n = 1; n <= 3; ++n) {
    Fundal::FailNthAllocation(n);
    EXPECT_EQ(SaveSource(*source, folder.File("book.fbk")), kOutOfMemory) << n;
    Fundal::FailNthAllocation(0);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("book.fbk")));
}

// Memory running out at any allocation answers a code and leaves the old file and no temporary one.
TEST(IFBKSaverExecute, MemoryRunningOutAnywhereKeepsTheOldFile) {
  TTempFolder folder;
  const std::string path = folder.File("book.fbk");
  WriteBytes(path, "old");
  Fundal::TOwnedPtr<TFakeDataSource> source(new TFakeDataSource());
  MakeEmptyBook(*source, 1059);
  // The saver is built and set up before the failures begin, so only Execute runs short of memory.
  // The fixed clock keeps the written date the same in each run.
  Fundal::TOwnedPtr<IFBKSaverImp> saver(new IFBKSaverImp());
  saver->SetClock([] { return kTestDate; });
  ASSERT_EQ(saver->SetFileName(path.c_str()), kOk);
  saver->SetDataSource(source.get());
  Fundal::Testing::ForEveryNewFailure(
      [&] { return saver->Execute(); },
      [&](int32_t code, uint32_t failing) {
        // A failing value of 0 stands for the run in which nothing failed. It replaces the old
        // content, so it has to come after the failing runs, which still expect to find "old".
        if (failing == 0) {
          EXPECT_EQ(code, kOk);
          return;
        }
        EXPECT_TRUE(code == kOutOfMemory || code == kFailed) << failing << ": " << Fundal::ResultName(code);
        EXPECT_EQ(ReadBytes(path), "old") << failing;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << failing;
      });
  EXPECT_EQ(ReadBytes(path).size(), 75842u);
}

// -- What the saver writes -----------------------------------------------------------------------------

TFBPointData MakePoint(uint32_t flags) {
  TFBPointData point{};
  point.size = sizeof point;
  std::strcpy(point.name, "P");
  point.flags = flags;
  return point;
}

// Builds an entity whose vertices carry their own coordinates and no point. Only the vertices
// after the first are flagged as having X and Y, so one entity covers both present and absent
// coordinates. The vertex colour 3 differs from the entity colours used, which shows which of the
// two gets written.
TFakeEntity MakeEntity(uint32_t kind, int32_t colour, uint32_t vertices) {
  TFakeEntity entity{};
  entity.header.size = sizeof entity.header;
  entity.header.kind = kind;
  entity.header.colour = colour;
  entity.header.vertexCount = vertices;
  entity.data.size = sizeof entity.data;
  for (uint32_t j = 0; j < vertices; ++j) {
    TCADEntityVtxData vertex{};
    vertex.size = sizeof vertex;
    vertex.flags = kCADVertexOwnCoords | (j == 0 ? 0 : kCADVertexXYPresent);
    vertex.pointIndex = -1;
    vertex.x = vertex.y = 7; // absent in the first vertex: written unset
    vertex.colour = 3;
    entity.vertices.push_back(vertex);
  }
  return entity;
}

TEST(IFBKSaverExecute, WritesLayerSlotsPointBytesEntityCodesAndColours) {
  struct Row {
    uint32_t version;
    uint8_t noColour;
  };
  // Both versions share the layout of the layer table and differ in how an entity without colour
  // is stored: 254 in 1059 and 8 in 1056.
  for (const Row& row : {Row{1059, 254}, Row{1056, 8}}) {
    const uint32_t v = row.version;
    SCOPED_TRACE(v);
    Fundal::TOwnedPtr<TFakeDataSource> source(new TFakeDataSource());
    MakeEmptyBook(*source, v);
    source->layers = {MakeLayer("A", -1, kLTLayerFlagB), MakeLayer("B", 5), MakeLayer("C", 7, kLTLayerFlagA)};
    // Point flags and the bytes 139 and 154 they give.
    struct PointRow {
      uint32_t flags;
      uint8_t byte139, byte154;
    };
    // Bit 1 of byte 139 is set unless kFBPointStoredBit1Clear is given, and bit 0 is set for
    // either variant. Byte 154 is 1 for variant B alone; with both variants given, A decides and
    // it stays 0.
    const PointRow points[] = {{kFBPointStoredBit1Clear, 0, 0},
                               {0, 2, 0},
                               {kFBPointStoredBit1Clear | kFBPointVariantA, 1, 0},
                               {kFBPointVariantB, 3, 1},
                               {kFBPointVariantA | kFBPointVariantB, 3, 0}};
    for (const PointRow& p : points) source->points.push_back(MakePoint(p.flags));
    for (uint32_t code : {5u, 7u, 9u}) {
      TFakeEntity point = MakeEntity(kFBKEntityPoint, 1, 0);
      point.data.point.pointCode = code;
      point.data.point.pointIndex = 2;
      source->entities.push_back(point);
    }
    source->entities.push_back(MakeEntity(kFBKEntityPolyline, -1, 2));
    TFakeEntity circle = MakeEntity(kFBKEntityCircle, 4, 2);
    circle.data.circle = TFBKCircleEntity{0, 0, 0, 0, 1, 2, 3, 1}; // no Z-present flag
    source->entities.push_back(circle);
    source->fonts.resize(300);

    TTempFolder folder;
    const std::string path = folder.File("book.fbk");
    ASSERT_EQ(SaveSource(*source, path), kOk);
    const std::string bytes = ReadBytes(path);
    const auto u8 = [&](size_t at) { return static_cast<uint8_t>(bytes.at(at)); };
    const auto counted = [&](size_t at) { return bytes.substr(at + 1, u8(at)); };

    // Finds the layer table by going back from the point table over the sections between them. For
    // 1059 this is 2657 - 8 - 94 - 454 - 1732 = 369. The fixed record size of 26 holds because
    // both versions tested are 1054 or later.
    const size_t layers = PointTableOffset(v) - (v >= 1041 ? 8 : 0) - (v >= 1044 ? 94 : 86) - 454 - (68 + 64 * 26);
    const uint32_t layerRecord = v >= 1054 ? 26 : 18;
    EXPECT_EQ(Fundal::GetLE<uint32_t>(bytes.data() + layers), 63u); // 64 layers
    EXPECT_EQ(bytes.substr(layers + 4, 2), "\xFF\xFF");             // set A: every bit
    // The 68-byte head is a 4-byte highest index followed by two bit sets of 32 bytes, so set B
    // begins at 36. Only layer "A" was given kLTLayerFlagB, hence the single lowest bit.
    EXPECT_EQ(u8(layers + 36), 0x01);                               // set B: layer 0
    EXPECT_EQ(counted(layers + 68), "A");
    EXPECT_EQ(u8(layers + 68 + 16), kFBKNoColour); // a layer's -1 is 254 in every version
    EXPECT_EQ(counted(layers + 68 + 3 * layerRecord), "Empty Layer 4");
    EXPECT_EQ(counted(layers + 68 + 63 * layerRecord), "Empty Layer 64");
    EXPECT_EQ(u8(layers + 68 + 63 * layerRecord + 16), 0);
    EXPECT_EQ(u8(layers + 68 + 63 * layerRecord + 17), 1);

    const size_t pregeo0 = layers + 68 + 64 * layerRecord;
    EXPECT_EQ(Fundal::GetLE<uint16_t>(bytes.data() + pregeo0), kTestDate.day);
    EXPECT_EQ(Fundal::GetLE<uint16_t>(bytes.data() + pregeo0 + 2), kTestDate.month);
    EXPECT_EQ(Fundal::GetLE<uint16_t>(bytes.data() + pregeo0 + 4), kTestDate.year);

    const size_t pointTable = PointTableOffset(v);
    for (size_t i = 0; i < std::size(points); ++i) {
      EXPECT_EQ(u8(pointTable + 196 * i + 139), points[i].byte139) << i;
      EXPECT_EQ(u8(pointTable + 196 * i + 154), points[i].byte154) << i;
    }
    // Point records take 196 bytes, entity headers 244 and vertices 39. The headers begin 8 bytes
    // after the last point, and the vertices follow directly after the five headers.
    const size_t headers = pointTable + 196 * std::size(points) + 8;
    const uint8_t pointCodes[] = {5, 6, 0}; // 7 becomes 6, above 7 gives 0
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(u8(headers + 244 * i + 212), 10);
      EXPECT_EQ(u8(headers + 244 * i + 81), pointCodes[i]);
      // Indices are stored counting from 1: point index 2 becomes 3. The same field holds the
      // first vertex number of the other entities, so the polyline has 1 and the circle, coming
      // after its two vertices, has 3.
      EXPECT_EQ(Fundal::GetLE<uint32_t>(bytes.data() + headers + 244 * i + 204), 3u); // point number
    }
    const size_t polyline = headers + 244 * 3;
    EXPECT_EQ(u8(polyline + 212), 1);
    EXPECT_EQ(u8(polyline + 87), row.noColour);
    EXPECT_EQ(Fundal::GetLE<uint32_t>(bytes.data() + polyline + 204), 1u);
    const size_t circleHeader = headers + 244 * 4;
    EXPECT_EQ(u8(circleHeader + 99), 0); // Z not present
    // An absent real is written as this fixed pattern of ten bytes, here and for the first vertex
    // below. The length is passed explicitly because the pattern starts with a zero byte, which
    // would otherwise end the string at once.
    EXPECT_EQ(bytes.substr(circleHeader + 120, 10), std::string("\x00\xE8\x1B\xA6\x2C\x69\x4D\x92\x4B\xC1", 10));
    EXPECT_EQ(Fundal::GetLE<uint32_t>(bytes.data() + circleHeader + 204), 3u);
    const size_t vertices = headers + 244 * 5;
    EXPECT_EQ(u8(vertices + 38), row.noColour); // the entity's colour, not the vertex's 3
    // Vertices of the entities are stored one after another, so record 3 is the circle's second
    // vertex and carries the circle's colour 4.
    EXPECT_EQ(u8(vertices + 3 * 39 + 38), 4);
    EXPECT_EQ(bytes.substr(vertices + 4, 10), std::string("\x00\xE8\x1B\xA6\x2C\x69\x4D\x92\x4B\xC1", 10));

    ASSERT_EQ(LoadFile(path,
                       [&](IFBKDataSource& loaded) {
                         uint32_t fonts = 0;
                         EXPECT_EQ(loaded.GetNumFonts(&fonts), kOk);
                         // Font 0 becomes the standard font; the other 254 empty ones merge into one.
                         EXPECT_EQ(fonts, 2u);
                         auto vertex = TCADEntityVtxData{};
                         vertex.size = sizeof vertex;
                         // Entity 3 is the polyline, after the three points. Its first vertex was
                         // given the coordinate 7 without the flag that marks it as present, so
                         // the 7 is lost and 0 is read back.
                         EXPECT_EQ(loaded.GetCADEntityVertex(3, 0, &vertex), kOk);
                         EXPECT_EQ(vertex.flags, kCADVertexOwnCoords); // absent coordinates stay absent
                         EXPECT_EQ(vertex.x, 0.0);
                         const TFBKBasicDataInfo& block = *dynamic_cast<IFBKDataSourceImp&>(loaded).Block();
                         EXPECT_EQ(block.graphic[kGraphicCurrentFont], 0);
                         return kOk;
                       }),
              kOk);
  }
}

TEST(IFBKSaverExecute, FontCountIsCappedAndZeroFontsReadBackAsOne) {
  TTempFolder folder;
  const std::string path = folder.File("book.fbk");
  // The font table follows the first part, the 23250 and 4 bytes of the newer versions and the 28
  // bytes of graphic settings: 2934 + 23282 = 26216 for 1059. Its first byte holds the highest
  // font index.
  const size_t fontTable = EmptyBookEnd22(1059) + 23250 + 4 + 28;
  struct Row {
    size_t fonts;
    uint8_t countByte;
    uint32_t loaded;
  };
  // Font 0 always becomes the standard font; the others merge by face name.
  for (const Row& row : {Row{300, 254, 3}, Row{0, 0, 1}, Row{2, 1, 2}}) {
    Fundal::TOwnedPtr<TFakeDataSource> source(new TFakeDataSource());
    MakeEmptyBook(*source, 1059);
    source->fonts.resize(row.fonts);
    for (size_t i = 0; i < row.fonts; ++i) std::snprintf(source->fonts[i].lfFaceName, 32, "Face%zu", i % 2);
    ASSERT_EQ(SaveSource(*source, path), kOk);
    EXPECT_EQ(static_cast<uint8_t>(ReadBytes(path).at(fontTable)), row.countByte) << row.fonts;
    LoadFile(path, [&](IFBKDataSource& loaded) {
      uint32_t count = 0;
      EXPECT_EQ(loaded.GetNumFonts(&count), kOk);
      EXPECT_EQ(count, row.loaded) << row.fonts;
      return kOk;
    });
  }
}

// Covers the arguments the saver refuses and how it holds its source. A version range needs at
// least one output pointer, and either one may be null.
TEST(IFBKSaverNames, FileNameVersionRangeAndSource) {
  Fundal::TOwnedPtr<IFBKSaverImp> saver(new IFBKSaverImp());
  EXPECT_EQ(saver->SetFileName(nullptr), kInvalidArg);
  EXPECT_EQ(saver->SetFileName(std::string(260, 'a').c_str()), kFailed);
  uint32_t lowest = 0, highest = 0;
  EXPECT_EQ(saver->GetFileVersionRange(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(saver->GetFileVersionRange(&lowest, nullptr), kOk);
  EXPECT_EQ(saver->GetFileVersionRange(nullptr, &highest), kOk);
  EXPECT_EQ(lowest, 1010u);
  EXPECT_EQ(highest, 1059u);
  Fundal::TOwnedPtr<TFakeDataSource> source(new TFakeDataSource());
  saver->SetDataSource(source.get());
  // The fake starts with a count of 0, as ownership by TOwnedPtr is not counted, so the 1 is the
  // saver's own reference.
  EXPECT_EQ(source->GetRefCount(), 1u);
  IFBKDataSource* held = nullptr;
  EXPECT_EQ(saver->GetDataSource(nullptr), kInvalidArg);
  ASSERT_EQ(saver->GetDataSource(&held), kOk);
  EXPECT_EQ(held, source.get());
  // GetDataSource hands out a counted reference that the caller must give back. Without this call
  // the count would still be 1 after the saver is gone.
  held->Release();
  saver.reset();
  EXPECT_EQ(source->GetRefCount(), 0u); // the saver let go
}

} // namespace
} // namespace Bookal
