// Framings of a rectified image by the control points its rectification carried onto it, a point slipped
// among clicked ones, and more points than a framing's table holds. The oracle is a synthetic facade: a
// camera (the true homography of the facade's plane) photographs it, the points on it are clicked with
// noise, the rectification is the homography fitted to the clicks (as a camera fitted to them makes
// one), and the rectified image reaches far above the facade (trees and sky). Its carried points are
// the rectification's map of the clicks; the true world point of a rectified pixel is the facade point
// the photo shows there. What used to go wrong: the carried points were judged as clicks of at least a
// pixel over the whole image, and a facade rectified from two rows of windows was refused as framed
// near them only; a point slipped within a click's or a survey's allowance was accepted; more points
// than the table holds were refused.
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorProjectFixtures.h"

#include <gtest/gtest.h>

#include "Fundal/testing/EigenSolvers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Pictal::IGfxRotoTrans;
using Testing::TRectifiedRig;
using Testing::AddControlPoint;

using THomography = Eigen::Matrix3d;

T_POINT2D Apply(const THomography& h, const T_POINT2D& p) {
  const Eigen::Vector3d q = h * Eigen::Vector3d(p.x, p.y, 1);
  return {q.x() / q.z(), q.y() / q.z()};
}

// The homography taking `from` to `to` by least squares on the normalised points (Hartley's DLT).
THomography FitHomography(const std::vector<T_POINT2D>& from, const std::vector<T_POINT2D>& to) {
  const auto normaliser = [](const std::vector<T_POINT2D>& points) {
    double cx = 0, cy = 0, spread = 0;
    for (const T_POINT2D& p : points) cx += p.x / double(points.size()), cy += p.y / double(points.size());
    for (const T_POINT2D& p : points) spread += std::hypot(p.x - cx, p.y - cy) / double(points.size());
    const double s = std::sqrt(2.0) / spread;
    THomography t;
    t << s, 0, -s * cx, 0, s, -s * cy, 0, 0, 1;
    return t;
  };
  const THomography tf = normaliser(from), tt = normaliser(to);
  Eigen::MatrixXd a(2 * from.size(), 9);
  for (size_t k = 0; k < from.size(); ++k) {
    const T_POINT2D p = Apply(tf, from[k]), q = Apply(tt, to[k]);
    a.row(Eigen::Index(2 * k)) << -p.x, -p.y, -1, 0, 0, 0, q.x * p.x, q.x * p.y, q.x;
    a.row(Eigen::Index(2 * k + 1)) << 0, 0, 0, -p.x, -p.y, -1, q.y * p.x, q.y * p.y, q.y;
  }
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeFullV);
  const Eigen::VectorXd h = svd.matrixV().col(8);
  THomography fitted;
  fitted << h(0), h(1), h(2), h(3), h(4), h(5), h(6), h(7), h(8);
  return tt.inverse() * fitted * tf;
}

// The facade: 20 m by 8 m, in metres from its lower left corner (y up); its rectified image reaches a
// metre past its sides and below it and twice its height above it.
constexpr double kFacadeWidth = 20, kFacadeHeight = 8, kMargin = 1, kAbove = 2 * kFacadeHeight;

// The photo of the facade from a camera `yawDeg` to its side and `pitchDeg` below it, aimed at its
// middle, the facade 0.7 of the photo across: the homography from the facade's metres to the photo's
// pixels (y down).
THomography FacadeCamera(int widthPx, double yawDeg, double pitchDeg) {
  constexpr double kDistance = 25, kDeg = 3.14159265358979323846 / 180;
  const Eigen::Matrix3d r = (Eigen::AngleAxisd(pitchDeg * kDeg, Eigen::Vector3d::UnitX()) *
                             Eigen::AngleAxisd(yawDeg * kDeg, Eigen::Vector3d::UnitY()))
                                .toRotationMatrix();
  const Eigen::Vector3d middle(kFacadeWidth / 2, kFacadeHeight / 2, 0);
  const Eigen::Vector3d centre = middle - kDistance * r.transpose() * Eigen::Vector3d::UnitZ();
  const double f = 0.7 * widthPx * kDistance / kFacadeWidth;
  THomography k;
  k << f, 0, widthPx / 2.0, 0, -f, 0.375 * widthPx, 0, 0, 1;
  THomography rt;
  rt.col(0) = r.col(0), rt.col(1) = r.col(1), rt.col(2) = -r * centre;
  return k * rt;
}

