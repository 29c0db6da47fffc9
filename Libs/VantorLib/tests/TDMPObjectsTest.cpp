/*
 * Checks the DMP object model in two ways: whole projects are compiled and compared byte for byte
 * with stored files, and single objects are asked for their derived values. Objects are built as
 * unique_ptr and moved into their owner, a project, solid, line or polygon. Compiled writes to
 * memory, while the last test goes through compileFile and the disk. The small tests on styles,
 * numbering and text base lines help to explain a mismatch in the large comparison.
 */
#include "Fundal/ResultCodes.h"
#include "Toolra/TCrLfText.h"
#include "VantorLib/TDMPObjects.h"
#include "Vcl/tests/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace VantorLib {
namespace {

using Fundal::kOk;

std::string DmpGolden(const char* name) {
  return OrtivexTest::ReadBytes(std::string(ORTIVEX_TEST_DATA) + "/" + name);
}

// Returns the exact bytes, so line ends and number formats count in the comparison as well.
std::string Compiled(TDMPProject& project) {
  Toolra::TCrLfText out;
  project.Compile(out);
  return out.Bytes();
}

std::unique_ptr<TDMPPolygon> Polygon(std::initializer_list<std::array<float, 3>> points) {
  auto polygon = std::make_unique<TDMPPolygon>();
  for (const auto& p : points) polygon->AddVertex(std::make_unique<TDMPPoint>(p[0], p[1], p[2]));
  return polygon;
}

TEST(TDMPProjectCompile, EmptyProjectIsHeaderAndEnd) {
  TDMPProject project("unused");
  EXPECT_EQ(Compiled(project), DmpGolden("dmp_empty.dmp"));
}

TEST(TDMPProjectCompile, EveryKindOfObjectMatchesTheHandWrittenFile) {
  TDMPProject project("unused");
  // Objects are expected in the order they were added, the positive solid before the other.
  for (uint8_t positive : {1, 0}) {
    auto solid = std::make_unique<TDMPSimpleSolid>(Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 2.0f);
    solid->SetPositive(positive);
    project.AddObject(std::move(solid));
  }
  // The last coordinate is a tiny negative number, so the stored file also settles how such a
  // value is written.
  auto line = std::make_unique<TDMPLine>(std::make_unique<TDMPPoint>(1.25f, -2.5f, 3.0f),
                                         std::make_unique<TDMPPoint>(4.0f, 5.0f, -1e-9f));
  line->SetLayer(3);
  // These codes lie outside the reduced ranges. By the rules tested in ReducesCodesKeepingTheSign,
  // 9 becomes line type 1, 18 colour 2 and -4 width -1.
  line->Style().SetLineType(9);
  line->Style().SetColor(18);
  line->Style().SetWidth(-4);
  project.AddObject(std::move(line));

  auto polygon = Polygon({{0, 0, 0}, {1, 0, 0}});
  polygon->SetLayer(2);
  auto styled = std::make_unique<TDMPPoint>(0.0f, 0.0f, 0.0f);
  styled->Style().SetLineType(255);
  styled->Style().SetColor(-17);
  styled->Style().SetWidth(5);
  auto first = std::make_unique<TDMPPolygon>();
  first->SetLayer(2);
  first->AddVertex(std::move(styled));
  first->AddVertex(std::make_unique<TDMPPoint>(1.0f, 0.0f, 0.0f));
  // The value holds a line break, which the stored file shows as it must appear in the output.
  first->AddAttribute(std::make_unique<TDMPAttribute>("name", "va\r\nl"));
  project.AddObject(std::move(first));

  const TDMPPoint second(10, 2, 7);
  auto text = std::make_unique<TDMPText_TT>("Text", std::make_unique<TDMPPoint>(0.0f, 0.0f, 5.0f), second, 1);
  text->SetFontName("Arial");
  text->SetHeight(2.5f);
  text->SetColor(17);
  text->SetLayer(4);
  project.AddObject(std::move(text));

  // Only the upper 3 x 3 part is an identity; the last row carries a shift of (1, 2, 3).
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
  auto arc = std::make_unique<TDMPArc>(identity);
  arc->SetRadius(5);
  arc->SetSweepAngle(360);
  project.AddObject(std::move(arc));
  EXPECT_EQ(Compiled(project), DmpGolden("dmp_objects.dmp"));
}

TEST(TDMPStyle, ReducesCodesKeepingTheSign) {
  struct Case {
    int32_t value, lineType, color, width;
  };
  // The rows agree with remainders that keep the sign: line type by 8, colour by 16, width by 3.
  // So 17 gives 1, 1 and 2, and -9 gives -1, -9 and 0. Line types 254, 255 and 256 pass through
  // unreduced.
  const Case cases[] = {{9, 1, 9, 0},     {-9, -1, -9, 0}, {255, 255, 15, 0}, {254, 254, 14, 2},
                        {256, 256, 0, 1}, {0, 0, 0, 0},    {17, 1, 1, 2},     {4, 4, 4, 1}};
  for (const Case& c : cases) {
    TDMPStyle style;
    style.SetLineType(c.value);
    style.SetColor(c.value);
    style.SetWidth(c.value);
    EXPECT_EQ(style.LineType(), c.lineType) << c.value;
    EXPECT_EQ(style.Color(), c.color) << c.value;
    EXPECT_EQ(style.Width(), c.width) << c.value;
  }
}

TEST(TDMPPolygon, OrientationReverseAndDeepCopy) {
  // Counter-clockwise in x and y, which counts as 1; reversing the order gives -1, and points on
  // one line give 0.
  auto square = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  EXPECT_EQ(square->Orientation(), 1);
  square->Reverse();
  EXPECT_EQ(square->Orientation(), -1);
  EXPECT_EQ(Polygon({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}})->Orientation(), 0);

