/*
 * Checks the export of vector collections to DMP text and the small functions that pick its codes
 * and arcs. Most export tests build a collection, run it through Export into a temporary folder,
 * then pick values out of the returned bytes with Lines and Values; one compares the whole file
 * with a stored reference. What the exporter omits is checked through the list passed as leftOut.
 * The ArcPlusCodes tests call the colour, width, line type, azimuth and three-point arc functions
 * directly, without a collection or a file.
 */
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/GfxSplinePoints.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxPtDestination3.h"
#include "VantorLib/IVantorArcPlusExporterImp.h"
#include "VantorLib/SplineVectorPoints.h"
#include "VantorLib/VantorVectorRecords.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "VantorLibFixtures.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using namespace Fundal;
using Testing::AddWorldVector;
using Testing::MakeVectors;
using Testing::VectorRef;

std::string Golden(const char* name) {
  return OrtivexTest::ReadBytes(std::string(ORTIVEX_TEST_DATA) + "/" + name);
}

// Everything not set here stays zero, so leftOut is null and no list of omitted vectors is asked
// for unless the caller sets it, as Export does.
VantorVectorsExportParms ParmsFor(const std::string& fileName) {
  VantorVectorsExportParms parms{};
  parms.size = sizeof parms;
  parms.format = kExportArcPlus;
  std::snprintf(parms.fileName, sizeof parms.fileName, "%s", fileName.c_str());
  parms.pageScaleX = parms.pageScaleY = 1.0;
  return parms;
}

// The layer is fixed at 2 for every styled vector. A refused setter is reported without ending the
// test, so the remaining properties are still applied. Callers may pass a dereferenced temporary,
// since it lives until the call's full statement ends.
void Styled(IVantorVector& v, uint32_t color, int32_t width, const char* style, double z = 0) {
  EXPECT_EQ(v.SetColor(color), kOk);
  EXPECT_EQ(v.SetLineWidth(width), kOk);
  EXPECT_EQ(v.SetLineStyleName(style), kOk);
  EXPECT_EQ(v.SetZ(z), kOk);
  EXPECT_EQ(v.SetLayerIndex(2), kOk);
}

// Exports the collection into a private folder: the exporter's answer and the file's bytes.
struct TExported {
  int32_t code;
  // Stays empty when the export fails, so check code before reading it.
  std::string bytes;
};
// The file is read while the return value is being built, before the folder object goes out of
// scope. Later code therefore works on the copied bytes and not on the file.
TExported Export(IVantorVectors& vectors, std::vector<VantorLeftOutVector>* leftOut = nullptr) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("out.dmp");
  VantorVectorsExportParms parms = ParmsFor(name);
  parms.leftOut = leftOut;
  const int32_t code = vectors.ExportToFile(&parms);
  return {code, code == kOk ? OrtivexTest::ReadBytes(name) : std::string()};
}

// The lines of a DMP text (CR LF ends).
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  // What follows the last CR LF is kept too: "a\r\nb\r\n" gives "a", "b" and an empty string, and
  // empty input gives one empty string.
  lines.push_back(bytes.substr(start));
  return lines;
}

// The values of every line " <value> <tag>".
std::vector<std::string> Values(const std::string& bytes, const std::string& tag) {
  std::vector<std::string> values;
  for (const std::string& line : Lines(bytes)) {
    const std::string suffix = " " + tag;
    if (line.size() > suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
      // Drops the leading blank and the suffix: " 5 ANUM" with tag "ANUM" has 7 characters, the
      // suffix 5, so one character is taken from index 1, giving "5". The tag has to reach the
      // very end of the line, including any trailing blank.
      values.push_back(line.substr(1, line.size() - suffix.size() - 1));
    }
  }
  return values;
}

