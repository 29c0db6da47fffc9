// The project: identifiers, search parameters, the image objects' reference rule (one object per
// record, detached when the record goes, the project kept alive by a held source image), failures
// that leave the counters as they were, file deletion on removal, the staged file operations and which
// operations mark the project modified.
#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IImgIOExpertImp.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/ITolvexLayers.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorProjectFixtures.h"
#include "Vcl/tests/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Testing::AddComputed;
using Testing::AddSource;
using Testing::CmpImageRef;
using Testing::ComputedByID;
using Testing::ImgInfo;
using Testing::MakeProject;
using Testing::Modified;
using Testing::SourceAt;
using Testing::SrcImageRef;
using Testing::TRectifiedRig;

// Both out-parameters start with wrong values, "x" and 99, so an answer of kOk that writes nothing
// still fails here. GetFileName is not told the buffer's size, so use this only for a project
// without a file or with a path shorter than 256 bytes.
std::string FileNameOf(IVantorProject& project) {
  char name[256] = "x";
  uint32_t length = 99;
  EXPECT_EQ(project.GetFileName(name, &length), kOk);
  EXPECT_EQ(length, std::strlen(name));
  return name;
}

// The identifiers come in list order, so a comparison with the result checks the order of the
// images as well as which ones are left.
std::vector<uint32_t> SourceIds(IVantorProject& project) {
  uint32_t count = 0;
  EXPECT_EQ(project.GetSourceImageCount(&count), kOk);
  std::vector<uint32_t> ids(count);
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(project.GetSourceImageID(i, &ids[i]), kOk);
  return ids;
}

// Expects kOk, so it suits only objects whose record still exists. Tests of detached objects call
// GetID themselves, because there the expected answer is kFailed.
uint32_t IdOf(IVantorImage& image) {
  uint32_t id = 0;
  EXPECT_EQ(image.GetID(&id), kOk);
  return id;
}

TEST(IVantorProject, NewProjectIsEmptyWithTheDefaultSearchParameters) {
  auto project = MakeProject();
  EXPECT_EQ(FileNameOf(*project), "");
  EXPECT_TRUE(SourceIds(*project).empty());
  EXPECT_FALSE(Modified(*project));
  VantorRctfISearchParms defaults{}, current{};
  // The size word has to be filled in before each call, as the getters refuse a record that claims
  // to be smaller than theirs.
  defaults.size = current.size = sizeof defaults;
  ASSERT_EQ(project->GetDefRctfISearchParms(&defaults), kOk);
  ASSERT_EQ(project->GetRctfISearchParms(&current), kOk);
  // The whole records are compared, size words included, which works because both were given the
  // same size. A new project must therefore hold exactly what the defaults getter answers.
  EXPECT_EQ(std::memcmp(&defaults, &current, sizeof defaults), 0);
  EXPECT_EQ(defaults.cycles, 0u);
  // 0.17453292519943295 is pi/18 and 1.0471975511965976 is pi/3. The third value, 29.999, equals
  // the second less the first: 30.0 - 0.001.
  const std::pair<double, double> kValues[] = {
      // (the project's, the expected)
      {defaults.focalMin, 0.001},
      {defaults.focalMax, 30.0},
      {defaults.reserved, 29.999},
      {defaults.focalStep, 0.1},
      {defaults.focalTol, 1e-5},
      {defaults.angleTol, 1e-5},
      {defaults.angleStep, 0.17453292519943295},
      {defaults.omegaRange, 1.0471975511965976},
      {defaults.fiRange, 1.0471975511965976},
      {defaults.kappaRange, 1.0471975511965976},
      {defaults.windowFactor, 1.4},
      {defaults.stepDivisor, 1.5},
  };
  // The doubles are compared exactly, without a tolerance, so a default computed in another way
  // may fail by its last bit. The printed index is the row in the table above: 0 is focalMin, 11
  // is stepDivisor.
  for (size_t i = 0; i < std::size(kValues); ++i) EXPECT_EQ(kValues[i].first, kValues[i].second) << i;
}

TEST(IVantorProjectSearchParms, SetCopiesANullRecordRestoresTheDefaultsAndBothMark) {
  auto project = MakeProject();
  VantorRctfISearchParms parms{};
  parms.size = sizeof parms;
  // Starting from the project's current values leaves focalMax and cycles as the only fields that
  // the following set changes.
  project->GetRctfISearchParms(&parms);
  parms.focalMax = 2.5;
  parms.cycles = 7;
  ASSERT_EQ(project->SetRctfISearchParms(&parms), kOk);
  EXPECT_TRUE(Modified(*project));
  VantorRctfISearchParms read{};
  read.size = sizeof read;
  project->GetRctfISearchParms(&read);
  EXPECT_EQ(read.focalMax, 2.5);
  EXPECT_EQ(read.cycles, 7u);

  // The first set left the project marked. Without this reset the next check would pass even if
  // restoring the defaults marked nothing.
  project->SetModified(0);
  ASSERT_EQ(project->SetRctfISearchParms(nullptr), kOk);
  EXPECT_TRUE(Modified(*project));
  project->GetRctfISearchParms(&read);
  EXPECT_EQ(read.focalMax, 30.0);

  project->SetModified(0);
  // One byte short is enough to be refused, by the setter and the getter alike. The flag was
  // cleared just before, so the last check shows that a refused set does not mark the project.
  parms.size = sizeof parms - 1;
  EXPECT_EQ(project->SetRctfISearchParms(&parms), kInvalidArg);
  EXPECT_EQ(project->GetRctfISearchParms(&parms), kInvalidArg);
  EXPECT_EQ(project->GetDefRctfISearchParms(nullptr), kInvalidArg);
  EXPECT_FALSE(Modified(*project));
  // A larger record is cleared after the project's bytes.
  struct {
    VantorRctfISearchParms parms;
    uint8_t tail[8];
  } larger;
  // The 0xAB pattern makes untouched bytes visible. The size word then claims the tail as part of
  // the record, so the getter has to clear those 8 bytes instead of leaving them as they were.
  std::memset(&larger, 0xAB, sizeof larger);
  larger.parms.size = sizeof larger;
  ASSERT_EQ(project->GetRctfISearchParms(&larger.parms), kOk);
  for (uint8_t b : larger.tail) EXPECT_EQ(b, 0);
}

