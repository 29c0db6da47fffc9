// Control points as users give them for a rectification by control points, on views of a plane whose
// camera is known (the oracle): the families of layouts the camera's judge is chosen by, sound (two
// rows of windows, points spread at random, the corners of a board half or a quarter of the photo
// across, the 54 corners of the chessboard photo) and unsound (three of four on a row, four within 1 %
// of the photo's height of one line, a cluster a twentieth of the photo across), each clicked with
// noise and given at survey offsets; and how far out of proportion the image a camera found on them
// makes is over the points' region. Shared by the run's tests and its check program.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorImageRecords.h"
#include "VantorLib/VantorMath.h"
#include "VantorLib/tests/OrientationScene.h"
#include "dialogs/SrcImgPointsLayout.h"
#include "dialogs/SrcImgRectificationRun.h"
#include "endtoend/ChessboardPhoto.h"

namespace Vantor::Testing {

using Fundal::T_POINT2D;
using VantorLib::Testing::TPlaneView;

enum class TLayoutFamily {
  kTwoRows6, kTwoRows8, kSpread, kBoardHalf, kBoardQuarter, kChessboard, kThreeOnARow, kNearALine, kCluster
};
inline constexpr TLayoutFamily kLayoutFamilies[] = {
    TLayoutFamily::kTwoRows6,    TLayoutFamily::kTwoRows8,   TLayoutFamily::kSpread,
    TLayoutFamily::kBoardHalf,   TLayoutFamily::kBoardQuarter, TLayoutFamily::kChessboard,
    TLayoutFamily::kThreeOnARow, TLayoutFamily::kNearALine,  TLayoutFamily::kCluster};
inline const char* LayoutFamilyName(TLayoutFamily f) {
  constexpr const char* kNames[] = {"two rows, 6 points",  "two rows, 8 points",   "4-6 spread",
                                    "board a half across", "board a quarter across", "chessboard, 54 corners",
                                    "three of four on a row", "four near a line",   "cluster a twentieth"};
  return kNames[static_cast<int>(f)];
}
// Whether the family's layouts fix the camera (the others must be refused every time).
inline bool SoundFamily(TLayoutFamily f) {
  return f != TLayoutFamily::kThreeOnARow && f != TLayoutFamily::kNearALine && f != TLayoutFamily::kCluster;
}

// One trial: the photo and its frame as the run sees it (the optical axis in the middle), the control
// points the run takes (photo points in pixels, rows from the bottom; object points in metres), whether
// the focal distance is given (the truth), the points' region in photo metres and the true plane of a
// photo point (metres on the image plane to a plane whose proportions are the object's).
struct TLayoutTrial {
  TLayoutFamily family;
  TPhotoFrame frame;
  double pixel = 0, focal = 0, noise = 0;
  bool focalGiven = false;
  bool surveyOffset = false;
  std::vector<VantorLib::VantorSrcGCPoint> points;
  std::array<T_POINT2D, 4> region{};
  std::function<T_POINT2D(const T_POINT2D&)> truth;
};

namespace Detail {

constexpr double kDegree = std::numbers::pi / 180;
constexpr T_POINT2D kUtm{5e5, 5e6};

// The photos of the sweep: an APS-C camera (23.5 mm wide) behind lenses of 18 to 105 mm, its frame of
// 6000 x 4000, 3000 x 2000 or 1600 x 1200 pixels.
inline TPlaneView RandomView(std::mt19937& random) {
  constexpr uint32_t kFrames[3][2] = {{6000, 4000}, {3000, 2000}, {1600, 1200}};
  std::uniform_real_distribution<double> unit(0, 1);
  const auto& frame = kFrames[random() % 3];
  const double focal = std::exp(std::log(0.018) + unit(random) * std::log(105.0 / 18.0));
  const double omega = (unit(random) * 60 - 30) * kDegree, fi = (unit(random) * 80 - 40) * kDegree;
  const double kappa = (unit(random) * 10 - 5) * kDegree;
  return {focal, omega, fi, kappa, frame[0], frame[1], 0.0235 / frame[0]};
}

// Whether the plane fills the photo: every corner in front, no nearer the horizon than a third of the
// middle's depth.
inline bool PlaneFillsFrame(const TPlaneView& v) {
  const VantorLib::TVantorMathCameraCalibration cc = v.Camera();
  const double w = v.width * v.PixelSize() / 2, h = v.height * v.PixelSize() / 2;
  const double middle = VantorLib::Testing::DepthOf({0, 0}, cc);
  for (const T_POINT2D& c : {T_POINT2D{-w, -h}, T_POINT2D{w, -h}, T_POINT2D{w, h}, T_POINT2D{-w, h}})
    if (!(VantorLib::Testing::DepthOf(c, cc) > middle / 3)) return false;
  return true;
}

// The photo points (metres from the middle, y up) of a family's layout on a frame of half sides hw, hh.
inline std::vector<T_POINT2D> PhotoLayout(TLayoutFamily family, const TPlaneView& v, std::mt19937& random, int trial) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double hw = v.width * v.PixelSize() / 2, hh = v.height * v.PixelSize() / 2;
  const double reach = 0.85;  // the part of the frame points are clicked in
  const auto across = [&](double half) { return (unit(random) * 2 - 1) * reach * half; };
  std::vector<T_POINT2D> at;
  switch (family) {
  case TLayoutFamily::kTwoRows6:
  case TLayoutFamily::kTwoRows8: {
    // Rows a quarter of the photo's height apart, somewhere up the photo, each point at random along them.
    const int each = family == TLayoutFamily::kTwoRows6 ? 3 : 4;
    const double gap = 0.5 * hh, middle = (unit(random) * 2 - 1) * (reach * hh - gap / 2);
    for (const double y : {middle - gap / 2, middle + gap / 2})
      for (int k = 0; k < each; ++k) at.push_back({across(hw), y});
    break;
  }
  case TLayoutFamily::kSpread:
    for (int k = 0; k < 4 + trial % 3; ++k) at.push_back({across(hw), across(hh)});
    break;
  case TLayoutFamily::kThreeOnARow: {
    const double y = across(hh);
    for (int k = 0; k < 3; ++k) at.push_back({across(hw), y});
    // The fourth at least an eighth of the photo's height off the row.
    double off = 0;
    do off = across(hh);
    while (std::abs(off - y) < hh / 4);
    at.push_back({across(hw), off});
    break;
  }
  case TLayoutFamily::kNearALine: {
    // Along a line across the photo through a random point, each within half of 1 % of the height of it.
    const double turn = unit(random) * std::numbers::pi;
    const T_POINT2D through{across(hw) / 2, across(hh) / 2};
    const T_POINT2D along{std::cos(turn), std::sin(turn)}, normal{-std::sin(turn), std::cos(turn)};
    double reachAlong = 1e300;
    for (const double t : {along.x, along.y})
      if (t != 0) reachAlong = std::min(reachAlong, (t == along.x ? reach * hw - std::abs(through.x) : reach * hh - std::abs(through.y)) / std::abs(t));
    for (int k = 0; k < 4; ++k) {
      const double s = (unit(random) * 2 - 1) * reachAlong, d = (unit(random) - 0.5) * 0.01 * 2 * hh;
      at.push_back({through.x + s * along.x + d * normal.x, through.y + s * along.y + d * normal.y});
    }
    break;
  }
  case TLayoutFamily::kCluster: {
    const double side = 2 * hw / 20;
    const T_POINT2D corner{(unit(random) * 2 - 1) * (reach * hw - side), (unit(random) * 2 - 1) * (reach * hh - side)};
    for (int k = 0; k < 4 + trial % 3; ++k) at.push_back({corner.x + unit(random) * side, corner.y + unit(random) * side});
    break;
  }
  default: break;
  }
  return at;
}

// The corners of a board (nx x ny of them, squares of one size) whose width is `part` of the photo's,
// turned up to 15 degrees on the plane, somewhere on the photo; empty when it leaves the frame.
inline std::vector<T_POINT2D> BoardLayout(const TPlaneView& v, double part, int nx, int ny, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  const VantorLib::TVantorMathCameraCalibration cc = v.Camera();
  const double hw = v.width * v.PixelSize() / 2, hh = v.height * v.PixelSize() / 2;
  const T_POINT2D middle{(unit(random) * 2 - 1) * (1 - part) * hw, (unit(random) * 2 - 1) * (1 - part) * hh};
  T_POINT2D centre{}, left{}, right{};
  const T_POINT2D leftPhoto{middle.x - part * hw, middle.y}, rightPhoto{middle.x + part * hw, middle.y};
  VantorLib::VantorPhoto2Rectified(&middle, &centre, &cc);
  VantorLib::VantorPhoto2Rectified(&leftPhoto, &left, &cc);
  VantorLib::VantorPhoto2Rectified(&rightPhoto, &right, &cc);
  const double width = std::hypot(right.x - left.x, right.y - left.y), square = width / (nx - 1);
  const double turn = (unit(random) * 30 - 15) * kDegree, c = std::cos(turn), s = std::sin(turn);
  std::vector<T_POINT2D> at;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double x = (i - (nx - 1) / 2.0) * square, y = (j - (ny - 1) / 2.0) * square;
      const T_POINT2D plane{centre.x + c * x - s * y, centre.y + s * x + c * y};
      T_POINT2D photo{};
      VantorLib::VantorRectified2Photo(&plane, &photo, &cc);
      if (!(std::abs(photo.x) < hw && std::abs(photo.y) < hh && VantorLib::Testing::DepthOf(photo, cc) > 0)) return {};
      at.push_back(photo);
    }
  return at;
}

