#include "Stripel/IHatchHandlerACADCompImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Stripel/HatchPatternDef.h"
#include "Stripel/TPatFileReader.h"
#include "StripelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Stripel {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using testing::TPatRegistry;
using testing::TTempDir;

const std::string kSamplePath = std::string(ORTIVEX_TEST_DATA) + "/sample.pat";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Loads `count` definitions from `first` on and frees them at scope end.
struct TLoad {
  TLoad(TPatRegistry& r, const std::string& path, uint32_t first = 0, uint32_t count = 200)
      : registry(r), defs(count, nullptr) {
    rc = r.Handler()->LoadFromFile(path.c_str(), first, count, defs.data());
  }
  ~TLoad() {
    for (HatchDefinitionHdr* def : defs) registry.Registry()->FreeHatchDef(def);
  }
  uint32_t Loaded() const {
    uint32_t n = 0;
    while (n < defs.size() && defs[n] != nullptr) ++n;
    return n;
  }

  TPatRegistry& registry;
  std::vector<HatchDefinitionHdr*> defs;
  int32_t rc;
};

const HatchPatLine& Family(const HatchDefinitionHdr* def, uint32_t j) { return PatLines(def)[j]; }

// A family's fields as read: angle (radians), spacing, shift, dash count, pattern length.
void ExpectFamily(const HatchPatLine& line, double angle, double spacing, double shift, uint32_t dashes,
                  double length) {
  EXPECT_DOUBLE_EQ(line.angle, angle);
  EXPECT_EQ(line.spacing, spacing);
  EXPECT_EQ(line.shift, shift);
  EXPECT_EQ(line.dashCount, dashes);
  EXPECT_EQ(line.patternLength, length);
}

TEST(IHatchHandlerACADCompGetInfo, AnswersGUIDNameLengthNameAndVersion) {
  Fundal::TOwnedPtr<IHatchHandlerACADCompImp> handler(new IHatchHandlerACADCompImp);
  Fundal::GUID guid{};
  ASSERT_EQ(handler->GetInfo(kHatchInfoGUID, &guid), kOk);
  EXPECT_EQ(guid,
            (Fundal::GUID{0xD13F2C04u, 0xF590u, 0x4C31u, {0xA5, 0x6C, 0xF4, 0x4D, 0xB3, 0xC0, 0x2C, 0x19}}));
  uint32_t length = 0;
  ASSERT_EQ(handler->GetInfo(kHatchInfoNameLength, &length), kOk);
  std::string name(length + 1, '?');
  ASSERT_EQ(handler->GetInfo(kHatchInfoName, name.data()), kOk);
  EXPECT_EQ(name, std::string("Quenel Vector Hatcher") + '\0');
  uint32_t version = 0;
  ASSERT_EQ(handler->GetInfo(kHatchInfoVersion, &version), kOk);
  EXPECT_EQ(version, 0x10000u);
  EXPECT_EQ(handler->GetInfo(4, &version), kInvalidArg);
  EXPECT_EQ(handler->GetInfo(kHatchInfoGUID, nullptr), kInvalidArg);
  EXPECT_EQ(handler->SetInfo(kHatchInfoGUID, &guid), kInvalidArg);
  EXPECT_EQ(handler->GetOption(0, nullptr), kNotImplemented);
  EXPECT_EQ(handler->SaveToFile("x.pat", nullptr, 0), kNotImplemented);
}

TEST(IHatchHandlerACADCompLoadFromFile, ReadsTheHandWrittenSample) {
  TPatRegistry r;
  TLoad load(r, kSamplePath);
  EXPECT_EQ(load.rc, kNo); // three definitions for room of 200
  ASSERT_EQ(load.Loaded(), 3u);

  const HatchDefinitionHdr* brick = load.defs[0];
  EXPECT_STREQ(brick->name, "BRICK");
  EXPECT_STREQ(brick->description, "");
  EXPECT_STREQ(brick->file, kSamplePath.c_str());
  EXPECT_EQ(brick->indexInFile, 0u);
  EXPECT_EQ(brick->previewScale, 0.0);
  EXPECT_EQ(PatTail(brick)->capacity, 8u);
  ASSERT_EQ(PatTail(brick)->lineCount, 2u);
  ExpectFamily(Family(brick, 0), 0.0, 0.25, 0.0, 0, 0.0);
  ExpectFamily(Family(brick, 1), std::numbers::pi / 2, 0.25, 0.25, 2, 0.5);

  const HatchDefinitionHdr* ansi = load.defs[1];
  EXPECT_STREQ(ansi->name, "ANSI31");
  EXPECT_STREQ(ansi->description, "ANSI Iron, Brick, Stone masonry");
  EXPECT_EQ(ansi->indexInFile, 1u);
  ASSERT_EQ(PatTail(ansi)->lineCount, 1u);
  ExpectFamily(Family(ansi, 0), std::numbers::pi / 4, 0.125, 0.0, 0, 0.0);

  const HatchDefinitionHdr* dots = load.defs[2];
  EXPECT_STREQ(dots->description, "Dashes and dots");
  EXPECT_EQ(dots->previewScale, 2.5);
  const HatchPatLine& dashed = Family(dots, 0);
  ASSERT_EQ(dashed.dashCount, 4u);
  EXPECT_EQ(dashed.patternLength, 1.0);
  const double fractions[4][2] = {{0, 0.5}, {0.5, 0.75}, {0.75, 0.75}, {0.75, 1.0}};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dashed.dashes[i].start, fractions[i][0]);
    EXPECT_EQ(dashed.dashes[i].end, fractions[i][1]);
  }
  EXPECT_EQ(load.defs[3], nullptr);
}