TEST(IVantorProjectIdentifiers, CountFromOneSeparatelyAndAreNeverReused) {
  auto project = MakeProject();
  EXPECT_EQ(AddSource(*project, "a.jpg"), 1u);
  EXPECT_EQ(AddSource(*project, "b.jpg"), 2u);
  {
    // The reference ends with this block, so the source is removed below while no object stands
    // for it. Removal with the object still held is checked in ObjectsOfRemovedImagesAreDetached.
    SrcImageRef first = SourceAt(*project, 0);
    EXPECT_EQ(AddComputed(*first, kCmpKindRectified), 1u);
    EXPECT_EQ(AddComputed(*first, kCmpKindMosaic), 2u);
    // The first argument is a position, not an identifier: position 1 is the mosaic with
    // identifier 2. The next image gets 3, so the freed 2 is not given out again.
    EXPECT_EQ(first->RemoveComputedImage(1, 0), kOk);
    EXPECT_EQ(AddComputed(*first, kCmpKindRectified), 3u);
  }
  EXPECT_EQ(project->RemoveSourceImage(0, 0), kOk);
  EXPECT_EQ(AddSource(*project, "c.jpg"), 3u);
  // Source 1 is gone and the new source is appended behind source 2 with the next number, 3,
  // although the list held only one image at that moment.
  EXPECT_EQ(SourceIds(*project), (std::vector<uint32_t>{2, 3}));
  SrcImageRef last = SourceAt(*project, 1);
  // Computed images are numbered across the whole project: this is the first one of source 3, yet
  // it gets 4, because 1 to 3 were used under source 1.
  EXPECT_EQ(AddComputed(*last, kCmpKindMosaic), 4u);
  // The removed source took its computed images with it.
  EXPECT_EQ(project->GetCmpImageCount(1, nullptr), kInvalidArg);
  // A source identifier that is no longer in the list is no error here: the answer is kOk with a
  // count of 0. The starting 9 shows that the count really is written.
  uint32_t count = 9;
  EXPECT_EQ(project->GetCmpImageCount(1, &count), kOk);
  EXPECT_EQ(count, 0u);
}

TEST(IVantorProjectSourceImages, KeepsTheFileNameAndTheImageCentreOnly) {
  auto project = MakeProject();
  // The odd width matters: half of 641 is 320.5, so a centre computed with whole numbers would
  // give 320 and fail below.
  AddSource(*project, "/photos/facade.jpg", 641, 480);
  SrcImageRef image = SourceAt(*project, 0);
  char name[256];
  uint32_t length = 0;
  ASSERT_EQ(image->GetFileName(name, &length), kOk);
  EXPECT_STREQ(name, "/photos/facade.jpg");
  // The length is counted in bytes without the terminating zero.
  EXPECT_EQ(length, 18u);
  Fundal::T_POINT2D axis{};
  ASSERT_EQ(image->GetOpticalAxis(&axis), kOk);
  EXPECT_EQ(axis.x, 320.5);
  EXPECT_EQ(axis.y, 240.0);
}

// Checks that fail change nothing and leave the out-parameters at their failure values.
TEST(IVantorProjectSourceImages, BadArgumentsAnswerWithFailureValues) {
  auto project = MakeProject();
  AddSource(*project);
  // Adding the source marked the project, so the flag is cleared to let the last line prove that
  // none of the refused calls sets it.
  project->SetModified(0);
  Pixora::IIL_IMGINFO info = ImgInfo("x.jpg");
  // 7 is neither a valid identifier here nor the failure value, so a call that leaves its
  // out-parameter alone is noticed.
  uint32_t id = 7, index = 7;
  info.size = sizeof info - 1;
  EXPECT_EQ(project->AddSourceImage(&info, &id), kInvalidArg);
  EXPECT_EQ(id, VPRJ_BADIMGID);
  EXPECT_EQ(project->AddSourceImage(nullptr, &id), kInvalidArg);
  info.size = sizeof info;
  EXPECT_EQ(project->AddSourceImage(&info, nullptr), kInvalidArg);
  id = 7;
  EXPECT_EQ(project->GetSourceImageID(1, &id), kInvalidArg);
  EXPECT_EQ(id, VPRJ_BADIMGID);
  EXPECT_EQ(project->GetSourceImageIndex(5, &index), kInvalidArg);
  EXPECT_EQ(index, VPRJ_BADIMGID);
  // A pointer that is not null and is never followed. It shows that a failed request writes null,
  // so a caller that looks only at the pointer does not use an old one.
  IVantorSrcImage* image = reinterpret_cast<IVantorSrcImage*>(&id);
  EXPECT_EQ(project->GetSourceImage(1, &image), kInvalidArg);
  EXPECT_EQ(image, nullptr);
  image = reinterpret_cast<IVantorSrcImage*>(&id);
  // The answers differ by the way of asking: an unknown identifier gives kFailed here, while a
  // position past the end gives kInvalidArg above. GetComputedImageByID answers kInvalidArg for an
  // unknown identifier.
  EXPECT_EQ(project->GetSourceImageByID(5, &image), kFailed);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(project->RemoveSourceImageByID(5, 0), kInvalidArg);
  EXPECT_EQ(project->RemoveSourceImage(1, 0), kInvalidArg);
  EXPECT_EQ(SourceIds(*project), std::vector<uint32_t>{1});
  EXPECT_FALSE(Modified(*project));
}

