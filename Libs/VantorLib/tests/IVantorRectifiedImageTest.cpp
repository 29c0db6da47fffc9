// A rectified image: the roto-translation computations (which points count, what is kept, exact
// maps), the 3D fit, the raster-to-vector settings and colours, and transformations that carry the
// image's points and its roto-translation along, also one restored from saved coefficients.
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTrans3D.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/ITolvexLayers.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorProjectFixtures.h"
#include "VantorLibTestValues.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Pictal::IGfxRotoTrans;
using Testing::ExpectNear;
using Testing::Fx;
using Testing::Modified;
using Testing::TRectifiedRig;


// The world map the control points follow: a similarity with dyadic coefficients.
T_POINT2D Similarity(const T_POINT2D& p) {
  // Both rows share the factors 0.5 and 0.25, so the map is a turn with one scale and no shear,
  // which affine and bilinear fits can both reproduce. Pixel (512, 384) goes to 256 - 96 + 100 =
  // 260 and 128 + 192 - 50 = 270.
  return {0.5 * p.x - 0.25 * p.y + 100, 0.25 * p.x + 0.5 * p.y - 50};
}

// The world point is computed from the pixel, so whatever points a test adds agree on one exact
// map and a fit leaves no residual. The height z is free and plays no part in that map. A failed
// ASSERT here ends only this helper, and the calling test runs on.
void AddControlPoint(IVantorRectifiedImage& image, const T_POINT2D& pixel, uint32_t flags = 0,
                     double z = 0.0) {
  VantorRctfdGCPoint point{};
  point.size = sizeof point;
  point.id = kNone;
  point.photoPt = pixel;
  const T_POINT2D world = Similarity(pixel);
  point.objPt = {world.x, world.y, z};
  point.flags = flags;
  ASSERT_EQ(image.AddGCPoint(&point, nullptr), kOk);
}

// The length is taken as given and not derived from Similarity, so a test can set a different
// scale along each axis.
void AddKnownMeasure(IVantorRectifiedImage& image, const T_POINT2D& p1, const T_POINT2D& p2, double length,
                     uint32_t flags = 0) {
  VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  measure.id = kNone;
  measure.p1 = p1;
  measure.p2 = p2;
  measure.length = length;
  measure.flags = flags;
  ASSERT_EQ(image.AddKnownMeasure(&measure, nullptr), kOk);
}

// Returns a borrowed pointer, or null when the image holds no roto-translation. It is good only
// while the image keeps that object, so fetch it again after a call that may replace it.
IGfxRotoTrans* RotoTransOf(IVantorRectifiedImage& image) {
  IGfxRotoTrans* rt = nullptr;
  EXPECT_EQ(image.GetRotoTrans(&rt), kOk);
  if (rt != nullptr) rt->Release();  // the image keeps holding it
  return rt;
}

// A refused point is reported by EXPECT and yields (0, 0), because ASSERT cannot be used in a
// function that returns a value.
T_POINT2D Apply(IGfxRotoTrans& rt, const T_POINT2D& p) {
  T_POINT2D out{};
  EXPECT_EQ(rt.ApplyRotoTrans(&p, &out), kOk);
  return out;
}

// Used from the second on: spread so that every model they frame is fixed over the box they span.
const T_POINT2D kPixels[] = {{0, 0}, {512, 0}, {0, 384}, {512, 384}, {-64, 32}};

