// Project files that earlier versions wrote with NaN or infinity in a rectified image's georeference
// or orientation: they open with that part left out and named, the image and the rest of the project
// kept; a save then writes none of it. The files are the full project's bytes patched by hand where
// the old writer put the numbers.
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorPrjFixtures.h"
#include "VantorProjectFixtures.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace VantorLib {
namespace {

using namespace Testing;
using Fundal::kFailed;
using Fundal::kOk;

constexpr double kInf = std::numeric_limits<double>::infinity();

void PutF64At(Bytes& bytes, size_t offset, double value) {
  ASSERT_LE(offset + 8, bytes.size());
  uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) bytes[offset + i] = uint8_t(bits >> (8 * i));
}

// The full project, and a second rectified image of its first source with a sound georeference.
struct TTwoRectified {
  PrjPtr project = MakeFullProject();
  uint32_t sourceId = 0, firstId = 0, secondId = 0;

  TTwoRectified() {
    SrcImageRef source = SourceAt(*project, 0);
    source->GetID(&sourceId);
    CmpImageRef first;
    IVantorCmpImage* held = nullptr;
    EXPECT_EQ(source->GetComputedImage(0, &held), kOk);
    first = CmpImageRef::Adopt(held);
    first->GetID(&firstId);
    secondId = AddComputed(*source, kCmpKindRectified, "second.tif");
    CmpImageRef second = ComputedByID(*source, secondId);
    auto* rectified = dynamic_cast<IVantorRectifiedImage*>(second.get());
    EXPECT_EQ(rectified->CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr), kOk);
  }
};

// The offset of the rectified part of the first rectified image's element ("CImg" after its size
// and version words), found by its size word.
size_t FirstRectPart(const Bytes& bytes) {
  for (size_t i = 8; i + 4 <= bytes.size(); ++i) {
    if (U32At(bytes, i) == PrjFormat::kTagCmpImage &&
        U32At(bytes, i - 8) == PrjFormat::kCmpCommonSize + PrjFormat::kRectPartSize)
      return i + 4 + PrjFormat::kCmpCommonSize;
  }
  ADD_FAILURE() << "no rectified image";
  return 0;
}

IVantorRectifiedImage* Rectified(IVantorProjectImp& project, uint32_t srcId, uint32_t cmpId,
                                 CmpImageRef& hold) {
  IVantorCmpImage* image = nullptr;
  EXPECT_EQ(project.GetCmpImageByID(srcId, cmpId, &image), kOk);
  hold = CmpImageRef::Adopt(image);
  return dynamic_cast<IVantorRectifiedImage*>(image);
}

bool Georeferenced(IVantorRectifiedImage& image) {
  Pictal::IGfxRotoTrans* rt = nullptr;
  image.GetRotoTrans(&rt);
  if (rt != nullptr) rt->Release();
  return rt != nullptr;
}