TEST(IVantorProjectComputedImages, OnlyRectifiedAndMosaicKindsAreMade) {
  auto project = MakeProject();
  AddSource(*project);
  SrcImageRef source = SourceAt(*project, 0);
  const Pixora::IIL_IMGINFO info = ImgInfo("c.jpg");
  uint32_t id = 7;
  EXPECT_EQ(source->AddComputedImage(FourCC('T', 's', 'a', 'i'), &info, &id), kInvalidArg);
  EXPECT_EQ(id, VPRJ_BADIMGID);
  EXPECT_EQ(AddComputed(*source, kCmpKindMosaic), 1u);  // the refused kind took no identifier
  CmpImageRef mosaic = ComputedByID(*source, 1);
  uint32_t kind = 0;
  EXPECT_EQ(mosaic->GetCompKindID(&kind), kOk);
  EXPECT_EQ(kind, kCmpKindMosaic);
  project->SetModified(0);
  // The kind of an existing image cannot be changed. Setting the kind it already has is accepted
  // and marks the project, although the value stays the same.
  EXPECT_EQ(mosaic->SetCompKindID(kCmpKindRectified), kInvalidArg);
  EXPECT_FALSE(Modified(*project));
  EXPECT_EQ(mosaic->SetCompKindID(kCmpKindMosaic), kOk);
  EXPECT_TRUE(Modified(*project));
}

TEST(IVantorProjectComputedImages, AreAddressedByIdentifierOrPositionAmongTheirSource) {
  auto project = MakeProject();
  AddSource(*project, "a.jpg");
  AddSource(*project, "b.jpg");
  // After the three adds the project's list is 1 (a), 2 (b), 3 (a). Seen from a, image 1 is at
  // position 0 and image 3 at position 1; b's image in between is not counted.
  SrcImageRef a = SourceAt(*project, 0), b = SourceAt(*project, 1);
  AddComputed(*a, kCmpKindRectified);  // 1
  AddComputed(*b, kCmpKindMosaic);     // 2
  AddComputed(*a, kCmpKindMosaic);     // 3
  uint32_t count = 0, id = 0, index = 0;
  EXPECT_EQ(a->GetComputedImageCount(&count), kOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(a->GetComputedImageID(1, &id), kOk);
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(a->GetComputedImageIndex(3, &index), kOk);
  EXPECT_EQ(index, 1u);
  // With 1 as the third argument the position is counted over the images of all sources, so image
  // 3 answers 2 here and 1 in the call above.
  EXPECT_EQ(project->GetCmpImageIndex(1, 3, 1, &index), kOk);
  EXPECT_EQ(index, 2u);                                         // in the whole list
  EXPECT_EQ(a->GetComputedImageIndex(2, &index), kInvalidArg);  // b's
  EXPECT_EQ(index, VPRJ_BADIMGID);
  // Position 2 exists in the project's list but not among a's two images, so the range is checked
  // against the source's own count.
  EXPECT_EQ(a->GetComputedImageID(2, &id), kInvalidArg);
  EXPECT_EQ(id, VPRJ_BADIMGID);
  IVantorCmpImage* image = nullptr;
  EXPECT_EQ(a->GetComputedImageByID(2, &image), kInvalidArg);
  EXPECT_EQ(image, nullptr);
  // Positions close up after a removal: image 3 moves from a's position 1 to 0 and keeps its
  // identifier. Code that holds on to an image across removals therefore needs the identifier.
  EXPECT_EQ(a->RemoveComputedImageByID(1, 0), kOk);
  EXPECT_EQ(a->GetComputedImageID(0, &id), kOk);
  EXPECT_EQ(id, 3u);
  // A source cannot remove another source's image, even when the identifier exists in the project.
  EXPECT_EQ(a->RemoveComputedImageByID(2, 0), kInvalidArg);
}

TEST(IVantorProjectImageObjects, CastToAnswersTheKindsInterfaces) {
  auto project = MakeProject();
  AddSource(*project);
  SrcImageRef source = SourceAt(*project, 0);
  CmpImageRef rectified = ComputedByID(*source, AddComputed(*source, kCmpKindRectified));
  CmpImageRef mosaic = ComputedByID(*source, AddComputed(*source, kCmpKindMosaic));
  // The answer is compared with the pointer converted to that interface, since an object with
  // several bases can have a different address for each of them.
  EXPECT_EQ(rectified->CastTo(&IVantorCmpImageImp::ClassID), static_cast<IVantorCmpImage*>(rectified.get()));
  EXPECT_EQ(mosaic->CastTo(&IVantorCmpImageImp::ClassID), static_cast<IVantorCmpImage*>(mosaic.get()));
  EXPECT_NE(rectified->CastTo(&IVantorRectifiedImageImp::ClassID), nullptr);
  EXPECT_EQ(rectified->CastTo(&IVantorMosaicImageImp::ClassID), nullptr);
  EXPECT_EQ(mosaic->CastTo(&IVantorRectifiedImageImp::ClassID), nullptr);
  EXPECT_NE(mosaic->CastTo(&IVantorMosaicImageImp::ClassID), nullptr);
  EXPECT_NE(source->CastTo(&IVantorSrcImageImp::ClassID), nullptr);
  // The project answers to two identifiers: ImpClassID gives the implementation object itself,
  // ClassID its public interface.
  EXPECT_EQ(project->CastTo(&IVantorProjectImp::ImpClassID), project.get());
  EXPECT_EQ(project->CastTo(&IVantorProjectImp::ClassID), static_cast<IVantorProject*>(project.get()));
  // A mosaic's drawing starts with the default layer "0".
  IVantorVectors* vectors = nullptr;
  ASSERT_EQ(mosaic->GetVectors(&vectors), kOk);
  IVantorLayers* layers = nullptr;
  ASSERT_EQ(vectors->GetLayers(&layers), kOk);
  VantorLayerSettings layer{};
  layer.size = sizeof layer;
  EXPECT_EQ(layers->GetLayer(0, &layer), kOk);
  EXPECT_STREQ(layer.name, "0");
  layers->Release();
  vectors->Release();
}

// -- The reference rule of image objects -------------------------------------------------------------

TEST(IVantorProjectImageObjects, FirstRequestAddsNoReferenceLaterOnesDo) {
  auto project = MakeProject();
  AddSource(*project);
  // The record is fetched so that the test can watch its imageObject pointer, which shows whether
  // an object for this image exists at the moment.
  VS_SRCIMAGE* record = nullptr;
  ASSERT_EQ(project->GetSrcImageRecByID(1, &record, nullptr), kOk);
  IVantorSrcImage* first = nullptr;
  IVantorSrcImage* second = nullptr;
  ASSERT_EQ(project->GetSourceImage(0, &first), kOk);
  // The count holds the references beyond the first, so a fresh object shows 0. Here it goes 0,
  // then 1 with the second request, back to 0 with the first Release, and the Release made at 0
  // destroys the object.
  EXPECT_EQ(first->GetRefCount(), 0u);
  ASSERT_EQ(project->GetSourceImageByID(1, &second), kOk);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->GetRefCount(), 1u);
  // The project is held once per image object, not once per request: two requests were made and
  // the count is still 1.
  EXPECT_EQ(project->GetRefCount(), 1u);  // the object holds the project
  second->Release();
  EXPECT_NE(record->imageObject, nullptr);
  first->Release();
  EXPECT_EQ(record->imageObject, nullptr);  // the last release destroyed it
  EXPECT_EQ(project->GetRefCount(), 0u);
  // A new object over the same record shows the same data.
  SrcImageRef again = SourceAt(*project, 0);
  EXPECT_EQ(static_cast<IVantorSrcImage*>(record->imageObject), again.get());
  EXPECT_EQ(IdOf(*again), 1u);
}