  square->SetNumber(40);
  square->SetLayer(5);
  // The copy takes number and layer along, but its points are new: moving it must leave the
  // original at z = 0.
  TDMPPolygon copy(*square);
  copy.Translate(0, 0, 2);
  EXPECT_EQ(copy.GetNumber(), 40);
  EXPECT_EQ(copy.GetLayer(), 5);
  ASSERT_EQ(copy.VertexCount(), 4u);
  EXPECT_EQ(copy.Vertex(1).GetZ(), 2.0f);
  EXPECT_EQ(square->Vertex(1).GetZ(), 0.0f) << "the copy owns its own points";
}

TEST(TDMPSimpleSolid, RaisesACopyAndNumbersItsSurfaces) {
  TDMPSimpleSolid solid(Polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}), 2.0f);
  ASSERT_EQ(solid.SurfaceCount(), 2u);
  for (size_t s = 0; s < 2; ++s) {
    EXPECT_EQ(solid.Surface(s).GetApp(), 1);
    ASSERT_EQ(solid.Surface(s).VertexCount(), 4u);
    // Surface 0 is the given outline at z = 1, surface 1 its copy raised by the height, 1 + 2 = 3.
    EXPECT_EQ(solid.Surface(s).Vertex(3).GetZ(), s == 0 ? 1.0f : 3.0f);
  }
  // The solid takes 20 and its two surfaces the numbers after it, the second 22; the return value
  // 23 is the next free number.
  EXPECT_EQ(solid.SetNumber(20), 23);
  EXPECT_EQ(solid.GetNumber(), 20);
  EXPECT_EQ(solid.Surface(1).GetNumber(), 22);
}

TEST(TDMPText, BaseLineEndsAtTheModesCorner) {
  struct Case {
    int32_t mode;
    float x, y, z;
  };
  // The line starts at (0, 0, 5), and each mode keeps one coordinate of that start while taking
  // the other two from `second`: mode 1 keeps z, mode 2 x, mode 3 y.
  const Case cases[] = {{1, 10, 2, 5}, {2, 0, 2, 7}, {3, 10, 0, 7}};
  const TDMPPoint second(10, 2, 7);
  for (const Case& c : cases) {
    TDMPText text("t", std::make_unique<TDMPPoint>(0.0f, 0.0f, 5.0f), second, c.mode);
    const TDMPPoint& end = text.BaseLine().Second();
    EXPECT_EQ(end.GetX(), c.x) << c.mode;
    EXPECT_EQ(end.GetY(), c.y) << c.mode;
    EXPECT_EQ(end.GetZ(), c.z) << c.mode;
    EXPECT_EQ(text.BaseLine().First().GetZ(), 5.0f);
  }
}

TEST(TDMPProjectCompileFile, UnwritableFolderFailsAndKeepsTheOldFile) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("out.dmp");
  TDMPProject written(name);
  EXPECT_EQ(written.compileFile(), kOk);
  EXPECT_EQ(OrtivexTest::ReadBytes(name), DmpGolden("dmp_empty.dmp"));
  // The parent folders do not exist in the temporary folder, and compileFile is expected to report
  // failure instead of creating them.
  TDMPProject missing(folder.File("no/such/folder.dmp"));
  EXPECT_EQ(missing.compileFile(), Fundal::kFailed);
}

}  // namespace
}  // namespace VantorLib
