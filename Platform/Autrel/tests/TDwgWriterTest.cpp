// The DWG files a document saves, read back by an independent DWG reader (a WebAssembly build of a
// free DWG library, through testing/compare_dxf_dwg.py) and by ezdxf's DWG add-on, and compared with
// the DXF file of the same drawing as ezdxf reads it.
#include "Autrel/TDwgWriter.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Autrel/testing/TDwgCheck.h"
#include "Autrel/testing/TRunCommand.h"
#include "Autrel/testing/TTempFolder.h"
#include "AutrelFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"
#include "Fundal/testing/ShellWord.h"

namespace Autrel {
namespace {

using Fundal::kFailed;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Testing::T_POINT3D;
using Testing::TDocument;
using Testing::TTempFolder;

using Testing::TRun;

// The comparison script on `dwg` alone (its normal form) or against `dxf`.
TRun Compare(const std::string& dwg, const std::string& dxf = "") {
  std::string command = "/usr/bin/python3 " + Fundal::Testing::ShellWord(AUTREL_COMPARE_SCRIPT) + " " +
                        Fundal::Testing::ShellWord(dwg);
  if (!dxf.empty()) command += " " + Fundal::Testing::ShellWord(dxf);
  return Testing::RunCommand(command);
}

constexpr int32_t kReleases[] = {kACADRelease14, kACADRelease2000};

// Saves the drawing both ways in `release`; checks that the DWG reads as the DXF does.
void ExpectDwgEqualsDxf(TDocument& d, const TTempFolder& folder, int32_t release) {
  const std::string dwg = folder.File("a.dwg"), dxf = folder.File("a.dxf");
  ASSERT_EQ(d.document->SaveAs(dwg.c_str(), kACADSaveDWG, release), kOk);
  ASSERT_EQ(d.document->SaveAs(dxf.c_str(), kACADSaveDXF, release), kOk);
  const TRun run = Compare(dwg, dxf);
  EXPECT_EQ(run.status, 0) << release << run.output;
  EXPECT_NE(run.output.find("error\t0\nunknown\t0\n"), std::string::npos) << release << run.output;
}

// The normal form of an empty drawing saved as DWG in `release`.
TRun EmptyDrawing(int32_t release, const TTempFolder& folder) {
  TDocument d;
  const std::string dwg = folder.File("empty.dwg");
  EXPECT_EQ(d.document->SaveAs(dwg.c_str(), kACADSaveDWG, release), kOk);
  return Compare(dwg);
}

TEST(WriteDwg, EmptyDrawingIsReadWithoutErrors) {
  TTempFolder folder;
  for (const int32_t release : kReleases) {
    const TRun run = EmptyDrawing(release, folder);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"error\t0\n", "unknown\t0\n", "layers\t[[\"0\", 7, \"CONTINUOUS\"]]\n",
                             "styles\t[\"Standard\"]\n", "linetypes\t[\"BYBLOCK\", \"BYLAYER\", \"CONTINUOUS\"]\n"})
      EXPECT_NE(run.output.find(line), std::string::npos) << release << line << run.output;
    EXPECT_EQ(run.output.find("entity\t"), std::string::npos) << run.output;
    // Header values around and inside the parts the two releases write differently.
    const char* header =
        "\"CLAYER\": \"0\", \"DIMTXSTY\": \"Standard\", \"DIMALTF\": 25.4, \"CMLSCALE\": 1, \"MENU\": \".\"}";
    EXPECT_NE(run.output.find(header), std::string::npos) << release << run.output;
  }
  // The second reader (release 2000 only): file header, header variables and classes with every CRC
  // checked.
  const std::string dwg = folder.File("empty.dwg");
  std::string report;
  const auto sections = Testing::ReadDwgSections(dwg, &report);
  ASSERT_FALSE(sections.empty()) << report;
  EXPECT_EQ(sections.at("version"), "\"AC1015\"");
  EXPECT_EQ(sections.at("$EXTMIN"), "[1e+20, 1e+20, 1e+20]");
  EXPECT_EQ(sections.at("$EXTMAX"), "[-1e+20, -1e+20, -1e+20]");
  EXPECT_EQ(sections.at("class502"), "[\"HATCH\", \"AcDbHatch\", \"ObjectDBX Classes\", 1]");
}

