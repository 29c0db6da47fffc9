/*
 * Keeps a rectified image's data in one VS_CMPIMAGE record and works out the map from its pixels
 * to the world. Point and measure calls go through list views built afresh over that record, while
 * stored values are tested before they are written and then mark the image modified. A
 * roto-translation is computed by dropping the old one, fitting a new object from points, measures
 * or distances, and judging it on the image; it is stored if the judge finds it sound.
 * rotoTransFault_, framingVerdict_ and framingLeftOut_ are cleared at the start of that path and
 * filled along it. Shifts and turns move the image's points first and then the reference points of
 * its roto-translation, which is fitted again so that both stay in step.
 */
#include "VantorLib/IVantorRectifiedImageImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTrans3DImp.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Toolra/Units.h"
#include "VantorLib/ITolvexLayersImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TEdgeLine.h"
#include "VantorLib/VantorImageGFx.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorRectificationVerdict.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VantorText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <vector>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Pictal::GfxRotoTransPoint;
using Pictal::IGfxRotoTrans;

namespace {

// Index handed out when nothing was added, so that a failure cannot be taken for position 0.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Models of the 2D roto-translation.
constexpr int32_t kModelAffine = 1;
// A pair of this model holds two pixel ends and the length between them, where the other models
// pair a pixel with its world position. Code that adds pairs has to branch on it.
constexpr int32_t kModelAxisScales = 2;
constexpr int32_t kModelBilinear = 3;
// Applied to each axis separately. A resolution left at 0 would give a scaling segment of no
// length, from which no scale follows.
constexpr uint32_t kDefaultDpi = 100;

// A roto-translation restored from saved coefficients has no reference points, so moving the image
// would leave it behind: it first gets pairs from its own map. Models 0, 1 and 3 take four pixels and
// their images, which the model reproduces exactly and which then move and turn as the image's own
// points; model 2 (axis scales) takes two axis-parallel segments with their mapped lengths.
void GiveOwnReferencePoints(IGfxRotoTrans& rt) {
  uint32_t count = 0;
  rt.GetNumRefPoints(&count);
  // Existing reference points are those the map was fitted to and must stay. A map that is not
  // valid has nothing to sample.
  if (count > 0 || rt.CheckRotoTransValid() != kOk) return;
  int32_t model = 0;
  // Option 0 holds the model number, the same option the fits below set before they add pairs.
  rt.GetOption(0, &model);
  static constexpr std::array<T_POINT2D, 4> kPixels = {{{0, 0}, {1024, 0}, {0, 1024}, {1024, 1024}}};
  std::array<T_POINT2D, 4> mapped{};
  for (size_t k = 0; k < kPixels.size(); ++k) rt.ApplyRotoTrans(&kPixels[k], &mapped[k]);
  // Adding makes the transform invalid, so every point is mapped first.
  if (model == kModelAxisScales) {
    // k = 1 is the pixel (1024, 0) and k = 2 is (0, 1024), so each segment runs along one axis and
    // fixes that axis's scale. With a scale of 0.01 in x the first one gets the length 10.24. The
    // fourth pixel is not needed here.
    for (size_t k = 1; k <= 2; ++k) {
      const GfxRotoTransPoint pair = RefPointPair(kPixels[0], kPixels[k], Distance(mapped[0], mapped[k]), "");
      rt.AddRefPoint(&pair, nullptr);
    }
    return;
  }
  // There is no Compute at the end: the callers first shift or turn the new pairs and then fit
  // once.
  for (size_t k = 0; k < kPixels.size(); ++k) {
    const GfxRotoTransPoint pair = RefPointPair(kPixels[k], mapped[k], 0.0, "");
    rt.AddRefPoint(&pair, nullptr);
  }
}

// The model lists' Add and Set, refusing a record that is not finite (kInvalidArg, the index 0xFFFFFFFF).
template <class Record>
int32_t AddFinite(TVantorModelList<Record> list, Record* record, uint32_t* index) {
  // A null record is passed on for the list to answer; the test here is for values alone.
  if (record != nullptr && !FiniteRecord(*record)) {
    SetIfGiven(index, kNone);
    return kInvalidArg;
  }
  return list.Add(record, index);
}
template <class Record>
int32_t SetFinite(TVantorModelList<Record> list, uint32_t index, const Record* record) {
  if (record != nullptr && !FiniteRecord(*record)) return kInvalidArg;
  return list.Set(index, record);
}

}  // namespace

const char* const IVantorRectifiedImageImp::ClassID = "IVantorRectifiedImageImp";

void* IVantorRectifiedImageImp::CastTo(Fundal::ClassIdRef classId) {
  // The identifier is compared by its address, not by its text. The cast to the interface matters
  // because the result travels as void*: a caller casts it back to that interface, and with
  // virtual bases its address can differ from that of the object.
  if (classId == &ClassID) return static_cast<IVantorRectifiedImage*>(this);
  return IVantorCmpImageImp::CastTo(classId);
}

// The view is cheap to build and is made for each call, so it follows the current record. Without
// a record it is a default list, which lets the point methods below forward their calls without a
// test of their own.
TVantorModelList<VantorRctfdGCPoint> IVantorRectifiedImageImp::GCPoints() {
  if (Record() == nullptr) return {};
  return {Record()->gcPoints, &Record()->nextGCPointId, this, kRctfdGCPointRules};
}