// The corners of the box of `photos`, each moved towards their mean where `depth` puts it nearer the
// horizon than the point nearest it.
inline std::array<T_POINT2D, 4> RegionOf(const std::vector<T_POINT2D>& photos, const std::function<double(const T_POINT2D&)>& depth) {
  T_POINT2D low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY}, mean{0, 0};
  double nearest = INFINITY;
  for (const T_POINT2D& p : photos) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)}, high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    mean.x += p.x / photos.size(), mean.y += p.y / photos.size();
    nearest = std::min(nearest, depth(p));
  }
  std::array<T_POINT2D, 4> corners{{{low.x, low.y}, {high.x, low.y}, {high.x, high.y}, {low.x, high.y}}};
  for (T_POINT2D& c : corners)
    for (int k = 0; k < 60 && depth(c) < nearest * (1 - 1e-12); ++k) c = {(c.x + mean.x) / 2, (c.y + mean.y) / 2};
  return corners;
}

// The run's control point at photo point `photo` (metres) of a frame, with its object point.
inline VantorLib::VantorSrcGCPoint PointAt(const TPhotoFrame& frame, double pixel, const T_POINT2D& photo,
                                           const T_POINT2D& object, int index) {
  VantorLib::VantorSrcGCPoint point{};
  point.size = sizeof point;
  point.id = index + 1;
  std::snprintf(point.code, sizeof point.code, "P%d", index);
  point.photoPt = {photo.x / pixel + frame.axis.x, photo.y / pixel + frame.axis.y};
  point.objPt = {object.x, object.y, 0};
  point.weight = 1;
  return point;
}