// Each case starts from a roto-translation made from distances, so the test can tell a map that
// was replaced from one that was removed or left alone.
TEST(IVantorRectifiedImageCalcRotoTrans, FitsTheUsableControlPointsOrLeavesNone) {
  struct Case {
    uint32_t method;
    int usable;
    int unused;
    int32_t answer;
    int32_t fault;
  };
  // The fault is checked apart from the answer: too few points gives kFailed with a reason, while
  // a method that is not implemented or not known leaves the fault at kRotoTransSound.
  const Case kCases[] = {
      {kRotoTransByPointsAffine, 2, 0, kFailed, kRotoTransTooFewPoints},  // more than two needed
      {kRotoTransByPointsAffine, 2, 3, kFailed, kRotoTransTooFewPoints},  // flagged points do not count
      {kRotoTransByPointsAffine, 3, 1, kOk, kRotoTransSound},
      {kRotoTransByPointsBilinear, 3, 0, kFailed, kRotoTransTooFewPoints},  // four needed
      {kRotoTransByPointsBilinear, 4, 0, kOk, kRotoTransSound},
      {kRotoTransScaleByPoints, 4, 0, kNotImplemented, kRotoTransSound},
      {4, 4, 0, kInvalidArg, kRotoTransSound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << ", " << c.usable << " usable");
    TRectifiedRig rig;
    IVantorRectifiedImage& image = *rig.rectified;
    ASSERT_EQ(image.CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr), kOk);  // one to be replaced
    // These go in first, at (0, 7), (100, 7) and (200, 7). With two usable points they make five
    // in all, so the affine case fails only if the flag is respected.
    for (int i = 0; i < c.unused; ++i) AddControlPoint(image, {100.0 * i, 7}, kGCPointNotUsed);
    for (int i = 0; i < c.usable; ++i) AddControlPoint(image, kPixels[i + 1]);
    // Setting up has already modified the project; clearing the mark here makes the later check
    // speak for CalcRotoTrans alone.
    rig.project->SetModified(0);
    // A non-null start value that is never dereferenced: finding null afterwards proves that the
    // failing call wrote to the output.
    IGfxRotoTrans* out = reinterpret_cast<IGfxRotoTrans*>(&rig);
    EXPECT_EQ(image.CalcRotoTrans(c.method, &out), c.answer);
    EXPECT_EQ(dynamic_cast<IVantorRectifiedImageImp&>(image).RotoTransFault(), c.fault);
    IGfxRotoTrans* kept = RotoTransOf(image);
    // Every refusal in the table also clears the stored map, even for an unknown method.
    // CalcRotoTransByDFocDObj differs: bad distances leave the current one in place.
    if (c.answer != kOk) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(kept, nullptr);
      EXPECT_TRUE(Modified(*rig.project));  // the old one was removed
      continue;
    }
    ASSERT_EQ(out, kept);
    EXPECT_EQ(out->GetRefCount(), 1u);  // the image is its first holder, `out` holds one reference
    EXPECT_EQ(out->GetOwner(), static_cast<Fundal::IStdDataInterface*>(rig.project.get()));
    EXPECT_TRUE(Modified(*rig.project));
    // The loop includes kPixels[0], which is never a control point here, so the map is also tested
    // away from its fitted points: (0, 0) must give (100, -50).
    for (const T_POINT2D& p : kPixels) ExpectNear(Apply(*out, p), Similarity(p), 1e-12);
    out->Release();
  }
}

TEST(IVantorRectifiedImageCalcRotoTrans, ScalesFromKnownMeasures) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  EXPECT_EQ(image.CalcRotoTrans(kRotoTransScaleByMeasures, nullptr), kFailed);  // none
  // If this flagged measure counted, it would bring 5 / 200 = 0.025 into the x scale, far from the
  // 0.005 expected below.
  AddKnownMeasure(image, {0, 0}, {200, 0}, 5.0, kMeasureNotUsed);
  EXPECT_EQ(image.CalcRotoTrans(kRotoTransScaleByMeasures, nullptr), kFailed);  // none usable
  // One measure lies along each axis, so each fixes one factor: 2 / 400 = 0.005 world units per
  // pixel in x, and 1 / 100 = 0.01 in y from the next one.
  AddKnownMeasure(image, {0, 0}, {400, 0}, 2.0);
  AddKnownMeasure(image, {10, 0}, {10, 100}, 1.0);
  ASSERT_EQ(image.CalcRotoTrans(kRotoTransScaleByMeasures, nullptr), kOk);
  double sx = 0, sy = 0;
  ASSERT_EQ(RotoTransOf(image)->GetScalingFactors(&sx, &sy), kOk);
  EXPECT_NEAR(sx, 0.005, 1e-12);
  EXPECT_NEAR(sy, 0.01, 1e-12);
}