// Known and computed measures share one record type but have separate identifier counters and
// rules, so the same identifier may occur in both lists.
TVantorModelList<VantorRctfdMeasure> IVantorRectifiedImageImp::KnownMeasures() {
  if (Record() == nullptr) return {};
  return {Record()->knownMeasures, &Record()->nextKnownMeasureId, this, kKnownMeasureRules};
}

TVantorModelList<VantorRctfdMeasure> IVantorRectifiedImageImp::ComputedMeasures() {
  if (Record() == nullptr) return {};
  return {Record()->computedMeasures, &Record()->nextComputedMeasureId, this, kComputedMeasureRules};
}

// -- Orientation ---------------------------------------------------------------------------------------

int32_t IVantorRectifiedImageImp::GetValue(double VS_CMPIMAGE::*field, double* out) {
  // The record is tested before the argument, so a call that lacks both answers kFailed. The other
  // direct getters and setters keep this order.
  if (Record() == nullptr) return kFailed;
  if (out == nullptr) return kInvalidArg;
  *out = Record()->*field;
  return kOk;
}

// One body serves the three angles and the focal distance through a pointer to member. The
// finiteness test comes before the write, so a refused value leaves both the field and the
// modified mark as they were.
int32_t IVantorRectifiedImageImp::SetValue(double VS_CMPIMAGE::*field, double value) {
  if (Record() == nullptr) return kFailed;
  if (!std::isfinite(value)) return kInvalidArg;
  Record()->*field = value;
  return SetModified(1);
}

int32_t IVantorRectifiedImageImp::GetOmega(double* omega) { return GetValue(&VS_CMPIMAGE::omega, omega); }
int32_t IVantorRectifiedImageImp::SetOmega(double omega) { return SetValue(&VS_CMPIMAGE::omega, omega); }
int32_t IVantorRectifiedImageImp::GetFi(double* fi) { return GetValue(&VS_CMPIMAGE::fi, fi); }
int32_t IVantorRectifiedImageImp::SetFi(double fi) { return SetValue(&VS_CMPIMAGE::fi, fi); }
int32_t IVantorRectifiedImageImp::GetKappa(double* kappa) { return GetValue(&VS_CMPIMAGE::kappa, kappa); }
int32_t IVantorRectifiedImageImp::SetKappa(double kappa) { return SetValue(&VS_CMPIMAGE::kappa, kappa); }
int32_t IVantorRectifiedImageImp::GetFocalDist(double* focalDist) {
  return GetValue(&VS_CMPIMAGE::focalDist, focalDist);
}
int32_t IVantorRectifiedImageImp::SetFocalDist(double focalDist) {
  return SetValue(&VS_CMPIMAGE::focalDist, focalDist);
}

int32_t IVantorRectifiedImageImp::GetOpticalAxis(T_POINT2D* axis) {
  if (Record() == nullptr) return kFailed;
  if (axis == nullptr) return kInvalidArg;
  *axis = Record()->opticalAxis;
  return kOk;
}

int32_t IVantorRectifiedImageImp::SetOpticalAxis(const T_POINT2D* axis) {
  if (Record() == nullptr) return kFailed;
  if (axis == nullptr || !FinitePoint(*axis)) return kInvalidArg;
  Record()->opticalAxis = *axis;
  return SetModified(1);
}

// -- The rectification's verdict ------------------------------------------------------------------------

const TRectificationVerdict* IVantorRectifiedImageImp::RectificationVerdict() const {
  // The record keeps ownership. The pointer is good until the next KeepRectificationVerdict, which
  // deletes the object behind it. Null means either no record or no verdict kept.
  return Record() != nullptr ? Record()->verdict : nullptr;
}

// Stores a copy of the verdict, or removes the kept one when given null. The copy is complete
// before the old verdict is deleted, so running out of memory leaves the old one in place, and
// passing the record's own verdict works too.
int32_t IVantorRectifiedImageImp::KeepRectificationVerdict(const TRectificationVerdict* verdict) {
  if (Record() == nullptr) return kFailed;
  TRectificationVerdict* kept = nullptr;
  if (verdict != nullptr) {
    try {
      Toolra::TMakeAllocSafe guard;
      kept = Toolra::NewNoThrow<TRectificationVerdict>(*verdict);
    } catch (const std::bad_alloc&) {  // the copy of its points
      return kOutOfMemory;
    }
    // NewNoThrow reports a failed allocation of the object itself as null, while memory missing
    // inside the copy constructor arrives as an exception. Both need handling.
    if (kept == nullptr) return kOutOfMemory;
  }
  delete Record()->verdict;
  Record()->verdict = kept;
  return SetModified(1);
}

// -- Control points ------------------------------------------------------------------------------------