// The rectified image of `photoWidthPx` pixels across: metres of the facade to its pixels (y down).
struct TRectifiedFrame {
  double metresPerPixel;
  uint32_t width, height;
  T_POINT2D Pixel(const T_POINT2D& m) const { return {(m.x + kMargin) / metresPerPixel, (kAbove + kFacadeHeight - m.y) / metresPerPixel}; }
  T_POINT2D Metres(const T_POINT2D& p) const { return {p.x * metresPerPixel - kMargin, kAbove + kFacadeHeight - p.y * metresPerPixel}; }
};
TRectifiedFrame FrameFor(int photoWidthPx) {
  const double size = (kFacadeWidth + 2 * kMargin) / photoWidthPx;
  return {size, uint32_t(photoWidthPx), uint32_t((kAbove + kFacadeHeight + kMargin) / size)};
}

enum class TFacadeLayout { kTwoRowsOf6, kTwoRowsOf8, kSpread };

// Points of the facade (metres): windows in two rows, or spread over it.
std::vector<T_POINT2D> FacadePoints(TFacadeLayout layout, std::mt19937& rng) {
  std::uniform_real_distribution<double> jitter(-0.3, 0.3), across(1, kFacadeWidth - 1), up(1, kFacadeHeight - 1);
  std::vector<T_POINT2D> points;
  if (layout == TFacadeLayout::kSpread) {
    std::uniform_int_distribution<int> count(4, 6);
    for (int k = count(rng); k > 0; --k) points.push_back({across(rng), up(rng)});
    return points;
  }
  const int perRow = layout == TFacadeLayout::kTwoRowsOf6 ? 3 : 4;
  for (const double y : {2.0, 5.5})
    for (int k = 0; k < perRow; ++k) points.push_back({1.5 + k * 17.0 / (perRow - 1) + jitter(rng), y + jitter(rng)});
  return points;
}

// One view: the facade's points clicked on the photo with `noisePx`, the rectification fitted to the
// clicks, and the points carried onto the rectified image; `slipMetres` moves the first point's X that
// far (0: none) after the rectification.
struct TCarriedView {
  TRectifiedFrame frame;
  THomography truth, fitted;  // the facade's metres to the photo: the camera's, and the rectification's
  std::vector<T_POINT2D> world, carried;
  T_POINT2D offset;

  // The facade's point the rectified image shows at pixel `p`: the rectification puts there the photo's
  // pixel of its map of `p`, which the camera took of this point.
  T_POINT2D TrueWorld(const T_POINT2D& p) const {
    const T_POINT2D onFacade = Apply(truth.inverse(), Apply(fitted, frame.Metres(p)));
    return {onFacade.x + offset.x, onFacade.y + offset.y};
  }
};

TCarriedView MakeCarriedView(TFacadeLayout layout, int photoWidthPx, double noisePx, const T_POINT2D& offset,
                             uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> yaw(-30, 30), pitch(0, 20);
  TCarriedView view{FrameFor(photoWidthPx), FacadeCamera(photoWidthPx, yaw(rng), pitch(rng)), {}, {}, {}, offset};
  const std::vector<T_POINT2D> metres = FacadePoints(layout, rng);
  std::normal_distribution<double> click(0, noisePx);
  std::vector<T_POINT2D> clicks;
  for (const T_POINT2D& m : metres) {
    const T_POINT2D p = Apply(view.truth, m);
    clicks.push_back({p.x + click(rng), p.y + click(rng)});
  }
  view.fitted = FitHomography(metres, clicks);
  for (size_t k = 0; k < metres.size(); ++k) {
    view.carried.push_back(view.frame.Pixel(Apply(view.fitted.inverse(), clicks[k])));
    view.world.push_back({metres[k].x + offset.x, metres[k].y + offset.y});
  }
  return view;
}