TEST(IVantorRectifiedImageCalcRotoTrans, ByDistancesScalesPixelsAtTheImagesResolution) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  IGfxRotoTrans* out = nullptr;
  // 100 dots per inch for 0, scale 5 / 0.05 = 100: 100 pixels are one inch at scale 100.
  ASSERT_EQ(image.CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, &out), kOk);
  ExpectNear(Apply(*out, {100, 0}), {2.54, 0}, 1e-12);
  ExpectNear(Apply(*out, {0, 100}), {0, 2.54}, 1e-12);
  out->Release();
  // The two resolutions act on their own axes: 100 pixels are half an inch at 200 dots and a
  // quarter inch at 400, so at scale 100 they give 1.27 and 0.635.
  ASSERT_EQ(image.CalcRotoTransByDFocDObj(0.05, 5.0, 200, 400, nullptr), kOk);
  ExpectNear(Apply(*RotoTransOf(image), {100, 100}), {1.27, 0.635}, 1e-12);
  // Distances not above 0 are refused and leave the current one.
  IGfxRotoTrans* current = RotoTransOf(image);
  // NaN is listed because it compares false with everything: a check written as "at or below 0"
  // would let it pass, one written as "not above 0" refuses it.
  for (const auto& [focal, object] : {std::pair{0.0, 5.0}, {0.05, -1.0}, {std::nan(""), 5.0}}) {
    // The output starts at the current map to show that it is nulled on refusal. No reference was
    // taken for it, so overwriting it leaks nothing.
    out = current;
    EXPECT_EQ(image.CalcRotoTransByDFocDObj(focal, object, 0, 0, &out), kInvalidArg);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(RotoTransOf(image), current);
  }
}

TEST(IVantorRectifiedImageSetRotoTrans, HoldsItUnderTheProjectAndDropsTheOldOne) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  // Setting null on an image that has none succeeds and is no change, so the project stays
  // unmodified.
  EXPECT_EQ(image.SetRotoTrans(nullptr), kOk);
  EXPECT_FALSE(Modified(*rig.project));
  auto* first = new Pictal::IGfxRotoTransImp();
  first->AddRef();  // the test keeps one reference to look at it afterwards
  ASSERT_EQ(image.SetRotoTrans(first), kOk);
  EXPECT_TRUE(Modified(*rig.project));
  // One reference is the test's own and one is the image's; the checks below follow the image's
  // share as it is kept and then dropped.
  EXPECT_EQ(first->GetRefCount(), 2u);
  EXPECT_EQ(first->GetOwner(), static_cast<Fundal::IStdDataInterface*>(rig.project.get()));
  // Its own changes reach the project.
  rig.project->SetModified(0);
  // The object reports through its owner, the project, so an option set directly on it marks the
  // project without going through the image.
  first->SetOption(0, 0);
  EXPECT_TRUE(Modified(*rig.project));
  ASSERT_EQ(image.SetRotoTrans(first), kOk);  // by itself: kept alive
  EXPECT_EQ(first->GetRefCount(), 2u);
  // Dropping it gives back the image's reference and clears the owner, so an object that outlives
  // its image no longer points to the project.
  ASSERT_EQ(image.SetRotoTrans(nullptr), kOk);
  EXPECT_EQ(first->GetRefCount(), 1u);
  EXPECT_EQ(first->GetOwner(), nullptr);
  // The test's reference goes first, then StdClassFree gives up the hold that came with creating
  // the object. The pointer must not be used after that.
  first->Release();
  Fundal::StdClassFree(first);
}