int32_t IVantorRectifiedImageImp::GetGCPointCount(uint32_t* count) { return GCPoints().Count(count); }
int32_t IVantorRectifiedImageImp::AddGCPoint(VantorRctfdGCPoint* point, uint32_t* index) {
  return AddFinite(GCPoints(), point, index);
}
int32_t IVantorRectifiedImageImp::GetGCPoint(uint32_t index, VantorRctfdGCPoint* point) {
  return GCPoints().Get(index, point);
}
// Stores a point and takes kGCPointCarried away when its pixel or its object x, y differ from the
// stored ones. FramingFault later counts points without the flag as clicked, so a stale flag would
// have an edited point judged as one still in its carried place.
int32_t IVantorRectifiedImageImp::SetGCPoint(uint32_t index, const VantorRctfdGCPoint* point) {
  // The order of the tests matters: flags may be read once the pointer and the size word show that
  // the record reaches that far. Records stopped here go straight to the list, as do points
  // without the flag.
  if (point == nullptr || point->size < sizeof *point || (point->flags & kGCPointCarried) == 0)
    return SetFinite(GCPoints(), index, point);
  // A point moved or given other coordinates is no longer where the rectification carried it.
  VantorRctfdGCPoint stored{};
  stored.size = sizeof stored;
  VantorRctfdGCPoint set = *point;
  // The caller's record may be longer than this type, but the copy holds sizeof bytes, and its
  // size word has to say so.
  set.size = sizeof set;
  // The comparison is exact: 10.0 against 10.0000001 counts as moved. A failed Get also counts as
  // different, and the Set below then answers for the index. The third object coordinate is not
  // compared, since the framing works in X and Y.
  const bool same = GCPoints().Get(index, &stored) == kOk && stored.photoPt.x == set.photoPt.x &&
                    stored.photoPt.y == set.photoPt.y && stored.objPt.x == set.objPt.x && stored.objPt.y == set.objPt.y;
  if (!same) set.flags &= ~kGCPointCarried;
  return SetFinite(GCPoints(), index, &set);
}
int32_t IVantorRectifiedImageImp::DeleteGCPoint(uint32_t index) { return GCPoints().Delete(index); }
int32_t IVantorRectifiedImageImp::IndexOfGCPointById(uint32_t id, uint32_t* index) {
  return GCPoints().IndexById(id, index);
}
int32_t IVantorRectifiedImageImp::IdOfGCPointByIndex(uint32_t index, uint32_t* id) {
  return GCPoints().IdByIndex(index, id);
}
int32_t IVantorRectifiedImageImp::IndexOfGCPointByCode(const char* code, uint32_t* index) {
  return GCPoints().IndexByCode(code, index);
}
int32_t IVantorRectifiedImageImp::NewGCPointCode(const char* prefix, char* buffer) {
  return GCPoints().NewCode(prefix, buffer);
}

// -- Known measures ------------------------------------------------------------------------------------

int32_t IVantorRectifiedImageImp::GetKnownMeasureCount(uint32_t* count) {
  return KnownMeasures().Count(count);
}
int32_t IVantorRectifiedImageImp::AddKnownMeasure(VantorRctfdKnownMeasure* measure, uint32_t* index) {
  return AddFinite(KnownMeasures(), measure, index);
}
int32_t IVantorRectifiedImageImp::GetKnownMeasure(uint32_t index, VantorRctfdKnownMeasure* measure) {
  return KnownMeasures().Get(index, measure);
}
int32_t IVantorRectifiedImageImp::SetKnownMeasure(uint32_t index, const VantorRctfdKnownMeasure* measure) {
  return SetFinite(KnownMeasures(), index, measure);
}
int32_t IVantorRectifiedImageImp::DeleteKnownMeasure(uint32_t index) { return KnownMeasures().Delete(index); }
int32_t IVantorRectifiedImageImp::IndexOfKnownMeasureById(uint32_t id, uint32_t* index) {
  return KnownMeasures().IndexById(id, index);
}
int32_t IVantorRectifiedImageImp::IdOfKnownMeasureByIndex(uint32_t index, uint32_t* id) {
  return KnownMeasures().IdByIndex(index, id);
}
int32_t IVantorRectifiedImageImp::IndexOfKnownMeasureByCode(const char* code, uint32_t* index) {
  return KnownMeasures().IndexByCode(code, index);
}
int32_t IVantorRectifiedImageImp::NewKnownMeasureCode(const char* prefix, char* buffer) {
  return KnownMeasures().NewCode(prefix, buffer);
}

// -- Computed measures ---------------------------------------------------------------------------------

int32_t IVantorRectifiedImageImp::GetComputedMeasureCount(uint32_t* count) {
  return ComputedMeasures().Count(count);
}
int32_t IVantorRectifiedImageImp::AddComputedMeasure(VantorRctfdComputedMeasure* measure, uint32_t* index) {
  return AddFinite(ComputedMeasures(), measure, index);
}
int32_t IVantorRectifiedImageImp::GetComputedMeasure(uint32_t index, VantorRctfdComputedMeasure* measure) {
  return ComputedMeasures().Get(index, measure);
}
int32_t IVantorRectifiedImageImp::SetComputedMeasure(uint32_t index,
                                                     const VantorRctfdComputedMeasure* measure) {
  return SetFinite(ComputedMeasures(), index, measure);
}
int32_t IVantorRectifiedImageImp::DeleteComputedMeasure(uint32_t index) {
  return ComputedMeasures().Delete(index);
}
int32_t IVantorRectifiedImageImp::IndexOfComputedMeasureById(uint32_t id, uint32_t* index) {
  return ComputedMeasures().IndexById(id, index);
}
int32_t IVantorRectifiedImageImp::IdOfComputedMeasureByIndex(uint32_t index, uint32_t* id) {
  return ComputedMeasures().IdByIndex(index, id);
}
int32_t IVantorRectifiedImageImp::IndexOfComputedMeasureByCode(const char* code, uint32_t* index) {
  return ComputedMeasures().IndexByCode(code, index);
}
int32_t IVantorRectifiedImageImp::NewComputedMeasureCode(const char* prefix, char* buffer) {
  return ComputedMeasures().NewCode(prefix, buffer);
}