inline TPhotoFrame FrameOf(uint32_t width, uint32_t height, double pixel) {
  TPhotoFrame frame;
  frame.axis = {width / 2.0, height / 2.0};
  frame.dpiX = frame.dpiY = 0.0254 / pixel;
  frame.width = width, frame.height = height;
  return frame;
}

// The chessboard photo's trial: its 54 corners (pixels, y down, in its frame) as photo points.
inline void ChessboardTrial(TLayoutTrial& trial, std::mt19937& random) {
  const VantorTesting::TChessboardView view;
  // A camera of 1500 px focal length: its pixel is the focal distance's fifteen-hundredth.
  trial.pixel = 4.3e-3 / 1500;
  trial.focal = 4.3e-3;
  trial.frame = FrameOf(VantorTesting::kBoardPhotoWidth, VantorTesting::kBoardPhotoHeight, trial.pixel);
  std::normal_distribution<double> noise(0.0, trial.noise);
  std::vector<T_POINT2D> photos;
  const double w = VantorTesting::kBoardPhotoWidth, h = VantorTesting::kBoardPhotoHeight;
  int index = 0;
  for (int j = 0; j <= VantorTesting::kBoardRows; ++j)
    for (int i = 0; i <= VantorTesting::kBoardColumns; ++i) {
      const double x = i * VantorTesting::kBoardSquare, y = j * VantorTesting::kBoardSquare;
      const QPointF q = view.Project(x, y);
      const T_POINT2D photo{(q.x() - w / 2) * trial.pixel, (h / 2 - q.y()) * trial.pixel};
      photos.push_back(photo);
      const T_POINT2D noisy{photo.x + noise(random) * trial.pixel, photo.y + noise(random) * trial.pixel};
      const T_POINT2D offset = trial.surveyOffset ? kUtm : T_POINT2D{0, 0};
      trial.points.push_back(PointAt(trial.frame, trial.pixel, noisy, {x + offset.x, y + offset.y}, index++));
    }
  const QTransform photoToObject = view.ObjectToPhoto().inverted();
  trial.truth = [photoToObject, w, h, pixel = trial.pixel](const T_POINT2D& p) {
    const QPointF o = photoToObject.map(QPointF(p.x / pixel + w / 2, h / 2 - p.y / pixel));
    return T_POINT2D{o.x(), o.y()};
  };
  trial.region = RegionOf(photos, [](const T_POINT2D&) { return 1.0; });
}

} // namespace Detail

