// The progress report of the vector exports, in each format: the share taken in, then the report
// before the writing; a stop at either leaves no file and an old file of the name as it was.
#include "Fundal/ResultCodes.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "VantorLibFixtures.h"
#include "Vcl/tests/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kNo;
using Fundal::kOk;
using Testing::VectorsPtr;

constexpr uint32_t kLines = 2500;

struct TFormat {
  const char* name;
  uint32_t format;
  char version[5];
};
const TFormat kFormats[] = {{"ArcPlus", kExportArcPlus, "    "},
                            {"DxfR14", kExportDXF, "R14_"},
                            {"DwgR2000", kExportDWG, "R2K_"}};

// Every report, and the one (counted from 1) that answers stop; 0 never stops.
struct TReports {
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  std::size_t stopAt = 0;

  static int32_t Report(uint32_t done, uint32_t total, void* user) {
    auto& self = *static_cast<TReports*>(user);
    self.seen.emplace_back(done, total);
    return self.seen.size() == self.stopAt ? 0 : 1;
  }
};

VectorsPtr MakeLines(uint32_t count) {
  VectorsPtr vectors = Testing::MakeVectors();
  for (uint32_t i = 0; i < count; ++i)
    Testing::AddWorldVector(*vectors, kVectorLine, {{double(i), 0}, {double(i), 1}});
  return vectors;
}

int32_t ExportWith(IVantorVectors& vectors, const TFormat& format, const std::string& file, TReports& reports) {
  VantorVectorsExportParms parms{};
  parms.size = sizeof parms;
  parms.format = format.format;
  parms.version = FourCharCode(format.version);
  std::snprintf(parms.fileName, sizeof parms.fileName, "%s", file.c_str());
  parms.pageScaleX = parms.pageScaleY = 1.0;
  parms.progress = &TReports::Report;
  parms.progressUser = &reports;
  return vectors.ExportToFile(&parms);
}

TEST(IVantorVectorsExportToFile, ReportsTheShareTakenInThenOnceBeforeWriting) {
  const VectorsPtr vectors = MakeLines(kLines);
  for (const TFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    OrtivexTest::TTempFolder folder;
    TReports reports;
    ASSERT_EQ(ExportWith(*vectors, format, folder.File("out"), reports), kOk);
    EXPECT_TRUE(std::filesystem::exists(folder.File("out")));
    // A report whenever the whole percentage grows: 1 % is 25 lines, so each of 1 to 100 %, and the
    // last one again before the writing.
    ASSERT_EQ(reports.seen.size(), 101u);
    for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(reports.seen[i], std::make_pair(uint32_t(25 * (i + 1)), kLines));
    EXPECT_EQ(reports.seen.back(), std::make_pair(kLines, kLines));
  }
}

TEST(IVantorVectorsExportToFile, AReportOnAtLeastEveryThousandVectors) {
  const VectorsPtr vectors = MakeLines(250000);
  OrtivexTest::TTempFolder folder;
  TReports reports;
  ASSERT_EQ(ExportWith(*vectors, kFormats[1], folder.File("out.dxf"), reports), kOk);
  uint32_t last = 0;
  for (const auto& [done, total] : reports.seen) {
    EXPECT_LE(done - last, kExportProgressEvery);
    last = done;
  }
  EXPECT_EQ(last, 250000u);
}

// A stop while the vectors are taken in, or at the report before the writing: kNo, no new file, and
// an old file of the name keeps its bytes.
TEST(IVantorVectorsExportToFile, AStopWritesNothingAndKeepsTheOldFile) {
  const VectorsPtr vectors = MakeLines(kLines);
  for (const TFormat& format : kFormats)
    for (const std::size_t stopAt : {std::size_t{1}, std::size_t{50}, std::size_t{101}})
      for (const bool oldFile : {false, true}) {
        SCOPED_TRACE(std::string(format.name) + " stopped at report " + std::to_string(stopAt) +
                     (oldFile ? " over an old file" : ""));
        OrtivexTest::TTempFolder folder;
        const std::string file = folder.File("out");
        if (oldFile) OrtivexTest::WriteBytes(file, "the old drawing");
        TReports reports;
        reports.stopAt = stopAt;
        EXPECT_EQ(ExportWith(*vectors, format, file, reports), kNo);
        EXPECT_EQ(reports.seen.size(), stopAt) << "no report after the stop";
        if (oldFile) {
          EXPECT_EQ(OrtivexTest::ReadBytes(file), "the old drawing");
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
          left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, oldFile ? std::vector<std::string>{"out"} : std::vector<std::string>{});
      }
}

// (An Arc+ export of a collection that never held a vector is refused before it begins.)
TEST(IVantorVectorsExportToFile, AnEmptyCollectionReportsOnlyBeforeWriting) {
  const VectorsPtr vectors = Testing::MakeVectors();
  for (const TFormat& format : {kFormats[1], kFormats[2]}) {
    SCOPED_TRACE(format.name);
    OrtivexTest::TTempFolder folder;
    TReports reports;
    EXPECT_EQ(ExportWith(*vectors, format, folder.File("out"), reports), kOk);
    EXPECT_EQ(reports.seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
  }
}

} // namespace
} // namespace VantorLib
