// The verdict a rectification by control points keeps with its image: its record in the project file
// (round trips at every limit, the bytes against the layout, older and corrupt files with their codes, a
// failing allocation), and what of its ground a change of the photo's points or camera data drops.
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorCameraJudge.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjVerdict.h"
#include "VantorLib/VantorRectificationVerdict.h"
#include "VantorPrjFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace VantorLib::Testing {
namespace {

using namespace Fundal;

// The ids the tests rely on in the fixture's project: source image 1 holds the rectified image 1
// and the mosaic 2. The row that points a verdict at kMosaicId needs 2 to be a computed image that
// is there but is of another kind.
constexpr uint32_t kSrcId = 1, kRectId = 1, kMosaicId = 2;

// The rectified image's object, held while the holder lives.
struct TRectifiedHeld {
  // Owns one reference to the computed image, so the pointer operator-> returns is borrowed and
  // must not outlive this holder. In a chained call a temporary holder lasts to the end of the
  // full expression.
  TRefPtr<IVantorCmpImage> held;
  IVantorRectifiedImageImp* operator->() const {
    auto* rectified = dynamic_cast<IVantorRectifiedImageImp*>(held.get());
    EXPECT_NE(rectified, nullptr);
    return rectified;
  }
};

// Goes from the project to the source image by id, then from that to the computed image. Adopt
// takes over the reference each getter hands out; the source's is dropped on return, and the
// computed image's goes to the caller.
TRectifiedHeld RectifiedOf(IVantorProjectImp& project, uint32_t srcId = kSrcId, uint32_t cmpId = kRectId) {
  IVantorSrcImage* source = nullptr;
  EXPECT_EQ(project.GetSourceImageByID(srcId, &source), kOk);
  const auto heldSource = TRefPtr<IVantorSrcImage>::Adopt(source);
  IVantorCmpImage* computed = nullptr;
  EXPECT_EQ(heldSource->GetComputedImageByID(cmpId, &computed), kOk);
  return {TRefPtr<IVantorCmpImage>::Adopt(computed)};
}

// A verdict of `count` points whose numbers run to the ends of what a verdict holds.
TRectificationVerdict VerdictWithPoints(uint32_t count) {
  TRectificationVerdict verdict;
  verdict.flags = kVerdictFocalGiven;
  // 4.9e-324 is the smallest positive double, a denormal, and kappa below is a negative zero. Both
  // would be lost by a path that rounds or normalizes numbers, which the bytewise comparison in
  // ExpectSameVerdict would show.
  verdict.regionOffPerPx = 0.0123, verdict.noisePx = 1.75, verdict.regionOff = 0.0212, verdict.focalApart = 4.9e-324;
  verdict.omega = -1.5, verdict.fi = 3.1, verdict.kappa = -0.0, verdict.focalDist = 0.0351;
  verdict.opticalAxis = {5999.5, 4499.5};
  // A negative value is legal here and must survive the round trip, unlike regionOff, where -0.5
  // makes the loader leave the verdict out.
  verdict.infoFocalDist = -1;
  for (uint32_t k = 0; k < count; ++k) {
    TRectificationVerdictPoint& point = verdict.points.emplace_back();
    // Ids count down from 0xFFFFFFF0, so the second point has 0xFFFFFFEF. They use the top of the
    // 32-bit range without reaching 0xFFFFFFFF, which AddGCPoint takes as a request for the next
    // free id.
    point.id = 0xFFFFFFF0u - k;
    // The first code is the longest that fits: 63 bytes and a terminating zero fill the 64-byte
    // field. The others carry a two-byte UTF-8 letter, so K\xC3\xB6ln-1 takes seven bytes for six
    // characters.
    const std::string code = k == 0 ? std::string(63, 'C') : "K\xC3\xB6ln-" + std::to_string(k);
    // Copies the characters without a terminator; the zero after them has to come from the
    // value-initialized point that emplace_back made.
    std::memcpy(point.code, code.data(), code.size());
    // For k = 0 the y is -1e-3 * 0, a negative zero, so the first point tests the sign bit as
    // well. The second point is (0.5, -0.001), which the layout test looks for in the file.
    point.photoPt = {k * 0.5, -1e-3 * k};
    point.objPt = {5e5 + k, 5e6 - k, k % 2 == 0 ? 1e15 : -1e15};
  }
  return verdict;
}

// Compares coordinates and figures by their bytes, since == would take -0 for 0. Codes are
// compared as C strings, so bytes after the terminator don't count.
void ExpectSameVerdict(const TRectificationVerdict& read, const TRectificationVerdict& kept) {
  EXPECT_EQ(read.flags, kept.flags);
  const double readNumbers[] = {read.regionOffPerPx, read.noisePx, read.regionOff, read.focalApart, read.omega,
                                read.fi, read.kappa, read.focalDist, read.opticalAxis.x, read.opticalAxis.y,
                                read.infoFocalDist};
  const double keptNumbers[] = {kept.regionOffPerPx, kept.noisePx, kept.regionOff, kept.focalApart, kept.omega,
                                kept.fi, kept.kappa, kept.focalDist, kept.opticalAxis.x, kept.opticalAxis.y,
                                kept.infoFocalDist};
  EXPECT_EQ(std::memcmp(readNumbers, keptNumbers, sizeof readNumbers), 0);  // bit for bit, -0 and denormals too
  // Has to stop here on a mismatch: the loop runs over the kept points and would index past the
  // end of a shorter list.
  ASSERT_EQ(read.points.size(), kept.points.size());
  for (size_t k = 0; k < kept.points.size(); ++k) {
    const TRectificationVerdictPoint &a = read.points[k], &b = kept.points[k];
    EXPECT_EQ(a.id, b.id);
    EXPECT_STREQ(a.code, b.code);
    EXPECT_EQ(std::memcmp(&a.photoPt, &b.photoPt, sizeof a.photoPt), 0);
    EXPECT_EQ(std::memcmp(&a.objPt, &b.objPt, sizeof a.objPt), 0);
  }
}

// The full project with `verdict` kept with its rectified image.
PrjPtr ProjectKeeping(const TRectificationVerdict& verdict) {
  PrjPtr project = MakeFullProject();
  EXPECT_EQ(RectifiedOf(*project)->KeepRectificationVerdict(&verdict), kOk);
  return project;
}

// Saves under one fixed name, so a second call with the same folder overwrites the first file.
// Callers compare the returned bytes, not the files.
Bytes SavedBytes(IVantorProjectImp& project, TPrjTempDir& dir) {
  const std::string path = dir.File("saved.vpr");
  EXPECT_EQ(project.SaveToFile(path.c_str(), 0), kOk);
  return ReadBytes(path);
}

// With no `code` the load must succeed. With one, the answer goes to the caller unjudged and the
// project is returned even after a failed load, so the caller checks the code before looking
// inside.
PrjPtr LoadedFrom(const Bytes& bytes, TPrjTempDir& dir, int32_t* code = nullptr) {
  const std::string path = dir.File("loaded.vpr");
  WriteBytes(path, bytes);
  PrjPtr project = MakeCodecProject();
  const int32_t answer = project->LoadFromFile(path.c_str(), nullptr);
  if (code != nullptr) *code = answer;
  else EXPECT_EQ(answer, kOk) << ResultName(answer);
  return project;
}

TEST(ProjectFileVerdict, AKeptVerdictReadsBackAsItWasAtEveryLimit) {
  // Sets the flag alone and leaves the other members at the type's defaults, which must pass the
  // loader's range checks and read back unchanged too.
  TRectificationVerdict noFigure;
  noFigure.flags = kVerdictNoFigure;
  const struct {
    const char* name;
    TRectificationVerdict verdict;
  } rows[] = {{"no points", VerdictWithPoints(0)},
              {"one point", VerdictWithPoints(1)},
              {"six points", VerdictWithPoints(6)},
              {"as many points as a photo holds", VerdictWithPoints(PrjFormat::kMaxPoints)},
              {"no figure, judged again", noFigure}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TPrjTempDir dir;
    // The project that kept the verdict is a temporary and is gone after this statement, so
    // whatever is read below came through the file's bytes.
    const Bytes first = SavedBytes(*ProjectKeeping(row.verdict), dir);
    PrjPtr loaded = LoadedFrom(first, dir);
    EXPECT_FALSE(loaded->CheckModified() == kOk);  // read as it was, nothing changed
    // The holder is released at the end of this line while `read` is used further on, so `loaded`
    // has to stay alive: the verdict hangs on the project's own record of the image.
    const TRectificationVerdict* read = RectifiedOf(*loaded)->RectificationVerdict();
    ASSERT_NE(read, nullptr);
    ExpectSameVerdict(*read, row.verdict);
    EXPECT_EQ(SavedBytes(*loaded, dir), first);
  }
}

// The file python3 wrote from the layout alone reads as the verdict it describes, and saves the same chunk.
TEST(ProjectFileVerdict, TheHandWrittenFileReadsItsVerdict) {
  TPrjTempDir dir;
  const Bytes bytes = ReadBytes(DataFile("prj_verdict.vpr"));
  PrjPtr loaded = LoadedFrom(bytes, dir);
  const TRectificationVerdict* read = RectifiedOf(*loaded)->RectificationVerdict();
  ASSERT_NE(read, nullptr);
  TRectificationVerdict expected;
  expected.flags = kVerdictFocalGiven;
  expected.regionOffPerPx = 0.0123, expected.noisePx = 1.5, expected.regionOff = 0.0185, expected.focalApart = 0.004;
  expected.omega = 0.1, expected.fi = -0.2, expected.kappa = 0.3, expected.focalDist = 0.0351;
  expected.opticalAxis = {600, 400};
  expected.infoFocalDist = 0.035;
  expected.points = {{1, "A", {10.5, 20.25}, {500000, 5000000, 0}},
                     {2, "B", {1000, 30}, {500010, 5000000.5, 0}},
                     {3, "C\xC3\xA9", {990, 700}, {500010, 5000008, 1.5}}};
  ExpectSameVerdict(*read, expected);
  // The photo's points are those it used: the ground holds.
  IVantorSrcImage* source = nullptr;
  ASSERT_EQ(loaded->GetSourceImageByID(1, &source), kOk);
  EXPECT_EQ(GroundOf(*read, *TRefPtr<IVantorSrcImage>::Adopt(source).get()).change, TVerdictChange::kNone);
  // Compares the verdict's chunk alone, from its offset to its end in either file. The two offsets
  // are looked up separately, as what stands before the chunk may differ in length.
  const Bytes saved = SavedBytes(*loaded, dir);
  const TChunkAt written = FindChunk(bytes, "RVdL"), again = FindChunk(saved, "RVdL");
  EXPECT_EQ(Bytes(saved.begin() + again.offset, saved.begin() + again.end),
            Bytes(bytes.begin() + written.offset, bytes.begin() + written.end));
}

// The chunk's bytes against its layout, written by hand: after the records of the image and before the
// thumbnails, its size counted from its points.
TEST(ProjectFileVerdict, TheChunkHoldsTheVerdictAtItsOffsetsAfterTheImagesRecords) {
  TPrjTempDir dir;
  const TRectificationVerdict verdict = VerdictWithPoints(2);
  const Bytes bytes = SavedBytes(*ProjectKeeping(verdict), dir);
  // Joins the four-character tags in file order, so one substring search checks both neighbours of
  // the verdict's chunk at once, and a failure prints the whole order.
  std::string order;
  for (const TChunkAt& chunk : Chunks(bytes)) order += std::string(reinterpret_cast<const char*>(&chunk.tag), 4) + " ";
  EXPECT_NE(order.find("TVAS TVBC RVdL IFOL SThL"), std::string::npos) << order;
  const size_t at = FindChunk(bytes, "RVdL").offset;
  // The size counts the body without the 12 bytes before it. The body's head is 104 bytes, four
  // 32-bit numbers and eleven doubles; a point is 108: a 4-byte id, a 64-byte code and five
  // doubles. Two points give 104 + 216 = 320.
  EXPECT_EQ(U32At(bytes, at), 104u + 2 * 108);
  EXPECT_EQ(U32At(bytes, at + 4), 0x10000u);
  const size_t body = at + 12;
  EXPECT_EQ(U32At(bytes, body), kSrcId);
  EXPECT_EQ(U32At(bytes, body + 4), kRectId);
  EXPECT_EQ(U32At(bytes, body + 8), 1u);
  EXPECT_EQ(U32At(bytes, body + 12), 2u);
  // Copies the eight bytes instead of casting the pointer, because a double in the file's bytes
  // need not lie at an aligned address.
  const auto f64At = [&](size_t offset) {
    double value = 0;
    std::memcpy(&value, bytes.data() + body + offset, 8);  // the test machine is little-endian, as the file
    return value;
  };
  EXPECT_EQ(f64At(16), 0.0123);
  EXPECT_EQ(f64At(24), 1.75);
  EXPECT_EQ(f64At(32), 0.0212);
  EXPECT_EQ(f64At(48), -1.5);
  EXPECT_EQ(f64At(72), 0.0351);
  EXPECT_EQ(f64At(80), 5999.5);
  EXPECT_EQ(f64At(88), 4499.5);
  EXPECT_EQ(f64At(96), -1.0);
  // The second point starts at 104 + 108 = 212 in the body: its code at 216, photo point at 280
  // and 288, object point at 296, 304 and 312. The last double ends at 320, exactly the size in
  // the chunk's header. Checking the second point rather than the first also proves the stride.
  const size_t second = 104 + 108;
  EXPECT_EQ(U32At(bytes, body + second), 0xFFFFFFEFu);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + body + second + 4)), "K\xC3\xB6ln-1");
  EXPECT_EQ(f64At(second + 68), 0.5);
  EXPECT_EQ(f64At(second + 76), -1e-3);
  EXPECT_EQ(f64At(second + 84), 5e5 + 1);
  EXPECT_EQ(f64At(second + 92), 5e6 - 1);
  EXPECT_EQ(f64At(second + 100), -1e15);
}