TEST(IVantorArcPlusExporterExport, EveryKindMatchesTheHandWrittenFile) {
  auto vectors = MakeVectors();
  Styled(*AddWorldVector(*vectors, kVectorRectangle, {{0, 0}, {4, 0}, {4, 2}, {0, 2}}), 0xFF0000, 2,
         "dash-dot", 1.5);
  Styled(*AddWorldVector(*vectors, kVectorPolyline, {{0, 0}, {1, 1}, {2, 0}}), 0x000000, 1, "DOTTED");
  VectorRef square = AddWorldVector(*vectors, kVectorSquare, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  Styled(*square, 0x00B400, 0, "Dashed");
  EXPECT_EQ(square->SetElevation(3), kOk);
  EXPECT_EQ(square->SetFlag(kVectorFlag4, 1), kOk);
  // Centre, then a point on the rim: offsets of 3 and 4 make the radius 5.
  Styled(*AddWorldVector(*vectors, kVectorCircle, {{10, 20}, {13, 24}}), 0xFFFFFF, -1, "CONTINUOUS");
  // An arc's points are its start, its end and then a point it passes through. Going from (10, 0)
  // to (0, 10) by way of (-10, 0) makes this one run clockwise through three quarters of a circle.
  Styled(*AddWorldVector(*vectors, kVectorArc, {{10, 0}, {0, 10}, {-10, 0}}), 0x00CCDD, 0, "");
  VectorRef text = AddWorldVector(*vectors, kVectorText, {{1, 2}, {5, 3}});
  Styled(*text, 0x0000EF, 0, "", 0.5);
  // The two bytes c3 a9 are one accented letter in UTF-8, and a tab follows later, so the
  // reference file also fixes how non-ASCII and control characters are written.
  EXPECT_EQ(text->SetText("H\xc3\xa9llo\tX"), kOk);
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  std::strcpy(font.faceName, "Courier");
  font.height = 100;
  EXPECT_EQ(text->SetFontSettings(&font), kOk);
  // Kinds without an Arc+ entity add nothing.
  AddWorldVector(*vectors, kVectorPoint, {{7, 7}});
  AddWorldVector(*vectors, kVectorConstructionLine, {{7, 7}, {8, 8}});

  const TExported exported = Export(*vectors);
  ASSERT_EQ(exported.code, kOk);
  // A byte for byte comparison: a change to entity order, number format or line ends shows up
  // here, even where the values stay equal.
  EXPECT_EQ(exported.bytes, Golden("dmp_export.dmp"));
}

TEST(IVantorArcPlusExporterExport, QuarterArcAndLineAndTextHeightUnits) {
  auto vectors = MakeVectors();
  // Counter-clockwise from (10, 0) to (0, 10) through (7.071, 7.071).
  Styled(*AddWorldVector(*vectors, kVectorArc, {{10, 0}, {0, 10}, {7.071, 7.071}}), 0, 0, "");
  Styled(*AddWorldVector(*vectors, kVectorLine, {{1, 2}, {3, 4}}), 0x0000FF, 3, "DASH-DOT-DOT", -2);
  VectorRef points = AddWorldVector(*vectors, kVectorText, {{0, 0}, {1, 0}});
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  font.height = 720;
  font.flags = 2;  // tenths of a point: 72 pt = 25.4 mm
  EXPECT_EQ(points->SetFontSettings(&font), kOk);
  AddWorldVector(*vectors, kVectorText, {{0, 0}, {1, 0}});  // neither text nor font of its own
  const TExported exported = Export(*vectors);
  ASSERT_EQ(exported.code, kOk);

  const std::vector<std::string> angles = Values(exported.bytes, "ANG");
  ASSERT_EQ(angles.size(), 1u);
  // Counted clockwise from the start at azimuth 90 degrees to the end at azimuth 0, the quarter
  // turn comes to 270 and not 90.
  EXPECT_NEAR(std::stod(angles[0]), 270.0, 0.01);
  EXPECT_NEAR(std::stod(Values(exported.bytes, "RAD")[0]), 10.0, 0.01);
  const std::vector<std::string> lines = Lines(exported.bytes);
  const auto anum = std::find(lines.begin(), lines.end(), " 5 ANUM");
  // The checks below read as far as anum[11], so enough lines must follow the " 5 ANUM" line.
  ASSERT_LT(anum + 16, lines.end());
  // anum[0] is the " 5 ANUM" line itself, so values start at anum[1]. std::stod skips the leading
  // blank of a line, while the string comparison with anum[11] has to include it.
  EXPECT_NEAR(std::stod(anum[1]), 1.0, 1e-3) << "theta close to 0";
  EXPECT_NEAR(std::stod(anum[6]), 1.0, 1e-3) << "counter-clockwise: the second row turns left";
  EXPECT_EQ(anum[11], " 1.000000") << "s = +1";

  // Index 0 belongs to the arc added first and index 1 to the line, so these three checks see the
  // line's style: width 3, for example, becomes code 2.
  EXPECT_EQ(Values(exported.bytes, "LTYPE")[1], "6");
  EXPECT_EQ(Values(exported.bytes, "COLOR")[1], "2") << "pure red is the table's 2";
  EXPECT_EQ(Values(exported.bytes, "WIDTH")[1], "2");
  EXPECT_NE(exported.bytes.find(" -2.000000  Z\r\n"), std::string::npos);
  EXPECT_NE(exported.bytes.find(" t=;\r\n $tf=;\r\n"), std::string::npos) << "no text, an empty face";
  EXPECT_NE(exported.bytes.find(" tb=0.025400 0 "), std::string::npos);
  // The default font: face "Arial", 120 tenths of a point.
  EXPECT_NE(exported.bytes.find(" t=;\r\n $tf=Arial;\r\n"), std::string::npos);
  // 120 tenths are 12 points, a sixth of an inch: 25.4 / 6 = 4.233 mm, written in metres.
  EXPECT_NE(exported.bytes.find(" tb=0.004233 0 "), std::string::npos);
}

// The two sizes sit on either side of the limit: 1999 vertices are still written, 2000 are not.
// The short line added after the polyline shows that the export carries on past an omitted vector.
TEST(IVantorArcPlusExporterExport, LongPolygonsAreLeftOutAndListedAndShorterOnesKept) {
  for (const uint32_t n : {1999u, 2000u}) {
    auto vectors = MakeVectors();
    std::vector<T_POINT2D> points;
    // The points run along a unit circle without closing it: the largest angle is 1999 * 0.003 =
    // 5.997, below two pi. The first is exactly (1, 0), which lets the omitted vector's first
    // point be compared without a tolerance.
    for (uint32_t i = 0; i < n; ++i) points.push_back({std::cos(i * 0.003), std::sin(i * 0.003)});
    AddWorldVector(*vectors, kVectorPolyline, points);
    AddWorldVector(*vectors, kVectorLine, {{0, 0}, {1, 1}});
    std::vector<VantorLeftOutVector> leftOut;
    const TExported exported = Export(*vectors, &leftOut);
    ASSERT_EQ(exported.code, kOk);
    const std::vector<std::string> geoms = Values(exported.bytes, "GEOM");
    const std::vector<std::string> expected =
        n < 2000 ? std::vector<std::string>{"2", "1"} : std::vector<std::string>{"1"};
    EXPECT_EQ(geoms, expected) << n;
    ASSERT_EQ(leftOut.size(), n < 2000 ? 0u : 1u) << n;
    if (n < 2000) continue;
    EXPECT_EQ(leftOut[0].reason, kLeftOutTooManyVertices);
    EXPECT_EQ(leftOut[0].kind.kind, kVectorPolyline);
    EXPECT_EQ(leftOut[0].first.x, 1.0);
    EXPECT_EQ(leftOut[0].first.y, 0.0);
  }
}

// Each degenerate figure between two lines: written, or left out and listed while the rest is
// written. Arc+ keeps coordinates in single precision, so an arc is judged on its points as kept
// there: three distinct points at survey coordinates may coincide in the file.
TEST(IVantorArcPlusExporterExport, DegenerateFiguresAreWrittenOrLeftOutAndListed) {
  // Neighbouring single-precision values are 1/32 apart near 500000 and 1/2 apart near 5000000, so
  // whole-metre offsets from this origin survive the conversion while centimetres are lost.
  constexpr double kE = 500000, kN = 5000000;
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<T_POINT2D> points;
    const char* geom; // the GEOM of what it becomes; null when it is left out
    // Zero for figures that are written; the loop moves on before reading it for those.
    uint32_t reason;
  };
  // Lines, circles and rectangles collapsed to one point are still written, but an arc needs three
  // distinct points off one line. The radius 1e39 is finite as a double yet above the
  // single-precision maximum of about 3.4e38, so it is reported as not finite.
  const Case cases[] = {
      {"LineOfNoLength", kVectorLine, {{2, 3}, {2, 3}}, "1", 0},
      {"CircleOfRadiusZero", kVectorCircle, {{7, 7}, {7, 7}}, "5", 0},
      {"RectangleOfFourEqualCorners", kVectorRectangle, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, "2", 0},
      {"ArcWithItsStartTypedTwice", kVectorArc, {{0, 0}, {4, 0}, {0, 0}}, nullptr, kLeftOutNoArc},
      {"ArcWithItsEndOnItsStart", kVectorArc, {{1, 2}, {1, 2}, {3, 5}}, nullptr, kLeftOutNoArc},
      {"ArcOfThreePointsOnALine", kVectorArc, {{0, 0}, {2, 2}, {1, 1}}, nullptr, kLeftOutNoArc},
      {"ArcOfOnePoint", kVectorArc, {{1, 1}, {1, 1}, {1, 1}}, nullptr, kLeftOutNoArc},
      // 1 cm apart, under half a single-precision step (1/32 m) at 500 km: one point in the file.
      {"ArcWhoseEndsMeetInSinglePrecision", kVectorArc, {{kE, kN}, {kE + 0.01, kN}, {kE + 0.005, kN + 3}}, nullptr,
       kLeftOutNoArc},
      {"ArcOfAMetreFarOut", kVectorArc, {{kE, kN}, {kE + 2, kN}, {kE + 1, kN + 1}}, "5", 0},
      {"CircleWithoutRim", kVectorCircle, {{0, 0}}, nullptr, kLeftOutMissingPoints},
      {"RadiusBeyondSinglePrecision", kVectorCircle, {{0, 0}, {1e39, 0}}, nullptr, kLeftOutNotFinite},
      {"NaNCoordinate", kVectorLine, {{0, 0}, {std::nan(""), 1}}, nullptr, kLeftOutNotFinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    AddWorldVector(*vectors, kVectorLine, {{0, 0}, {1, 1}});
    // Layer 3 is set only on the figure under test, so the layer in the omitted list can be traced
    // to it.
    EXPECT_EQ(AddWorldVector(*vectors, c.kind, c.points)->SetLayerIndex(3), kOk);
    AddWorldVector(*vectors, kVectorLine, {{2, 2}, {3, 3}});
    std::vector<VantorLeftOutVector> leftOut(2); // an earlier export's list is replaced
    const TExported exported = Export(*vectors, &leftOut);
    ASSERT_EQ(exported.code, kOk);
    const std::vector<std::string> geoms =
        c.geom != nullptr ? std::vector<std::string>{"1", c.geom, "1"} : std::vector<std::string>{"1", "1"};
    EXPECT_EQ(Values(exported.bytes, "GEOM"), geoms);
    if (c.geom != nullptr) {
      EXPECT_TRUE(leftOut.empty());
      continue;
    }
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].reason, c.reason);
    EXPECT_EQ(leftOut[0].kind.kind, c.kind);
    EXPECT_EQ(leftOut[0].layer, 3u);
    // Comparing bits demands the identical double, sign of zero included, which == would not tell
    // apart. The NaN case works too, because its NaN is in the second point.
    EXPECT_EQ(std::bit_cast<uint64_t>(leftOut[0].first.x), std::bit_cast<uint64_t>(c.points[0].x));
    EXPECT_EQ(leftOut[0].first.y, c.points[0].y);
  }
}