// -- Roto-translation ----------------------------------------------------------------------------------

template <class Fit>
int32_t IVantorRectifiedImageImp::ComputeRotoTrans(IGfxRotoTrans** out, Fit&& fit) {
  // This marks the image modified if it had a roto-translation, so the mark stays even when the
  // fit below fails.
  SetRotoTrans(nullptr);
  // The fault, the verdict and the left-out points are reset together; otherwise a failure that
  // sets just one of them would be read beside the details of an earlier computation.
  rotoTransFault_ = kRotoTransSound;
  framingVerdict_ = {};
  framingLeftOut_.clear();
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<IGfxRotoTrans> made(Toolra::NewNoThrow<Pictal::IGfxRotoTransImp>());
  if (made == nullptr) return kOutOfMemory;
  try {
    // The fit chooses the model, adds the pairs and computes. When it refuses its input it has
    // already put the reason in rotoTransFault_. The vectors it builds may throw, hence the try.
    if (const int32_t answer = fit(made.get()); answer != kOk) return answer;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  // This second judgement looks at the finished map on the whole record, so a framing the fit
  // accepted can still be refused here. Its result replaces the reason the fit left.
  rotoTransFault_ = JudgeRotoTransOnImage(*made, *Record());
  if (rotoTransFault_ != kRotoTransSound) return kFailed;
  // The image is the new roto-translation's first holder.
  IGfxRotoTrans* rotoTrans = made.release();
  rotoTrans->SetOwner(GetOwner());
  // Stored directly and not through SetRotoTrans, which would add a second reference to the one
  // the image already holds and judge the map again.
  Record()->rotoTrans = rotoTrans;
  // The result is dropped on purpose: out is optional, and a null one must not turn a successful
  // computation into a failure.
  Fundal::HandOutHeld(rotoTrans, out);
  return SetModified(1);
}

int32_t IVantorRectifiedImageImp::CalcRotoTrans(uint32_t method, IGfxRotoTrans** out) {
  // Cleared before anything can fail, so a caller that ignores the answer still finds null.
  SetIfGiven(out, static_cast<IGfxRotoTrans*>(nullptr));
  if (Record() == nullptr) return kFailed;
  return ComputeRotoTrans(out, [&](IGfxRotoTrans* rotoTrans) {
    switch (method) {
      case kRotoTransByPointsAffine:
        return CalcRotoTrans_GeoRefByPt(false, rotoTrans);
      case kRotoTransByPointsBilinear:
        return CalcRotoTrans_GeoRefByPt(true, rotoTrans);
      case kRotoTransScaleByPoints:
        return CalcRotoTrans_ScaleByPt(rotoTrans);
      case kRotoTransScaleByMeasures:
        return CalcRotoTrans_ScaleByMs(rotoTrans);
      default:
        // An unknown method is noticed inside the fit, after the old roto-translation was removed.
        // CalcRotoTrans(7, ...) therefore answers kInvalidArg and leaves the image without one.
        return kInvalidArg;
    }
  });
}

int32_t IVantorRectifiedImageImp::CalcRotoTransOverImage(uint32_t method, uint32_t width, uint32_t height,
                                                         IGfxRotoTrans** out) {
  const TPhotoBox image{{0.0, 0.0}, {double(width), double(height)}};
  // Points at a local box that FramingFault reads during the call below, so it must be null again
  // before this method returns. A width or height of 0 leaves it null, and the framing is then
  // judged over the area of the points and the trapezium.
  workedImage_ = width > 0 && height > 0 ? &image : nullptr;
  const int32_t answer = CalcRotoTrans(method, out);
  workedImage_ = nullptr;
  return answer;
}

// Gathers the points in use, thins them to what the reference table holds, adds them as pairs and
// fits. FramingFault then decides whether the result is accepted, or why the fit failed.
int32_t IVantorRectifiedImageImp::CalcRotoTrans_GeoRefByPt(bool bilinear, IGfxRotoTrans* rotoTrans) {
  rotoTrans->SetOption(0, bilinear ? kModelBilinear : kModelAffine);
  uint32_t tableSize = 0;
  rotoTrans->GetMaxRefPoints(&tableSize);
  std::vector<const VantorRctfdGCPoint*> used;
  std::vector<uint32_t> indices;  // of the used points among the image's
  std::vector<T_POINT2D> pixels;
  bool finite = true;
  uint32_t index = 0;
  GCPoints().ForEach([&](const VantorRctfdGCPoint& point) {
    // Counted before the skip, so it stays the position in the image's list. If point 1 of three
    // is not used, indices becomes 0, 2.
    const uint32_t at = index++;
    if (!finite || (point.flags & kGCPointNotUsed) != 0) return;
    // One bad point turns the rest of the walk into skips. Its entry in the vectors does no harm,
    // because the method returns before they are read. Points flagged as not used are not tested.
    finite = FiniteRecord(point);
    used.push_back(&point);
    indices.push_back(at);
    pixels.push_back(point.photoPt);
  });
  if (!finite) {
    rotoTransFault_ = kRotoTransBadInput;
    return kFailed;
  }
  // A bilinear map has four coefficients per axis and each point gives one equation per axis,
  // hence four points. The count is of points in use: five points with two switched off are enough
  // for the affine model but not for the bilinear one.
  if (used.size() < (bilinear ? 4u : 3u)) {
    rotoTransFault_ = kRotoTransTooFewPoints;
    return kFailed;
  }
  // Past the table, the points spread widest frame the image as well as all of them; the others are named.
  const std::vector<uint32_t> kept = SpreadWidest(pixels, tableSize);
  // Walks the used points and the kept positions side by side, which relies on kept being in
  // ascending order. With five used points and kept = 0, 2, 3, the points at 1 and 4 are reported,
  // under their positions in the image's list.
  for (uint32_t k = 0, next = 0; k < used.size(); ++k) {
    if (next < kept.size() && kept[next] == k) ++next;
    else framingLeftOut_.push_back(indices[k]);
  }
  bool inRange = true;
  std::vector<uint32_t> clicked;  // the points kept that are not where the rectification carried them
  // The vector is refilled in the order the pairs enter the table, so from here on a position in
  // it is also a pair's number.
  pixels.clear();
  for (const uint32_t k : kept) {
    const GfxRotoTransPoint pair = FramingPair(*used[k]);
    if (const int32_t answer = rotoTrans->AddRefPoint(&pair, nullptr); answer != kOk) return answer;
    pixels.push_back(pair.first);
    inRange = inRange && InWorldRange(pair.first) && InWorldRange(pair.second);
    // The pair's number is recorded, not k. With kept = 0, 2, 3 and used point 3 clicked, the
    // entry is 2, which FramingFault can compare with a residual's index.
    if ((used[k]->flags & kGCPointCarried) == 0) clicked.push_back(uint32_t(pixels.size() - 1));
  }
  const int32_t answer = rotoTrans->Compute();
  // kFailed goes on, because the layout or the range can explain it. Other codes are not about the
  // points and are answered as they are.
  if (answer != kOk && answer != kFailed) return answer;
  // A fit fails too for coordinates so far out that their spread overflows.
  const bool fitted = answer == kOk;
  rotoTransFault_ =
      fitted || inRange ? FramingFault(fitted, bilinear, clicked, pixels, *rotoTrans) : kRotoTransOutOfRange;
  // A fit that worked but was judged unsound ends as kFailed too, so ComputeRotoTrans discards it.
  return rotoTransFault_ == kRotoTransSound ? kOk : kFailed;
}

// The image a framing must hold over is the raster the user works on; where it is not known, the area
// the rectifier reported with every point used. Points the rectification carried were judged by it
// over the image it made: the framing by them is judged over their own region, as the rectification's
// figure is. One point retyped or moved since (`clicked`) leaves the others where it carried them: their
// noise is still the rectification's, and the one edited is weighed against it (a metre mistyped among
// clicks of a pixel's floor hid in them); being a click, it disagrees where clicks would, and then it is
// the one named first (the others agreed where the rectification judged them), and the figure its
// residual swells refuses the framing as loose past the share a clicked framing may reach.
// A fit fails only for a layout that fixes no map (coordinates in range): the layout judge names which.
int32_t IVantorRectifiedImageImp::FramingFault(bool fitted, bool bilinear, std::span<const uint32_t> clicked,
                                               std::span<const T_POINT2D> pixels, IGfxRotoTrans& rotoTrans) {
  // With five points, none or one clicked counts as carried, while two clicked make it a clicked
  // framing. The second condition requires that at least one carried point remains.
  const bool carried = clicked.size() <= 1 && clicked.size() < pixels.size();
  std::vector<T_POINT2D> outline(pixels.begin(), pixels.end());
  // The trapezium's corners widen the box used when no raster size was given, since the points
  // alone may cover a small part of the area.
  outline.insert(outline.end(), std::begin(Record()->trapezium), std::end(Record()->trapezium));
  const TPhotoBox image = workedImage_ != nullptr ? *workedImage_ : BoxAround(outline);
  // For a carried framing the box holds the points alone, without the corners that went into the
  // outline.
  const TPhotoBox photo = carried ? BoxAround(pixels) : image;
  if (fitted) {
    TReachRule reach = carried ? CarriedFramingReachRule(photo) : FramingReachRule(photo);
    reach.reachAlone = carried && !clicked.empty();
    framingVerdict_ = JudgeFit(rotoTrans, photo, &reach);
    framingVerdict_.carried = carried;
    // With no point edited, the first judgement is final. With one edited, the fit is judged again
    // below by the rule for clicks over the whole image.
    if (!reach.reachAlone) return framingVerdict_.reason;
    const TReachRule clicks = FramingReachRule(image);
    // The second verdict replaces the first if it finds that the points disagree. On other
    // outcomes it is dropped and the first one stands.
    if (TFitVerdict asClicks = JudgeFit(rotoTrans, image, &clicks); asClicks.reason == kRotoTransPointsDisagree) {
      auto& residuals = asClicks.residuals;
      const auto edited = std::find_if(residuals.begin(), residuals.end(),
                                       [&](const TPointResidual& r) { return r.index == clicked.front(); });
      // Brings the edited point's residual to the front and keeps the order of the others: a, b,
      // e, c becomes e, a, b, c. When it is not in the list the range is rotated by nothing, and
      // the condition keeps the iterator from stepping past the end.
      std::rotate(residuals.begin(), edited, edited == residuals.end() ? edited : edited + 1);
      asClicks.wrongPoints = 1;
      framingVerdict_ = std::move(asClicks);
    }
    return framingVerdict_.reason;
  }
  const TLayoutModel model = bilinear ? TLayoutModel::kBilinear : TLayoutModel::kAffine;
  // Reached when the fit failed. The judge also fills two fields of framingVerdict_, so the
  // details are there although no fit was judged.
  const int32_t fault = JudgeLayout(model, pixels, photo, &framingVerdict_.clickCarry, &framingVerdict_.unchecked);
  // A failed fit must not be answered as sound, so if the layout judge finds nothing wrong the
  // points are reported as lying on one line.
  return fault != kRotoTransSound ? fault : kRotoTransOnOneLine;
}

int32_t IVantorRectifiedImageImp::CalcRotoTrans_ScaleByPt(IGfxRotoTrans*) { return kNotImplemented; }

// Takes each known measure in use as a segment of known length and fits one scale per axis to
// them.
int32_t IVantorRectifiedImageImp::CalcRotoTrans_ScaleByMs(IGfxRotoTrans* rotoTrans) {
  rotoTrans->SetOption(0, kModelAxisScales);
  int32_t answer = kOk;
  uint32_t pairs = 0;
  KnownMeasures().ForEach([&](const VantorRctfdMeasure& measure) {
    // answer also serves as the stop flag: after the first failure the remaining measures are
    // passed over. Measures switched off are skipped before the finiteness test, so bad values in
    // them do not matter.
    if (answer != kOk || (measure.flags & kMeasureNotUsed) != 0) return;
    if (!FiniteRecord(measure)) {
      rotoTransFault_ = kRotoTransBadInput;
      answer = kFailed;
      return;
    }
    const GfxRotoTransPoint pair = ScalingPair(measure);
    answer = rotoTrans->AddRefPoint(&pair, nullptr);
    ++pairs;
  });
  if (answer != kOk) return answer;
  // Covers an empty list as well as one in which each measure is switched off.
  if (pairs == 0) {
    rotoTransFault_ = kRotoTransNoMeasure;
    return kFailed;
  }
  return ComputeScales(*rotoTrans);
}

int32_t IVantorRectifiedImageImp::CalcRotoTransByDFocDObj(double focalDist, double objDist, uint32_t dpiX,
                                                          uint32_t dpiY, IGfxRotoTrans** out) {
  SetIfGiven(out, static_cast<IGfxRotoTrans*>(nullptr));
  if (Record() == nullptr) return kFailed;
  // The negated comparison catches NaN, for which every comparison is false; isfinite then leaves
  // out infinity. Testing here, before ComputeRotoTrans, is what lets the current roto-translation
  // survive bad distances.
  if (!(focalDist > 0.0) || !(objDist > 0.0) || !std::isfinite(focalDist) || !std::isfinite(objDist))
    return kInvalidArg;
  return ComputeRotoTrans(out, [&](IGfxRotoTrans* rotoTrans) {
    rotoTrans->SetOption(0, kModelAxisScales);
    const double scale = objDist / focalDist;
    // Pixels in one metre of the image. At 100 dots per inch px is about 3937; with distances 0.05
    // and 10 the scale is 200, so the segment of 3937 pixels gets the length 200 and one pixel
    // covers 0.0508 m.
    const double px = (dpiX != 0 ? dpiX : kDefaultDpi) * Toolra::kInchesPerMetre;
    const double py = (dpiY != 0 ? dpiY : kDefaultDpi) * Toolra::kInchesPerMetre;
    // One segment along each axis, because the two resolutions may differ and each scale needs its
    // own.
    for (const T_POINT2D& end : {T_POINT2D{px, 0.0}, T_POINT2D{0.0, py}}) {
      const GfxRotoTransPoint pair = RefPointPair({0.0, 0.0}, end, scale, "");
      if (const int32_t answer = rotoTrans->AddRefPoint(&pair, nullptr); answer != kOk) return answer;
    }
    return ComputeScales(*rotoTrans);
  });
}

// The axis scales' fit fails only where its sums are not numbers.
int32_t IVantorRectifiedImageImp::ComputeScales(IGfxRotoTrans& rotoTrans) {
  const int32_t answer = rotoTrans.Compute();
  // Other codes pass through with no fault recorded, since they say nothing about the measures.
  if (answer == kFailed) rotoTransFault_ = kRotoTransNotFinite;
  return answer;
}

int32_t IVantorRectifiedImageImp::GetRotoTrans(IGfxRotoTrans** out) {
  if (Record() == nullptr) return kFailed;
  return Fundal::HandOutHeld(Record()->rotoTrans, out);
}

int32_t IVantorRectifiedImageImp::SetRotoTrans(IGfxRotoTrans* rotoTrans) {
  if (Record() == nullptr) return kFailed;
  // A computed or restored map the image could not use; one not yet fitted is the caller's to fit.
  if (rotoTrans != nullptr && rotoTrans->CheckRotoTransValid() == kOk &&
      JudgeRotoTransOnImage(*rotoTrans, *Record()) != kRotoTransSound)
    return kInvalidArg;
  IGfxRotoTrans*& held = Record()->rotoTrans;
  // Worked out before the swap, because held refers to the record's own pointer and changes with
  // it. Setting the same object again still counts as a change.
  const bool changes = rotoTrans != nullptr || held != nullptr;
  // A dropped roto-translation that somebody still holds no longer reports to this project.
  if (held != nullptr && held != rotoTrans) held->SetOwner(nullptr);
  // The old object's owner link is cleared before this step, since releasing it here may destroy
  // it.
  Fundal::ReplaceHeld(held, rotoTrans);
  if (rotoTrans != nullptr) rotoTrans->SetOwner(GetOwner());
  return changes ? SetModified(1) : kOk;
}

// Pairs each reference point's place on the rectified plane, at height 0, with its surveyed
// position in space, and fits a similarity between the two sets.
int32_t IVantorRectifiedImageImp::CalcRotoTrans3D(Pictal::IGfxRotoTrans3D** out) {
  if (Record() == nullptr) return kFailed;
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  IGfxRotoTrans* rotoTrans = Record()->rotoTrans;
  if (rotoTrans == nullptr) return kFailed;
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<Pictal::IGfxRotoTrans3D> made(Toolra::NewNoThrow<Pictal::IGfxRotoTrans3DImp>());
  if (made == nullptr) return kOutOfMemory;
  int32_t answer = kOk;
  GCPoints().ForEach([&](const VantorRctfdGCPoint& point) {
    // The plane-reference flag alone selects the points; one that is switched off for the 2D
    // framing still takes part here.
    if (answer != kOk || (point.flags & kGCPointPlaneReference) == 0) return;
    T_POINT2D plane{};
    answer = rotoTrans->ApplyRotoTrans(&point.photoPt, &plane);
    if (answer != kOk) return;
    const T_POINT3D first{plane.x, plane.y, 0.0};
    answer = made->AddRefPoint2(&first, &point.objPt, nullptr, nullptr);
  });
  if (answer != kOk) return answer;
  made->SetOption(0, 0);  // similarity
  // The number of points is not tested beforehand, so having too few is left for the fit to
  // answer. On failure the new object is released and the caller's pointer stays null.
  if (const int32_t fitted = made->Compute(); fitted != kOk) return fitted;
  *out = made.release();
  return kOk;
}

// -- Trapezium and code-table layers ---------------------------------------------------------------------

int32_t IVantorRectifiedImageImp::GetTrapezium(T_POINT2D* corners) {
  if (Record() == nullptr) return kFailed;
  if (corners == nullptr) return kInvalidArg;
  // The pointer carries no length: the caller's array needs room for the whole trapezium, four
  // corners as SetTrapezium fills it.
  std::copy(std::begin(Record()->trapezium), std::end(Record()->trapezium), corners);
  return kOk;
}

int32_t IVantorRectifiedImageImp::SetTrapezium(const T_POINT2D* corners) {
  if (Record() == nullptr) return kFailed;
  // All four corners are tested before one is copied, so a refused call does not leave a mix of
  // old and new corners.
  if (corners == nullptr || !std::all_of(corners, corners + 4, FinitePoint))
    return kInvalidArg;
  std::copy(corners, corners + 4, Record()->trapezium);
  return kOk;
}

int32_t IVantorRectifiedImageImp::GetTolvexLayers(ITolvexLayers** layers) {
  if (Record() == nullptr) return kFailed;
  return Fundal::HandOutHeld<ITolvexLayers>(Record()->tolvexLayers, layers);
}

// -- Background colours ----------------------------------------------------------------------------------

namespace {

// The list stores the colour in the pointer value itself; nothing is allocated or freed and the
// pointer must not be followed. Colour 0 becomes a null element, so null is a valid entry and not
// a sign of absence.
void* AsElement(uint32_t color) { return reinterpret_cast<void*>(uintptr_t{color}); }

// The project file keeps at most 32 profiles of at most 64 pairs, and reads a name that is not UTF-8
// as Windows-1252 text; settings past either would come back changed, or not open at all.
bool FitsTheProjectFile(const VantorTarvelAcqSettings& settings) {
  // Tested first, because profileCount sets the end of the walk below and a larger count would
  // carry it past the allowed profiles.
  if (settings.profileCount > kTarvelMaxProfiles) return false;
  return std::all_of(settings.profiles, settings.profiles + settings.profileCount, [](const VantorTarvelProfile& p) {
    return p.paramCount <= kTarvelMaxParams && IsUtf8(FieldText(p.name));
  });
}

}  // namespace

int32_t IVantorRectifiedImageImp::TarvelGetNumBkColors(uint32_t* count) {
  if (Record() == nullptr) return kFailed;
  if (count == nullptr) return kInvalidArg;
  return Record()->bkColors->GetCount(count);
}

int32_t IVantorRectifiedImageImp::TarvelClrAllBkColors() {
  if (Record() == nullptr) return kFailed;
  return Record()->bkColors->Clear(0);
}

int32_t IVantorRectifiedImageImp::TarvelAddBkColor(uint32_t color, uint32_t* index) {
  SetIfGiven(index, kNone);
  if (Record() == nullptr) return kFailed;
  Contara::IPtrList& colors = *Record()->bkColors;
  if (const int32_t answer = colors.Append(AsElement(color), nullptr); answer != kOk) return answer;
  // The new colour is the last entry, so its position follows from the count: adding to two
  // colours gives a count of 3 and index 2. A colour already present is not looked for, so
  // duplicates can be stored.
  uint32_t count = 0;
  colors.GetCount(&count);
  SetIfGiven(index, count - 1);
  return kOk;
}

int32_t IVantorRectifiedImageImp::TarvelGetBkColor(uint32_t index, uint32_t* color) {
  if (Record() == nullptr) return kFailed;
  if (color == nullptr) return kInvalidArg;
  void* element = nullptr;
  // An index the list refuses ends here with the list's answer, and the caller's colour keeps its
  // value.
  if (const int32_t answer = Record()->bkColors->GetData(index, &element); answer != kOk) return answer;
  *color = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(element));
  return kOk;
}