// A file that keeps no verdict (the last round's, or an older program's) opens with none, and a project
// block appended to an exported image keeps none.
TEST(ProjectFileVerdict, AFileWithoutTheChunkOpensWithNoVerdict) {
  TPrjTempDir dir;
  Bytes bytes = SavedBytes(*ProjectKeeping(VerdictWithPoints(3)), dir);
  const TChunkAt chunk = FindChunk(bytes, "RVdL");
  // Cuts out the whole chunk and closes the gap, so the chunks around it follow one another as in
  // a file that was saved without a verdict.
  bytes.erase(bytes.begin() + chunk.offset, bytes.begin() + chunk.end);
  PrjPtr loaded = LoadedFrom(bytes, dir);
  EXPECT_EQ(RectifiedOf(*loaded)->RectificationVerdict(), nullptr);

  // Exports from a new project that does hold a verdict, so its absence from the block is the
  // export's doing and not a result of the chunk erased above.
  PrjPtr project = ProjectKeeping(VerdictWithPoints(3));
  Pixora::ILTRasterImageImp image(CodecExpert());
  ASSERT_EQ(image.CreateNew(32, 24, 24, nullptr), kOk);
  const std::string exported = dir.File("export.jpg");
  ASSERT_EQ(project->ExportVectorsToImgFile(kSrcId, kRectId, CodecExpert(), &image, exported.c_str(), 0), kOk);
  const Bytes block = ReadBytes(exported);
  EXPECT_EQ(std::search(block.begin(), block.end(), std::begin("RVdL"), std::end("RVdL") - 1), block.end());
}

