// The DXF files a document saves, read back group by group and by ezdxf (an independent reader).
#include "Autrel/TDxfWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Autrel/testing/TDxfGroups.h"
#include "Autrel/testing/TTempFolder.h"
#include "AutrelFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"

namespace Autrel {
namespace {

using Fundal::kFailed;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Testing::Adopt;
using Testing::AddEveryKind;
using Testing::ReadDxf;
using Testing::T_POINT2D;
using Testing::T_POINT3D;
using Testing::TDocument;
using Testing::TDxfFile;
using Testing::TDxfObject;
using Testing::TTempFolder;

// The drawing saved in `version` and read back.
TDxfFile Saved(TDocument& d, const TTempFolder& folder, int32_t version, const char* name = "a.dxf") {
  // A failed save is recorded without stopping, since the fatal ASSERT macros need a function that
  // returns void. The read below still runs and the caller gets its result.
  EXPECT_EQ(d.document->SaveAs(folder.File(name).c_str(), kACADSaveDXF, version), kOk);
  return ReadDxf(folder.File(name));
}

// Handles are hexadecimal text and are compared as numbers, so "1F" and "1f" both give 31. The
// whole text must parse: an empty text, a trailing character or a value beyond 64 bits fails the
// test.
uint64_t HandleValue(const std::string& text) {
  uint64_t value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  EXPECT_TRUE(parsed.ec == std::errc() && parsed.ptr == text.data() + text.size()) << text;
  return value;
}

// Keeps the order of the file, which callers rely on when they index the result.
std::vector<TDxfObject> OfType(const std::vector<TDxfObject>& objects, const std::string& type) {
  std::vector<TDxfObject> found;
  for (const TDxfObject& o : objects)
    if (o.type == type) found.push_back(o);
  return found;
}

// One document is saved twice, so the second save also shows that the first left the drawing
// usable. The audit's report becomes the failure message.
TEST(WriteDxf, EveryKindPassesTheAuditOfEzdxfInBothReleases) {
  TDocument d;
  AddEveryKind(d);
  TTempFolder folder;
  const std::string r14 = folder.File("r14.dxf");
  const std::string r2000 = folder.File("r2000.dxf");
  ASSERT_EQ(d.document->SaveAs(r14.c_str(), kACADSaveDXF, kACADRelease14), kOk);
  ASSERT_EQ(d.document->SaveAs(r2000.c_str(), kACADSaveDXF, kACADRelease2000), kOk);
  std::string report;
  EXPECT_TRUE(Testing::EzdxfAuditIsClean({r14, r2000}, &report)) << report;
}

TEST(WriteDxf, EmptyDrawingPassesTheAuditOfEzdxf) {
  TDocument d;
  TTempFolder folder;
  const std::string file = folder.File("empty.dxf");
  ASSERT_EQ(d.document->SaveAs(file.c_str(), kACADSaveDXF, kACADRelease2000), kOk);
  std::string report;
  EXPECT_TRUE(Testing::EzdxfAuditIsClean({file}, &report)) << report;
  EXPECT_TRUE(ReadDxf(file).Section("ENTITIES").empty());
}

// Every object has one handle of its own, every owner is an object of the file, entities belong to
// the model space's block record, vertices and end markers to their polyline, entries to their table.
TEST(WriteDxf, HandlesAreUniqueAndOwnersResolve) {
  for (const int32_t version : {kACADRelease14, kACADRelease2000}) {
    SCOPED_TRACE(version);
    TDocument d;
    AddEveryKind(d);
    TTempFolder folder;
    const TDxfFile file = Saved(d, folder, version);
    // Ordered by handle, so that the last entry gives the greatest one for the seed check below.
    std::map<uint64_t, std::string> objects; // handle -> type
    // Owners are collected first and resolved after the loop, because an object may name an owner
    // that stands later in the file.
    std::vector<std::pair<std::string, uint64_t>> owners;
    for (const char* section : {"TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}) {
      for (const TDxfObject& o : file.Section(section)) {
        // A DIMSTYLE record carries its handle in group 105; the other objects checked here use
        // group 5.
        const auto handle = o.Find(o.type == "DIMSTYLE" ? 105 : 5);
        // ENDTAB closes a table and is no object, so it is passed over before a handle is
        // demanded.
        if (o.type == "ENDTAB") continue;
        ASSERT_TRUE(handle.has_value()) << o.type;
        // emplace answers false when the handle is already a key, which is how a duplicate shows.
        EXPECT_TRUE(objects.emplace(HandleValue(*handle), o.type).second) << "handle " << *handle << " twice";
        for (const std::string& owner : o.All(330)) owners.emplace_back(o.type, HandleValue(owner));
      }
    }
    // $HANDSEED is the next handle a program may give out, so it must lie above all that are in
    // use.
    const uint64_t seed = HandleValue(*file.HeaderValue("$HANDSEED"));
    EXPECT_GT(seed, objects.rbegin()->first);
    // Owner 0 marks an object at the top, such as a table, and has no entry to resolve to.
    for (const auto& [type, owner] : owners)
      EXPECT_TRUE(owner == 0 || objects.count(owner) == 1) << type << " owned by " << owner;

    uint64_t modelSpace = 0;
    for (const TDxfObject& record : file.Table("BLOCK_RECORD"))
      if (record.Find(2) == "*Model_Space") modelSpace = HandleValue(*record.Find(5));
    // Handle of the latest POLYLINE. Its vertices and SEQEND follow it in the section, so they are
    // compared with this value.
    uint64_t polyline = 0;
    std::size_t entities = 0;
    for (const TDxfObject& o : file.Section("ENTITIES")) {
      const uint64_t owner = HandleValue(*o.Find(330));
      if (o.type == "VERTEX" || o.type == "SEQEND") {
        EXPECT_EQ(owner, polyline) << o.type;
      } else {
        // Vertices and end markers are left out of the count, since the drawing's list holds a
        // polyline with its vertices as one entity.
        ++entities;
        EXPECT_EQ(owner, modelSpace) << o.type;
      }
      if (o.type == "POLYLINE") polyline = HandleValue(*o.Find(5));
    }
    EXPECT_EQ(entities, d.Drawing().modelSpace.size());

    // The table being read: a TABLE object sets its name and handle, and the entries up to the
    // next one must have that name as their type and that handle as their owner.
    std::string table;
    uint64_t tableHandle = 0;
    for (const TDxfObject& o : file.Section("TABLES")) {
      if (o.type == "TABLE") {
        table = *o.Find(2);
        tableHandle = HandleValue(*o.Find(5));
        EXPECT_EQ(o.Find(330), "0");
      } else if (o.type != "ENDTAB") {
        EXPECT_EQ(o.type, table);
        EXPECT_EQ(HandleValue(*o.Find(330)), tableHandle) << o.type;
      }
    }
  }
}

TEST(WriteDxf, ReleasesDifferInVersionAndLayouts) {
  TDocument d;
  TTempFolder folder;
  const TDxfFile r14 = Saved(d, folder, kACADRelease14, "r14.dxf");
  const TDxfFile r2000 = Saved(d, folder, kACADRelease2000, "r2000.dxf");
  EXPECT_EQ(r14.HeaderValue("$ACADVER"), "AC1014");
  EXPECT_EQ(r2000.HeaderValue("$ACADVER"), "AC1015");
  EXPECT_EQ(r2000.HeaderValue("$DWGCODEPAGE"), "ANSI_1252");
  EXPECT_TRUE(OfType(r14.Section("OBJECTS"), "LAYOUT").empty());
  // Group 340 of a block record points to its layout. R14 writes no LAYOUT objects, so the pointer
  // has to be missing too.
  for (const TDxfObject& record : r14.Table("BLOCK_RECORD")) EXPECT_FALSE(record.Find(340).has_value());

  std::map<std::string, std::string> layouts; // handle -> name
  // The layout's name is the last group 1. The plot settings that come before it in the object use
  // the same code for the page setup name.
  for (const TDxfObject& layout : OfType(r2000.Section("OBJECTS"), "LAYOUT"))
    layouts[*layout.Find(5)] = layout.All(1).back();
  EXPECT_EQ(layouts.size(), 2u);
  for (const TDxfObject& record : r2000.Table("BLOCK_RECORD")) {
    // Any block record that is not the model space is taken for the paper space of Layout1, so a
    // further block in this empty drawing would fail here. A pointer to an unknown handle gives an
    // empty name and fails as well.
    const std::string expected = record.Find(2) == "*Model_Space" ? "Model" : "Layout1";
    EXPECT_EQ(layouts[*record.Find(340)], expected);
  }
  const std::vector<TDxfObject> dictionaries = OfType(r2000.Section("OBJECTS"), "DICTIONARY");
  // Fatal, because the lines below index the dictionaries. The first is the root, which names the
  // others, and the third lists the layouts.
  ASSERT_EQ(dictionaries.size(), 3u);
  EXPECT_EQ(dictionaries[0].All(3), (std::vector<std::string>{"ACAD_GROUP", "ACAD_LAYOUT"}));
  EXPECT_EQ(dictionaries[2].All(3), (std::vector<std::string>{"Layout1", "Model"}));
}

TEST(WriteDxf, RealsReadBackToTheSameDouble) {
  TDocument d;
  // Values that a short decimal form would damage: fractions without an exact binary form, very
  // large and very small magnitudes, and 5e-324, the smallest double above zero.
  const double values[] = {0.1, 1.0 / 3.0, -2.5e17, 1e-300, 123456789.123456789, -0.0, 5e-324};
  // Seven values fill two points of three coordinates, at i = 0 and i = 3. The seventh becomes the
  // x of a third point after the loop.
  for (std::size_t i = 0; i + 2 < std::size(values); i += 3) {
    const T_POINT3D p{values[i], values[i + 1], values[i + 2]};
    ASSERT_EQ(d.modelSpace->AddPoint(&p, nullptr), kOk);
  }
  const T_POINT3D last{values[6], 0, 0};
  ASSERT_EQ(d.modelSpace->AddPoint(&last, nullptr), kOk);
  TTempFolder folder;
  // The entities are copied out, since the file that Saved returns ends with this statement.
  const std::vector<TDxfObject> points = Saved(d, folder, kACADRelease2000).Section("ENTITIES");
  ASSERT_EQ(points.size(), 3u);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    // Groups 10, 20 and 30 hold x, y and z. Value 4, for example, is in point 4 / 3 = 1 under code
    // 10 + 10 * 1 = 20.
    const double read = points[i / 3].Real(10 + 10 * static_cast<int>(i % 3));
    // -0.0 equals 0.0 in this comparison, so the lost sign passes here and is checked as text
    // below.
    EXPECT_EQ(read, values[i]) << i;
  }
  EXPECT_EQ(*points[1].Find(30), "0") << "-0 is written as 0";
}

TEST(WriteDxf, TextValuesTakeOneLineEach) {
  TDocument d;
  IACADText* raw = nullptr;
  ASSERT_EQ(d.modelSpace->AddText(&raw), kOk);
  // A raw line break would end the group's value early. CR becomes ^M and LF becomes ^J, and a
  // caret of the text itself gets a space after it so that it is not read as such a code. "^ Ende"
  // therefore ends up with two spaces.
  ASSERT_EQ(Adopt(raw)->SetTextString("Zeile 1\r\nZeile 2 ^ Ende"), kOk);
  TTempFolder folder;
  const TDxfObject text = Saved(d, folder, kACADRelease2000).Section("ENTITIES").at(0);
  EXPECT_EQ(text.Find(1), "Zeile 1^M^JZeile 2 ^  Ende");
  EXPECT_EQ(text.All(100), (std::vector<std::string>{"AcDbEntity", "AcDbText", "AcDbText"}));
  EXPECT_EQ(text.groups.back().code, 73) << "the vertical alignment follows the second AcDbText";
}

TEST(WriteDxf, PolylinesArePlanarUnlessTheirVerticesDifferInZ) {
  TDocument d;
  AddEveryKind(d);
  TTempFolder folder;
  const std::vector<TDxfObject> entities = Saved(d, folder, kACADRelease2000).Section("ENTITIES");
  std::vector<std::vector<TDxfObject>> polylines; // each: the POLYLINE, its vertices, its SEQEND
  for (const TDxfObject& o : entities) {
    // Splits the flat list of entities: a POLYLINE opens a new group, and its vertices and SEQEND
    // join the latest one. The POLYLINE must come first, as back() needs a group to exist.
    if (o.type == "POLYLINE") polylines.push_back({});
    if (o.type == "POLYLINE" || o.type == "VERTEX" || o.type == "SEQEND") polylines.back().push_back(o);
  }
  ASSERT_EQ(polylines.size(), 2u);
  const std::vector<TDxfObject>& planar = polylines[0];
  // The POLYLINE, three vertices and the SEQEND; the indexes below count in that order.
  ASSERT_EQ(planar.size(), 5u);
  EXPECT_EQ(planar[0].Find(100 + 0), "AcDbEntity");
  EXPECT_EQ(planar[0].All(100).back(), "AcDb2dPolyline");
  // A planar polyline states its height once, in its own group 30, while its vertices keep z at 0.
  EXPECT_EQ(planar[0].Real(30), 4.0) << "the elevation";
  // Bit 1 of group 70 marks the polyline as closed.
  EXPECT_EQ(planar[0].Find(70), "1");
  // Groups 40 and 41 are the start and end widths. They are written on the polyline as defaults
  // and on the vertices as well.
  EXPECT_EQ(planar[0].Real(40), 2.5);
  EXPECT_EQ(planar[0].Real(41), 2.5);
  EXPECT_EQ(planar[2].Real(10), 10.0);
  EXPECT_EQ(planar[2].Real(30), 0.0);
  EXPECT_EQ(planar[2].Real(40), 2.5);
  EXPECT_EQ(planar[2].Find(70), "0");
  EXPECT_EQ(planar[4].type, "SEQEND");
  const std::vector<TDxfObject>& spatial = polylines[1];
  ASSERT_EQ(spatial.size(), 4u);
  EXPECT_EQ(spatial[0].All(100).back(), "AcDb3dPolyline");
  // Flag 8 marks a 3D polyline and flag 32, below, a vertex of one. Both are needed for a reader
  // to take z from the vertices. Widths belong to planar polylines, so group 40 is absent.
  EXPECT_EQ(spatial[0].Find(70), "8");
  EXPECT_FALSE(spatial[0].Find(40).has_value());
  EXPECT_EQ(spatial[2].Real(30), 1.0);
  EXPECT_EQ(spatial[2].Find(70), "32");
  EXPECT_FALSE(spatial[2].Find(40).has_value());
}

// An ellipse: its centre, its major semi-axis from the centre, the ratio and the parameters, in both
// releases (R14 has the entity too).
TEST(WriteDxf, AnEllipseHasItsCentreMajorAxisRatioAndParameters) {
  for (const int32_t version : {kACADRelease14, kACADRelease2000}) {
    SCOPED_TRACE(version);
    TDocument d;
    // The centre has more digits than a six-digit print keeps: 500000.25 would come back as
    // 500000. The axis is given z = 9, which must be dropped, because the ellipse lies in the
    // plane of its centre.
    const T_POINT3D centre{500000.25, 5000000.5, 2}, major{3, -4, 9};
    ASSERT_EQ(d.modelSpace->AddEllipse(&centre, &major, 0.375, 0.5, 4.5, nullptr), kOk);
    TTempFolder folder;
    const std::vector<TDxfObject> ellipses = OfType(Saved(d, folder, version).Section("ENTITIES"), "ELLIPSE");
    ASSERT_EQ(ellipses.size(), 1u);
    const TDxfObject& e = ellipses[0];
    EXPECT_EQ(e.All(100), (std::vector<std::string>{"AcDbEntity", "AcDbEllipse"}));
    EXPECT_EQ(e.Real(10), 500000.25);
    EXPECT_EQ(e.Real(20), 5000000.5);
    EXPECT_EQ(e.Real(30), 2.0);
    EXPECT_EQ(e.Real(11), 3.0);
    EXPECT_EQ(e.Real(21), -4.0);
    EXPECT_EQ(e.Real(31), 0.0) << "in its plane";
    EXPECT_EQ(e.Real(40), 0.375);
    EXPECT_EQ(e.Real(41), 0.5);
    EXPECT_EQ(e.Real(42), 4.5);
  }
}

TEST(WriteDxf, HatchPatternLinesInDrawingUnits) {
  TDocument d;
  AddEveryKind(d);
  TTempFolder folder;
  const std::vector<TDxfObject> hatches = OfType(Saved(d, folder, kACADRelease2000).Section("ENTITIES"), "HATCH");
  ASSERT_EQ(hatches.size(), 2u);
  const TDxfObject& pattern = hatches[0];
  EXPECT_EQ(pattern.Find(2), "NET");
  EXPECT_EQ(pattern.Find(70), "0");
  EXPECT_EQ(pattern.Find(91), "2");
  // The path type flags: 2 is a polyline path, the square, and 0 a path made of edges, the circle.
  // Each path then gives a zero count of source objects in group 97.
  EXPECT_EQ(pattern.All(92), (std::vector<std::string>{"2", "0"}));
  EXPECT_EQ(pattern.All(97), (std::vector<std::string>{"0", "0"}));
  // The hatch's angle is held in radians and written in degrees: 0.5 becomes about 28.65.
  EXPECT_NEAR(pattern.Real(52), 0.5 * 180 / std::numbers::pi, 1e-12);
  EXPECT_EQ(pattern.Real(41), 2.0);
  EXPECT_EQ(pattern.Find(78), "2");
  // Line 1: angle 0, spacing 0.125; turned by the hatch's 0.5 rad, times 2.
  const std::vector<std::string> angles = pattern.All(53), offsetX = pattern.All(45), offsetY = pattern.All(46);
  const std::vector<std::string> baseX = pattern.All(43);
  ASSERT_EQ(angles.size(), 2u);
  const auto number = [](const std::string& text) { return std::stod(text); };
  EXPECT_NEAR(number(angles[0]), 0.5 * 180 / std::numbers::pi, 1e-12);
  // The step to the next parallel line is (0, 0.125), scaled by 2 to (0, 0.25) and then turned by
  // 0.5 rad, about (-0.1199, 0.2194).
  EXPECT_NEAR(number(offsetX[0]), -std::sin(0.5) * 0.25, 1e-15);
  EXPECT_NEAR(number(offsetY[0]), std::cos(0.5) * 0.25, 1e-15);
  // Line 2: angle 90 degrees, base (0.5, 0), shift 0.25, spacing 1, dashes 0.5 -0.25.
  EXPECT_NEAR(number(angles[1]), 90 + 0.5 * 180 / std::numbers::pi, 1e-12);
  // The base point is scaled and turned too: (0.5, 0) becomes (1, 0) and then x = cos 0.5, about
  // 0.8776.
  EXPECT_NEAR(number(baseX[1]), std::cos(0.5) * 0.5 * 2, 1e-15);
  // The shift runs along the line and the spacing across it. At 90 degrees that is (-1, 0.25),
  // which after turning by 0.5 rad and doubling is about (-1.9949, -0.5201).
  EXPECT_NEAR(number(offsetX[1]), 2 * (-std::cos(0.5) - 0.25 * std::sin(0.5)), 1e-15);
  EXPECT_NEAR(number(offsetY[1]), 2 * (-std::sin(0.5) + 0.25 * std::cos(0.5)), 1e-15);
  EXPECT_EQ(pattern.All(79), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(pattern.All(49), (std::vector<std::string>{"1", "-0.5"}));
  // The circle path: one full circle edge.
  EXPECT_EQ(pattern.Find(72), "0") << "the square: no bulges";
  // Group 72 means something else in an edge path: there it is the edge type, and 2 is a circular
  // arc. The circle is the second path, so its value is the last one.
  EXPECT_EQ(pattern.All(72).back(), "2");
  EXPECT_EQ(pattern.Real(40), 2.0);

  const TDxfObject& solid = hatches[1];
  EXPECT_EQ(solid.Find(2), "SOLID");
  EXPECT_EQ(solid.Find(70), "1");
  // A solid fill has no pattern lines, so their count is left out. The object ends with group 98,
  // the number of seed points, with no points after it.
  EXPECT_FALSE(solid.Find(78).has_value());
  EXPECT_EQ(solid.groups.back().code, 98);
}

TEST(WriteDxf, OneLineTypePerNameWithoutCaseAndNoneForNamesDxfCannotCarry) {
  TDocument d;
  const T_POINT3D a{0, 0, 0};
  // The setter accepts all six names, so it is the writer that must sort out those a DXF table
  // cannot hold.
  const char* names[] = {"dashed", "DASHED", "Fancy", "bad:name", "", "BYLAYER"};
  for (const char* name : names) {
    IACADEntity* point = nullptr;
    ASSERT_EQ(d.modelSpace->AddPoint(&a, &point), kOk);
    ASSERT_EQ(Adopt(point)->SetLineTypeName(name), kOk);
  }
  TTempFolder folder;
  const TDxfFile file = Saved(d, folder, kACADRelease2000);
  std::vector<std::string> types;
  for (const TDxfObject& type : file.Table("LTYPE")) types.push_back(*type.Find(2));
  // Three fixed line types come first, then the names in use in order of first appearance.
  // "DASHED" joins "dashed" and the first spelling stays; "bad:name" and the empty name get no
  // entry.
  EXPECT_EQ(types, (std::vector<std::string>{"BYBLOCK", "BYLAYER", "CONTINUOUS", "dashed", "Fancy"}));
  const TDxfObject dashed = file.Table("LTYPE")[3];
  // Group 73 counts the dashes and group 40 is the length of one repeat: 0.5 drawn plus a 0.25 gap
  // is 0.75. A gap is written as a negative length.
  EXPECT_EQ(dashed.Find(73), "2");
  EXPECT_EQ(dashed.Real(40), 0.75);
  EXPECT_EQ(dashed.All(49), (std::vector<std::string>{"0.5", "-0.25"}));
  // "Fancy" still gets an entry, so that the entity's reference resolves, but one without dashes.
  EXPECT_EQ(file.Table("LTYPE")[4].Find(73), "0");
  const std::vector<TDxfObject> points = file.Section("ENTITIES");
  // The name expected on each point, in the order of the names above. Null means that group 6 is
  // absent, which a DXF reader takes as BYLAYER; the second point must use the spelling in the
  // table.
  const char* written[] = {"dashed", "dashed", "Fancy", nullptr, nullptr, "BYLAYER"};
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (written[i] == nullptr)
      EXPECT_FALSE(points[i].Find(6).has_value()) << i;
    else
      EXPECT_EQ(points[i].Find(6), written[i]) << i;
  }
}

TEST(WriteDxf, ExtentsCoverEverythingDrawn) {
  TDocument d;
  // The circle spans x 5 to 15 and y 15 to 25 at z 3; the line spans x -4 to 0, y 0 to 1 and z -1
  // to 0. The minimum thus comes from the line and the maximum from the circle.
  const T_POINT3D centre{10, 20, 3}, a{-4, 0, 0}, b{0, 1, -1};
  ASSERT_EQ(d.modelSpace->AddCircle(&centre, 5, nullptr), kOk);
  ASSERT_EQ(d.modelSpace->AddLine(&a, &b, nullptr), kOk);
  TTempFolder folder;
  const TDxfFile file = Saved(d, folder, kACADRelease2000);
  // The three groups after a header variable's name.
  const auto point = [&](const char* variable) {
    // Matches are gathered over the whole file, so a variable written twice would give six values
    // and fail the comparison.
    std::vector<std::string> values;
    for (std::size_t i = 0; i + 3 < file.groups.size(); ++i)
      if (file.groups[i].code == 9 && file.groups[i].value == variable)
        for (std::size_t k = 1; k <= 3; ++k)
          values.push_back(std::to_string(file.groups[i + k].code) + "=" + file.groups[i + k].value);
    return values;
  };
  EXPECT_EQ(point("$EXTMIN"), (std::vector<std::string>{"10=-4", "20=0", "30=-1"}));
  EXPECT_EQ(point("$EXTMAX"), (std::vector<std::string>{"10=15", "20=25", "30=3"}));
}

// A save that cannot complete leaves the file that was there and no temporary file beside it.
TEST(WriteDxf, FailedWriteKeepsTheOldFile) {
  TDocument d;
  AddEveryKind(d);
  TTempFolder folder;
  // The old content is plain text that no save would produce, so a partial overwrite cannot pass
  // unnoticed.
  const std::string old = folder.Write("a.dxf", "the last good copy");
  EXPECT_EQ(Testing::SaveWithTinyFileLimit(d, old, kACADSaveDXF), kFailed);
  EXPECT_EQ(folder.Read("a.dxf"), "the last good copy");
  EXPECT_EQ(folder.FileCount(), 1u);
}

TEST(WriteDxf, OutOfMemoryWritesNothing) {
  TDocument d;
  AddEveryKind(d);
  TTempFolder folder;
  folder.Write("a.dxf", "old");
  const std::string file = folder.File("a.dxf");
  // Fails the first allocation, then the second and so on, until the save makes fewer allocations
  // than the number set and succeeds. Each failed round must leave the old content.
  for (uint32_t failing = 1;; ++failing) {
    Fundal::FailNthAllocation(failing);
    const int32_t answer = d.document->SaveAs(file.c_str(), kACADSaveDXF, kACADRelease2000);
    // Switches the hook off before the checks, so that it cannot reach into later calls.
    Fundal::FailNthAllocation(0);
    if (answer == kOk) break;
    EXPECT_EQ(answer, kOutOfMemory);
    EXPECT_EQ(folder.Read("a.dxf"), "old");
  }
  // The same for failures of new. The loop above ended with a successful save, so the file now
  // holds a drawing and no longer "old"; these rounds therefore check that no second file is left
  // behind.
  Fundal::Testing::ForEveryNewFailure(
      [&] { return d.document->SaveAs(file.c_str(), kACADSaveDXF, kACADRelease2000); },
      [&](int32_t answer, uint32_t failing) {
        // 0 stands for the run in which nothing was made to fail.
        if (failing == 0) return;
        EXPECT_TRUE(answer == kOutOfMemory || answer == kFailed) << failing << " " << answer;
        EXPECT_EQ(folder.FileCount(), 1u);
      });
  EXPECT_NE(folder.Read("a.dxf"), "old");
}

} // namespace
} // namespace Autrel