int32_t IVantorRectifiedImageImp::TarvelSetBkColor(uint32_t index, uint32_t color) {
  if (Record() == nullptr) return kFailed;
  return Record()->bkColors->SetData(index, AsElement(color));
}

int32_t IVantorRectifiedImageImp::TarvelDelBkColor(uint32_t index) {
  if (Record() == nullptr) return kFailed;
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  // Removal works on a node, so the index is looked up first, and a failed lookup leaves the list
  // unchanged.
  if (const int32_t answer = Record()->bkColors->Get(index, &node); answer != kOk) return answer;
  return Record()->bkColors->RemoveNode(node, 0);
}

// -- Acquisition settings ----------------------------------------------------------------------------------

int32_t IVantorRectifiedImageImp::TarvelGetAcqSettings(VantorTarvelAcqSettings* settings) {
  if (Record() == nullptr) return kFailed;
  if (ShortRecord(settings)) return kInvalidArg;
  Fundal::DSStructCopy(settings, &Record()->tarvel);
  return kOk;
}

int32_t IVantorRectifiedImageImp::TarvelSetAcqSettings(const VantorTarvelAcqSettings* settings) {
  if (Record() == nullptr) return kFailed;
  // The size test has to come first: the second one reads the profile count and the profiles,
  // which a short record may not contain.
  if (ShortRecord(settings) || !FitsTheProjectFile(*settings)) return kInvalidArg;
  Fundal::DSStructCopy(&Record()->tarvel, settings);
  return SetModified(1);
}

