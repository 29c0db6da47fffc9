// A figure with its hatch written as DXF and read back by ezdxf (python3-ezdxf, an independent reader):
// one closed polyline per path on "FIGURE", then the hatch as drawn, LINEs on "HATCH" and dots as POINTs.
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/ShellWord.h"
#include "StripelFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Stripel {
namespace {

using testing::SegmentsOf;
using testing::Square;
using testing::TDrawn;
using testing::TFigure;
using testing::TPatRegistry;
using testing::TTempDir;

const std::string kChecker =
    (std::filesystem::path(ORTIVEX_TEST_DATA).parent_path() / "check_hatch_dxf.py").string();

// The expectation file of check_hatch_dxf.py: the outline by path, then the hatch as drawn.
std::string Expectation(const std::vector<HatchFigurePt>& points, const std::vector<TDrawn>& drawn,
                        int* dots) {
  std::string text;
  for (std::size_t i = 0; i < points.size(); ++i) {
    text += i == 0 || points[i].path != points[i - 1].path ? (i == 0 ? "POLY" : "\nPOLY") : "";
    text += std::string(" ") + std::to_string(points[i].x) + " " + std::to_string(points[i].y);
  }
  text += "\n";
  for (const TDrawn& s : SegmentsOf(drawn)) {
    if (s.segFlags & kHatchSegmentDot) {
      ++*dots;
      text += std::string("POINT ") + std::to_string(s.p1.x) + " " + std::to_string(s.p1.y) + "\n";
    } else {
      text += std::string("LINE ") + std::to_string(s.p1.x) + " " + std::to_string(s.p1.y) + " " + std::to_string(s.p2.x) +
              " " + std::to_string(s.p2.y) + "\n";
    }
  }
  return text;
}

TEST(HatchFigureToDXF, EzdxfReadsTheOutlineAndTheHatchAsDrawn) {
  TPatRegistry registry;
  // Dashes, gaps and a dot at 30 degrees, so the file holds LINEs and POINTs at odd coordinates.
  std::vector<HatchID_Dummy*> ids = registry.AddPatterns("*DOTS\n30, 0,0, .2,.2, .5,-.25,0,-.25\n");
  std::vector<HatchFigurePt> points = Square(0, 0, 0, 4);
  for (const HatchFigurePt& p : Square(1, 1, 1, 1.5)) points.push_back(p);
  std::vector<TDrawn> drawn;
  TFigure figure(ids[0], points, 2, &drawn);
  ASSERT_EQ(registry.Registry()->HatchFigure(&figure.parms), Fundal::kOk);
  int dots = 0;
  const std::string expectation = Expectation(points, drawn, &dots);
  EXPECT_GT(dots, 0);
  EXPECT_GT(SegmentsOf(drawn).size(), static_cast<std::size_t>(dots));

  TTempDir dir;
  const std::string dxf = dir.File("hatch.dxf");
  const std::string expected = dir.Write("hatch.txt", expectation);
  figure.parms.drawProc = nullptr; // the registry puts its own in
  ASSERT_EQ(registry.Registry()->HatchFigureToDXF(&figure.parms, dxf.c_str()), Fundal::kOk);
  const std::string command = "/usr/bin/python3 " + Fundal::Testing::ShellWord(kChecker) + " " +
                              Fundal::Testing::ShellWord(dxf) + " " + Fundal::Testing::ShellWord(expected);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(HatchFigureToDXF, FailuresAnswerTheirCodes) {
  TPatRegistry registry;
  std::vector<HatchID_Dummy*> ids = registry.AddPatterns("*V\n90,0,0,0,1\n");
  std::vector<TDrawn> drawn;
  TFigure figure(ids[0], Square(0, 0, 0, 2), 1, &drawn);
  TTempDir dir;
  EXPECT_EQ(registry.Registry()->HatchFigureToDXF(&figure.parms, "/nonexistent/folder/x.dxf"),
            Fundal::kFailed);
  EXPECT_EQ(registry.Registry()->HatchFigureToDXF(nullptr, dir.File("x.dxf").c_str()), Fundal::kInvalidArg);
  EXPECT_EQ(registry.Registry()->HatchFigureToDXF(&figure.parms, nullptr), Fundal::kInvalidArg);
  figure.parms.size -= 1;
  EXPECT_EQ(registry.Registry()->HatchFigureToDXF(&figure.parms, dir.File("x.dxf").c_str()),
            Fundal::kInvalidArg);
  figure.parms.size += 1;
  figure.parms.defId = nullptr; // the outline is written, the hatch refused
  EXPECT_EQ(registry.Registry()->HatchFigureToDXF(&figure.parms, dir.File("x.dxf").c_str()),
            Fundal::kInvalidArg);
}

} // namespace
} // namespace Stripel