TEST(ProjectFileVerdict, CorruptVerdictsAnswerTheirCodeOrAreLeftOut) {
  TPrjTempDir dir;
  const Bytes good = SavedBytes(*ProjectKeeping(VerdictWithPoints(2)), dir);
  // Offsets taken from the good file hold in every row, since each row changes its own fresh copy.
  const size_t at = FindChunk(good, "RVdL").offset, body = at + 12;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The rows fall into three groups. A count that disagrees with the chunk's size, or a target
  // that cannot hold a verdict, fails the load. Sound structure with values no verdict may have
  // loads with kOk and drops the verdict. A later layout number is skipped without an error. The
  // count must fit exactly: for a body of 320 bytes, 3 points would need 428 and 1 point 212, and
  // both are refused.
  const struct {
    const char* name;
    std::function<void(Bytes&)> change;
    int32_t code;
    // Whether the verdict is there after the load; looked at only in rows whose code is kOk.
    bool kept;
  } rows[] = {
      {"as written", [](Bytes&) {}, kOk, true},
      {"a later layout is passed over", [&](Bytes& b) { PutU32At(b, at + 4, 0x20000); }, kOk, false},
      {"one point more than its size", [&](Bytes& b) { PutU32At(b, body + 12, 3); }, kFailed, false},
      {"one point fewer than its size", [&](Bytes& b) { PutU32At(b, body + 12, 1); }, kFailed, false},
      {"more points than a photo holds", [&](Bytes& b) { PutU32At(b, body + 12, PrjFormat::kMaxPoints + 1); }, kFailed,
       false},
      {"a count past any size", [&](Bytes& b) { PutU32At(b, body + 12, 0xFFFFFFFF); }, kFailed, false},
      {"shorter than its head",
       [&](Bytes& b) {
         // Declares 100 bytes, four fewer than the head needs, and the next line removes the other
         // 220 of the 320. The following chunk then starts right at the declared end, so the short
         // head is the only thing wrong with the file.
         PutU32At(b, at, 100);
         b.erase(b.begin() + body + 100, b.begin() + body + 104 + 2 * 108);
       },
       kFailed, false},
      {"an image the project lacks", [&](Bytes& b) { PutU32At(b, body + 4, 77); }, kInvalidArg, false},
      {"a mosaic", [&](Bytes& b) { PutU32At(b, body + 4, kMosaicId); }, kFailed, false},
      {"a flag no verdict has", [&](Bytes& b) { PutU32At(b, body + 8, 4); }, kOk, false},
      {"a figure that is not a number", [&](Bytes& b) { PutF64At(b, body + 16, nan); }, kOk, false},
      {"an infinite noise", [&](Bytes& b) { PutF64At(b, body + 24, inf); }, kOk, false},
      {"a negative figure", [&](Bytes& b) { PutF64At(b, body + 32, -0.5); }, kOk, false},
      {"a camera angle that is not a number", [&](Bytes& b) { PutF64At(b, body + 56, nan); }, kOk, false},
      {"a photo point past the world", [&](Bytes& b) { PutF64At(b, body + 104 + 68, 1e300); }, kOk, false},
      {"an object Z that is not a number", [&](Bytes& b) { PutF64At(b, body + 104 + 100, nan); }, kOk, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes bytes = good;
    row.change(bytes);
    int32_t code = kOk;
    PrjPtr loaded = LoadedFrom(bytes, dir, &code);
    EXPECT_EQ(code, row.code) << ResultName(code);
    // After a refused load the project's images can't be relied on, so the verdict is not looked
    // up.
    if (code != kOk) continue;
    EXPECT_EQ(RectifiedOf(*loaded)->RectificationVerdict() != nullptr, row.kept);
  }
}

// Each single allocation of a load of a verdict, and of keeping one, that fails answers kOutOfMemory,
// nothing leaked, the verdict before kept.
TEST(ProjectFileVerdict, EachFailingAllocationAnswersOutOfMemory) {
  TPrjTempDir dir;
  const std::string path = dir.File("verdict.vpr");
  ASSERT_EQ(ProjectKeeping(VerdictWithPoints(40))->SaveToFile(path.c_str(), 0), kOk);
  // A plain load first shows that the file reads when no allocation fails; otherwise the failures
  // below would prove nothing.
  PrjPtr project = MakeCodecProject();
  ASSERT_EQ(project->LoadFromFile(path.c_str(), nullptr), kOk);
  // The first callable restores the starting state, here an empty project, and the second is the
  // operation under test, answering with its result code.
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter([&] { project = MakeCodecProject(); }, [&] {
    const int32_t answer = project->LoadFromFile(path.c_str(), nullptr);
    VS_CMPIMAGE* record = nullptr;  // read without allocating
    const bool kept = project->GetCmpImageRecByID(kSrcId, kRectId, &record, nullptr) == kOk && record->verdict != nullptr;
    // A load that answers kOk but has lost its verdict is turned into kFailed, so an allocation
    // failure swallowed on the way can't pass for success.
    return answer == kOk && !kept ? kFailed : answer;
  });

  PrjPtr keeping = ProjectKeeping(VerdictWithPoints(1));
  // The verdicts and the held image are made outside the callables, so their own allocations are
  // not among those of the call under test.
  const TRectificationVerdict larger = VerdictWithPoints(40);
  const TRectifiedHeld image = RectifiedOf(*keeping);
  const TRectificationVerdict one = VerdictWithPoints(1);
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter(
      [&] { ASSERT_EQ(image->KeepRectificationVerdict(&one), kOk); },
      [&] {
        const int32_t answer = image->KeepRectificationVerdict(&larger);
        // Can be dereferenced unchecked because the preparing step has just kept a verdict of one
        // point.
        const size_t kept = image->RectificationVerdict()->points.size();
        // The point count tells which verdict is in place: 40 after success, 1 after a failure.
        // Any other pairing, such as kOutOfMemory with 40 points, is reported as kFailed, so a
        // half-done replacement is caught.
        return kept == (answer == kOk ? 40u : 1u) ? answer : kFailed;
      });
}

// -- The ground a verdict stands on ------------------------------------------------------------------------

struct TGroundRig {
  // Declared before `source`, so the source's reference is released before the project's when the
  // rig is destroyed.
  PrjPtr project = MakeFullProject();
  TRefPtr<IVantorSrcImage> source;
  TRectificationVerdict verdict;

  TGroundRig() {
    IVantorSrcImage* held = nullptr;
    EXPECT_EQ(project->GetSourceImageByID(kSrcId, &held), kOk);
    source = TRefPtr<IVantorSrcImage>::Adopt(held);
    // Adds G0 to G3 with differing coordinates; G1, for example, lies at (100, 51) in the photo
    // and at (500001, 5000002, 0.25) on the object.
    for (uint32_t k = 0; k < 4; ++k) {
      VantorSrcGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;  // the next free one, as the program adds them
      std::snprintf(point.code, sizeof point.code, "G%u", k);
      point.photoPt = {100.0 * k, 50.0 + k};
      point.objPt = {5e5 + k, 5e6 + 2.0 * k, 0.25};
      point.weight = 1;
      EXPECT_EQ(source->AddGCPoint(&point, nullptr), kOk);
    }
    TCameraVerdict judged;
    judged.regionOffPerPx = 0.01, judged.noisePx = 1.2, judged.regionOff = 0.012;
    // Has to come after the points are added: the verdict records the used points and the camera
    // data as they are now, and GroundOf later compares the photo with that record.
    verdict = RectificationVerdictOf(judged, false, UsedPoints(), *source.get());
  }
  // Gives the points that take part in computations, skipping those flagged kGCPointNotUsed. That
  // leaves the fixture's own point out and makes the verdict's count four.
  std::vector<VantorSrcGCPoint> UsedPoints() {
    std::vector<VantorSrcGCPoint> used;
    uint32_t count = 0;
    source->GetGCPointCount(&count);
    for (uint32_t k = 0; k < count; ++k) {
      VantorSrcGCPoint point{};
      point.size = sizeof point;
      if (source->GetGCPoint(k, &point) == kOk && (point.flags & kGCPointNotUsed) == 0) used.push_back(point);
    }
    return used;
  }
  // Changes the point coded `code` by `edit`.
  void EditPoint(const char* code, const std::function<void(VantorSrcGCPoint&)>& edit) {
    uint32_t index = 0;
    ASSERT_EQ(source->IndexOfGCPointByCode(code, &index), kOk);
    VantorSrcGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(source->GetGCPoint(index, &point), kOk);
    edit(point);
    ASSERT_EQ(source->SetGCPoint(index, &point), kOk);
  }
};

// Added points and new codes leave the ground intact, so a point is not recognized by its code.
// Small changes do count: G3's X goes from 500003 to about 500003.0005 and is still reported. A
// point flagged as not used is reported just as a deleted one.
TEST(RectificationVerdictGround, EveryChangeOfItsGroundIsFoundAndNamedAndNoOther) {
  const struct {
    const char* name;
    std::function<void(TGroundRig&)> change;
    TVerdictChange found;
    // The code of the point that changed, or empty where nothing changed or the change concerns
    // the camera data rather than a point.
    const char* code;
  } rows[] = {
      {"nothing", [](TGroundRig&) {}, TVerdictChange::kNone, ""},
      {"a point added", [](TGroundRig& r) {
         // Flags stay zero, so the new point counts as used. The verdict holds even so, because
         // the points it was judged by are all still there unchanged.
         VantorSrcGCPoint point{};
         point.size = sizeof point;
         point.id = 0xFFFFFFFF;
         std::strcpy(point.code, "NEW");
         point.photoPt = {7, 7};
         ASSERT_EQ(r.source->AddGCPoint(&point, nullptr), kOk);
       }, TVerdictChange::kNone, ""},
      {"a code typed anew", [](TGroundRig& r) { r.EditPoint("G2", [](VantorSrcGCPoint& p) { std::strcpy(p.code, "G9"); }); },
       TVerdictChange::kNone, ""},
      {"a point moved a thousandth of a pixel",
       [](TGroundRig& r) { r.EditPoint("G1", [](VantorSrcGCPoint& p) { p.photoPt.y += 1e-3; }); },
       TVerdictChange::kPointMoved, "G1"},
      {"an X typed anew", [](TGroundRig& r) { r.EditPoint("G3", [](VantorSrcGCPoint& p) { p.objPt.x += 1e-9 * 5e5; }); },
       TVerdictChange::kPointRetyped, "G3"},
      {"a Z typed anew", [](TGroundRig& r) { r.EditPoint("G0", [](VantorSrcGCPoint& p) { p.objPt.z = 0; }); },
       TVerdictChange::kPointRetyped, "G0"},
      {"a point left out of the computations",
       [](TGroundRig& r) { r.EditPoint("G2", [](VantorSrcGCPoint& p) { p.flags |= kGCPointNotUsed; }); },
       TVerdictChange::kPointRemoved, "G2"},
      {"a point deleted", [](TGroundRig& r) {
         uint32_t index = 0;
         ASSERT_EQ(r.source->IndexOfGCPointByCode("G3", &index), kOk);
         ASSERT_EQ(r.source->DeleteGCPoint(index), kOk);
       }, TVerdictChange::kPointRemoved, "G3"},
      {"the optical axis moved", [](TGroundRig& r) {
         // Starts from the present axis and shifts it by half a pixel, so the row differs from the
         // verdict's record whatever axis the fixture has.
         Fundal::T_POINT2D axis{};
         r.source->GetOpticalAxis(&axis);
         axis.x += 0.5;
         ASSERT_EQ(r.source->SetOpticalAxis(&axis), kOk);
       }, TVerdictChange::kCameraData, ""},
      {"the image information's focal distance changed", [](TGroundRig& r) {
         // Reads the information first so that the focal distance is the one member that changes
         // when it is written back.
         VantorImageInfo info{};
         info.size = sizeof info;
         ASSERT_EQ(r.source->GetImageInfo(&info), kOk);
         info.focalDist = 0.05;
         ASSERT_EQ(r.source->SetImageInfo(&info), kOk);
       }, TVerdictChange::kCameraData, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new rig for each row, since the edits alter the project and would otherwise add up from
    // row to row.
    TGroundRig rig;
    ASSERT_EQ(rig.verdict.points.size(), 4u);  // the fixture's own point is not used in computations
    row.change(rig);
    const TVerdictGround ground = GroundOf(rig.verdict, *rig.source.get());
    EXPECT_EQ(ground.change, row.found);
    EXPECT_EQ(std::string(ground.code), row.code);
  }
}

}  // namespace
}  // namespace VantorLib::Testing