TEST(IVantorProjectImageObjects, ObjectsOfRemovedImagesAreDetached) {
  auto project = MakeProject();
  AddSource(*project);
  SrcImageRef source = SourceAt(*project, 0);
  AddComputed(*source, kCmpKindRectified);
  AddComputed(*source, kCmpKindMosaic);
  // These references are declared after the project, so they are released before it is freed at
  // the end of the test.
  CmpImageRef rectified = ComputedByID(*source, 1);
  CmpImageRef mosaic = ComputedByID(*source, 2);
  // Position 0 is the rectified image. Its object is still held, so it has to outlive its record
  // and answer kFailed instead of reading freed data.
  ASSERT_EQ(source->RemoveComputedImage(0, 0), kOk);
  uint32_t id = 0;
  EXPECT_EQ(rectified->GetID(&id), kFailed);
  // The cast still works on a detached object; it is the calls through the interface that answer
  // kFailed.
  auto* rectifiedIface = Fundal::CastTo<IVantorRectifiedImage, IVantorRectifiedImageImp>(rectified.get());
  double omega = 0;
  EXPECT_EQ(rectifiedIface->GetOmega(&omega), kFailed);
  EXPECT_EQ(rectified->GetOwner(), nullptr);
  // Removing the source takes the mosaic too; both objects answer kFailed and wait for their release.
  ASSERT_EQ(project->RemoveSourceImage(0, 0), kOk);
  EXPECT_EQ(mosaic->GetID(&id), kFailed);
  EXPECT_EQ(source->GetID(&id), kFailed);
  char code[64];
  EXPECT_EQ(source->NewGCPointCode("P", code), kFailed);
  EXPECT_EQ(source->GetComputedImageCount(&id), kFailed);
  // ClearProject detaches as well.
  AddSource(*project);
  SrcImageRef next = SourceAt(*project, 0);
  ASSERT_EQ(project->ClearProject(), kOk);
  EXPECT_EQ(next->GetID(&id), kFailed);
}

TEST(IVantorProjectImageObjects, AProjectFreedWhileASourceImageIsHeldLivesUntilItsRelease) {
  auto project = MakeProject();
  AddSource(*project);
  // Plain pointers are used here because the moment and the order of the releases are what the
  // test is about.
  IVantorSrcImage* source = nullptr;
  ASSERT_EQ(project->GetSourceImage(0, &source), kOk);
  AddComputed(*source, kCmpKindRectified);
  IVantorCmpImage* computed = nullptr;
  ASSERT_EQ(source->GetComputedImage(0, &computed), kOk);
  // The source image's object holds a reference to the project, so this call gives up the window's
  // share and the project lives on, with all its records.
  Fundal::StdClassFree(project.release());  // the project window lets go
  EXPECT_EQ(IdOf(*source), 1u);
  EXPECT_EQ(IdOf(*computed), 1u);
  const Pixora::IIL_IMGINFO info = ImgInfo("late.jpg");
  uint32_t id = 0;
  // The project is not just readable in this state: a new image can still be added through the
  // source that holds it.
  EXPECT_EQ(source->AddComputedImage(kCmpKindMosaic, &info, &id), kOk);
  // The computed image goes first. It does not keep the project alive, so after the source's
  // release its record would be gone.
  computed->Release();
  source->Release();  // frees the project; LeakSanitizer and ASan watch the rest
}