// The entries and objects AutoCAD expects of every drawing, found by the reader through the links
// that lead to them: control objects, the named-object dictionary, the header, both ways between a
// layout and its block. Release 14 has no layouts, plot settings or plot styles, and its dimension
// style fits text and arrows by DIMFIT rather than DIMATFIT.
TEST(WriteDwg, StandardEntriesAndLayoutsAreLinked) {
  const std::vector<std::string> common = {
      "dimstyles\t[\"Standard\"]\n",
      "vports\t[[\"*Active\", [\"0.000000000\", \"0.000000000\"], \"1.000000000\", \"1.500000000\"]]\n",
      "controls\t{\"APPID\": [\"ACAD\"], \"BLOCK\": [], \"DIMSTYLE\": [\"Standard\"], \"LAYER\": [\"0\"], "
      "\"LTYPE\": [\"CONTINUOUS\"], \"STYLE\": [\"Standard\"], \"UCS\": [], \"VIEW\": [], "
      "\"VPORT\": [\"*Active\"], \"VX\": []}\n",
      "mlinestyles\t[[\"Standard\", 0, 256, [\"90.000000000\", \"90.000000000\"], [[\"0.500000000\", 256], "
      "[\"-0.500000000\", 256]]]]\n",
      "current\t{\"DIMSTYLE\": \"Standard\", \"CMLSTYLE\": \"MLINESTYLE Standard\"}\n"};
  struct Case {
    int32_t release;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {kACADRelease2000,
       {"[\"Layout1\", 1, \"*Paper_Space\", [\"420.000000000\", \"297.000000000\"]",
        "[\"Model\", 0, \"*Model_Space\", [\"420.000000000\", \"297.000000000\"]",
        "dictionaries\t[{\"ACAD_GROUP\": {}, \"ACAD_LAYOUT\": {\"Layout1\": \"LAYOUT Layout1\", \"Model\": "
        "\"LAYOUT Model\"}, \"ACAD_MLINESTYLE\": {\"Standard\": \"MLINESTYLE Standard\"}, \"ACAD_PLOTSETTINGS\": "
        "{}, \"ACAD_PLOTSTYLENAME\": {\"Normal\": \"PLACEHOLDER\"}}]\n",
        "dimstylevalues\t{\"Standard\": [\"0.180000000\", \"0.180000000\", 0, 3, 0, \"STYLE Standard\"]}\n",
        "vportaxes\t{\"*Active\": [[\"1.000000000\", \"0.000000000\", \"0.000000000\"], "
        "[\"0.000000000\", \"1.000000000\", \"0.000000000\"]]}\n"}},
      {kACADRelease14,
       {"layouts\t[]\n",
        "dictionaries\t[{\"ACAD_GROUP\": {}, \"ACAD_MLINESTYLE\": {\"Standard\": \"MLINESTYLE Standard\"}}]\n",
        "dimstylevalues\t{\"Standard\": [\"0.180000000\", \"0.180000000\", 3, 0, 0, \"STYLE Standard\"]}\n"}},
  };
  TTempFolder folder;
  for (const Case& c : cases) {
    const TRun run = EmptyDrawing(c.release, folder);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::vector<std::string>* lines : {&common, &c.lines})
      for (const std::string& line : *lines)
        EXPECT_NE(run.output.find(line), std::string::npos) << c.release << " " << line << run.output;
  }
}

TEST(WriteDwg, EveryKindReadsAsItsDxf) {
  TDocument d;
  Testing::AddEveryKind(d);
  TTempFolder folder;
  for (const int32_t release : kReleases) ExpectDwgEqualsDxf(d, folder, release);
}

// Seeded entities of every simple kind and long polylines: many object-map pages and handles past
// two bytes.
TEST(WriteDwg, ManyEntitiesReadAsTheirDxf) {
  TDocument d;
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> coordinate(-1e4, 1e4);
  const auto point = [&] { return T_POINT3D{coordinate(random), coordinate(random), 0.0}; };
  for (int i = 0; i < 20000; ++i) {
    const T_POINT3D a = point(), b = point();
    switch (i % 4) {
    case 0:
      ASSERT_EQ(d.modelSpace->AddLine(&a, &b, nullptr), kOk);
      break;
    case 1:
      ASSERT_EQ(d.modelSpace->AddCircle(&a, 1.0 + i % 97, nullptr), kOk);
      break;
    case 2:
      ASSERT_EQ(d.modelSpace->AddArc(&a, 0.5 + i % 13, 0.25 * (i % 7), 1.5 + 0.5 * (i % 5), nullptr), kOk);
      break;
    default: {
      ASSERT_EQ(d.modelSpace->AddPolyline(-1, 0, nullptr), kOk);
      for (int k = 0; k < 10; ++k) {
        const T_POINT3D v = point();
        ASSERT_EQ(d.modelSpace->AddVertex(&v, nullptr), kOk);
      }
      ASSERT_EQ(d.modelSpace->AddSeqEnd(nullptr), kOk);
    }
    }
  }
  TTempFolder folder;
  ExpectDwgEqualsDxf(d, folder, kACADRelease2000);
}

// A save that cannot complete leaves the file that was there and no temporary file beside it.
TEST(WriteDwg, FailedWriteKeepsTheOldFile) {
  TDocument d;
  Testing::AddEveryKind(d);
  TTempFolder folder;
  const std::string old = folder.Write("a.dwg", "the last good copy");
  EXPECT_EQ(Testing::SaveWithTinyFileLimit(d, old, kACADSaveDWG), kFailed);
  EXPECT_EQ(folder.Read("a.dwg"), "the last good copy");
  EXPECT_EQ(folder.FileCount(), 1u);
}

TEST(WriteDwg, OutOfMemoryWritesNothing) {
  TDocument d;
  Testing::AddEveryKind(d);
  TTempFolder folder;
  folder.Write("a.dwg", "old");
  const std::string file = folder.File("a.dwg");
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(d.document->SaveAs(file.c_str(), kACADSaveDWG, kACADRelease2000), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(folder.Read("a.dwg"), "old");
  Fundal::Testing::ForEveryNewFailure(
      [&] { return d.document->SaveAs(file.c_str(), kACADSaveDWG, kACADRelease2000); },
      [&](int32_t answer, uint32_t failing) {
        if (failing == 0) return;
        EXPECT_TRUE(answer == kOutOfMemory || answer == kFailed) << failing << " " << answer;
        EXPECT_EQ(folder.FileCount(), 1u);
        EXPECT_EQ(folder.Read("a.dwg"), "old");
      });
  EXPECT_NE(folder.Read("a.dwg"), "old");
}

} // namespace
} // namespace Autrel