// The view's points on a new rectified image, each with `flags` (the first with `firstFlags`), framed
// over the rectified raster.
struct TFramedView {
  TRectifiedRig rig;
  int32_t code = Fundal::kFailed;
  IGfxRotoTrans* rotoTrans = nullptr;

  TFramedView(const TCarriedView& view, uint32_t flags) : TFramedView(view, flags, flags) {}
  TFramedView(const TCarriedView& view, uint32_t flags, uint32_t firstFlags) {
    auto& image = Imp();
    for (size_t i = 0; i < view.carried.size(); ++i)
      AddControlPoint(image, "W", i + 1, view.carried[i], {view.world[i].x, view.world[i].y, 0}, i == 0 ? firstFlags : flags);
    code = image.CalcRotoTransOverImage(kRotoTransByPointsAffine, view.frame.width, view.frame.height, &rotoTrans);
  }
  ~TFramedView() {
    if (rotoTrans != nullptr) rotoTrans->Release();
  }
  TFramedView(const TFramedView&) = delete;
  TFramedView& operator=(const TFramedView&) = delete;
  IVantorRectifiedImageImp& Imp() const { return dynamic_cast<IVantorRectifiedImageImp&>(*rig.rectified); }
};

// The framing's largest miss of the true world point over the box around the points, in pixels of the
// rectified image (the world miss over the pixel's size).
double RegionMissPx(IGfxRotoTrans& framing, const TCarriedView& view) {
  T_POINT2D low = view.carried.front(), high = low;
  for (const T_POINT2D& p : view.carried)
    low = {std::min(low.x, p.x), std::min(low.y, p.y)}, high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  double worst = 0;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) {
      const T_POINT2D p{low.x + (high.x - low.x) * i / 12.0, low.y + (high.y - low.y) * j / 12.0};
      T_POINT2D mapped{};
      if (framing.ApplyRotoTrans(&p, &mapped) != kOk) return INFINITY;
      const T_POINT2D truth = view.TrueWorld(p);
      worst = std::max(worst, std::hypot(mapped.x - truth.x, mapped.y - truth.y) / view.frame.metresPerPixel);
    }
  return worst;
}

const char* LayoutName(TFacadeLayout layout) {
  switch (layout) {
    case TFacadeLayout::kTwoRowsOf6: return "two rows of 6";
    case TFacadeLayout::kTwoRowsOf8: return "two rows of 8";
    case TFacadeLayout::kSpread: return "4-6 spread";
  }
  return "";
}