TEST(IVantorArcPlusExporterExport, SplineCurveGoesInOpenChainsSharingAPoint) {
  auto vectors = MakeVectors();
  std::vector<T_POINT2D> control;
  for (int i = 0; i < 150; ++i) control.push_back({i * 1.0, (i % 2) * 3.0});
  AddWorldVector(*vectors, kVectorSpline, control);

  // The curve's own points, as the spline computation gives them.
  IVantorVectorsImp& imp = *vectors;
  void* record = nullptr;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  ASSERT_EQ(imp.Records()->GetFirst(&node), kOk);
  ASSERT_EQ(imp.Records()->GetDataEx(node, &record), kOk);
  // This is the collection's own record and not a copy, so it must not be freed here and is valid
  // only while the collection keeps it.
  auto& vector = *static_cast<VS_VANTORVECTOR*>(record);
  Pictal::IGfxPtSource3* source = nullptr;
  Pictal::IGfxPtDestination3* destination = nullptr;
  ASSERT_EQ(AllocSplinePtSrc(&vector, &source), kOk);
  ASSERT_EQ(Pictal::AllocSplinePtDst(&destination), kOk);
  const TOwnedPtr<Pictal::IGfxPtSource3> heldSource(source);
  const TOwnedPtr<Pictal::IGfxPtDestination3> heldDestination(destination);
  const uint32_t degree = (vector.splineFlags & kSplineDegreeMask) >> kSplineDegreeShift;
  // The degree and the 32 have to give the same curve the exporter computes, since the chain
  // lengths expected below are derived from this point count.
  ASSERT_EQ(Pictal::CalcSplinePts(source, destination, degree, 32), kOk);
  uint32_t count = 0;
  destination->GetCount(&count);
  ASSERT_GT(count, 2u * 1901u) << "three chains at least";
  std::vector<std::string> expected;
  uint32_t left = count;
  // A full chain holds 1901 points but advances by only 1900, because its last point is used
  // again. A count of 3803 would give 1901, 1901 and 3. The remainder is at least 2 after a step,
  // so no chain ends up with a single point.
  for (; left > 1901; left -= 1900) expected.push_back("1901");
  expected.push_back(std::to_string(left));

  const TExported exported = Export(*vectors);
  ASSERT_EQ(exported.code, kOk);
  // The tag ends in a blank because the line does, and Values matches up to the line's end.
  const std::vector<std::string> pnum = Values(exported.bytes, "PNUM ");
  EXPECT_EQ(pnum, expected);
  // The last point of a chain starts the next.
  const std::vector<std::string> xs = Values(exported.bytes, "X");
  T_POINT3D shared{};
  destination->GetPoint(1900, &shared);
  char text[64];
  // The coordinate goes through float before printing because the file holds single precision;
  // printing the double directly could differ in the last decimals.
  std::snprintf(text, sizeof text, "%.6f", double(float(shared.x)));
  EXPECT_EQ(xs[1900], text);
  EXPECT_EQ(xs[1901], text);
}