TEST(IVantorRectifiedImageCalcRotoTrans3D, FitsThePlaneReferencePointsAndKeepsNothing) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  Pictal::IGfxRotoTrans3D* out = reinterpret_cast<Pictal::IGfxRotoTrans3D*>(&rig);
  EXPECT_EQ(image.CalcRotoTrans3D(&out), kFailed);  // no roto-translation
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(image.CalcRotoTrans3D(nullptr), kInvalidArg);
  // These four carry the plane reference flag and height 2, and they still count as ordinary
  // control points for the affine fit below.
  for (int i = 0; i < 4; ++i) AddControlPoint(image, kPixels[i + 1], kGCPointPlaneReference, 2.0);
  AddControlPoint(image, {1000, 1000}, 0, 77.0);  // not a plane reference point: left out
  // The 3D fit needs a current 2D map, as the failure at the top shows. The point at (1000, 1000)
  // takes part here without harm, since its x and y follow Similarity too.
  ASSERT_EQ(image.CalcRotoTrans(kRotoTransByPointsAffine, nullptr), kOk);
  rig.project->SetModified(0);
  ASSERT_EQ(image.CalcRotoTrans3D(&out), kOk);
  ASSERT_NE(out, nullptr);
  uint32_t pairs = 0;
  out->GetNumRefPoints(&pairs);
  EXPECT_EQ(pairs, 4u);
  // The object points lie 2 above the plane: the fit maps (X, Y, 0) to (X, Y, 2).
  const T_POINT2D world = Similarity(kPixels[3]);
  // With pixel (512, 384) the pair is (260, 270, 0) and (260, 270, 2). Had the point at height 77
  // been used, the fit would not be a plain lift by 2.
  const T_POINT3D onPlane{world.x, world.y, 0}, expected{world.x, world.y, 2};
  T_POINT3D mapped{};
  ASSERT_EQ(out->ApplyRotoTrans(&onPlane, &mapped), kOk);
  EXPECT_NEAR(mapped.x, expected.x, 1e-9);
  EXPECT_NEAR(mapped.y, expected.y, 1e-9);
  EXPECT_NEAR(mapped.z, expected.z, 1e-9);
  EXPECT_FALSE(Modified(*rig.project));
  // The image keeps no hold on the 3D fit and the project stays unmodified, so the caller owns the
  // result and must free it.
  Fundal::StdClassFree(out);
}

TEST(IVantorRectifiedImageTarvel, DefaultSettingsAndTheirValueAccess) {
  TRectifiedRig rig;
  VantorTarvelAcqSettings settings{};
  settings.size = sizeof settings;
  ASSERT_EQ(rig.rectified->TarvelGetAcqSettings(&settings), kOk);
  // Profile 1, the isocurves one, is current at the start, not the manual profile at 0.
  EXPECT_EQ(settings.profileCount, 5u);
  EXPECT_EQ(settings.currentProfile, 1u);
  struct Profile {
    const char* name;
    std::vector<std::pair<uint32_t, double>> pairs;
  };
  const Profile kProfiles[] = {
      {"##**MANUAL**##", {{0, 0.4}, {2, -5.0}}},
      {"##**ISOCURVES**##", {{0, 0.3}, {1, 20.0}, {2, -5.0}, {3, 5.0}, {4, 5.0}, {5, -5.0}, {6, -5.0}}},
      {"##**CADASTRALMAP**##", {{0, 0.4}, {1, 20.0}, {2, 5.0}, {3, 5.0}, {4, 5.0}, {5, 5.0}, {6, -5.0}}},
      {"##**TECHDRAWING**##", {{0, 0.5}, {1, 10.0}, {2, -7.0}, {3, 8.0}, {4, 8.0}, {5, 5.0}, {6, 5.0}}},
      {"##**CUSTOM**##", {{0, 0.5}, {1, 20.0}, {2, -5.0}, {3, 10.0}, {4, 10.0}, {5, -5.0}, {6, -5.0}}},
  };
  // Runs over the whole fixed array, so the slots after the five filled ones are checked to be
  // empty as well.
  for (uint32_t p = 0; p < kTarvelMaxProfiles; ++p) {
    SCOPED_TRACE(p);
    const VantorTarvelProfile& profile = settings.profiles[p];
    if (p >= std::size(kProfiles)) {
      EXPECT_STREQ(profile.name, "");
      EXPECT_EQ(profile.paramCount, 0u);
      continue;
    }
    EXPECT_STREQ(profile.name, kProfiles[p].name);
    // This must stop the test on a mismatch, because the loop below uses the profile's own count
    // to index the expected pairs.
    ASSERT_EQ(profile.paramCount, kProfiles[p].pairs.size());
    for (uint32_t i = 0; i < profile.paramCount; ++i) {
      EXPECT_EQ(profile.params[i].key, kProfiles[p].pairs[i].first);
      EXPECT_EQ(profile.params[i].value, kProfiles[p].pairs[i].second);
    }
  }
  // Arguments are the record, the profile index and the key. A missing pair, profile or record
  // reads as 0, so the result does not tell "absent" from a stored 0.
  EXPECT_EQ(GV(&settings, 1, 1), 20.0);
  EXPECT_EQ(GV(&settings, 0, 1), 0.0);  // the manual profile has no key 1
  EXPECT_EQ(GV(&settings, 1, 9), 0.0);
  EXPECT_EQ(GV(&settings, 40, 0), 0.0);
  EXPECT_EQ(GV(nullptr, 1, 1), 0.0);
  // SV changes only a key that the profile already has; an unknown key is ignored without a sign,
  // which the unchanged count of 7 shows.
  SV(&settings, 1, 9, 3.0);
  EXPECT_EQ(settings.profiles[1].paramCount, 7u);  // no pair is added
  SV(&settings, 1, 1, 3.0);
  EXPECT_EQ(GV(&settings, 1, 1), 3.0);
  // GV and SV work on the caller's record alone. The image takes up the change only here, and the
  // fresh record read next proves that it did.
  ASSERT_EQ(rig.rectified->TarvelSetAcqSettings(&settings), kOk);
  VantorTarvelAcqSettings read{};
  read.size = sizeof read;
  rig.rectified->TarvelGetAcqSettings(&read);
  EXPECT_EQ(GV(&read, 1, 1), 3.0);
  // The size field is checked on reading and on writing, and a record one byte short is refused by
  // both.
  read.size = sizeof read - 1;
  EXPECT_EQ(rig.rectified->TarvelGetAcqSettings(&read), kInvalidArg);
  EXPECT_EQ(rig.rectified->TarvelSetAcqSettings(&read), kInvalidArg);
}