TEST(IHatchHandlerACADCompLoadFromFile, FirstAndCountSelectTheDefinitions) {
  TPatRegistry r;
  {
    TLoad load(r, kSamplePath, 1, 1); // exactly the second one
    EXPECT_EQ(load.rc, kOk);
    ASSERT_EQ(load.Loaded(), 1u);
    EXPECT_STREQ(load.defs[0]->name, "ANSI31");
    EXPECT_EQ(load.defs[0]->indexInFile, 1u);
  }
  {
    TLoad load(r, kSamplePath, 0, 2); // reading stops at the third header
    EXPECT_EQ(load.rc, kOk);
    EXPECT_EQ(load.Loaded(), 2u);
  }
  {
    TLoad load(r, kSamplePath, 2, 5);
    EXPECT_EQ(load.rc, kNo);
    ASSERT_EQ(load.Loaded(), 1u);
    EXPECT_STREQ(load.defs[0]->name, "DOTS");
  }
}

TEST(IHatchHandlerACADCompLoadFromFile, GrowsByDoublingAndKeepsSixDashes) {
  TPatRegistry r;
  TTempDir dir;
  std::string text = "*MANY\n";
  for (int j = 0; j < 9; ++j) text += std::to_string(j * 10) + ",0,0,0,1\n";
  text += "*LONG\n0,0,0,0,1,1,-1,2,-2,3,-3,4\n";
  TLoad load(r, dir.Write("many.pat", text));
  ASSERT_EQ(load.Loaded(), 2u);
  EXPECT_EQ(PatTail(load.defs[0])->capacity, 16u);
  EXPECT_EQ(load.defs[0]->size, sizeof(HatchDefinitionHdr) + HatchPatExtraSize(16));
  ASSERT_EQ(PatTail(load.defs[0])->lineCount, 9u);
  for (uint32_t j = 0; j < 9; ++j)
    EXPECT_DOUBLE_EQ(Family(load.defs[0], j).angle, j * 10 * std::numbers::pi / 180);
  const HatchPatLine& longest = Family(load.defs[1], 0);
  EXPECT_EQ(longest.dashCount, 6u);
  EXPECT_EQ(longest.dashes[5].length, -3.0);
  EXPECT_EQ(longest.patternLength, 12.0);
  EXPECT_EQ(longest.dashes[5].end, 1.0);
}

TEST(IHatchHandlerACADCompLoadFromFile, BadFilesAnswerTheirCodes) {
  struct Case {
    const char* name;
    std::string text;
    int32_t load;
    int32_t info;
  };
  const Case cases[] = {
      {"DataBeforeHeader", "0,0,0,0,1\n*A\n0,0,0,0,1\n", kFailed, kFailed},
      {"FourFields", "*A\n0,0,0,0\n", kFailed, kOk},
      {"NoComma", "*A\nBRICK\n", kFailed, kOk},
      {"NotANumber", "*A\n0,0,0,0,x\n", kFailed, kOk},
      {"NumberWithTail", "*A\n0,0,0,0,1.5x\n", kFailed, kOk},
      {"LineOver511Bytes", "*A\n0,0,0,0,1" + std::string(600, ' ') + "\n", kFailed, kFailed},
      {"SecondDefinitionBad", "*A\n0,0,0,0,1\n*B\n0,0\n", kFailed, kOk},
      {"NoHeaderAtAll", "; only a comment\n", kNo, kFailed},
      {"Empty", "", kNo, kFailed},
      {"Line511BytesFits", "*A\n0,0,0,0,1" + std::string(511 - 9, ' ') + "\n", kNo, kOk},
      {"CRLFLines", "*A, d\r\n0,0,0,0,1\r\n", kNo, kOk},
  };
  TPatRegistry r;
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(std::string(c.name) + ".pat", c.text);
    TLoad load(r, path, 0, 4);
    EXPECT_EQ(load.rc, c.load) << Fundal::ResultName(load.rc);
    if (load.rc == kFailed) {
      EXPECT_EQ(load.Loaded(), 0u);
    }
    uint32_t count = 99;
    EXPECT_EQ(r.Handler()->GetFileInfo(path.c_str(), &count), c.info);
    if (c.info != kOk) {
      EXPECT_EQ(count, 0u);
    }
  }
}