// Trial `index` of `family` from `random`: noise of 0.5, 1, 2 and 3 px in turn, the focal distance
// given in every other pair, survey offsets in every other trial; a view the family's layout does not
// fit is drawn again.
inline TLayoutTrial MakeLayoutTrial(TLayoutFamily family, int index, std::mt19937& random) {
  using namespace Detail;
  constexpr double kNoises[] = {0.5, 1, 2, 3};
  TLayoutTrial trial;
  trial.family = family;
  trial.noise = kNoises[index % 4];
  trial.focalGiven = index / 4 % 2 == 1;
  trial.surveyOffset = index % 2 == 1;
  if (family == TLayoutFamily::kChessboard) {
    ChessboardTrial(trial, random);
    return trial;
  }
  for (;;) {
    const TPlaneView view = RandomView(random);
    if (!PlaneFillsFrame(view)) continue;
    std::vector<T_POINT2D> photos;
    if (family == TLayoutFamily::kBoardHalf || family == TLayoutFamily::kBoardQuarter) {
      constexpr int kCorners[3][2] = {{2, 2}, {3, 2}, {4, 2}};
      const auto& corners = kCorners[index / 8 % 3];
      photos = BoardLayout(view, family == TLayoutFamily::kBoardHalf ? 0.5 : 0.25, corners[0], corners[1], random);
    } else {
      photos = PhotoLayout(family, view, random, index);
    }
    if (photos.empty()) continue;
    const VantorLib::TVantorMathCameraCalibration cc = view.Camera();
    if (!std::all_of(photos.begin(), photos.end(), [&](const T_POINT2D& p) { return VantorLib::Testing::DepthOf(p, cc) > 0; }))
      continue;
    trial.pixel = view.PixelSize();
    trial.focal = view.focal;
    trial.frame = FrameOf(view.width, view.height, trial.pixel);
    std::vector<VantorLib::Testing::TControlPoint> points = VantorLib::Testing::ControlPointsAt(view, photos, 0.3, false);
    VantorLib::Testing::AddNoise(points, trial.noise, trial.pixel, random);
    for (size_t k = 0; k < points.size(); ++k) {
      const T_POINT2D offset = trial.surveyOffset ? kUtm : T_POINT2D{0, 0};
      trial.points.push_back(PointAt(trial.frame, trial.pixel, points[k].photo,
                                     {points[k].object.x + offset.x, points[k].object.y + offset.y}, int(k)));
    }
    trial.truth = [cc](const T_POINT2D& p) {
      T_POINT2D out{};
      VantorLib::VantorPhoto2Rectified(&p, &out, &cc);
      return out;
    };
    trial.region = RegionOf(photos, [cc](const T_POINT2D& p) { return VantorLib::Testing::DepthOf(p, cc); });
    return trial;
  }
}

