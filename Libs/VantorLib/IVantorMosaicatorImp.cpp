#include "VantorLib/IVantorMosaicatorImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pixora/IRasterImage.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/TMosaicChains.h"
#include "VantorLib/TMosaicPairs.h"
#include "VantorLib/TMosaicRender.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>

namespace VantorLib {

using namespace Fundal;

namespace {

template <class T>
int32_t Give(T* out, T value) {
  if (out == nullptr) return kInvalidArg;
  *out = value;
  return kOk;
}

void AddRefs(const VantorMosaicatorSrcImage& record) {
  if (record.image != nullptr) record.image->AddRef();
  if (record.raster != nullptr) record.raster->AddRef();
}

// An affine map: x' = m0 + m1 x + m2 y, y' = m3 + m4 x + m5 y.
using TAffine = std::array<double, 6>;

T_POINT2D Apply(const TAffine& m, const T_POINT2D& p) {
  return {m[0] + m[1] * p.x + m[2] * p.y, m[3] + m[4] * p.x + m[5] * p.y};
}

// The inverse, or false when the map is singular.
bool Inverse(const TAffine& m, TAffine& inverse) {
  const double det = m[1] * m[5] - m[2] * m[4];
  if (det == 0.0 || !std::isfinite(det)) return false;
  const double a = m[5] / det, b = -m[2] / det, c = -m[4] / det, d = m[1] / det;
  inverse = {-(a * m[0] + b * m[3]), a, b, -(c * m[0] + d * m[3]), c, d};
  return true;
}

// The working outline of an image: corners moved towards their centre by `distance` (a corner at the
// centre stays).
void MoveTowards(const T_POINT2D (&from)[4], const T_POINT2D& centre, double distance, T_POINT2D (&to)[4]) {
  for (int k = 0; k < 4; ++k) {
    const double dx = centre.x - from[k].x, dy = centre.y - from[k].y, length = std::hypot(dx, dy);
    to[k] = length > 0 ? T_POINT2D{from[k].x + dx / length * distance, from[k].y + dy / length * distance}
                       : from[k];
  }
}

// The area an outline bounds in the reading frame (pixel (i, j) covers [i, i + 1) x [j, j + 1)). The
// corners name pixels (the raster's corner pixels, or where a rectification put the photograph's), and
// those pixels are covered whole: each corner moves to its pixel's outer edges, half a pixel beyond the
// pixel's centre away from the outline's centre, so that the raster's own outline covers it all.
std::array<T_POINT2D, 4> PixelArea(const std::array<T_POINT2D, 4>& corners) {
  const T_POINT2D centre{(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                         (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
  auto outer = [](double v, double middle) { return v + (v < middle ? 0.0 : v > middle ? 1.0 : 0.5); };
  std::array<T_POINT2D, 4> area;
  for (int k = 0; k < 4; ++k) area[k] = {outer(corners[k].x, centre.x), outer(corners[k].y, centre.y)};
  return area;
}

}  // namespace

// -- One computation ----------------------------------------------------------------------------

class IVantorMosaicatorImp::TComputation {
 public:
  TComputation(IVantorMosaicatorImp& owner, Pixora::IRasterImage* destination,
               TVantorMosaicProgressProc progress, void* user)
      : owner_(owner),
        destination_(destination),
        progress_(progress),
        user_(user),
        n_(uint32_t(owner.slots_.size())) {}

  int32_t Run();

 private:
  bool Go(uint32_t phase) const { return progress_ == nullptr || progress_(phase, 0, user_) != 0; }
  int32_t Fail(uint32_t reason) {
    owner_.failReason_ = reason;
    return kFailed;
  }
  int32_t ReadSizes();
  int32_t ReadPoints();
  int32_t FitPairs();
  int32_t Place();
  int32_t Extent();
  int32_t MakeDestination();
  void Outlines();
  int32_t ChainMap(const std::vector<uint32_t>& chain, uint32_t target, TAffine& map);
  // The outline of image i's valid area in the bottom-up frame, by the pixels at its corners: its
  // record's corners where given, else its raster's corner pixels.
  std::array<T_POINT2D, 4> OutlineOf(uint32_t i) const;

  IVantorMosaicatorImp& owner_;
  Pixora::IRasterImage* destination_;
  TVantorMosaicProgressProc progress_;
  void* user_;
  uint32_t n_;
  std::vector<uint32_t> widths_, heights_;
  std::vector<std::vector<TMosaicPoint>> points_;
  std::vector<TPhotoBox> boxes_;                            // the region each image's placement holds over
  std::vector<TOwnedPtr<Pictal::IGfxRotoTransImp>> pairs_;  // n x n, [i][j] maps image i to image j
  std::vector<double> reaches_;                             // n x n, how far [i][j] may place j off, pixels
  std::vector<TAffine> maps_;                               // image 0 pixels -> image i pixels
  bool layoutRefused_ = false;  // a pair shared enough codes, laid out so that they fix no map
  double originX_ = 0, originY_ = 0;
  uint32_t width_ = 0, height_ = 0;
};

int32_t IVantorMosaicatorImp::TComputation::ReadSizes() {
  if (n_ == 0) return kFailed;  // nothing to join
  widths_.resize(n_);
  heights_.resize(n_);
  for (uint32_t i = 0; i < n_; ++i) {
    if (const int32_t code = owner_.slots_[i].record.raster->GetDimensions(&widths_[i], &heights_[i]);
        code != kOk) {
      return code;
    }
  }
  return kOk;
}

int32_t IVantorMosaicatorImp::TComputation::ReadPoints() {
  points_.resize(n_);
  for (uint32_t i = 0; i < n_; ++i) {
    auto* image =
        Fundal::CastTo<IVantorRectifiedImage, IVantorRectifiedImageImp>(owner_.slots_[i].record.image);
    if (image == nullptr) return Fail(kMosaicNotRectified);
    points_[i] = MosaicPointsOf(*image, heights_[i]);
  }
  return kOk;
}

std::array<T_POINT2D, 4> IVantorMosaicatorImp::TComputation::OutlineOf(uint32_t i) const {
  const VantorMosaicatorSrcImage& record = owner_.slots_[i].record;
  const double w = widths_[i] - 1.0, h = heights_[i] - 1.0;
  std::array<T_POINT2D, 4> corners = {T_POINT2D{0, 0}, T_POINT2D{w, 0}, T_POINT2D{w, h}, T_POINT2D{0, h}};
  if ((record.flags & kMosaicCornersGiven) != 0) {
    for (int k = 0; k < 4; ++k) corners[k] = {record.corners[k].x, h - record.corners[k].y};
  }
  return corners;
}

int32_t IVantorMosaicatorImp::TComputation::FitPairs() {
  const int32_t placement = owner_.options_[kMosaicOptionPlacement];
  boxes_.resize(n_);
  for (uint32_t i = 0; i < n_; ++i) {
    const std::array<T_POINT2D, 4> outline = OutlineOf(i);
    boxes_[i] = MosaicImageBox(points_[i], outline);
  }
  pairs_.resize(size_t{n_} * n_);
  reaches_.assign(size_t{n_} * n_, std::numeric_limits<double>::infinity());
  for (uint32_t i = 0; i < n_; ++i) {
    for (uint32_t j = 0; j < n_; ++j) {
      if (i == j) continue;
      TMosaicPlacement placed;
      const int32_t code = PlaceMosaicPair(MosaicSharedPairs(points_[i], points_[j]), boxes_[i], boxes_[j],
                                           (placement & kMosaicTwoScales) != 0, placed);
      if (code != kOk) return code;
      // Shared codes that fix not even one scale over the images, or disagree, give no link: crowded
      // together they fit a map turned and scaled at random.
      if (placed.link == nullptr) {
        layoutRefused_ = layoutRefused_ || placed.Refused();
        continue;
      }
      if ((placement & kMosaicKeepRotations) == 0) placed.link->RemoveRotations();
      if ((placement & kMosaicKeepScalings) == 0) placed.link->RemoveScalings();
      // Points too far apart fit to a link no image can be placed by.
      if (JudgeRotoTrans(*placed.link, {}) != kRotoTransSound) return Fail(kMosaicTooLarge);
      reaches_[size_t{i} * n_ + j] = placed.verdict.reachPx;
      pairs_[size_t{i} * n_ + j] = std::move(placed.link);
    }
  }
  return kOk;
}

// The chain's links applied one after the other, taken as one affine map from three points.
int32_t IVantorMosaicatorImp::TComputation::ChainMap(const std::vector<uint32_t>& chain, uint32_t target,
                                                     TAffine& map) {
  T_POINT2D probe[3] = {{0, 0}, {1, 0}, {0, 1}};
  if (target != 0) {
    for (size_t k = 0; k < chain.size(); ++k) {
      const uint32_t to = k + 1 < chain.size() ? chain[k + 1] : target;
      Pictal::IGfxRotoTransImp& link = *pairs_[size_t{chain[k]} * n_ + to];
      for (T_POINT2D& p : probe) {
        if (const int32_t code = link.ApplyRotoTrans(&p, &p); code != kOk) return code;
      }
    }
  }
  map = {probe[0].x, probe[1].x - probe[0].x, probe[2].x - probe[0].x,
         probe[0].y, probe[1].y - probe[0].y, probe[2].y - probe[0].y};
  return kOk;
}

int32_t IVantorMosaicatorImp::TComputation::Place() {
  maps_.resize(n_);
  std::vector<uint32_t> chain;
  for (uint32_t i = 0; i < n_; ++i) {
    if (!FindLeastReachChain(reaches_, n_, i, chain)) return Fail(layoutRefused_ ? kMosaicLinkOnOneLine : kMosaicUnlinkable);
    if (const int32_t code = ChainMap(chain, i, maps_[i]); code != kOk) return code;
  }
  return kOk;
}

// Output pixel (c, r) is read at its centre, (c + 0.5 - ox, r + 0.5 - oy) of image 0. The mosaic holds
// every centre within the box of the images' rasters, so that each pixel of each image is read: the
// first column's and row's centres lie in the lowest pixels any image reaches, the last ones' in the
// highest.
int32_t IVantorMosaicatorImp::TComputation::Extent() {
  T_POINT2D low{0, 0}, high{double(widths_[0]), double(heights_[0])};
  for (uint32_t i = 1; i < n_; ++i) {
    TAffine back;
    if (!Inverse(maps_[i], back)) return Fail(kMosaicTooLarge);
    const double w = widths_[i], h = heights_[i];
    for (const T_POINT2D& corner : {T_POINT2D{0, 0}, T_POINT2D{w, 0}, T_POINT2D{w, h}, T_POINT2D{0, h}}) {
      const T_POINT2D p = Apply(back, corner);
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
  }
  if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(high.x) || !std::isfinite(high.y)) {
    return Fail(kMosaicTooLarge);
  }
  const double ox = std::max(0.0, std::floor(0.5 - low.x)), oy = std::max(0.0, std::floor(0.5 - low.y));
  const double width = std::ceil(high.x - 0.5 + ox), height = std::ceil(high.y - 0.5 + oy);
  constexpr double kLimit = 32000;
  if (!(width < kLimit && height < kLimit)) return Fail(kMosaicTooLarge);
  width_ = static_cast<uint32_t>(width);
  height_ = static_cast<uint32_t>(height);
  originX_ = ox;
  originY_ = oy;
  return kOk;
}

int32_t IVantorMosaicatorImp::TComputation::MakeDestination() {
  Pixora::IRasterImage& first = *owner_.slots_[0].record.raster;
  uint32_t dpi[2] = {};
  int32_t code = destination_->CreateNew(width_, height_, 24, nullptr);
  if (code == kOk) code = destination_->InitWithColor(0xFFFFFF);
  if (code == kOk) code = first.GetHorzDPI(&dpi[0]);
  if (code == kOk) code = first.GetVertDPI(&dpi[1]);
  if (code == kOk) code = destination_->SetHorzDPI(dpi[0]);
  if (code == kOk) code = destination_->SetVertDPI(dpi[1]);
  return code;
}

void IVantorMosaicatorImp::TComputation::Outlines() {
  const uint32_t cutOption = static_cast<uint32_t>(owner_.options_[kMosaicOptionCut]);
  const double band = owner_.options_[kMosaicOptionBand];
  for (uint32_t i = 0; i < n_; ++i) {
    TSlot& slot = owner_.slots_[i];
    T_POINT2D corners[4];
    const std::array<T_POINT2D, 4> outline = PixelArea(OutlineOf(i));
    std::copy(outline.begin(), outline.end(), corners);
    const T_POINT2D centre{(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                           (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
    double cut = cutOption & 0xFFFF;
    if ((cutOption & kMosaicCutPercent) != 0) {
      const double d1 = std::hypot(corners[2].x - corners[0].x, corners[2].y - corners[0].y);
      const double d2 = std::hypot(corners[3].x - corners[1].x, corners[3].y - corners[1].y);
      cut = std::floor((d1 + d2) / 2 * cut * 0.01);
    }
    MoveTowards(corners, centre, cut, slot.cut);
    MoveTowards(slot.cut, centre, band, slot.inner);
  }
}

int32_t IVantorMosaicatorImp::TComputation::Run() {
  if (!Go(0)) return kNo;
  Toolra::TMakeAllocSafe guard;
  try {
    int32_t code = ReadSizes();
    if (code == kOk) code = ReadPoints();
    if (code != kOk) return code;
    if (!Go(1)) return kNo;
    if (code = FitPairs(); code == kOk) code = Place();
    if (code == kOk) code = Extent();
    if (code == kOk) code = MakeDestination();
    if (code != kOk) return code;
    Outlines();

    TMosaicJob job{};
    job.destination = destination_;
    job.width = width_;
    job.height = height_;
    const int32_t method = owner_.options_[kMosaicOptionMethod];
    job.method = method == 1 || method == 2 ? static_cast<uint32_t>(method) : 0u;
    const auto colour = static_cast<uint32_t>(owner_.options_[kMosaicOptionTransparent]);
    job.transparent = colour != kMosaicNoColour;
    job.transparency[0] = static_cast<uint8_t>(colour),
    job.transparency[1] = static_cast<uint8_t>(colour >> 8);
    job.transparency[2] = static_cast<uint8_t>(colour >> 16);
    job.progress = progress_;
    job.user = user_;
    for (uint32_t i = 0; i < n_; ++i) {
      const TSlot& slot = owner_.slots_[i];
      TMosaicSource source{slot.record.raster, widths_[i], heights_[i], {}, {}, {}};
      // Output pixel (c, r) covers [c, c + 1) x [r, r + 1) of image 0's pixels shifted by (ox, oy), the
      // frame its control points and the sampler share: it is read at its centre,
      // (c + 0.5 - ox, r + 0.5 - oy) of image 0, as the rectifiers read their destination pixels.
      const TAffine& m = maps_[i];
      const double cx = 0.5 - originX_, cy = 0.5 - originY_;
      const double shifted[6] = {m[0] + m[1] * cx + m[2] * cy, m[1], m[2], m[3] + m[4] * cx + m[5] * cy, m[4], m[5]};
      std::copy(shifted, shifted + 6, source.map);
      source.cut.Set(slot.cut);
      source.inner.Set(slot.inner);
      job.sources.push_back(source);
    }
    return RenderMosaic(job);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// -- Object -------------------------------------------------------------------------------------

const char* const IVantorMosaicatorImp::ClassID = "IVantorMosaicatorImp";

IVantorMosaicatorImp::IVantorMosaicatorImp() = default;

IVantorMosaicatorImp::~IVantorMosaicatorImp() { Clear(); }

void* IVantorMosaicatorImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorMosaicator*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Options ------------------------------------------------------------------------------------

int32_t IVantorMosaicatorImp::GetOption(uint32_t option, int32_t* value) {
  if (value == nullptr) return kInvalidArg;
  const bool known = option < std::size(options_);
  *value = known ? options_[option] : 0;
  return known ? kOk : kInvalidArg;
}

int32_t IVantorMosaicatorImp::SetOption(uint32_t option, int32_t value) {
  if (option >= std::size(options_)) return kInvalidArg;
  if (option != kMosaicOptionBand || value != 0) options_[option] = value;
  return kOk;
}

// -- Source images ------------------------------------------------------------------------------

void IVantorMosaicatorImp::ReleaseSlot(TSlot& slot) {
  if (slot.record.image != nullptr) slot.record.image->Release();
  if (slot.record.raster != nullptr) slot.record.raster->Release();
  slot.record.image = nullptr;
  slot.record.raster = nullptr;
}

int32_t IVantorMosaicatorImp::Clear() {
  for (TSlot& slot : slots_) ReleaseSlot(slot);
  slots_.clear();
  nextId_ = 1;
  return kOk;
}

int32_t IVantorMosaicatorImp::GetMaxSrcImages(uint32_t* n) { return Give(n, kMaxImages); }

int32_t IVantorMosaicatorImp::GetNumSrcImages(uint32_t* n) {
  return Give(n, static_cast<uint32_t>(slots_.size()));
}

int32_t IVantorMosaicatorImp::GetSrcImageIDAt(uint32_t index, uint32_t* id) {
  if (id == nullptr || index >= slots_.size()) return kInvalidArg;
  *id = slots_[index].id;
  return kOk;
}

int32_t IVantorMosaicatorImp::IndexOf(uint32_t id) const {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t IVantorMosaicatorImp::GetSrcImageIndex(uint32_t id, uint32_t* index) {
  if (index == nullptr) return kInvalidArg;
  *index = 0xFFFFFFFF;
  const int32_t at = IndexOf(id);
  if (at < 0) return kInvalidArg;
  *index = static_cast<uint32_t>(at);
  return kOk;
}

int32_t IVantorMosaicatorImp::AddSrcImage(const VantorMosaicatorSrcImage* record, uint32_t* id) {
  if (record == nullptr || record->size < sizeof *record || record->image == nullptr ||
      record->raster == nullptr) {
    return kInvalidArg;
  }
  if (slots_.size() >= kMaxImages) return kFailed;
  TSlot slot{};
  slot.id = nextId_;
  slot.record = *record;
  slot.record.size = sizeof slot.record;
  try {
    slots_.push_back(slot);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  AddRefs(slot.record);
  ++nextId_;
  if (id != nullptr) *id = slot.id;
  SetModified(1);
  return kOk;
}

int32_t IVantorMosaicatorImp::DelSrcImageAt(uint32_t index) {
  if (index >= slots_.size()) return kInvalidArg;
  if (slots_[index].id + 1 == nextId_) --nextId_;
  ReleaseSlot(slots_[index]);
  slots_.erase(slots_.begin() + index);
  SetModified(1);
  return kOk;
}

int32_t IVantorMosaicatorImp::DelSrcImage(uint32_t id) {
  const int32_t at = IndexOf(id);
  return at < 0 ? kInvalidArg : DelSrcImageAt(static_cast<uint32_t>(at));
}

int32_t IVantorMosaicatorImp::GetSrcImageAt(uint32_t index, VantorMosaicatorSrcImage* record) {
  if (record == nullptr || record->size < sizeof *record || index >= slots_.size()) return kInvalidArg;
  DSStructInit(record);
  DSStructCopy(record, &slots_[index].record);
  AddRefs(*record);
  return kOk;
}

int32_t IVantorMosaicatorImp::GetSrcImage(uint32_t id, VantorMosaicatorSrcImage* record) {
  const int32_t at = IndexOf(id);
  return at < 0 ? kInvalidArg : GetSrcImageAt(static_cast<uint32_t>(at), record);
}

// -- Computation --------------------------------------------------------------------------------

int32_t IVantorMosaicatorImp::ComputeByGeoRef(Pixora::IRasterImage*, TVantorMosaicProgressProc, void*,
                                              Pictal::IGfxRotoTrans**) {
  return kNotImplemented;
}

int32_t IVantorMosaicatorImp::Compute(Pixora::IRasterImage* destination, TVantorMosaicProgressProc progress,
                                      void* user) {
  failReason_ = kMosaicNoDestination;
  if (destination == nullptr) return kInvalidArg;
  failReason_ = kMosaicSucceeded;
  const int32_t code = TComputation(*this, destination, progress, user).Run();
  if (code == kOk && options_[kMosaicOptionDepth] != 24)
    destination->ConvertToBPP(options_[kMosaicOptionDepth], 1);
  return code;
}

int32_t IVantorMosaicatorImp::ComputeByPoints(Pixora::IRasterImage* destination,
                                              TVantorMosaicProgressProc progress, void* user) {
  const int32_t code = Compute(destination, progress, user);
  if (code == kOutOfMemory) {
    failReason_ = kMosaicOutOfMemory;
  } else if (code == kNo) {
    failReason_ = kMosaicCancelled;
  } else if (code != kOk && code != kInvalidArg && failReason_ == kMosaicSucceeded) {
    failReason_ = kMosaicOtherFailure;
  }
  return code;
}

int32_t IVantorMosaicatorImp::GetComputeFailReason(uint32_t* reason) { return Give(reason, failReason_); }

}  // namespace VantorLib