TEST(IVantorRectifiedImageTarvel, BackgroundColoursStartWhite) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  uint32_t count = 0, color = 0, index = 0;
  ASSERT_EQ(image.TarvelGetNumBkColors(&count), kOk);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(image.TarvelGetBkColor(0, &color), kOk);
  EXPECT_EQ(color, 0xFFFFFFu);
  ASSERT_EQ(image.TarvelAddBkColor(0x102030, &index), kOk);
  EXPECT_EQ(index, 1u);
  // Replacing a colour keeps its index, so after the added colour at 1 is deleted, index 0 must
  // still hold the new value and 1 is the first index out of range.
  ASSERT_EQ(image.TarvelSetBkColor(0, 0xABCDEF), kOk);
  ASSERT_EQ(image.TarvelDelBkColor(1), kOk);
  image.TarvelGetBkColor(0, &color);
  EXPECT_EQ(color, 0xABCDEFu);
  EXPECT_EQ(image.TarvelGetBkColor(1, &color), kInvalidArg);
  EXPECT_EQ(image.TarvelSetBkColor(1, 0), kInvalidArg);
  EXPECT_EQ(image.TarvelDelBkColor(1), kInvalidArg);
  EXPECT_EQ(image.TarvelGetBkColor(0, nullptr), kInvalidArg);
  // Clearing removes the default entry too: the list may be empty, and white does not come back by
  // itself.
  ASSERT_EQ(image.TarvelClrAllBkColors(), kOk);
  image.TarvelGetNumBkColors(&count);
  EXPECT_EQ(count, 0u);
  // Adding, changing, deleting and clearing background colours all leave the project unmodified,
  // unlike changes to the roto-translation.
  EXPECT_FALSE(Modified(*rig.project));
}

TEST(IVantorRectifiedImage, TrapeziumOrientationAndCodeTableLayers) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  // No two corners are equal, so reading x of corner 2 and y of corner 3 shows that their order is
  // kept.
  const T_POINT2D corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  ASSERT_EQ(image.SetTrapezium(corners), kOk);
  T_POINT2D read[4] = {};
  ASSERT_EQ(image.GetTrapezium(read), kOk);
  EXPECT_EQ(read[2].x, 10.0);
  EXPECT_EQ(read[3].y, 5.0);
  EXPECT_EQ(image.GetTrapezium(nullptr), kInvalidArg);
  ASSERT_EQ(image.SetKappa(0.25), kOk);
  double kappa = 0;
  ASSERT_EQ(image.GetKappa(&kappa), kOk);
  EXPECT_EQ(kappa, 0.25);
  EXPECT_EQ(image.GetFocalDist(nullptr), kInvalidArg);
  ITolvexLayers* layers = nullptr;
  ASSERT_EQ(image.GetTolvexLayers(&layers), kOk);
  EXPECT_EQ(layers->CheckLayerCollectionDefined(), kNo);
  EXPECT_EQ(layers->GetOwner(), static_cast<Fundal::IStdDataInterface*>(rig.project.get()));
  // GetTolvexLayers hands out a reference, which the caller has to release.
  layers->Release();
}