// A facade rectified from its control points (two rows of 6 or 8 windows, or 4-6 spread) on photos 640 to
// 6,000 px wide clicked with 0.5 to 3 px, at the origin and at UTM, then framed by the points the
// rectification carried: every one made (the rectification made the image) but random spread points
// near a line, judged as carried, and within what its page states over the points' region in at least
// 95 % of the views (the figure's own level is 98 %); the same points taken for clicks of at least a pixel are still refused where the image reaches
// past them (before, the carried ones were too). With one point's X mistyped by 1 m after the
// rectification, never made farther off over the points than the page states: refused naming that point
// first, or made within its figure; so too where the retyping dropped that point's carried mark and the
// others kept theirs (it used to make every point a click, and the framing was made beyond its figure).
// Each family's counts are printed on failure.
TEST(IVantorRectifiedImageFramingCarried, AFacadeRectifiedByItsPointsIsFramedByThemWhereTheRectificationWasMade) {
  struct TCount {
    int views = 0, made = 0, layoutRefused = 0, beyondStated = 0, clickedRefused = 0, slipViews = 0, slipNamed = 0, slipWrong = 0;
    double worstShare = 0;
  };
  std::map<std::string, TCount> families;
  std::vector<std::string> faults;
  uint32_t seed = 1;
  for (const TFacadeLayout layout : {TFacadeLayout::kTwoRowsOf6, TFacadeLayout::kTwoRowsOf8, TFacadeLayout::kSpread})
    for (const int width : {640, 1600, 3000, 6000})
      for (const double noise : {0.5, 1.0, 2.0, 3.0})
        for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
          const TCarriedView view = MakeCarriedView(layout, width, noise, offset, seed++);
          char name[96];
          std::snprintf(name, sizeof name, "%s, %4d px, %.1f px%s", LayoutName(layout), width, noise,
                        offset.x != 0 ? ", UTM" : "");
          TCount& count = families[std::string(LayoutName(layout)) + ", " + std::to_string(width) + " px"];
          ++count.views;
          const TFramedView carried(view, kGCPointCarried);
          const TFitVerdict& verdict = carried.Imp().FramingVerdict();
          if (carried.code != kOk) {
            // Random spread points may lie near a line or leave one alone off it: a layout the
            // rectification's own judge refuses as well.
            const bool byLayout = layout == TFacadeLayout::kSpread && carried.Imp().RotoTransFault() == kRotoTransOnOneLine;
            count.layoutRefused += byLayout ? 1 : 0;
            if (!byLayout) faults.push_back(std::string(name) + ": carried, refused " + std::to_string(carried.Imp().RotoTransFault()));
          } else {
            ++count.made;
            if (!verdict.carried) faults.push_back(std::string(name) + ": not judged as carried");
            const double miss = RegionMissPx(*carried.rotoTrans, view);
            count.beyondStated += miss > verdict.regionReachPx ? 1 : 0;
            count.worstShare = std::max(count.worstShare, miss / std::max(verdict.regionReachPx, 1e-9));
          }
          const TFramedView clicked(view, 0);
          count.clickedRefused += clicked.code != kOk ? 1 : 0;

          TCarriedView slipped = view;
          slipped.world[0].x += 1.0;
          for (const uint32_t retypedFlags : {kGCPointCarried, 0u}) {
            const TFramedView slip(slipped, kGCPointCarried, retypedFlags);
            const std::string how = std::string(name) + (retypedFlags == 0 ? ", its mark dropped" : "");
            ++count.slipViews;
            const TFitVerdict& slipVerdict = slip.Imp().FramingVerdict();
            if (slip.code == kOk && !slipVerdict.carried) faults.push_back(how + ": slip not judged against the carried points");
            if (slip.code != kOk) {
              const bool named = slip.Imp().RotoTransFault() == kRotoTransPointsDisagree &&
                                 !slipVerdict.residuals.empty() && slipVerdict.residuals.front().name == "W1";
              count.slipNamed += named ? 1 : 0;
              if (!named && slip.Imp().RotoTransFault() == kRotoTransPointsDisagree)
                faults.push_back(how + ": slip refused, another point named first");
            } else if (RegionMissPx(*slip.rotoTrans, slipped) > slipVerdict.regionReachPx) {
              ++count.slipWrong;
              faults.push_back(how + ": slip made beyond its figure");
            }
          }
        }
  std::string table = "family                       views  made  >stated  worst/stated  clicks refused  slips named  made wrong\n";
  TCount all;
  for (const auto& [family, c] : families) {
    char row[160];
    std::snprintf(row, sizeof row, "%-28s %5d %5d %8d %13.2f %15d %8d/%-3d %10d\n", family.c_str(), c.views, c.made,
                  c.beyondStated, c.worstShare, c.clickedRefused, c.slipNamed, c.slipViews, c.slipWrong);
    table += row;
    all.views += c.views, all.made += c.made, all.beyondStated += c.beyondStated, all.clickedRefused += c.clickedRefused;
    all.layoutRefused += c.layoutRefused;
  }
  // The figure holds the errors' tail at kReachLevel (98 %); 5 % leaves a sample of 96 its spread.
  EXPECT_EQ(all.made + all.layoutRefused, all.views) << table;
  EXPECT_LE(all.layoutRefused, 0.1 * all.views) << table;
  EXPECT_LE(all.beyondStated, 0.05 * all.views) << table;
  EXPECT_GT(all.clickedRefused, 0) << "the sweep must hold views whose clicked points reach too little\n" << table;
  std::string shown;
  for (size_t i = 0; i < faults.size() && i < 20; ++i) shown += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << shown << table;
}