TEST(IVantorArcPlusExporterExport, FailuresKeepTheOldFile) {
  auto vectors = MakeVectors();
  AddWorldVector(*vectors, kVectorLine, {{0, 0}, {1, 1}});
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("out.dmp");
  const VantorVectorsExportParms parms = ParmsFor(name);
  ASSERT_EQ(vectors->ExportToFile(&parms), kOk);
  const std::string good = OrtivexTest::ReadBytes(name);
  // With a second line in the collection, a newly written file must differ from the old one, so an
  // overwrite cannot go unnoticed.
  AddWorldVector(*vectors, kVectorLine, {{2, 2}, {3, 3}});
  // Fails the first allocation, then the second and so on, until an export needs fewer than n and
  // succeeds. Each earlier round must report out of memory and leave the old file's bytes as they
  // were.
  for (uint32_t n = 1;; ++n) {
    FailNthAllocation(n);
    const int32_t code = vectors->ExportToFile(&parms);
    // Switched off before the checks, since ReadBytes and the test framework allocate memory
    // themselves.
    FailNthAllocation(0);
    if (code == kOk) break;
    EXPECT_EQ(code, kOutOfMemory) << n;
    EXPECT_EQ(OrtivexTest::ReadBytes(name), good) << n;
  }
  EXPECT_NE(OrtivexTest::ReadBytes(name), good);
  // The folders in this path do not exist, so the file cannot be created; that gives kFailed and
  // not the out of memory code.
  const VantorVectorsExportParms nowhere = ParmsFor(folder.File("no/such/out.dmp"));
  EXPECT_EQ(vectors->ExportToFile(&nowhere), kFailed);
}