TEST(IVantorProjectImageObjects, AComputedImageHeldPastItsProjectIsDetached) {
  auto project = MakeProject();
  AddSource(*project);
  IVantorCmpImage* computed = nullptr;
  {
    // The source's reference must end before the project is freed, or it would keep the project
    // alive and the computed image would not be detached.
    SrcImageRef source = SourceAt(*project, 0);
    AddComputed(*source, kCmpKindMosaic);
    ASSERT_EQ(source->GetComputedImage(0, &computed), kOk);
  }
  project.reset();
  uint32_t id = 0;
  EXPECT_EQ(computed->GetID(&id), kFailed);
  IVantorVectors* vectors = nullptr;
  EXPECT_EQ(computed->GetVectors(&vectors), kFailed);
  // The object itself survives its project and belongs to its holder, who still has to release it.
  computed->Release();
}

// -- Failures --------------------------------------------------------------------------------------

TEST(IVantorProjectAdd, EveryFailedAllocationAnswersOutOfMemoryAndGivesTheIdentifierBack) {
  auto project = MakeProject();
  AddSource(*project);
  SrcImageRef source = SourceAt(*project, 0);
  struct Case {
    const char* what;
    std::function<int32_t(uint32_t*)> add;
  };
  const Pixora::IIL_IMGINFO info = ImgInfo("f.jpg");
  const Case kCases[] = {
      {"source", [&](uint32_t* id) { return project->AddSourceImage(&info, id); }},
      {"rectified", [&](uint32_t* id) { return source->AddComputedImage(kCmpKindRectified, &info, id); }},
      {"mosaic", [&](uint32_t* id) { return source->AddComputedImage(kCmpKindMosaic, &info, id); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Read again for each kind, because the attempt that finally succeeds leaves its image in the
    // project and moves the counters on.
    const std::vector<uint32_t> sourcesBefore = SourceIds(*project);
    uint32_t computedBefore = 0;
    source->GetComputedImageCount(&computedBefore);
    const uint32_t nextSrc = project->NextSrcImageID(), nextCmp = project->NextCmpImageID();
    uint32_t failing = 1;
    // The loop fails the first allocation, then the second, and so on, until the chosen one lies
    // beyond those the add makes and the call succeeds. An add with three allocations fails for 1,
    // 2 and 3 and ends the loop at 4.
    for (;; ++failing) {
      uint32_t id = 7;
      // The failure is armed just around the call and switched off with 0 straight after it, so
      // that the vectors and messages of the checks do not run into it.
      Fundal::FailNthAllocation(failing);
      const int32_t answer = c.add(&id);
      Fundal::FailNthAllocation(0);
      if (answer == kOk) break;
      EXPECT_EQ(answer, kOutOfMemory) << failing;
      EXPECT_EQ(id, VPRJ_BADIMGID);
      // An identifier taken for a failed add has to be given back, otherwise the next image would
      // skip a number. Both counters are compared, whichever kind is being added.
      EXPECT_EQ(project->NextSrcImageID(), nextSrc);
      EXPECT_EQ(project->NextCmpImageID(), nextCmp);
      EXPECT_EQ(SourceIds(*project), sourcesBefore);
      uint32_t computed = 0;
      source->GetComputedImageCount(&computed);
      EXPECT_EQ(computed, computedBefore);
    }
    EXPECT_GT(failing, 2u) << "the record and its vector collection with its layer table are allocated";
  }
  // Through operator new as well: no exception leaves, every failure answers kOutOfMemory.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
      uint32_t id = 0;
      return c.add(&id);
    });
  }
}

// -- Files ---------------------------------------------------------------------------------------------

// A project deletes a computed image's file only when asked and only in its own folder: a project
// folder copied whole names its original's files, which are not the copy's to delete, and a project
// without a file has no folder.
TEST(IVantorProjectRemove, DeletesTheComputedImagesFilesOnlyWhenAskedAndInItsOwnFolder) {
  const OrtivexTest::TTempFolder folder;
  std::filesystem::create_directory(folder.File("site"));
  std::filesystem::create_directory(folder.File("original"));
  struct Case { const char* where; bool saved; int32_t deleteFiles; bool deleted; };
  // `where` is the folder of the image files; a saved project always lies in "site". Only the
  // second row deletes: files in "site", project saved there, deletion asked for. In the third row
  // the project is in "site" but its images are in "original", so they stay.
  const Case kCases[] = {
      {"site", true, 0, false}, {"site", true, 1, true},      {"original", true, 1, false},
      {"site", false, 1, false}, {"original", false, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.where) + (c.saved ? " saved " : " unsaved ") + std::to_string(c.deleteFiles));
    const auto makeFile = [&](const char* name) {
      const std::string path = folder.File(std::string(c.where) + "/" + name);
      // The stream is a temporary, so the file is written and closed by the end of this statement,
      // before the project is told of it.
      std::ofstream(path) << "image";
      return path;
    };
    auto project = MakeProject();
    AddSource(*project);
    if (c.saved) {
      ASSERT_EQ(project->SaveToFile(folder.File("site/facade.vpj").c_str(), 0x30000), kOk);
    }
    SrcImageRef source = SourceAt(*project, 0);
    const std::string kept = makeFile("a.jpg"), second = makeFile("b.jpg"), single = makeFile("c.jpg");
    AddComputed(*source, kCmpKindRectified, kept.c_str());
    AddComputed(*source, kCmpKindMosaic, second.c_str());
    AddComputed(*source, kCmpKindMosaic, single.c_str());
    // c.jpg is removed through its own image. a.jpg and b.jpg go when their source is removed
    // below, so the same rule is checked on both ways of removal.
    ASSERT_EQ(source->RemoveComputedImage(2, c.deleteFiles), kOk);
    EXPECT_EQ(std::filesystem::exists(single), !c.deleted);
    ASSERT_EQ(project->RemoveSourceImage(0, c.deleteFiles), kOk);
    EXPECT_EQ(std::filesystem::exists(kept), !c.deleted);
    EXPECT_EQ(std::filesystem::exists(second), !c.deleted);
    // Clears what a case left behind, so the next one starts without image files. Removing a file
    // that is already gone is no error for std::filesystem::remove.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) std::filesystem::remove(folder.File(std::string(c.where) + "/" + name));
  }
}