// -- Transformation
// ------------------------------------------------------------------------------------------

template <class ImageFn, class WorldFn>
void IVantorRectifiedImageImp::MapPoints(bool image, bool world, ImageFn&& imageFn, WorldFn&& worldFn) {
  VS_CMPIMAGE& record = *Record();
  // A transformation given in world terms alone leaves the axis, the corners and the measures
  // where they are, as they are pixel positions. The measures' lengths are not changed in either
  // case, since a shift or a turn preserves them.
  if (image) {
    record.opticalAxis = imageFn(record.opticalAxis);
    for (T_POINT2D& corner : record.trapezium) corner = imageFn(corner);
    const auto moveMeasure = [&](VantorRctfdMeasure& measure) {
      measure.p1 = imageFn(measure.p1);
      measure.p2 = imageFn(measure.p2);
    };
    KnownMeasures().ForEach(moveMeasure);
    ComputedMeasures().ForEach(moveMeasure);
  }
  // Outside the condition because a control point has both a pixel and a world position; the two
  // flags tell MapControlPoint which of them to move.
  GCPoints().ForEach(
      [&](VantorRctfdGCPoint& point) { MapControlPoint(point, image, world, imageFn, worldFn); });
}

int32_t IVantorRectifiedImageImp::ApplyDelta(const T_POINT2D* image, const T_POINT2D* world) {
  if (Record() == nullptr) return kFailed;
  // A refused shift returns before the roto-translation is touched, so points and map cannot drift
  // apart.
  if (const int32_t answer = MoveImagePoints(image, world, MapOwnPoints()); answer != kOk) return answer;
  if (IGfxRotoTrans* rotoTrans = Record()->rotoTrans; rotoTrans != nullptr) {
    // Has to come before the shift: without reference points there would be nothing to move, and
    // the map would stay behind.
    GiveOwnReferencePoints(*rotoTrans);
    // Moving the pixel side by (100, 0) turns a pair (0, 0) to (5, 5) into (100, 0) to (5, 5).
    // After the new fit, pixel (100, 0) maps to where (0, 0) did before.
    rotoTrans->ShiftRefPoints(image, world);
    rotoTrans->Compute();
  }
  return SetModified(1);
}

