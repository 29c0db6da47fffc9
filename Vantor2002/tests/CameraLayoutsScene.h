// Control points as users give them for a rectification by control points, on views of a plane whose
// camera is known (the oracle, independent of any fit): photos 640, 1,600, 3,000 and 6,000 px wide,
// 0.5-3 px of clicking, the focal distance given and searched, object points at offsets 0 and UTM. The
// families of layouts: sound ones (two rows of windows, points spread at random, the corners of a board
// half, a quarter or a fifth of the photo across), four points two of which lie close together, a
// chessboard's 4, 6 and 54 corners with a lens's radial distortion left in (the focal distance given a
// little off), layouts that fix no camera (three of four on a row, four near a line, a cluster), and
// eight spread points with a slip (a coordinate off by 0.5 to 1,000 m or typed ten times, two codes
// swapped), and a chessboard's 54 corners photographed through a lens its calibration undistorted, the
// few tenths of a pixel it leaves bending them, its calibrated focal distance given. A trial runs the run's search and its judge, and measures how far out of proportion over
// the points' region the image made is, and the image the search's camera alone would make. Shared by
// the run's tests and its check program.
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

namespace Vantor::Testing {

using Fundal::T_POINT2D;
using VantorLib::Testing::TPlaneView;

enum class TLayoutFamily {
  kTwoRows6, kTwoRows8, kSpread, kBoardHalf, kBoardQuarter, kBoardFifth, kTwoClose, kChessboard4, kChessboard6,
  kChessboard54, kThreeOnARow, kNearALine, kCluster, kSlip05, kSlip5, kSlip50, kSlip1000, kTypedTenTimes, kSwapped,
  kFocalLong25, kFocalLong40, kFocalShort30, kChessboard54Calibrated
};
inline constexpr TLayoutFamily kLayoutFamilies[] = {
    TLayoutFamily::kTwoRows6,    TLayoutFamily::kTwoRows8,    TLayoutFamily::kSpread,       TLayoutFamily::kBoardHalf,
    TLayoutFamily::kBoardQuarter, TLayoutFamily::kBoardFifth, TLayoutFamily::kTwoClose,     TLayoutFamily::kChessboard4,
    TLayoutFamily::kChessboard6, TLayoutFamily::kChessboard54, TLayoutFamily::kThreeOnARow, TLayoutFamily::kNearALine,
    TLayoutFamily::kCluster,     TLayoutFamily::kSlip05,      TLayoutFamily::kSlip5,        TLayoutFamily::kSlip50,
    TLayoutFamily::kSlip1000,    TLayoutFamily::kTypedTenTimes, TLayoutFamily::kSwapped,  TLayoutFamily::kFocalLong25,
    TLayoutFamily::kFocalLong40, TLayoutFamily::kFocalShort30, TLayoutFamily::kChessboard54Calibrated};
inline const char* LayoutFamilyName(TLayoutFamily f) {
  constexpr const char* kNames[] = {"two rows of 6",        "two rows of 8",        "4-6 spread",
                                    "board half across",    "board quarter across", "board fifth across",
                                    "four, two close",      "chessboard 4, bent",   "chessboard 6, bent",
                                    "chessboard 54, bent",  "three of four on a row", "four near a line",
                                    "cluster a twentieth",  "slip 0.5 m",           "slip 5 m",
                                    "slip 50 m",            "slip 1000 m",          "typed ten times",
                                    "two codes swapped",    "focal 25 % long",      "focal 40 % long",
                                    "focal 30 % short",     "chessboard 54, calibr."};
  return kNames[static_cast<int>(f)];
}

// What a family is for the bars: sound (made where its camera is right), two close points and bent
// chessboards (never made out of proportion), layouts that fix no camera (refused for their cause), slips
// (refused naming them), a wrong focal distance given to sound layouts (made within the figure stated, or
// refused naming both focal distances), a calibrated board with its true focal distance given (never
// refused as contradicting it where the image at it is right, never made out of proportion).
enum class TFamilyKind { kSound, kTwoClose, kBent, kDegenerate, kSlip, kWrongFocal, kCalibrated };
inline TFamilyKind KindOf(TLayoutFamily f) {
  switch (f) {
  case TLayoutFamily::kTwoClose: return TFamilyKind::kTwoClose;
  case TLayoutFamily::kChessboard4:
  case TLayoutFamily::kChessboard6:
  case TLayoutFamily::kChessboard54: return TFamilyKind::kBent;
  case TLayoutFamily::kThreeOnARow:
  case TLayoutFamily::kNearALine:
  case TLayoutFamily::kCluster: return TFamilyKind::kDegenerate;
  case TLayoutFamily::kSlip05:
  case TLayoutFamily::kSlip5:
  case TLayoutFamily::kSlip50:
  case TLayoutFamily::kSlip1000:
  case TLayoutFamily::kTypedTenTimes:
  case TLayoutFamily::kSwapped: return TFamilyKind::kSlip;
  case TLayoutFamily::kFocalLong25:
  case TLayoutFamily::kFocalLong40:
  case TLayoutFamily::kFocalShort30: return TFamilyKind::kWrongFocal;
  case TLayoutFamily::kChessboard54Calibrated: return TFamilyKind::kCalibrated;
  default: return TFamilyKind::kSound;
  }
}

// The cause a degenerate family is refused for.
inline int32_t CauseOf(TLayoutFamily f) {
  switch (f) {
  case TLayoutFamily::kThreeOnARow: return VantorLib::kCameraPointAlone;
  case TLayoutFamily::kNearALine: return VantorLib::kCameraPointsOnALine;
  default: return VantorLib::kCameraPointsCrowded;
  }
}

// The photos' widths (3:2 frames of an APS-C sensor 23.5 mm wide) and the clicks' noises of the sweep.
inline constexpr uint32_t kPhotoWidths[] = {640, 1600, 3000, 6000};
inline constexpr double kClickNoises[] = {0.5, 1, 2, 3};

// One trial: the photo and its frame as the run sees it (the optical axis in the middle), the control
// points the run takes (photo points in pixels, rows from the bottom; object points in metres), whether
// the focal distance is given and what is given, the points' region in photo metres, the true plane of a
// photo point (metres on the image plane to a plane whose proportions are the object's), and the points
// a slip put wrong.
struct TLayoutTrial {
  TLayoutFamily family;
  TPhotoFrame frame;
  double pixel = 0, focal = 0, noise = 0;
  bool focalGiven = false;
  double focalGivenMetres = 0;
  bool surveyOffset = false;
  std::vector<VantorLib::VantorSrcGCPoint> points;
  std::array<T_POINT2D, 4> region{};
  std::function<T_POINT2D(const T_POINT2D&)> truth;
  std::vector<uint32_t> wrong;
};

namespace Detail {

constexpr double kDegree = std::numbers::pi / 180;
constexpr T_POINT2D kUtm{5e5, 5e6};

// A view of lenses of 18 to 105 mm on the frame `width` px wide (3:2), tilted up to 30 and 40 degrees.
inline TPlaneView RandomView(std::mt19937& random, uint32_t width) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double focal = std::exp(std::log(0.018) + unit(random) * std::log(105.0 / 18.0));
  const double omega = (unit(random) * 60 - 30) * kDegree, fi = (unit(random) * 80 - 40) * kDegree;
  const double kappa = (unit(random) * 10 - 5) * kDegree;
  const uint32_t height = static_cast<uint32_t>(std::lround(width * 2.0 / 3.0));
  return {focal, omega, fi, kappa, width, height, 0.0235 / width};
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

// The photo points (metres from the middle, y up) of a family's layout on the view's frame.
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
  case TLayoutFamily::kTwoClose: {
    // Three spread and a fourth within 1 to 3 % of the photo's width of one of them.
    for (int k = 0; k < 3; ++k) at.push_back({across(hw), across(hh)});
    const double apart = (0.01 + 0.02 * unit(random)) * 2 * hw, turn = unit(random) * 2 * std::numbers::pi;
    at.push_back({at[0].x + apart * std::cos(turn), at[0].y + apart * std::sin(turn)});
    break;
  }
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
  default:  // the slips' eight spread points
    for (int k = 0; k < 8; ++k) at.push_back({across(hw), across(hh)});
    break;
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

// A lens's radial distortion: a photo point moved along its radius by `share` of the frame's half
// diagonal times the square of its radius over that half diagonal (barrel for a negative share).
struct TRadialDistortion {
  double share = 0, halfDiagonal = 1;