// -- Transformations ------------------------------------------------------------------------------

// The image's own points in a fixed order: axis, trapezium, control point photo, measure ends.
std::vector<T_POINT2D> ImagePointsOf(IVantorRectifiedImage& image) {
  // Reads the first control point and the first measure of each kind, so the image needs one of
  // each. The fixed order lets a test compare lists taken before and after by index.
  std::vector<T_POINT2D> points(1);
  image.GetOpticalAxis(&points[0]);
  T_POINT2D corners[4];
  image.GetTrapezium(corners);
  points.insert(points.end(), std::begin(corners), std::end(corners));
  VantorRctfdGCPoint point{};
  point.size = sizeof point;
  image.GetGCPoint(0, &point);
  points.push_back(point.photoPt);
  VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  image.GetKnownMeasure(0, &measure);
  points.insert(points.end(), {measure.p1, measure.p2});
  image.GetComputedMeasure(0, &measure);
  points.insert(points.end(), {measure.p1, measure.p2});
  return points;
}

TEST(IVantorRectifiedImageApplyGeometricFx, MovesEveryImagePointAndTheRotoTranslation) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  const T_POINT2D axis{5, 6};
  image.SetOpticalAxis(&axis);
  const T_POINT2D corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  image.SetTrapezium(corners);
  for (int i = 0; i < 3; ++i) AddControlPoint(image, kPixels[i + 1]);
  AddKnownMeasure(image, {1, 2}, {3, 4}, 1.0);
  VantorRctfdMeasure measure{sizeof measure, kNone, "", {7, 8}, {9, 10}, 2.0, 0};
  image.AddComputedMeasure(&measure, nullptr);
  ASSERT_EQ(image.CalcRotoTrans(kRotoTransByPointsAffine, nullptr), kOk);
  const std::vector<T_POINT2D> before = ImagePointsOf(image);
  // Offsets that are sums of powers of two add to these coordinates without rounding, which is why
  // the moved points can be compared with tolerance 0.
  const T_POINT2D d1{16, -8}, d2{0.5, 0.25};
  // The four parameters are the image shift followed by the world shift, and the flags choose
  // which of the two are applied.
  const VantorVectorGFx move = Fx(kGFxMove, kGFxImage | kGFxWorld, {d1.x, d1.y, d2.x, d2.y});
  ASSERT_EQ(image.ApplyGeometricFx(&move), kOk);
  const std::vector<T_POINT2D> after = ImagePointsOf(image);
  for (size_t i = 0; i < before.size(); ++i)
    ExpectNear(after[i], {before[i].x + d1.x, before[i].y + d1.y}, 0.0);
  VantorRctfdGCPoint point{};
  point.size = sizeof point;
  image.GetGCPoint(0, &point);
  // Control point 0 was made from kPixels[1]: (512, 0) has the world point (356, 78), which must
  // now be (356.5, 78.25).
  ExpectNear({point.objPt.x, point.objPt.y},
             {Similarity(kPixels[1]).x + d2.x, Similarity(kPixels[1]).y + d2.y}, 0.0);
  // The refitted map takes a moved pixel to its moved world point.
  for (const T_POINT2D& p : kPixels) {
    // Pixel and world shift together, so (528, -8) must now map to (356.5, 78.25). The map goes
    // through a new fit, hence 1e-9 and not 0.
    const T_POINT2D w = Similarity(p);
    ExpectNear(Apply(*RotoTransOf(image), {p.x + d1.x, p.y + d1.y}), {w.x + d2.x, w.y + d2.y}, 1e-9);
  }
}