TEST(IHatchHandlerACADCompGetFileInfo, CountsTheHeaders) {
  TPatRegistry r;
  uint32_t count = 0;
  EXPECT_EQ(r.Handler()->GetFileInfo(kSamplePath.c_str(), &count), kOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(r.Handler()->GetFileInfo("/nonexistent/x.pat", &count), kFailed);
  EXPECT_EQ(r.Handler()->GetFileInfo(nullptr, &count), kInvalidArg);
  EXPECT_EQ(r.Handler()->GetFileInfo(kSamplePath.c_str(), nullptr), kInvalidArg);
}

TEST(IHatchHandlerACADCompLoadFromFile, RefusesBadArgumentsAndAnUnregisteredHandler) {
  TPatRegistry r;
  HatchDefinitionHdr* defs[2] = {};
  EXPECT_EQ(r.Handler()->LoadFromFile(nullptr, 0, 2, defs), kInvalidArg);
  EXPECT_EQ(r.Handler()->LoadFromFile(kSamplePath.c_str(), 0, 0, defs), kInvalidArg);
  EXPECT_EQ(r.Handler()->LoadFromFile(kSamplePath.c_str(), 0, 2, nullptr), kInvalidArg);
  EXPECT_EQ(r.Handler()->LoadFromFile("/nonexistent/x.pat", 0, 2, defs), kFailed);
  Fundal::TOwnedPtr<IHatchHandlerACADCompImp> alone(new IHatchHandlerACADCompImp);
  EXPECT_EQ(alone->LoadFromFile(kSamplePath.c_str(), 0, 2, defs), kFailed);
}

TEST(IHatchHandlerACADCompLoadFromFile, EveryTruncationIsReadOrRefused) {
  const std::string sample = ReadFile(kSamplePath);
  TPatRegistry r;
  TTempDir dir;
  for (std::size_t n = 0; n <= sample.size(); ++n) {
    SCOPED_TRACE(n);
    TLoad load(r, dir.Write("cut.pat", sample.substr(0, n)), 0, 4);
    EXPECT_TRUE(load.rc == kOk || load.rc == kNo || load.rc == kFailed) << load.rc;
  }
}

TEST(IHatchHandlerACADCompLoadFromFile, AFailedAllocationFreesEverythingMade) {
  TPatRegistry r;
  TTempDir dir;
  // Two definitions, the first growing past its first room, so the load allocates, grows and frees.
  std::string text = "*A\n";
  for (int j = 0; j < 9; ++j) text += "0,0,0,0,1\n";
  text += "*B\n0,0,0,0,1\n";
  const std::string path = dir.Write("grow.pat", text);
  int failures = 0;
  for (uint32_t n = 1; n < 50; ++n) {
    SCOPED_TRACE(n);
    Fundal::FailNthAllocation(n);
    TLoad load(r, path, 0, 4);
    Fundal::FailNthAllocation(0);
    if (load.rc == kNo) break; // the n-th allocation came after the last one of the load
    ++failures;
    EXPECT_EQ(load.rc, kOutOfMemory);
    EXPECT_EQ(load.Loaded(), 0u);
    for (HatchDefinitionHdr* def : load.defs) EXPECT_EQ(def, nullptr);
  }
  EXPECT_GE(failures, 4); // stream, first definition, its growth, second definition
}

// Each single allocation that fails, through operator new or the guarded helpers, answers kOutOfMemory
// with nothing thrown or leaked. Long fields and descriptions, so the strings of the reader need the
// heap: the row splitter answers no fields when memory runs out, which used to read as a bad line
// (kFailed).
TEST(IHatchHandlerACADCompLoadFromFile, NoExceptionLeavesWhenMemoryRunsOut) {
  TPatRegistry r;
  TTempDir dir;
  const std::string path =
      dir.Write("long.pat",
                ReadFile(kSamplePath) + "*LONGNAME, a description long enough for the heap\n"
                "0.000000000000000, 0.000000000000000, 0.0000000000000, 0, 1.0000000000000000\n");
  for (const auto& [file, count] : {std::pair{path, 4u}, std::pair{kSamplePath, 3u}}) {
    SCOPED_TRACE(file);
    Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] {
      HatchDefinitionHdr* defs[4] = {};
      const int32_t rc = r.Handler()->LoadFromFile(file.c_str(), 0, count, defs);
      for (HatchDefinitionHdr* def : defs) r.Registry()->FreeHatchDef(def);
      return rc;
    });
    Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFails([&] {
      uint32_t found = 0;
      return r.Handler()->GetFileInfo(file.c_str(), &found);
    });
  }
}

TEST(ParsePatNumber, WholeFieldsOnly) {
  struct Case {
    const char* field;
    bool ok;
    double value;
  };
  const Case cases[] = {{".5", true, 0.5},      {"-.25", true, -0.25}, {"+.5", true, 0.5},
                        {"+3", true, 3.0},      {"1e-3", true, 0.001}, {"-0", true, -0.0},
                        {"0.125", true, 0.125}, {"", false, 0},        {"+", false, 0},
                        {"+-1", false, 0},      {"-+1", false, 0},     {"1.5x", false, 0},
                        {"1,5", false, 0},      {"inf", false, 0},     {"nan", false, 0},
                        {"1e999", false, 0},    {" 1", false, 0},      {"0x10", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    double value = 42.0;
    EXPECT_EQ(ParsePatNumber(c.field, &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 42.0);
  }
}

} // namespace
} // namespace Stripel
