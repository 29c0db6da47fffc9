// Project files that earlier versions wrote with NaN or infinity in a rectified image's georeference,
// orientation, control points or measures, or with a georeference the image cannot use: they open with
// that part left out and named, the image and the rest of the project kept; a save then writes none of
// it. The files are the full project's bytes patched by hand where
// the old writer put the numbers.
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "VantorPrjFixtures.h"
#include "VantorProjectFixtures.h"
#include "VantorLibTestValues.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using namespace Testing;
using Fundal::kFailed;
using Fundal::kOk;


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
    const Fundal::T_POINT2D corners[4] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    EXPECT_EQ(rectified->SetTrapezium(corners), kOk);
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
  // The two numbers that fail are set to zero, the rest of the orientation kept.
  double omega = 1, focal = 1, kappa = 0, kappaBuilt = 1;
  first.GetOmega(&omega), first.GetFocalDist(&focal), first.GetKappa(&kappa);
  {
    CmpImageRef hold;
    Rectified(*built.project, built.sourceId, built.firstId, hold)->GetKappa(&kappaBuilt);
  }
  EXPECT_EQ(omega, 0.0);
  EXPECT_EQ(focal, 0.0);
  EXPECT_EQ(kappa, kappaBuilt);
  EXPECT_EQ(omissions[0].fields, kResetOmega | kResetFocalDistance);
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