// A point is carried only where the rectification put it: moved, or given other coordinates, it is a
// click; a change of its code or of whether it is used keeps it carried. The flag survives the project.
TEST(IVantorRectifiedImageFramingCarried, APointMovedOrRetypedIsNoLongerCarried) {
  struct TEdit {
    const char* name;
    void (*edit)(VantorRctfdGCPoint&);
    bool carried;
  };
  const TEdit edits[] = {
      {"code", [](VantorRctfdGCPoint& p) { std::snprintf(p.code, sizeof p.code, "%s", "B"); }, true},
      {"left out", [](VantorRctfdGCPoint& p) { p.flags |= kGCPointNotUsed; }, true},
      {"Z", [](VantorRctfdGCPoint& p) { p.objPt.z += 1; }, true},
      {"pixel x", [](VantorRctfdGCPoint& p) { p.photoPt.x += 0.25; }, false},
      {"pixel y", [](VantorRctfdGCPoint& p) { p.photoPt.y -= 1; }, false},
      {"X", [](VantorRctfdGCPoint& p) { p.objPt.x += 0.001; }, false},
      {"Y", [](VantorRctfdGCPoint& p) { p.objPt.y -= 2; }, false},
  };
  for (const TEdit& edit : edits) {
    SCOPED_TRACE(edit.name);
    TRectifiedRig rig;
    AddControlPoint(*rig.rectified, "A", 1, {100, 200}, {5e5, 5e6, 3}, kGCPointCarried);
    VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(rig.rectified->GetGCPoint(0, &point), kOk);
    EXPECT_EQ(point.flags, kGCPointCarried);
    edit.edit(point);
    ASSERT_EQ(rig.rectified->SetGCPoint(0, &point), kOk);
    ASSERT_EQ(rig.rectified->GetGCPoint(0, &point), kOk);
    EXPECT_EQ((point.flags & kGCPointCarried) != 0, edit.carried);
  }
}

// Points spread over the image, clicked with 0.5 or 1 px on photos 1,600 to 6,000 px wide (8 to 30 of
// them), one slipped 25 px: within what a click's or a survey's error allows the points together (a
// 500th of 6,000 px is 12 px a coordinate), beyond their own noise. The slip is named first; the same
// points unslipped are framed as before, no slip named. What used to go wrong: the slip was accepted.
TEST(IVantorRectifiedImageFramingCarried, APointSlippedBeyondTheOthersOwnNoiseIsNamedFirst) {
  int views = 0, named = 0, cleanNamed = 0, slipMade = 0;
  std::string shown;
  uint32_t seed = 100;
  for (const int width : {1600, 3000, 6000})
    for (const double noise : {0.5, 1.0})
      for (const int points : {8, 12, 30})
        for (int k = 0; k < 3; ++k, ++seed) {
          std::mt19937 rng(seed);
          const TRectifiedFrame frame = FrameFor(width);
          std::uniform_real_distribution<double> u(0.05 * frame.width, 0.95 * frame.width),
              v(0.05 * frame.height, 0.95 * frame.height);
          std::normal_distribution<double> click(0, noise);
          TCarriedView view{frame, THomography::Identity(), THomography::Identity(), {}, {}, {5e5, 5e6}};
          for (int i = 0; i < points; ++i) {
            const T_POINT2D p{u(rng), v(rng)};
            const T_POINT2D m = frame.Metres(p);
            view.world.push_back({m.x + 5e5, m.y + 5e6});
            view.carried.push_back({p.x + click(rng), p.y + click(rng)});
          }
          const TFramedView clean(view, 0);
          const bool cleanSlip = clean.Imp().FramingVerdict().slip.index != kNoPoint;
          cleanNamed += cleanSlip ? 1 : 0;
          view.carried[0].x += 25 / std::sqrt(2.0), view.carried[0].y += 25 / std::sqrt(2.0);
          const TFramedView slipped(view, 0);
          ++views;
          const TFitVerdict& verdict = slipped.Imp().FramingVerdict();
          const bool first = slipped.Imp().RotoTransFault() == kRotoTransPointsDisagree && !verdict.residuals.empty() &&
                             verdict.residuals.front().name == "W1";
          named += first ? 1 : 0;
          slipMade += slipped.code == kOk ? 1 : 0;
          if (!first || cleanSlip)
            shown += std::to_string(width) + " px, " + std::to_string(points) + " points, " + std::to_string(noise) +
                     " px: slip named " + (first ? "yes" : "no") + ", clean named " + (cleanSlip ? "yes" : "no") + "\n";
        }
  EXPECT_EQ(named, views) << shown;
  EXPECT_EQ(cleanNamed, 0) << shown;
  EXPECT_EQ(slipMade, 0) << shown;
}