TEST(ArcPlusCodes, ColoursWidthsAndLineTypes) {
  // Red is in the low byte: 0x0000FF gives 2. Colours that are slightly off still get a code, as
  // 0x0000EF gives 2 and 0x000001 the same 1 as black; white shares that 1.
  const std::pair<uint32_t, int32_t> colours[] = {{0xFFFFFF, 1},  {0x000000, 1}, {0xFF0000, 3},
                                                  {0x0000EF, 2},  {0x0000FF, 2}, {0xB4B400, 15},
                                                  {0x8C7D7D, 14}, {0x000001, 1}};
  for (const auto& [colour, code] : colours) EXPECT_EQ(ArcPlusColorCode(colour), code) << std::hex << colour;
  // The sign of a width does not matter: -1 gives the same code as 1, and -5 the code of a wide
  // line. INT32_MIN is listed because its magnitude does not fit in int32_t, so a plain negation
  // would overflow.
  const std::pair<int32_t, int32_t> widths[] = {{1, 1}, {-1, 1}, {0, 1}, {2, 2}, {-5, 2}, {INT32_MIN, 2}};
  for (const auto& [width, code] : widths) EXPECT_EQ(ArcPlusWidthCode(width), code) << width;
  // Names match whatever their case, and an empty or unknown name falls back to 1.
  const std::pair<const char*, int32_t> types[] = {{"dash-dot", 4},     {"DOTTED", 3},     {"Dashed", 2},
                                                   {"dash-dot-dot", 6}, {"continuous", 1}, {"", 1},
                                                   {"BORDER", 1}};
  for (const auto& [name, code] : types) EXPECT_EQ(ArcPlusLineTypeCode(name), code) << name;
}