TEST(ProjectFileLoad, NonFiniteGeoreferenceIsLeftOutAndNamed) {
  TPrjTempDir dir;
  TTwoRectified built;
  const std::string path = dir.File("old.vpr");
  ASSERT_EQ(built.project->SaveToFile(path.c_str(), 0), kOk);
  Bytes bytes = ReadBytes(path);
  // The first roto-translation chunk is the first image's: errors at 16, coefficients at 52 of its
  // stored record, which follows the two identifiers and the size word.
  const TChunkAt chunk = FindChunk(bytes, "RRoT");
  const size_t record = chunk.offset + PrjFormat::kStdHeaderSize + 12;
  ASSERT_EQ(U32At(bytes, chunk.offset + PrjFormat::kStdHeaderSize + 4), built.firstId);
  PutF64At(bytes, record + 16, std::nan(""));
  PutF64At(bytes, record + 52, kInf);
  const size_t part = FirstRectPart(bytes);
  PutF64At(bytes, part, std::nan(""));  // omega
  PutF64At(bytes, part + 24, -kInf);    // focal distance
  WriteBytes(path, bytes);

  PrjPtr loaded = MakeCodecProject();
  ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
  const auto omissions = loaded->TakeLoadOmissions();
  ASSERT_EQ(omissions.size(), 2u);
  EXPECT_EQ(omissions[0].srcImageId, built.sourceId);
  EXPECT_EQ(omissions[0].cmpImageId, built.firstId);
  EXPECT_EQ(omissions[0].part, IVantorProjectImp::kOmittedOrientation);
  EXPECT_EQ(omissions[1].cmpImageId, built.firstId);
  EXPECT_EQ(omissions[1].part, IVantorProjectImp::kOmittedGeoreference);
  EXPECT_EQ(omissions[1].reason, kRotoTransNotFinite);
  EXPECT_TRUE(loaded->TakeLoadOmissions().empty());

  CmpImageRef firstHold, secondHold;
  IVantorRectifiedImage& first = *Rectified(*loaded, built.sourceId, built.firstId, firstHold);
  IVantorRectifiedImage& second = *Rectified(*loaded, built.sourceId, built.secondId, secondHold);
  EXPECT_FALSE(Georeferenced(first));
  EXPECT_TRUE(Georeferenced(second));
  double omega = 1, focal = 1, kappa = 0;
  first.GetOmega(&omega), first.GetFocalDist(&focal), first.GetKappa(&kappa);
  EXPECT_EQ(omega, 0.0);
  EXPECT_EQ(focal, 0.0);
  EXPECT_EQ(kappa, 0.0);
  // The rest of the image and of the project is kept.
  uint32_t count = 0;
  first.GetKnownMeasureCount(&count);
  EXPECT_EQ(count, 1u);
  first.GetGCPointCount(&count);
  EXPECT_EQ(count, 1u);
  loaded->GetSourceImageCount(&count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(loaded->GetCmpImageCount(built.sourceId, &count), kOk);
  EXPECT_EQ(count, 3u);

  // Saved again, the file holds only what can be used, and opens without a note.
  const std::string again = dir.File("again.vpr");
  ASSERT_EQ(loaded->SaveToFile(again.c_str(), 0), kOk);
  PrjPtr reopened = MakeCodecProject();
  ASSERT_EQ(reopened->LoadFromFile(again.c_str(), nullptr), kOk);
  EXPECT_TRUE(reopened->TakeLoadOmissions().empty());
  CmpImageRef hold;
  EXPECT_FALSE(Georeferenced(*Rectified(*reopened, built.sourceId, built.firstId, hold)));
  EXPECT_TRUE(Georeferenced(*Rectified(*reopened, built.sourceId, built.secondId, hold)));
}

// A scale of 0 stored by the old writer (a known length of 1e-320) maps nothing back.
TEST(ProjectFileLoad, ZeroScaleGeoreferenceIsLeftOutAndNamed) {
  TPrjTempDir dir;
  TTwoRectified built;
  const std::string path = dir.File("old.vpr");
  ASSERT_EQ(built.project->SaveToFile(path.c_str(), 0), kOk);
  Bytes bytes = ReadBytes(path);
  std::vector<TChunkAt> rotoTrans;
  for (const TChunkAt& chunk : Chunks(bytes))
    if (chunk.tag == PrjFormat::kTagRotoTrans) rotoTrans.push_back(chunk);
  ASSERT_EQ(rotoTrans.size(), 2u);
  // The second image's map has axis scales (mode 2): c0 and c1.
  const size_t record = rotoTrans[1].offset + PrjFormat::kStdHeaderSize + 12;
  PutF64At(bytes, record + 52, 0.0);
  WriteBytes(path, bytes);
  PrjPtr loaded = MakeCodecProject();
  ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
  const auto omissions = loaded->TakeLoadOmissions();
  ASSERT_EQ(omissions.size(), 1u);
  EXPECT_EQ(omissions[0].cmpImageId, built.secondId);
  EXPECT_EQ(omissions[0].reason, kRotoTransScaleNotNormal);
  CmpImageRef hold;
  EXPECT_TRUE(Georeferenced(*Rectified(*loaded, built.sourceId, built.firstId, hold)));
  EXPECT_FALSE(Georeferenced(*Rectified(*loaded, built.sourceId, built.secondId, hold)));
}

// A known length that is not finite, as an old file may hold it, is named by the scaling.
TEST(ProjectFileLoad, LoadedNonFiniteKnownLengthIsRefusedByTheScaling) {
  TPrjTempDir dir;
  TTwoRectified built;
  const std::string path = dir.File("old.vpr");
  ASSERT_EQ(built.project->SaveToFile(path.c_str(), 0), kOk);
  Bytes bytes = ReadBytes(path);
  // The known measure's element after the list's 16-byte head: its header, id, code[64], p1, p2,
  // length, flags.
  const TChunkAt list = FindChunk(bytes, "RKML");
  const size_t body = list.offset + PrjFormat::kStdHeaderSize + 16 + PrjFormat::kStdHeaderSize;
  PutF64At(bytes, body + 4 + 64 + 32, std::nan(""));
  PutU32At(bytes, body + 4 + 64 + 40, 0);  // used in computations
  WriteBytes(path, bytes);
  PrjPtr loaded = MakeCodecProject();
  ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
  CmpImageRef hold;
  IVantorRectifiedImage& first = *Rectified(*loaded, built.sourceId, built.firstId, hold);
  EXPECT_EQ(first.CalcRotoTrans(kRotoTransScaleByMeasures, nullptr), kFailed);
  EXPECT_EQ(dynamic_cast<IVantorRectifiedImageImp&>(first).RotoTransFault(), kRotoTransBadInput);
  EXPECT_FALSE(Georeferenced(first));
}

}  // namespace
}  // namespace VantorLib