// A georeference whose residual error an earlier version saved past 1E15 (it judged the errors only for
// being finite) is left out and named as any number past the limit is; the image and the rest of the
// project are kept, an error at the limit stays, and a save writes none of it again.
TEST(ProjectFileLoad, GeoreferenceErrorsPastTheLimitAreLeftOutAndNamed) {
  TPrjTempDir dir;
  TTwoRectified built;
  const std::string path = dir.File("old.vpr");
  ASSERT_EQ(built.project->SaveToFile(path.c_str(), 0), kOk);
  const Bytes saved = ReadBytes(path);
  // The first image's stored record, its four errors from 16.
  const size_t record = FindChunk(saved, "RRoT").offset + PrjFormat::kStdHeaderSize + 12;
  ASSERT_EQ(U32At(saved, record - 8), built.firstId);
  const struct {
    const char* name;
    size_t at;
    double value;
    bool kept;
  } kCases[] = {{"FirstErrorPastTheLimit", record + 16, 3e15, false},
                {"LastErrorAbsurd", record + 40, 1e300, false},
                {"NegativeErrorPastTheLimit", record + 24, -3e15, false},
                {"ErrorAtTheLimit", record + 16, 1e15, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = saved;
    PutF64At(bytes, c.at, c.value);
    WriteBytes(path, bytes);
    PrjPtr loaded = MakeCodecProject();
    ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
    const auto omissions = loaded->TakeLoadOmissions();
    if (c.kept) {
      EXPECT_TRUE(omissions.empty());
    } else {
      ASSERT_EQ(omissions.size(), 1u);
      EXPECT_EQ(omissions[0].srcImageId, built.sourceId);
      EXPECT_EQ(omissions[0].cmpImageId, built.firstId);
      EXPECT_EQ(omissions[0].part, IVantorProjectImp::kOmittedGeoreference);
      EXPECT_EQ(omissions[0].reason, kRotoTransNotFinite);
    }
    const auto expectOpened = [&](IVantorProjectImp& project) {
      CmpImageRef hold;
      EXPECT_EQ(Georeferenced(*Rectified(project, built.sourceId, built.firstId, hold)), c.kept);
      EXPECT_TRUE(Georeferenced(*Rectified(project, built.sourceId, built.secondId, hold)));
      uint32_t count = 0;
      Rectified(project, built.sourceId, built.firstId, hold)->GetGCPointCount(&count);
      EXPECT_EQ(count, 1u);
    };
    expectOpened(*loaded);
    const std::string again = dir.File("again.vpr");
    ASSERT_EQ(loaded->SaveToFile(again.c_str(), 0), kOk);
    PrjPtr reopened = MakeCodecProject();
    ASSERT_EQ(reopened->LoadFromFile(again.c_str(), nullptr), kOk);
    EXPECT_TRUE(reopened->TakeLoadOmissions().empty());
    expectOpened(*reopened);
  }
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

// The offset of the first element's record in the first chunk of a list of a rectified image's records:
// after the chunk's header, the list's 16-byte head and the element's header.
size_t FirstElement(const Bytes& bytes, const char (&tag)[5]) {
  return FindChunk(bytes, tag).offset + PrjFormat::kStdHeaderSize + 16 + PrjFormat::kStdHeaderSize;
}

// An earlier version saved a control point, a known and a computed measure holding NaN or infinity,
// and a finite map that puts the image's corners 6.4e292 m away: each is left out and named, the map as
// a fresh fit of it is refused; nothing of them shows or is saved again.
TEST(ProjectFileLoad, StoredNumbersTheImageCannotUseAreLeftOutAndNamed) {
  TPrjTempDir dir;
  TTwoRectified built;
  const std::string path = dir.File("old.vpr");
  ASSERT_EQ(built.project->SaveToFile(path.c_str(), 0), kOk);
  Bytes bytes = ReadBytes(path);
  // Each record: id, code[64], then its points: photo point, object point (control point); p1, p2,
  // length (measures).
  PutF64At(bytes, FirstElement(bytes, "RGPL") + 4 + 64, std::nan(""));           // the photo point's x
  PutF64At(bytes, FirstElement(bytes, "RKML") + 4 + 64 + 32, std::nan(""));      // the length
  PutF64At(bytes, FirstElement(bytes, "RCML") + 4 + 64 + 8, kInf);                // p1's y
  std::vector<TChunkAt> rotoTrans;
  for (const TChunkAt& chunk : Chunks(bytes))
    if (chunk.tag == PrjFormat::kTagRotoTrans) rotoTrans.push_back(chunk);
  ASSERT_EQ(rotoTrans.size(), 2u);
  // The second image's axis scales (mode 2): the x scale, c0, 1.6e289 m a pixel.
  PutF64At(bytes, rotoTrans[1].offset + PrjFormat::kStdHeaderSize + 12 + 52, 1.6e289);
  WriteBytes(path, bytes);

  PrjPtr loaded = MakeCodecProject();
  ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
  const auto omissions = loaded->TakeLoadOmissions();
  ASSERT_EQ(omissions.size(), 4u);
  const auto omitted = [&](uint32_t part) {
    for (const IVantorProjectImp::TLoadOmission& omission : omissions)
      if (omission.part == part) return omission;
    ADD_FAILURE() << "part " << part << " not named";
    return IVantorProjectImp::TLoadOmission{};
  };
  const struct {
    uint32_t part, cmpId;
    int32_t reason;
    std::string code;
  } kExpected[] = {{IVantorProjectImp::kOmittedControlPoint, built.firstId, kRotoTransBadInput, "R1"},
                   {IVantorProjectImp::kOmittedKnownMeasure, built.firstId, kRotoTransBadInput, "KM"},
                   {IVantorProjectImp::kOmittedComputedMeasure, built.firstId, kRotoTransBadInput, "CM"},
                   {IVantorProjectImp::kOmittedGeoreference, built.secondId, kRotoTransOutOfRange, ""}};
  for (const auto& expected : kExpected) {
    SCOPED_TRACE(expected.part);
    const IVantorProjectImp::TLoadOmission omission = omitted(expected.part);
    EXPECT_EQ(omission.srcImageId, built.sourceId);
    EXPECT_EQ(omission.cmpImageId, expected.cmpId);
    EXPECT_EQ(omission.reason, expected.reason);
    EXPECT_EQ(std::string(omission.code), expected.code);
  }

  const auto expectLeftOut = [&](IVantorProjectImp& project) {
    CmpImageRef firstHold, secondHold;
    IVantorRectifiedImage& first = *Rectified(project, built.sourceId, built.firstId, firstHold);
    IVantorRectifiedImage& second = *Rectified(project, built.sourceId, built.secondId, secondHold);
    uint32_t count = 9;
    first.GetGCPointCount(&count);
    EXPECT_EQ(count, 0u);
    first.GetKnownMeasureCount(&count);
    EXPECT_EQ(count, 0u);
    first.GetComputedMeasureCount(&count);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(Georeferenced(first));
    EXPECT_FALSE(Georeferenced(second));
  };
  expectLeftOut(*loaded);
  // Saved again, the file holds none of it and opens without a note.
  const std::string again = dir.File("again.vpr");
  ASSERT_EQ(loaded->SaveToFile(again.c_str(), 0), kOk);
  PrjPtr reopened = MakeCodecProject();
  ASSERT_EQ(reopened->LoadFromFile(again.c_str(), nullptr), kOk);
  EXPECT_TRUE(reopened->TakeLoadOmissions().empty());
  expectLeftOut(*reopened);
}

// A bilinear map an earlier version fitted at survey coordinates, its separately fitted inverse
// (which the file keeps) 100 px off, or with a term past 1E15 as the inverse of a small object's map far
// from the origin has: world to image now inverts the map itself, and the image opens georeferenced,
// both ways right. A coefficient is judged by where the map puts the image's points, not by its size.
TEST(ProjectFileLoad, AnOldBilinearMapAtSurveyCoordinatesOpensRightBothWays) {
  for (const double inverseConstant : {-5e9 + 100, -3e15}) {
    SCOPED_TRACE(inverseConstant);
    TPrjTempDir dir;
    TTwoRectified built;
    CmpImageRef hold;
    IVantorRectifiedImage& second = *Rectified(*built.project, built.sourceId, built.secondId, hold);
    Pictal::GfxRotoTransStreamableCoeffs coeffs{};
    coeffs.size = sizeof coeffs;
    coeffs.mode = 3;
    // X = 5e5 + 1e-4 x, Y = 5e6 - 1e-4 y: 0.4 m across the corners.
    const double c[16] = {5e5, 1e-4, 0, 0, 5e6, 0, -1e-4, 0, inverseConstant, 1e4, 0, 0, 5e10, 0, -1e4, 0};
    std::copy(std::begin(c), std::end(c), coeffs.coeffs);
    Pictal::IGfxRotoTransImp* made = new Pictal::IGfxRotoTransImp();
    ASSERT_EQ(made->InitFromStreamableCoeffs(&coeffs), kOk);
    ASSERT_EQ(second.SetRotoTrans(made), kOk);
    made->Release();
    const std::string path = dir.File("old.vpr");
    ASSERT_EQ(built.project->SaveToFile(path.c_str(), 0), kOk);
    PrjPtr loaded = MakeCodecProject();
    ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
    EXPECT_TRUE(loaded->TakeLoadOmissions().empty());
    IVantorRectifiedImage& opened = *Rectified(*loaded, built.sourceId, built.secondId, hold);
    Pictal::IGfxRotoTrans* rt = nullptr;
    ASSERT_EQ(opened.GetRotoTrans(&rt), kOk);
    ASSERT_NE(rt, nullptr);
    for (const Fundal::T_POINT2D& corner : {Fundal::T_POINT2D{0, 0}, Fundal::T_POINT2D{4000, 3000}}) {
      Fundal::T_POINT2D world{}, back{};
      EXPECT_EQ(rt->ApplyRotoTrans(&corner, &world), kOk);
      EXPECT_EQ(rt->ApplyRotoTransInv(&world, &back), kOk);
      EXPECT_NEAR(back.x, corner.x, 1e-4);
      EXPECT_NEAR(back.y, corner.y, 1e-4);
    }
    rt->Release();
  }
}

}  // namespace
}  // namespace VantorLib