// How far out of proportion `back` (photo metres to a plane) puts the trial's region against the truth:
// the scales of its six distances (sides and diagonals), the largest over the smallest less 1; infinity
// where one cannot be carried.
inline double RegionOutOfProportion(const TLayoutTrial& trial, const std::function<T_POINT2D(const T_POINT2D&)>& back) {
  double lowest = INFINITY, highest = 0;
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j) {
      const T_POINT2D ti = trial.truth(trial.region[i]), tj = trial.truth(trial.region[j]);
      const T_POINT2D bi = back(trial.region[i]), bj = back(trial.region[j]);
      const double scale = std::hypot(bj.x - bi.x, bj.y - bi.y) / std::hypot(tj.x - ti.x, tj.y - ti.y);
      if (!(scale > 0) || !std::isfinite(scale)) return INFINITY;
      lowest = std::min(lowest, scale), highest = std::max(highest, scale);
    }
  return highest / lowest - 1;
}

// The lengths the rectifier's scale fit takes (IVantorImageRectifierCCImp::ScaleFitCapacity).
inline constexpr size_t kScaleFitLengths = 256;

// The image a run makes with `camera`: its plane scaled along each axis as the rectifier's scale fit
// scales it by every pair of the points' object distances and directions; the region's proportions
// against the truth (RegionOutOfProportion). Infinity where the scales cannot be fitted.
inline double ImageOutOfProportion(const TLayoutTrial& trial, const VantorLib::TVantorMathCameraCalibration& camera) {
  if (camera.valid != 1) return INFINITY;
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> scales(new Pictal::IGfxRotoTransImp());
  scales->SetOption(0, 2);
  const auto photoOf = [&](const VantorLib::VantorSrcGCPoint& p) { return PhotoPoint(trial.frame, p.photoPt); };
  const auto planeOf = [&](const T_POINT2D& photo) {
    T_POINT2D out{};
    VantorLib::VantorPhoto2Rectified(&photo, &out, &camera);
    return out;
  };
  for (const auto& [i, j] : ScaleFitPairs(trial.points, kScaleFitLengths)) {
    const VantorLib::VantorSrcGCPoint &a = trial.points[i], &b = trial.points[j];
    Pictal::GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    pair.first = planeOf(photoOf(a));
    pair.second = planeOf(photoOf(b));
    pair.distance = std::hypot(a.objPt.x - b.objPt.x, a.objPt.y - b.objPt.y);
    pair.angle = std::atan2(a.objPt.y - b.objPt.y, a.objPt.x - b.objPt.x);
    pair.flags = Pictal::kGfxRotoTransUseAngle;
    if (scales->AddRefPoint(&pair, nullptr) != 0) return INFINITY;
  }
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  if (scales->Compute() != 0 || scales->GetStreamableCoeffs(&coeffs) != 0) return INFINITY;
  const double sx = coeffs.coeffs[0], sy = coeffs.coeffs[1];
  return RegionOutOfProportion(trial, [&](const T_POINT2D& photo) {
    const T_POINT2D plane = planeOf(photo);
    return T_POINT2D{sx * plane.x, sy * plane.y};
  });
}