// A project opened or saved by a bare or relative name has the folder it lies in as its folder: the
// name is kept absolute, so that its new files go beside it whatever the current folder is later.
TEST(IVantorProjectFile, ABareOrRelativeNameIsKeptAbsolute) {
  const OrtivexTest::TTempFolder folder;
  std::filesystem::create_directory(folder.File("site"));
  // The current folder belongs to the whole process, so it is remembered here and put back below;
  // other tests would otherwise run inside a folder that is about to vanish.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.File("site"));
  // Built from current_path() and not from folder.File(), since the system may spell the folder
  // differently when a symbolic link lies on the way to it.
  const std::string whole = std::filesystem::current_path().string() + "/facade.vpj";
  const auto nameOf = [](IVantorProject& p) {
    // The name is absolute here and as long as the temporary folder's path makes it, so the buffer
    // has the full room and not the 256 bytes of FileNameOf.
    char name[kPrjFileNameRoom] = {};
    p.GetFileName(name, nullptr);
    return std::string(name);
  };
  // All three spellings mean the same file, so "." and ".." must be resolved as well:
  // "../site/facade.vpj" has to come back without its "..".
  for (const char* given : {"facade.vpj", "./facade.vpj", "../site/facade.vpj"}) {
    SCOPED_TRACE(given);
    auto project = MakeProject();
    AddSource(*project);
    // EXPECT and not ASSERT in this loop: an ASSERT would leave the test at once and skip the line
    // that restores the current folder.
    EXPECT_EQ(project->SaveToFile(given, 0x30000), kOk);
    EXPECT_EQ(nameOf(*project), whole);
    auto reopened = MakeProject();
    EXPECT_EQ(reopened->LoadFromFile(given, nullptr), kOk);
    EXPECT_EQ(nameOf(*reopened), whole);
  }
  std::filesystem::current_path(before);
  // One entry shows two things: the three saves wrote the same file, and no temporary file was
  // left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("site")), {}), 1)
      << "the project file alone";
}