int32_t IVantorRectifiedImageImp::ApplyRotation(const T_POINT2D* image, const T_POINT2D* world,
                                                double angleRad) {
  if (Record() == nullptr) return kFailed;
  if (const int32_t answer = TurnImagePoints(image, world, angleRad, MapOwnPoints()); answer != kOk)
    return answer;
  if (IGfxRotoTrans* rotoTrans = Record()->rotoTrans; rotoTrans != nullptr) {
    // The order is that of ApplyDelta: give pairs where none exist, turn them with the same
    // operands as the image's points, then fit.
    GiveOwnReferencePoints(*rotoTrans);
    rotoTrans->RotateRefPoints(image, world, angleRad);
    rotoTrans->Compute();
  }
  return SetModified(1);
}

int32_t IVantorRectifiedImageImp::ApplyGeometricFx(const VantorVectorGFx* fx) {
  // Tested here although both callbacks test it too, because the call below already reads the
  // record to pass on the image's vectors.
  if (Record() == nullptr) return kFailed;
  return ApplyImageGFx(
      fx, Record()->image.vectors,
      [&](const T_POINT2D* image, const T_POINT2D* world) { return ApplyDelta(image, world); },
      [&](const T_POINT2D* image, const T_POINT2D* world, double angleRad) {
        return ApplyRotation(image, world, angleRad);
      });
}

}  // namespace VantorLib