// The camera alone, its plane unscaled.
inline double CameraOutOfProportion(const TLayoutTrial& trial, const VantorLib::TVantorMathCameraCalibration& camera) {
  if (camera.valid != 1) return INFINITY;
  return RegionOutOfProportion(trial, [&](const T_POINT2D& photo) {
    T_POINT2D out{};
    VantorLib::VantorPhoto2Rectified(&photo, &out, &camera);
    return out;
  });
}

// What the run does with a trial: its answer, as the run decides it (made, or refused by the points'
// layout, by their disagreement with the camera, or by a search that found none), the layout's
// verdict, and how far out of proportion over the points' region the camera found and the image made
// with it are against the truth.
enum class TLayoutAnswer { kMade, kLayoutRefused, kDisagree, kNoCamera };

struct TLayoutOutcome {
  TLayoutAnswer answer = TLayoutAnswer::kNoCamera;
  VantorLib::TCameraLayoutVerdict verdict;
  double camera = INFINITY, image = INFINITY;
};

// The search over the trial's pairs as the run searches them (the focal distance held at the truth
// where it is given), then the run's judgement of the camera found.
inline TLayoutOutcome RunLayoutTrial(const TLayoutTrial& trial) {
  TRctfCalcLines lines;
  TLayoutOutcome out;
  if (PairLines(trial.points, trial.frame, lines) != Fundal::kOk) return out;
  std::vector<VantorLib::TVantorMathCadente*> pointers(lines.Pointers(), lines.Pointers() + lines.Count());
  VantorLib::TVantorMathRectifCalcParms calc = VantorLib::Testing::DefaultSearchParms(pointers);
  if (trial.focalGiven) calc.focalMin = calc.focalMax = trial.focal, calc.focalStep = 0;
  const int32_t code = VantorLib::VantorCalcOmFiKaFromCadentiOld(&calc, PixelSize(trial.frame), nullptr, nullptr,
                                                                 VantorLib::TSegmentsKind::kPointPairs);
  if (code != Fundal::kOk) return out;
  const TPointsCameraVerdict judged = JudgePointsCamera(trial.points, trial.frame, calc.result, !trial.focalGiven);
  out.verdict = judged.layout;
  out.answer = LayoutRefused(judged) ? TLayoutAnswer::kLayoutRefused
               : judged.agreement.disagree ? TLayoutAnswer::kDisagree
                                           : TLayoutAnswer::kMade;
  VantorLib::TVantorMathCameraCalibration camera = calc.result;
  VantorLib::VantorCalcCameraMtx(&camera);
  out.camera = CameraOutOfProportion(trial, camera);
  out.image = ImageOutOfProportion(trial, camera);
  return out;
}

// The most out of proportion over the points' region a camera is taken as right, and an image made.
inline constexpr double kOutOfProportion = 0.05;

// One family's tally over its trials: the views, those whose camera found is right, those made among
// them, those refused for their layout, images made out of proportion.
struct TLayoutTally {
  int trials = 0, cameraRight = 0, madeOfRight = 0, made = 0, layoutRefused = 0, disagree = 0, noCamera = 0;
  int imageWrong = 0;

  void Add(const TLayoutOutcome& o) {
    ++trials;
    const bool made_ = o.answer == TLayoutAnswer::kMade;
    cameraRight += o.camera <= kOutOfProportion;
    madeOfRight += made_ && o.camera <= kOutOfProportion;
    made += made_;
    layoutRefused += o.answer == TLayoutAnswer::kLayoutRefused;
    disagree += o.answer == TLayoutAnswer::kDisagree;
    noCamera += o.answer == TLayoutAnswer::kNoCamera;
    imageWrong += made_ && !(o.image <= kOutOfProportion);
  }
  // Whether the tally meets the family's bar: a sound family makes 99 % of the views whose camera is
  // right and at most 1 % of its images out of proportion; an unsound one refuses every view for its
  // layout and makes no image.
  bool Meets(bool sound) const {
    if (!sound) return layoutRefused == trials && made == 0;
    return madeOfRight >= 0.99 * cameraRight && imageWrong <= 0.01 * trials;
  }
};

} // namespace Vantor::Testing