// Results lie from 0 up to two pi, so due west is 3 pi / 2 and not -pi / 2, and two equal points
// give 0. Starting from (5, 5) shows that the function takes two positions and works out the
// offset itself.
TEST(ArcPlusCodes, AzimuthIsClockwiseFromNorth) {
  constexpr double kPi = std::numbers::pi;
  const struct {
    double dx, dy, azimuth;
  } cases[] = {{0, 1, 0},       {0, 0, 0},           {0, -1, kPi}, {1, 0, kPi / 2}, {-1, 0, 3 * kPi / 2},
               {1, 1, kPi / 4}, {-1, 1, 7 * kPi / 4}};
  for (const auto& c : cases)
    EXPECT_NEAR(ArcPlusAzimuth(5, 5, 5 + c.dx, 5 + c.dy), c.azimuth, 1e-12) << c.dx << " " << c.dy;
}

TEST(ArcPlusCodes, ThreePointsOnOneHorizontalHaveNoArc) {
  // All three have y = 1, and c lies beyond b, so the points are in line without c being between
  // the ends.
  const double a[2] = {0, 1}, b[2] = {5, 1}, c[2] = {9, 1};
  TArcPlusArc arc{};
  EXPECT_FALSE(ArcPlusThreePointArc(a, b, c, 0, arc));
}

// The bisector construction used to place an arbitrary arc for these: the two bisectors of a
// repeated point are one line (its slope was then replaced by 0.001), and a sloped line of points has
// parallel bisectors.
TEST(ArcPlusCodes, PointsThatCoincideOrLieOnALineHaveNoArc) {
  // Four times this is still a non-zero double, about 2e-323, but far below the smallest
  // single-precision value of about 1.4e-45, so it becomes zero there. As doubles the three points
  // would form a tiny right angle.
  constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
  struct Case {
    const char* name;
    // Start, end and the point passed through, in the order ArcPlusThreePointArc takes them.
    double a[2], b[2], c[2];
  };
  const Case cases[] = {{"StartTypedTwice", {0, 0}, {4, 1}, {0, 0}},
                        {"EndOnStart", {1, 2}, {1, 2}, {3, 5}},
                        {"SlopedLine", {0, 0}, {4, 2}, {2, 1}},
                        {"OnePoint", {3, 3}, {3, 3}, {3, 3}},
                        {"EqualInSinglePrecision", {500000, 5000000}, {500000.01, 5000000}, {500000.005, 5000003}},
                        // Kept in single precision, all three are the origin.
                        {"DenormalsApart", {0, 0}, {4 * kDenormal, 0}, {0, 4 * kDenormal}}};
  for (const Case& c : cases) {
    TArcPlusArc arc{};
    EXPECT_FALSE(ArcPlusThreePointArc(c.a, c.b, c.c, 0, arc)) << c.name;
  }
  // Off the line by what single precision keeps (half a unit at 5e6): an arc, judged on the exact sign.
  const Case arcs[] = {{"Round", {10, 0}, {0, 10}, {7.071, 7.071}},
                       {"AtSurveyOffsets", {500000, 5000000}, {500002, 5000000}, {500001, 5000000.5}}};
  for (const Case& c : arcs) {
    TArcPlusArc arc{};
    EXPECT_TRUE(ArcPlusThreePointArc(c.a, c.b, c.c, 0, arc)) << c.name;
    // For the survey case the chord is 2 and the rise 0.5, so the radius is (1 + 0.25) / (2 * 0.5)
    // = 1.25.
    EXPECT_GT(arc.radius, 0) << c.name;
  }
  TArcPlusArc arc{};
  ASSERT_TRUE(ArcPlusThreePointArc(arcs[0].a, arcs[0].b, arcs[0].c, 0, arc));
  // The tolerance is needed because 7.071 is rounded: that point lies about 0.0001 inside the
  // circle of radius 10, which moves the computed radius by a few ten-thousandths.
  EXPECT_NEAR(arc.radius, 10.0, 1e-3);
}

}  // namespace
}  // namespace VantorLib