// More points than the framing's table holds (256): it takes the 256 spread widest, names the others, and
// the framing is the true map; at 256 none is left out.
TEST(IVantorRectifiedImageFramingCarried, MorePointsThanTheTableHoldsFrameByThoseSpreadWidest) {
  for (const int points : {256, 257, 300, 1000}) {
    SCOPED_TRACE(points);
    std::mt19937 rng(points);
    const TRectifiedFrame frame = FrameFor(6000);
    std::uniform_real_distribution<double> u(0, frame.width), v(0, frame.height);
    TCarriedView view{frame, THomography::Identity(), THomography::Identity(), {}, {}, {5e5, 5e6}};
    for (int i = 0; i < points; ++i) {
      const T_POINT2D p{u(rng), v(rng)};
      const T_POINT2D m = frame.Metres(p);
      view.carried.push_back(p);
      view.world.push_back({m.x + 5e5, m.y + 5e6});
    }
    const TFramedView framed(view, 0);
    ASSERT_EQ(framed.code, kOk);
    uint32_t used = 0;
    framed.rotoTrans->GetNumRefPoints(&used);
    EXPECT_EQ(used, std::min(points, 256));
    const std::vector<uint32_t>& leftOut = framed.Imp().FramingLeftOut();
    EXPECT_EQ(leftOut.size(), size_t(std::max(points - 256, 0)));
    EXPECT_TRUE(std::is_sorted(leftOut.begin(), leftOut.end()));
    // The points kept reach the image's corners as all of them do: the box of those kept is within a
    // twentieth of the image of the box of all.
    std::vector<T_POINT2D> kept;
    for (uint32_t i = 0; i < uint32_t(points); ++i)
      if (!std::binary_search(leftOut.begin(), leftOut.end(), i)) kept.push_back(view.carried[i]);
    const TPhotoBox all = BoxAround(view.carried), taken = BoxAround(kept);
    EXPECT_LE(taken.min.x - all.min.x, 0.05 * frame.width);
    EXPECT_LE(all.max.y - taken.max.y, 0.05 * frame.height);
    for (const T_POINT2D& p : {T_POINT2D{0, 0}, T_POINT2D{double(frame.width), double(frame.height)}}) {
      T_POINT2D mapped{};
      ASSERT_EQ(framed.rotoTrans->ApplyRotoTrans(&p, &mapped), kOk);
      const T_POINT2D truth = frame.Metres(p);
      EXPECT_NEAR(mapped.x, truth.x + 5e5, 1e-6);
      EXPECT_NEAR(mapped.y, truth.y + 5e6, 1e-6);
    }
  }
}

}  // namespace
}  // namespace VantorLib