TEST(IVantorProjectFile, NullArgumentsChangeNothing) {
  auto project = MakeProject();
  AddSource(*project);
  project->SetModified(0);
  // A real expert and image are needed so that each export call below has just one null argument,
  // and the refusal can only come from that one.
  auto* expert = new Pixora::IImgIOExpertImp();
  auto* image = new Pixora::ILTRasterImageImp(expert);
  uint32_t version = 5;
  EXPECT_EQ(project->LoadFromFile(nullptr, &version), kInvalidArg);
  // A refused load still writes the version, with the failure value, so a caller never takes an
  // old number for the file's version.
  EXPECT_EQ(version, VPRJ_BADIMGID);
  version = 5;
  EXPECT_EQ(project->LoadFromImgFileWithVectors(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(project->SaveToFile(nullptr, 0x30000), kInvalidArg);
  EXPECT_EQ(project->ExportVectorsToImgFile(1, 1, nullptr, image, "e.jpg", 0), kInvalidArg);
  EXPECT_EQ(project->ExportVectorsToImgFile(1, 1, expert, nullptr, "e.jpg", 0), kInvalidArg);
  EXPECT_EQ(project->ExportVectorsToImgFile(1, 1, expert, image, nullptr, 0), kInvalidArg);
  EXPECT_EQ(project->AppendDataToFile(1, 1, nullptr, 0), kInvalidArg);
  version = 5;
  EXPECT_EQ(project->LoadDataFromFile(nullptr, &version), kInvalidArg);
  EXPECT_EQ(version, VPRJ_BADIMGID);
  // A refused load must not have emptied the project first: its image, its missing name and its
  // cleared flag are all as before.
  EXPECT_EQ(SourceIds(*project), std::vector<uint32_t>{1});
  EXPECT_EQ(FileNameOf(*project), "");
  EXPECT_FALSE(Modified(*project));
  EXPECT_EQ(project->GetFileName(nullptr, nullptr), kInvalidArg);
  Fundal::StdClassFree(image);
  Fundal::StdClassFree(expert);
}

// -- The modified flag -----------------------------------------------------------------------------------

TEST(IVantorProjectModified, WhichOperationsMarkTheProject) {
  struct Case {
    const char* what;
    bool marks;
    std::function<int32_t(TRectifiedRig&)> change;
  };
  const VantorImageInfo info = [] {
    VantorImageInfo i{};
    i.size = sizeof i;
    return i;
  }();
  const VantorImageAppRuntimeInfo runtime = [] {
    VantorImageAppRuntimeInfo r{};
    r.size = sizeof r;
    return r;
  }();
  // Static so that the lambda in the table can use the array without capturing it.
  static const Fundal::T_POINT2D corners[4] = {};
  const Fundal::T_POINT2D axis{1, 2};
  // Similar calls differ: SetThumbnail(null) marks the project even when there is no thumbnail to
  // drop, while SetRotoTrans(null) without a transformation does not. The background colours and
  // the trapezium leave the flag alone, but the acquisition settings set it.
  const Case kCases[] = {
      {"SetFileName", true, [](TRectifiedRig& r) { return r.source->SetFileName("n.jpg"); }},
      {"SetImageInfo", true, [&](TRectifiedRig& r) { return r.computed->SetImageInfo(&info); }},
      {"SetThumbnail(null) without one", true,
       [](TRectifiedRig& r) { return r.source->SetThumbnail(nullptr); }},
      {"SetAppRuntimeOnlyInfo", false,
       [&](TRectifiedRig& r) { return r.source->SetAppRuntimeOnlyInfo(&runtime); }},
      {"source SetOpticalAxis", true, [&](TRectifiedRig& r) { return r.source->SetOpticalAxis(&axis); }},
      {"SetOmega", true, [](TRectifiedRig& r) { return r.rectified->SetOmega(0.5); }},
      {"SetTrapezium", false, [](TRectifiedRig& r) { return r.rectified->SetTrapezium(corners); }},
      {"TarvelAddBkColor", false, [](TRectifiedRig& r) { return r.rectified->TarvelAddBkColor(7, nullptr); }},
      {"TarvelSetBkColor", false, [](TRectifiedRig& r) { return r.rectified->TarvelSetBkColor(0, 7); }},
      {"TarvelDelBkColor", false, [](TRectifiedRig& r) { return r.rectified->TarvelDelBkColor(0); }},
      {"TarvelClrAllBkColors", false, [](TRectifiedRig& r) { return r.rectified->TarvelClrAllBkColors(); }},
      {"TarvelSetAcqSettings", true,
       [](TRectifiedRig& r) { return r.rectified->TarvelSetAcqSettings(&DefaultTarvelAcqSettings()); }},
      {"SetRotoTrans(null) without one", false,
       [](TRectifiedRig& r) { return r.rectified->SetRotoTrans(nullptr); }},
      {"CalcRotoTransByDFocDObj", true,
       [](TRectifiedRig& r) { return r.rectified->CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr); }},
      {"a failed CalcRotoTrans without one", false,
       [](TRectifiedRig& r) { return r.rectified->CalcRotoTrans(0, nullptr) == kFailed ? kOk : kFailed; }},
      {"a vector of the drawing", true,
       [](TRectifiedRig& r) {
         // The vector is added through the drawing's own interface and not through the image, so
         // the mark has to travel from the drawing up to the project.
         IVantorVectors* vectors = nullptr;
         r.computed->GetVectors(&vectors);
         Testing::AddVector(*vectors, kVectorPoint, {{1, 1}});
         return vectors->Release() == 0 ? kOk : kFailed;
       }},
      {"the code-table layers", true,
       [](TRectifiedRig& r) {
         ITolvexLayers* layers = nullptr;
         r.rectified->GetTolvexLayers(&layers);
         TolvexLayerCollection collection{};
         collection.size = sizeof collection;
         // The collection is empty apart from its size word; setting it is accepted and marks the
         // project all the same.
         const int32_t answer = layers->SetLayerCollection(&collection);
         layers->Release();
         return answer;
       }},
      {"RemoveComputedImage", true, [](TRectifiedRig& r) { return r.source->RemoveComputedImage(0, 0); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own rig: the flag stays set once a change has marked the project, and one
    // case removes the computed image that others need. The rig has to start unmarked for the
    // false rows to mean anything.
    TRectifiedRig rig;
    // Every row must answer kOk, or a call that was refused would pass as one that does not mark.
    // The row for the failed calculation therefore turns its expected kFailed into kOk.
    EXPECT_EQ(c.change(rig), kOk);
    EXPECT_EQ(Modified(*rig.project), c.marks);
  }
}

// -- The operations common to all images --------------------------------------------------------------

TEST(IVantorImageInfo, NewImagesShowNothingKnownAndTheirKindMark) {
  TRectifiedRig rig;
  IVantorSrcImage& source = *rig.source;
  CmpImageRef mosaic = ComputedByID(source, AddComputed(source, kCmpKindMosaic));
  struct Case {
    const char* what;
    IVantorImage* image;
    uint32_t kindMark;
  };
  const Case kCases[] = {
      {"source", rig.source.get(), 1}, {"rectified", rig.computed.get(), 0}, {"mosaic", mosaic.get(), 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    struct {
      VantorImageInfo info;
      uint8_t tail[7];
    } larger;
    std::memset(&larger, 0xAB, sizeof larger);
    larger.info.size = sizeof larger;
    ASSERT_EQ(c.image->GetImageInfo(&larger.info), kOk);
    const VantorImageInfo& info = larger.info;
    // The size word keeps the caller's value, 7 bytes more than the record, and is not replaced by
    // the library's own size.
    EXPECT_EQ(info.size, sizeof larger);
    EXPECT_STREQ(info.code, "");
    // Unset values lie outside the valid ranges: 0xFFFF for the date, 255 for the time and -1.0
    // for the distances. Zero would not do, since hour 0 and minute 0 are real times.
    EXPECT_EQ(info.year, 0xFFFF);
    EXPECT_EQ(info.month, 0xFFFF);
    EXPECT_EQ(info.day, 0xFFFF);
    EXPECT_EQ(info.hour, 255);
    EXPECT_EQ(info.minute, 255);
    EXPECT_EQ(info.second, 255);
    EXPECT_EQ(info.focalDist, -1.0);
    EXPECT_EQ(info.objDist, -1.0);
    EXPECT_EQ(info.kindMark, c.kindMark);
    for (uint8_t b : larger.tail) EXPECT_EQ(b, 0);
    larger.info.size = sizeof(VantorImageInfo) - 1;
    EXPECT_EQ(c.image->GetImageInfo(&larger.info), kInvalidArg);
    EXPECT_EQ(c.image->SetImageInfo(&larger.info), kInvalidArg);
  }
  VantorImageInfo set{};
  set.size = sizeof set;
  std::strcpy(set.author, "Ann");
  set.focalDist = 0.05;
  ASSERT_EQ(rig.source->SetImageInfo(&set), kOk);
  VantorImageInfo read{};
  read.size = sizeof read;
  rig.source->GetImageInfo(&read);
  EXPECT_STREQ(read.author, "Ann");
  EXPECT_EQ(read.focalDist, 0.05);
}

TEST(IVantorImageRuntimeInfo, IsKeptWholeAndNeverMarks) {
  TRectifiedRig rig;
  VantorImageAppRuntimeInfo info{};
  info.size = sizeof info;
  // Neighbouring bytes differ, so a copy that is shifted or cut short is noticed, which a block of
  // equal bytes would hide.
  for (size_t i = 0; i < sizeof info.data; ++i) info.data[i] = uint8_t(i + 1);
  ASSERT_EQ(rig.computed->SetAppRuntimeOnlyInfo(&info), kOk);
  EXPECT_FALSE(Modified(*rig.project));
  VantorImageAppRuntimeInfo read{};
  read.size = sizeof read;
  ASSERT_EQ(rig.computed->GetAppRuntimeOnlyInfo(&read), kOk);
  EXPECT_EQ(std::memcmp(read.data, info.data, sizeof info.data), 0);
  read.size = sizeof read - 1;
  EXPECT_EQ(rig.computed->GetAppRuntimeOnlyInfo(&read), kInvalidArg);
  EXPECT_EQ(rig.computed->SetAppRuntimeOnlyInfo(&read), kInvalidArg);
  EXPECT_EQ(rig.computed->SetAppRuntimeOnlyInfo(nullptr), kInvalidArg);
}

TEST(IVantorImageThumbnail, IsHeldByReferenceAndReplacingItByItselfKeepsItAlive) {
  TRectifiedRig rig;
  auto* image = new Pixora::ILTRasterImageImp(nullptr);
  // A new object counts 0, so this makes 1. The count then runs: 2 once set as thumbnail, still 2
  // when set again, 3 while `got` holds it, 2 after its release and 1 when the thumbnail is
  // cleared.
  image->AddRef();  // the test's own hold, to watch the count
  ASSERT_EQ(rig.source->SetThumbnail(image), kOk);
  EXPECT_EQ(image->GetRefCount(), 2u);
  ASSERT_EQ(rig.source->SetThumbnail(image), kOk);
  EXPECT_EQ(image->GetRefCount(), 2u);
  Pixora::IBaseImage* got = nullptr;
  ASSERT_EQ(rig.source->GetThumbnail(&got), kOk);
  EXPECT_EQ(got, static_cast<Pixora::IBaseImage*>(image));
  EXPECT_EQ(image->GetRefCount(), 3u);
  got->Release();
  rig.project->SetModified(0);
  ASSERT_EQ(rig.source->SetThumbnail(nullptr), kOk);
  EXPECT_TRUE(Modified(*rig.project));
  EXPECT_EQ(image->GetRefCount(), 1u);
  // Starts as a real pointer to show that null is written. Having no thumbnail is not an error:
  // the answer is kOk with a null image.
  got = image;
  ASSERT_EQ(rig.source->GetThumbnail(&got), kOk);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(rig.source->GetThumbnail(nullptr), kInvalidArg);
  // A thumbnail still held by a removed image goes with the record.
  rig.computed->SetThumbnail(image);
  // The rig still holds the computed image's object, yet the thumbnail's count drops from 2 to 1:
  // the reference belongs to the record and ends with it.
  rig.source->RemoveComputedImage(0, 0);
  EXPECT_EQ(image->GetRefCount(), 1u);
  // Two releases: the first undoes the test's AddRef and brings the count to 0, the second gives
  // up the maker's own hold and destroys the image.
  image->Release();
  image->Release();
}

TEST(IVantorImageFileName, IsCutOnACharacterBoundaryTo255Bytes) {
  TRectifiedRig rig;
  // 254 letters and one two-byte character make 256 bytes, one more than fits. Cutting at 255
  // would keep half of the character, so the whole character is dropped and 254 bytes remain. The
  // setter still answers kOk, so the caller is not told of the cut.
  std::string name(254, 'a');
  name += "\xc3\xa9";  // a two-byte character across the 255th byte
  ASSERT_EQ(rig.source->SetFileName(name.c_str()), kOk);
  // Room for the longest name kept, 255 bytes, and its terminating zero.
  char read[256];
  uint32_t length = 0;
  ASSERT_EQ(rig.source->GetFileName(read, &length), kOk);
  EXPECT_EQ(length, 254u);
  EXPECT_EQ(rig.source->SetFileName(nullptr), kInvalidArg);
  EXPECT_EQ(rig.source->GetFileName(nullptr, nullptr), kInvalidArg);
}

}  // namespace
}  // namespace VantorLib