  T_POINT2D Bent(const T_POINT2D& p) const {
    const double factor = 1 + share * (p.x * p.x + p.y * p.y) / (halfDiagonal * halfDiagonal);
    return {p.x * factor, p.y * factor};
  }
  // The point Bent takes to `q` (fixed-point iteration: the distortion is a few per cent).
  T_POINT2D Straight(const T_POINT2D& q) const {
    T_POINT2D p = q;
    for (int k = 0; k < 20; ++k) {
      const double factor = 1 + share * (p.x * p.x + p.y * p.y) / (halfDiagonal * halfDiagonal);
      p = {q.x / factor, q.y / factor};
    }
    return p;
  }
};

// Which of a 9 x 6 chessboard's corners a chessboard family clicks: the outer four, the six at the
// ends and the middle of the two long edges, or all 54.
inline std::vector<int> ChessboardCorners(TLayoutFamily family) {
  if (family == TLayoutFamily::kChessboard4) return {0, 8, 45, 53};
  if (family == TLayoutFamily::kChessboard6) return {0, 4, 8, 45, 49, 53};
  std::vector<int> all(54);
  for (int k = 0; k < 54; ++k) all[k] = k;
  return all;
}

// Moves point `index` of `points` (object coordinates) as the slip family does.
inline void Slip(TLayoutFamily family, std::vector<T_POINT2D>& objects, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double metres[] = {0.5, 5, 50, 1000};
  switch (family) {
  case TLayoutFamily::kSlip05:
  case TLayoutFamily::kSlip5:
  case TLayoutFamily::kSlip50:
  case TLayoutFamily::kSlip1000: {
    double& coordinate = unit(random) < 0.5 ? objects[3].x : objects[3].y;
    coordinate += (unit(random) < 0.5 ? -1 : 1) * metres[static_cast<int>(family) - static_cast<int>(TLayoutFamily::kSlip05)];
    break;
  }
  case TLayoutFamily::kTypedTenTimes: (unit(random) < 0.5 ? objects[3].x : objects[3].y) *= 10; break;
  default: std::swap(objects[2], objects[5]); break;
  }
}

// The layout a wrong focal distance is given for, in turn over the rounds of 64 (two rows of 6, of 8,
// 4-6 spread), and the factor the given focal distance is the true one's.
inline TLayoutFamily LayoutOfWrongFocal(int index) {
  constexpr TLayoutFamily kLayouts[] = {TLayoutFamily::kTwoRows6, TLayoutFamily::kTwoRows8, TLayoutFamily::kSpread};
  return kLayouts[index / 64 % 3];
}
inline double WrongFocalFactor(TLayoutFamily family) {
  return family == TLayoutFamily::kFocalLong25 ? 1.25 : family == TLayoutFamily::kFocalLong40 ? 1.4 : 0.7;
}

} // namespace Detail

// Trial `index` of `family` from `random`: in turn each photo width, then each noise, the focal
// distance given in every other round of 16, survey offsets in every other round of 32; a view the
// family's layout does not fit is drawn again. A chessboard's lens bends its corners by up to 2 % of
// the half diagonal at the frame's corner, and its focal distance is given 2 to 4 % off; a calibrated
// board's lens by 0.1 to 0.5 px there, its true focal distance always given.
inline TLayoutTrial MakeLayoutTrial(TLayoutFamily family, int index, std::mt19937& random) {
  using namespace Detail;
  std::uniform_real_distribution<double> unit(0, 1);
  TLayoutTrial trial;
  trial.family = family;
  const uint32_t width = kPhotoWidths[index % 4];
  trial.noise = kClickNoises[index / 4 % 4];
  trial.focalGiven = index / 16 % 2 == 1 || KindOf(family) == TFamilyKind::kWrongFocal ||
                     KindOf(family) == TFamilyKind::kCalibrated;
  trial.surveyOffset = index / 32 % 2 == 1;
  const TFamilyKind kind = KindOf(family);
  const TLayoutFamily layout = kind == TFamilyKind::kWrongFocal ? LayoutOfWrongFocal(index) : family;
  for (;;) {
    const TPlaneView view = RandomView(random, width);
    if (!PlaneFillsFrame(view)) continue;
    std::vector<T_POINT2D> photos;
    TRadialDistortion lens{0, std::hypot(view.width, view.height) * view.PixelSize() / 2};
    if (family == TLayoutFamily::kBoardHalf || family == TLayoutFamily::kBoardQuarter || family == TLayoutFamily::kBoardFifth) {
      constexpr int kCorners[3][2] = {{2, 2}, {3, 2}, {4, 2}};
      const auto& corners = kCorners[index / 64 % 3];
      const double part = family == TLayoutFamily::kBoardHalf ? 0.5 : family == TLayoutFamily::kBoardQuarter ? 0.25 : 0.2;
      photos = BoardLayout(view, part, corners[0], corners[1], random);
    } else if (kind == TFamilyKind::kBent || kind == TFamilyKind::kCalibrated) {
      const std::vector<T_POINT2D> board = BoardLayout(view, 0.5, 9, 6, random);
      for (const int k : ChessboardCorners(family))
        if (!board.empty()) photos.push_back(board[k]);
      lens.share = (unit(random) * 2 - 1) * 0.02;
      // What a calibration leaves: the same bend at 0.1 to 0.5 px of the frame's corner.
      if (kind == TFamilyKind::kCalibrated)
        lens.share = std::copysign((0.1 + 0.4 * unit(random)) * view.PixelSize() / lens.halfDiagonal, lens.share);
    } else {
      photos = PhotoLayout(layout, view, random, index);
    }
    if (photos.empty()) continue;
    const VantorLib::TVantorMathCameraCalibration cc = view.Camera();
    if (!std::all_of(photos.begin(), photos.end(), [&](const T_POINT2D& p) { return VantorLib::Testing::DepthOf(p, cc) > 0; }))
      continue;
    trial.pixel = view.PixelSize();
    trial.focal = view.focal;
    trial.focalGivenMetres = view.focal * (kind == TFamilyKind::kBent ? 1 + (unit(random) < 0.5 ? -1 : 1) * (0.02 + 0.02 * unit(random))
                                           : kind == TFamilyKind::kWrongFocal ? WrongFocalFactor(family)
                                                                              : 1.0);
    trial.frame = FrameOf(view.width, view.height, trial.pixel);
    std::vector<VantorLib::Testing::TControlPoint> points = VantorLib::Testing::ControlPointsAt(view, photos, 0.3, false);
    VantorLib::Testing::AddNoise(points, trial.noise, trial.pixel, random);
    std::vector<T_POINT2D> objects;
    for (const auto& p : points) objects.push_back(p.object);
    if (kind == TFamilyKind::kSlip) {
      Slip(family, objects, random);
      trial.wrong = family == TLayoutFamily::kSwapped ? std::vector<uint32_t>{2, 5} : std::vector<uint32_t>{3};
    }
    for (size_t k = 0; k < points.size(); ++k) {
      const T_POINT2D offset = trial.surveyOffset ? kUtm : T_POINT2D{0, 0};
      trial.points.push_back(PointAt(trial.frame, trial.pixel, lens.Bent(points[k].photo),
                                     {objects[k].x + offset.x, objects[k].y + offset.y}, int(k)));
    }
    trial.truth = [cc, lens](const T_POINT2D& p) {
      const T_POINT2D straight = lens.Straight(p);
      T_POINT2D out{};
      VantorLib::VantorPhoto2Rectified(&straight, &out, &cc);
      return out;
    };
    std::vector<T_POINT2D> bent;
    for (const T_POINT2D& p : photos) bent.push_back(lens.Bent(p));
    trial.region = RegionOf(bent, [cc, lens](const T_POINT2D& p) { return VantorLib::Testing::DepthOf(lens.Straight(p), cc); });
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
// scales it by the pairs of the points' object distances and directions; the region's proportions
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

// What the run does with a trial: its verdict (made, or refused and why; kCameraNotJudged also where
// the search found no camera), how far out of proportion over the points' region the image made is and
// the image the search's camera alone would make, and whether a refusal named the trial's wrong points
// first.
struct TLayoutOutcome {
  int32_t reason = VantorLib::kCameraNotJudged;
  bool searched = false;  // the search answered a camera
  VantorLib::TCameraVerdict verdict;
  double unjudged = INFINITY, image = INFINITY;
  bool namedFirst = false;

  bool Made() const { return reason == VantorLib::kCameraMade; }
};

// The search over the trial's pairs as the run searches them (the focal distance held at the one given
// where it is given), then the run's judgement of the camera found.
inline TLayoutOutcome RunLayoutTrial(const TLayoutTrial& trial) {
  TRctfCalcLines lines;
  TLayoutOutcome out;
  if (PairLines(trial.points, trial.frame, lines) != Fundal::kOk) return out;
  std::vector<VantorLib::TVantorMathCadente*> pointers(lines.Pointers(), lines.Pointers() + lines.Count());
  VantorLib::TVantorMathRectifCalcParms calc = VantorLib::Testing::DefaultSearchParms(pointers);
  if (trial.focalGiven) calc.focalMin = calc.focalMax = trial.focalGivenMetres, calc.focalStep = 0;
  const int32_t code = VantorLib::VantorCalcOmFiKaFromCadentiOld(&calc, PixelSize(trial.frame), nullptr, nullptr,
                                                                 VantorLib::TSegmentsKind::kPointPairs);
  if (code != Fundal::kOk) return out;
  out.searched = true;
  VantorLib::TVantorMathCameraCalibration found = calc.result;
  VantorLib::VantorCalcCameraMtx(&found);
  out.unjudged = ImageOutOfProportion(trial, found);
  out.verdict = JudgePointsCamera(trial.points, trial.frame, found, trial.focalGiven ? trial.focalGivenMetres : 0.0);
  out.reason = out.verdict.reason;
  if (out.Made()) out.image = ImageOutOfProportion(trial, out.verdict.camera);
  const std::vector<uint32_t>& wrong = out.verdict.wrong;
  out.namedFirst = !trial.wrong.empty() && wrong.size() == trial.wrong.size() &&
                   std::is_permutation(wrong.begin(), wrong.end(), trial.wrong.begin());
  return out;
}

// The most out of proportion over the points' region an image is taken as right.
inline constexpr double kOutOfProportion = 0.05;
// Far out of proportion.
inline constexpr double kFarOutOfProportion = 0.2;

// Whether a trial's noise counts for the bar of the views made where their camera is right: 0.5-2 px
// from 1,600 px up, 0.5-1 px at 640 px.
inline bool NoiseOfTheMadeBar(const TLayoutTrial& trial) {
  return trial.frame.width >= 1600 ? trial.noise <= 2 : trial.noise <= 1;
}

// Whether the clicked points of a trial meet a layout cause as the program states it, measured here
// from the points: within a band whose width (by their second moments) is less than 8 % of its length
// (on a line); a box around them whose diagonal is less than a tenth of the photo's (crowded); two of
// them within 3 % of the photo's width, so fewer than four apart (too close). A degenerate view may meet
// a second cause besides its family's (a cluster whose points fall along a line): the refusal naming
// that one is true too, and is counted apart.
inline bool MeetsCause(const TLayoutTrial& trial, int32_t cause) {
  std::vector<T_POINT2D> at;
  for (const auto& p : trial.points) at.push_back(p.photoPt);
  if (at.empty()) return false;
  switch (cause) {
  case VantorLib::kCameraPointsOnALine: {
    T_POINT2D mean{};
    for (const T_POINT2D& p : at) mean.x += p.x / at.size(), mean.y += p.y / at.size();
    double xx = 0, xy = 0, yy = 0;
    for (const T_POINT2D& p : at) {
      const double x = p.x - mean.x, y = p.y - mean.y;
      xx += x * x, xy += x * y, yy += y * y;
    }
    // The eigenvalues of the 2 x 2 second moments.
    const double trace = xx + yy, root = std::sqrt((xx - yy) * (xx - yy) + 4 * xy * xy);
    const double least = (trace - root) / 2, most = (trace + root) / 2;
    return most > 0 && std::sqrt(std::max(least, 0.0) / most) < 0.08;
  }
  case VantorLib::kCameraPointsCrowded: {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const T_POINT2D& p : at) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    return std::hypot(x1 - x0, y1 - y0) < 0.1 * std::hypot(trial.frame.width, trial.frame.height);
  }
  case VantorLib::kCameraPointsTooClose: {
    std::vector<T_POINT2D> apart;
    for (const T_POINT2D& p : at)
      if (std::none_of(apart.begin(), apart.end(), [&](const T_POINT2D& q) { return std::hypot(p.x - q.x, p.y - q.y) < 0.03 * trial.frame.width; }))
        apart.push_back(p);
    return apart.size() < 4;
  }
  default: return false;
  }
}

// One tally of trials: the views, those made, made more than 5 % and 20 % out, refused by each cause,
// the views whose unjudged camera is within 5 % at the noises of the bar and those made among them, and
// the slips' refusals that named the wrong points first.
struct TLayoutTally {
  int trials = 0, made = 0, madeWrong = 0, madeFarWrong = 0, rightAtBar = 0, madeOfRightAtBar = 0, namedFirst = 0;
  // The focal distance given (the true one, but for bent chessboards): the views whose search at it
  // makes the image within 5 %, and those of them refused as contradicting it.
  int rightAtGiven = 0, focalRefusedOfRight = 0;
  // The images made with 1 px of clicking, and those more out of proportion than the status line's
  // figure for a pixel says; the images made more out than its figure for the points' noise says.
  int madeAt1Px = 0, beyondPerPxAt1Px = 0, beyondNoiseFigure = 0;
  // Degenerate views refused for another cause than their family's that they meet too (MeetsCause).
  int otherTrueCause = 0;
  int refused[10] = {};  // by reason (1 to 9; 0 unused)

  void Add(const TLayoutTrial& trial, const TLayoutOutcome& o) {
    ++trials;
    if (o.Made()) {
      ++made;
      madeWrong += !(o.image <= kOutOfProportion);
      madeFarWrong += !(o.image <= kFarOutOfProportion);
    } else {
      ++refused[std::clamp(o.reason, 1, 9)];
    }
    if (o.Made()) {
      madeAt1Px += trial.noise == 1;
      beyondPerPxAt1Px += trial.noise == 1 && !(o.image <= o.verdict.regionOffPerPx);
      beyondNoiseFigure += !(o.image <= o.verdict.regionOff);
    }
    if (trial.focalGiven && KindOf(trial.family) != TFamilyKind::kWrongFocal && o.unjudged <= kOutOfProportion) {
      ++rightAtGiven;
      focalRefusedOfRight += o.reason == VantorLib::kCameraFocalContradicted;
    }
    if (NoiseOfTheMadeBar(trial) && o.unjudged <= kOutOfProportion) {
      ++rightAtBar;
      madeOfRightAtBar += o.Made();
    }
    namedFirst += o.namedFirst && o.reason == VantorLib::kCameraPointsDisagree;
    otherTrueCause += KindOf(trial.family) == TFamilyKind::kDegenerate && o.reason != CauseOf(trial.family) &&
                      MeetsCause(trial, o.reason);
  }
  void Add(const TLayoutTally& t) {
    trials += t.trials, made += t.made, madeWrong += t.madeWrong, madeFarWrong += t.madeFarWrong;
    rightAtBar += t.rightAtBar, madeOfRightAtBar += t.madeOfRightAtBar, namedFirst += t.namedFirst;
    otherTrueCause += t.otherTrueCause;
    rightAtGiven += t.rightAtGiven, focalRefusedOfRight += t.focalRefusedOfRight;
    madeAt1Px += t.madeAt1Px, beyondPerPxAt1Px += t.beyondPerPxAt1Px, beyondNoiseFigure += t.beyondNoiseFigure;
    for (int k = 0; k < 10; ++k) refused[k] += t.refused[k];
  }
  int Refused() const { return trials - made; }
};

// The short names of the refusals' causes, by reason.
inline const char* CauseName(int32_t reason) {
  constexpr const char* kNames[] = {"made",     "alone", "line",    "crowded", "notjudged",
                                    "disagree", "focal", "twocams", "loose",   "close"};
  return reason >= 0 && reason <= 9 ? kNames[reason] : "?";
}

// Whether a family's tally over photos 640 px wide (`small`) or 1,600 to 6,000 px wide, with the focal
// distance given or searched, meets its bar: no image more than 20 % out; a sound family makes at most
// 0.5 % of its images more than 5 % out from 1,600 px up (3 % at 640 px) and at least 90 % (60 % at
// 640 px) of the views at the bar's noises whose unjudged camera is within 5 %, and refuses as
// contradicted at most 1 % of the views whose search at the true focal distance given makes the image
// within 5 %; two close points and bent chessboards make none more than 5 % out; a degenerate family is
// refused every time for its cause, save three of four on a row with the focal distance given, which
// leaves a check across the row (as two close points); a slip every time naming the wrong points, never
// for the layout; a wrong focal distance given makes no more images more than 5 % out (each stated
// within it) than a sound family may; a calibrated board with its true focal distance given is never
// refused as contradicting it where the image at it is within 5 %, and makes none more than 5 % out.
inline bool MeetsBar(TLayoutFamily family, bool small, bool focalGiven, const TLayoutTally& t) {
  if (t.madeFarWrong > 0) return false;
  if (family == TLayoutFamily::kThreeOnARow && focalGiven) return t.madeWrong == 0;
  switch (KindOf(family)) {
  case TFamilyKind::kSound:
    return t.madeWrong <= (small ? 0.03 : 0.005) * t.made && t.madeOfRightAtBar >= (small ? 0.6 : 0.9) * t.rightAtBar &&
           t.focalRefusedOfRight <= 0.01 * t.rightAtGiven;
  case TFamilyKind::kTwoClose:
  case TFamilyKind::kBent: return t.madeWrong == 0;
  case TFamilyKind::kDegenerate: return t.refused[CauseOf(family)] == t.trials;
  case TFamilyKind::kSlip: return t.namedFirst == t.trials;
  case TFamilyKind::kWrongFocal: return t.madeWrong <= (small ? 0.03 : 0.005) * t.made;
  case TFamilyKind::kCalibrated: return t.madeWrong == 0 && t.focalRefusedOfRight == 0;
  }
  return false;
}

} // namespace Vantor::Testing