// A roto-translation restored from saved coefficients has no reference points; it still follows the
// image through a quarter turn and a shift, exactly for models 0, 1 and 3.
TEST(IVantorRectifiedImageApplyGeometricFx, ARestoredRotoTranslationFollowsTheImage) {
  struct Case {
    int32_t model;
    int points;
  };
  // Model 3 is given four points and the others three, all from the second pixel on.
  const Case kCases[] = {{0, 3}, {1, 3}, {3, 4}};
  const T_POINT2D c1{64, 32}, c2{100, -50}, d1{-8, 4}, d2{2, -1};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.model);
    // The saved coefficients of a fit of the similarity.
    Pictal::IGfxRotoTransImp fitted;
    fitted.SetOption(0, c.model);
    for (int i = 0; i < c.points; ++i) {
      Pictal::GfxRotoTransPoint pair{};
      pair.size = sizeof pair;
      pair.first = kPixels[i + 1];
      pair.second = Similarity(kPixels[i + 1]);
      fitted.AddRefPoint(&pair, nullptr);
    }
    ASSERT_EQ(fitted.Compute(), kOk);
    // Only these coefficients pass to the restored object; the reference points stay behind in
    // `fitted`, so the image has nothing to fit again from.
    Pictal::GfxRotoTransStreamableCoeffs coeffs{};
    coeffs.size = sizeof coeffs;
    ASSERT_EQ(fitted.GetStreamableCoeffs(&coeffs), kOk);

    TRectifiedRig rig;
    IVantorRectifiedImage& image = *rig.rectified;
    auto* restored = new Pictal::IGfxRotoTransImp();
    ASSERT_EQ(restored->InitFromStreamableCoeffs(&coeffs), kOk);
    ASSERT_EQ(image.SetRotoTrans(restored), kOk);
    Fundal::StdClassFree(restored);  // the image holds it now
    // A quarter turn about c1 in pixels and c2 in the world, then a shift.
    const VantorVectorGFx turn =
        Fx(kGFxRotate, kGFxImage | kGFxWorld, {c1.x, c1.y, c2.x, c2.y, std::numbers::pi / 2});
    // The order matters: the expected points below are turned first and shifted afterwards, and
    // swapping the two calls would give other positions.
    const VantorVectorGFx move = Fx(kGFxMove, kGFxImage | kGFxWorld, {d1.x, d1.y, d2.x, d2.y});
    ASSERT_EQ(image.ApplyGeometricFx(&turn), kOk);
    ASSERT_EQ(image.ApplyGeometricFx(&move), kOk);
    // Turns counter-clockwise by swapping coordinates, with no sine or cosine, so the expected
    // values are free of the rounding of pi / 2. Its parameter c is the centre and hides the case
    // c of the loop.
    const auto quarter = [](const T_POINT2D& p, const T_POINT2D& c) {
      return T_POINT2D{c.x - (p.y - c.y), c.y + (p.x - c.x)};
    };
    for (const T_POINT2D& p : kPixels) {
      // Pixel (0, 0) turns about (64, 32) to (96, -32) and shifts to (88, -28). Its world point
      // (100, -50) is the centre c2 itself, so it only shifts, to (102, -51).
      const T_POINT2D pixel = quarter(p, c1), world = quarter(Similarity(p), c2);
      ExpectNear(Apply(*RotoTransOf(image), {pixel.x + d1.x, pixel.y + d1.y}),
                 {world.x + d2.x, world.y + d2.y}, 1e-9);
    }
  }
}

TEST(IVantorRectifiedImageApplyGeometricFx, ARestoredAxisScaleMapKeepsItsScalesWhenMoved) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  // At the default 100 dots per inch a pixel is 0.000254 m, and the scale 5 / 0.05 = 100 makes
  // that 0.0254 per pixel on both axes.
  ASSERT_EQ(image.CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr), kOk);
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  RotoTransOf(image)->GetStreamableCoeffs(&coeffs);
  auto* restored = new Pictal::IGfxRotoTransImp();
  ASSERT_EQ(restored->InitFromStreamableCoeffs(&coeffs), kOk);
  ASSERT_EQ(image.SetRotoTrans(restored), kOk);
  Fundal::StdClassFree(restored);
  // Only the image moves, so the map has to take up the shift in its offset while the world size
  // of a pixel stays as it was.
  const VantorVectorGFx move = Fx(kGFxMove, kGFxImage, {128, 64});
  ASSERT_EQ(image.ApplyGeometricFx(&move), kOk);
  // The map is fetched again after the move, and the scales are read from it rather than from
  // `restored`, whose hold was given up above.
  double sx = 0, sy = 0;
  ASSERT_EQ(RotoTransOf(image)->GetScalingFactors(&sx, &sy), kOk);
  EXPECT_NEAR(sx, 0.0254, 1e-12);
  EXPECT_NEAR(sy, 0.0254, 1e-12);
}

}  // namespace
}  // namespace VantorLib
