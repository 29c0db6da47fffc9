// The orientation search over the sweeps of views its tests sample, against the closed-form oracles
// (Eigen): the SVD vanishing-point camera for lines and the direct homography for control points.
//
// 1. Exact segments, 4056 views: omega and phi in {0, +-3, +-5, +-8, +-10, +-20, +-30} degrees, kappa
//    2 or -10 degrees, f 18, 35 or 105 mm on a 30 mm frame of 3000 x 2000 or 640 x 480 pixels, 2 + 2
//    and 6 + 9 segments: the answers 0 that are wrong (must be none) and the refusals.
// 2. Half a pixel of noise, 10 seeded trials per view with 6 + 9 segments, kappa 2 degrees and omega,
//    phi in {3, -5, 8, -10, 20, -30} degrees: the median relative focal error against the oracle's.
// 3. The focal window's ends: camera photographs at 72 dpi (35-mm equivalents 15 to 300 mm) and the
//    same at 2540 dpi, 640 x 480, 3000 x 2000 and 8000 x 6000 pixels, tilts of 10 to 40 degrees, 2 + 2
//    and 4 + 4 exact lines, in the window of a project made before (1 to 1500 mm); and long lenses at
//    72 dpi (400 to 1200 mm) in a new project's window (1 mm to 30 m), most beyond it: the answers 0
//    that are wrong or more than 1 % out of shape (must be none), and the refusals, with those that
//    name the window's end.
// 4. Noise of 0.5, 1 and 2 pixels on 2 + 2 and 4 + 4 lines, seeded random views: omega and phi in
//    +-45 degrees, kappa anywhere, 35-mm equivalents of 15 to 300 mm, frames of 640 x 480 to 8000 x
//    6000: answers 0 off in aspect by more than 1 % and 5 % against the oracle's, refusals, refusals
//    where the oracle is within 1 %, and lines without a real camera (the oracle's f^2 <= 0): those
//    answered 0 outside near-frontal views (must be none).
// 5. False alarms: 15 lines and 6 control points with 1 pixel of noise on 640 x 480 and 8000 x 6000
//    frames, spanning the middle 60 % of the frame (a facade with some street around it): the answers 0 within 1 % of the oracle's aspect, with the deviation judged in pixels and,
//    as the search judged it before, relative to the end points' extent.
// 6. What the lines fix: views held level (omega 0), nearly level (omega within +-2 degrees, |phi| 10
//    to 45), with both tilts under 3 degrees and general, 24 to 135 mm, 640 x 480 to 6000 x 4000; lines
//    over 85, 50 and 25 % of the frame, in its middle or against a corner, 2 + 2, 4 + 4 and 8 + 8 of
//    them, plain, with a short line a direction, each given twice, with a storey's and a window's
//    lengths, with the whole facade's; noise of 0, 0.5, 1 and 2 pixels; the focal distance free, true
//    and twice the truth. Each answer is measured over the facade the lines cover (the box of their end
//    points) against the closed-form oracle at the same focal distance: answers 0 out of shape (exact
//    lines more than 1 %; noisy lines more than 5 %), refusals where the oracle is within 1 %, the
//    codes, with known lengths the shape after a run's scaling, and the targets in every family:
//    answers 0 more than 5 % out at most 1 % of them, the true focal distance contradicted at most 2 %
//    at 1 and at 2 pixels, and with four lines a direction or more, views whose oracle is within 1 %
//    refused at most 5 %. Twice the truth fixed on lines that leave the focal distance open decides the
//    proportions: those rows are shown, not counted.
//
// Arguments: the sections to run (1 to 6), all by default; "--exact-only" runs section 1; "--views N"
// sets the views a cell of section 6 (10).
#include "VantorLib/VantorMath.h"
#include "VantorLib/tests/OrientationOracle.h"
#include "VantorLib/tests/OrientationScene.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace VantorLib;
using Testing::TPlaneView;

constexpr double kDegree = std::numbers::pi / 180;

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

double AspectError(const TPlaneView& view, const TVantorMathCameraCalibration& cc) {
  return cc.valid == 1 ? std::abs(Testing::ShapeUnder(view, cc).aspect) : INFINITY;
}

// -- 1 and 2: the exact sweep and half a pixel of noise --------------------------------------------

bool Noisy(double tiltRad) {
  const double degrees = std::round(tiltRad / kDegree);
  return degrees == 3 || degrees == -5 || degrees == 8 || degrees == -10 || degrees == 20 || degrees == -30;
}

int ExactSweep(bool withNoise) {
  int views = 0, answered = 0, wrong = 0, refusedDetermined = 0, named = 0, unnamed = 0;
  std::vector<double> times, oursMedians, oracleMedians;
  int noisyViews = 0, noisyRefused = 0, noisyAspectOver1 = 0;
  Testing::ForEachSweepView([&](const TPlaneView& view, int alongY, int alongX) {
    std::vector<TVantorMathCadente> segments;
    if (!Testing::AxisSegments(view, alongY, alongX, segments)) return;
    ++views;
    TVantorMathRectifCalcParms p{};
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = Testing::DefaultSearch(segments, view.PixelSize(), p);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    const Testing::TVerdict verdict = Testing::Judge(view, code, p);
    answered += verdict.answered, wrong += verdict.wrong;
    named += !verdict.answered && verdict.named, unnamed += !verdict.answered && !verdict.named;
    if (!verdict.answered && view.omega != 0 && view.fi != 0) ++refusedDetermined;
    if (!verdict.answered && !verdict.named)
      std::printf("refused unnamed (%d): f %g frame %u segments %d+%d angles %g %g %g\n", code, view.focal, view.width,
                  alongY, alongX, view.omega / kDegree, view.fi / kDegree, view.kappa / kDegree);
    if (verdict.wrong)
      std::printf("wrong: f %g frame %u segments %d+%d angles %g %g %g -> f %g\n", view.focal, view.width, alongY, alongX,
                  view.omega / kDegree, view.fi / kDegree, view.kappa / kDegree, p.result.focalDist);
    if (!withNoise || alongY != 6 || view.kappa < 0.0 || !Noisy(view.omega) || !Noisy(view.fi)) return;
    std::vector<double> ours, oracle;
    ++noisyViews;
    for (uint32_t trial = 0; trial < 10; ++trial) {
      std::vector<TVantorMathCadente> noisy = segments;
      std::mt19937 random(100 + trial);
      Testing::AddNoise(noisy, 0.5, view.PixelSize(), random);
      oracle.push_back(std::abs(Testing::OracleFocal(noisy) / view.focal - 1));
      TVantorMathRectifCalcParms q{};
      if (Testing::DefaultSearch(noisy, view.PixelSize(), q) != 0) {
        ++noisyRefused;
        continue;
      }
      ours.push_back(std::abs(q.result.focalDist / view.focal - 1));
      if (std::abs(Testing::ShapeUnder(view, q.result).aspect) > 0.01) ++noisyAspectOver1;
    }
    oursMedians.push_back(Median(ours));
    oracleMedians.push_back(Median(oracle));
  });
  std::printf("1. exact segments: views %d, answered 0: %d, wrong answers 0: %d; refused by a named judgement: %d\n"
              "   (with both tilts non-zero: %d), refused otherwise: %d\n",
              views, answered, wrong, named, refusedDetermined, unnamed);
  std::printf("   search time per view: median %.2f ms, max %.2f ms\n", Median(times),
              *std::max_element(times.begin(), times.end()));
  if (withNoise) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < oursMedians.size(); ++i) ratios.push_back(oursMedians[i] / oracleMedians[i]);
    std::printf("2. 0.5 px noise, 6 + 9 segments, %d views x 10 trials: refused %d, answered 0 with aspect off > 1 %%: %d\n",
                noisyViews, noisyRefused, noisyAspectOver1);
    std::printf("   median focal error: ours %.4g, oracle %.4g; per-view ratio ours/oracle median %.3f, max %.3f\n",
                Median(oursMedians), Median(oracleMedians), Median(ratios), *std::max_element(ratios.begin(), ratios.end()));
  }
  return wrong + unnamed;
}

// -- 3: the focal window's ends ------------------------------------------------------------------

struct TEndRow {
  int views = 0, answered = 0, wrong = 0, off1 = 0, open = 0, onEnd = 0, estimateOutside = 0, other = 0;
};

// The exact 2 + 2 and 4 + 4 lines of `view` searched in the window [focalMin, focalMax] into `row`.
void SearchAtEnds(const TPlaneView& view, int lines, double focalMin, double focalMax, TEndRow& row) {
  std::vector<TVantorMathCadente> segments;
  if (!Testing::AxisSegments(view, lines, lines, segments)) return;
  ++row.views;
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  p.focalMin = focalMin, p.focalMax = focalMax;
  const int32_t code = VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize());
  const Testing::TVerdict verdict = Testing::Judge(view, code, p);
  row.answered += verdict.answered, row.wrong += verdict.wrong;
  if (verdict.answered) {
    const double out = Testing::OutOfShapeOver(view, p.result, segments);
    row.off1 += out > 0.01;
    if (out > 0.01)
      std::printf("   answered 0 %.2f %% out: f %g (found %g) frame %u lines %d window %g-%g\n", 100 * out, view.focal,
                  p.result.focalDist, view.width, lines, focalMin, focalMax);
    return;
  }
  row.open += code == kOrientationFocalOpen;
  if (!VantorFocalOnWindowEnd(&p)) {
    row.other += code != kOrientationFocalOpen;
    return;
  }
  ++row.onEnd;
  double estimate = 0;
  if (VantorCadentiFocalEstimate(&p, &estimate) == 0 && (estimate < p.focalMin || estimate > p.focalMax))
    ++row.estimateOutside;
}

int WindowEnds() {
  std::printf("3. focal window's ends, exact lines: the stored window of a project made before (1 to 1500 mm) over\n"
              "   camera photographs at 72 and 2540 dpi, and the new window (1 mm to 30 m) over long lenses at 72 dpi\n"
              "   and over the same camera photographs;\n"
              "   answers 0 wrong (the strict verdict) and more than 1 %% out (the facade), refusals as open, on the\n"
              "   window's end (and of those with the closed form outside the window), and others:\n");
  std::printf("   %-24s %-5s %6s %9s %7s %7s %6s %9s %10s %6s\n", "window, photos", "lines", "views", "answer 0",
              "wrong", ">1% out", "open", "on end", "est. out", "other");
  TEndRow rows[5][2];
  Testing::ForEachCameraView([&](const TPlaneView& view) {
    const int dpi = view.pixel > 1e-4 ? 0 : 1;
    for (const int lines : {2, 4}) {
      SearchAtEnds(view, lines, 0.001, 1.5, rows[dpi][lines / 4]);
      SearchAtEnds(view, lines, 0.001, 30.0, rows[3 + dpi][lines / 4]);
    }
  });
  Testing::ForEachLongLensView([&](const TPlaneView& view) {
    for (const int lines : {2, 4}) SearchAtEnds(view, lines, 0.001, 30.0, rows[2][lines / 4]);
  });
  const char* names[5] = {"1-1500 mm, 72 dpi", "1-1500 mm, 2540 dpi", "1 mm-30 m, 400-1200 mm", "1 mm-30 m, 72 dpi",
                          "1 mm-30 m, 2540 dpi"};
  int failures = 0;
  for (int w = 0; w < 5; ++w)
    for (int l = 0; l < 2; ++l) {
      const TEndRow& row = rows[w][l];
      std::printf("   %-24s %d + %d %6d %9d %7d %7d %6d %9d %10d %6d\n", names[w], 2 + 2 * l, 2 + 2 * l, row.views,
                  row.answered, row.wrong, row.off1, row.open, row.onEnd, row.estimateOutside, row.other);
      failures += row.wrong + row.off1;
    }
  return failures;
}

// -- 4: noisy lines over random views ------------------------------------------------------------

struct TNoiseRow {
  int views = 0, answered = 0, off1 = 0, off5 = 0, oracleOff1 = 0, oracleOff5 = 0, refused = 0, refusedOnEnd = 0;
  int refusedOracleWithin1 = 0, farNoCamera = 0, farNoCameraAnswered = 0, nearNoCamera = 0, nearNoCameraAnswered = 0,
      nearNoCameraOff5 = 0;
};

int NoisyLines() {
  std::printf("4. noisy lines over random views (omega, phi in +-45 deg, kappa anywhere, 15-300 mm, 640 x 480 to\n"
              "   8000 x 6000); aspect off against the truth, ours / the oracle's; lines without a real camera (the\n"
              "   oracle's f^2 <= 0) outside and inside near-frontal views:\n");
  std::printf("   %-5s %-5s %5s %8s %11s %11s %13s %13s %14s %16s\n", "lines", "noise", "views", "answer 0", "off>1%",
              "off>5%", "refused (end)", "ref., or.<1%", "far: n / 0", "near: n / 0 / >5%");
  int farAnswered = 0;
  for (const int lines : {2, 4}) {
    for (const double sigma : {0.5, 1.0, 2.0}) {
      TNoiseRow row;
      Testing::ForEachRandomView(1500, 7 + lines * 10 + static_cast<uint32_t>(sigma * 4), [&](const TPlaneView& view,
                                                                                              std::mt19937& random) {
        std::vector<TVantorMathCadente> segments;
        if (!Testing::SpreadSegments(view, lines, lines, segments)) return;
        Testing::AddNoise(segments, sigma, view.PixelSize(), random);
        ++row.views;
        TVantorMathRectifCalcParms p{};
        const int32_t code = Testing::DefaultSearch(segments, view.PixelSize(), p);
        const double oracle = AspectError(view, Testing::OracleCamera(segments));
        row.oracleOff1 += oracle > 0.01, row.oracleOff5 += oracle > 0.05;
        const bool noCamera = !(Testing::OracleFocalSquaredRatio(segments) > 0);
        const bool nearFrontal = Testing::OracleNearFrontal(segments, kMaxLineDeviationPixels * view.PixelSize());
        row.farNoCamera += noCamera && !nearFrontal, row.nearNoCamera += noCamera && nearFrontal;
        if (code != 0) {
          ++row.refused;
          row.refusedOnEnd += VantorFocalOnWindowEnd(&p);
          row.refusedOracleWithin1 += oracle <= 0.01;
          return;
        }
        ++row.answered;
        const double ours = AspectError(view, p.result);
        row.off1 += ours > 0.01, row.off5 += ours > 0.05;
        row.farNoCameraAnswered += noCamera && !nearFrontal;
        row.nearNoCameraAnswered += noCamera && nearFrontal, row.nearNoCameraOff5 += noCamera && nearFrontal && ours > 0.05;
        if (noCamera && !nearFrontal)
          std::printf("   no camera answered: f %g angles %g %g %g frame %u noise %g\n", view.focal, view.omega / kDegree,
                      view.fi / kDegree, view.kappa / kDegree, view.width, sigma);
      });
      std::printf("   %d + %d %-5g %5d %8d %5d / %-5d %5d / %-5d %7d (%3d) %13d %7d / %-6d %5d / %d / %d\n", lines, lines, sigma,
                  row.views, row.answered, row.off1, row.oracleOff1, row.off5, row.oracleOff5, row.refused,
                  row.refusedOnEnd, row.refusedOracleWithin1, row.farNoCamera, row.farNoCameraAnswered, row.nearNoCamera,
                  row.nearNoCameraAnswered, row.nearNoCameraOff5);
      farAnswered += row.farNoCameraAnswered;
    }
  }
  return farAnswered;
}

// -- 5: false alarms -------------------------------------------------------------------------------

void FalseAlarms() {
  std::printf("5. false alarms, 1 px of noise, 5 views x 3 lenses x 20 seeds, the middle 60 %% of the frame:\n");
  std::printf("   refusals, and answers 0 within 1 %% of the oracle's aspect, with the pixel bound and the relative one\n");
  std::printf("   %-11s %-8s %6s %14s %16s %14s %16s\n", "frame", "data", "trials", "refused (px)", "right 0 (px)",
              "refused (rel.)", "right 0 (rel.)");
  for (const auto& [w, h] : {std::pair{640u, 480u}, {8000u, 6000u}}) {
    for (const bool points : {false, true}) {
      int trials = 0, refused[2] = {}, right[2] = {};
      for (const double focal : {0.018, 0.035, 0.070})
        for (const auto& [omega, fi] : {std::pair{5.0, -20.0}, {-20.0, 30.0}, {15.0, 15.0}, {-30.0, 10.0}, {25.0, -25.0}})
          for (uint32_t seed = 0; seed < 20; ++seed) {
            const TPlaneView view{focal, omega * kDegree, fi * kDegree, 2 * kDegree, w, h, 0, 0.6};
            std::mt19937 random(1000 + seed);
            std::vector<TVantorMathCadente> segments;
            double oracle = 0;
            if (!Testing::NoisyTrial(view, points, 1.0, random, segments, oracle)) continue;
            ++trials;
            for (const int relative : {0, 1}) {
              TVantorMathRectifCalcParms p{};
              const int32_t code = Testing::DefaultSearch(segments, relative == 1 ? 0.0 : view.PixelSize(), p);
              refused[relative] += code != 0;
              right[relative] += code == 0 && AspectError(view, p.result) <= oracle + 0.01;
            }
          }
      auto cell = [&](int n) { return 100.0 * n / trials; };
      std::printf("   %4u x %-4u %-8s %6d %6d (%4.1f%%) %8d (%5.1f%%) %6d (%4.1f%%) %8d (%5.1f%%)\n", w, h,
                  points ? "6 points" : "15 lines", trials, refused[0], cell(refused[0]), right[0], cell(right[0]),
                  refused[1], cell(refused[1]), right[1], cell(right[1]));
    }
  }
}

// -- 6: what the lines fix --------------------------------------------------------------------------

constexpr double kFactors[] = {0, 1, 2};
const char* FactorName(double factor) { return factor == 0 ? "free" : factor == 1 ? "truth" : "2 x"; }

// One search of the families' sweep.
struct TRecord {
  Testing::TViewFamily family;
  double span;
  bool corner;
  double sigma, factor;
  int lines;
  Testing::TLinesVariant variant;
  int32_t code;
  bool onEnd;
  double ours, oracle, withLengths; // the facade out of shape; infinity where there is nothing to measure
};

bool HasLengths(const TRecord& r) {
  return r.variant == Testing::TLinesVariant::kStoreyAndWindow || r.variant == Testing::TLinesVariant::kWholeFacade;
}

// The counts of a row of records.
struct TTally {
  int views = 0, answered = 0, exactOff1 = 0, noisyOff5 = 0, noisyOff5OracleRight = 0, off5 = 0;
  int oracleRight = 0, refusedOracleRight = 0, open = 0, contradicted = 0, noCamera = 0, onEnd = 0, disagree = 0;
  int lengthsViews = 0, lengthsAnswered = 0, lengthsOff1 = 0, lengthsOff5 = 0;

  void Add(const TRecord& r) {
    ++views;
    const bool oracleWithin1 = r.oracle <= 0.01;
    oracleRight += oracleWithin1;
    if (r.code == 0) {
      ++answered;
      exactOff1 += r.sigma == 0 && r.ours > 0.01;
      off5 += r.ours > 0.05;
      noisyOff5 += r.sigma > 0 && r.ours > 0.05;
      noisyOff5OracleRight += r.sigma > 0 && r.ours > 0.05 && oracleWithin1;
    } else {
      refusedOracleRight += oracleWithin1;
      open += r.code == kOrientationFocalOpen, contradicted += r.code == kOrientationFocalContradicted;
      noCamera += r.code == kOrientationNoRealCamera, onEnd += r.code == 2 && r.onEnd, disagree += r.code == 2 && !r.onEnd;
    }
    if (HasLengths(r)) {
      ++lengthsViews;
      if (r.code == 0 || r.code == kOrientationFocalOpen) {
        ++lengthsAnswered;
        lengthsOff1 += r.withLengths > 0.01, lengthsOff5 += r.withLengths > 0.05;
      }
    }
  }
  double Share(int n, int of) const { return of > 0 ? 100.0 * n / of : 0.0; }
};

void PrintHeader() {
  std::printf("   %-26s %6s %7s %6s %12s %7s %13s %26s %16s\n", "", "views", "ans. 0", "ex>1%", "noisy>5%(or)",
              "all>5%", "ref.(or<1%)", "open/contra/nocam/end/disag", "lengths ans/>5%");
}

void PrintRow(const std::string& key, const TTally& t) {
  std::printf("   %-26s %6d %7d %6d %6d (%3d) %6.2f%% %5d/%-6d %5d/%4d/%4d/%4d/%4d %7.1f%%/%4d\n", key.c_str(), t.views,
              t.answered, t.exactOff1, t.noisyOff5, t.noisyOff5OracleRight, t.Share(t.off5, t.answered),
              t.refusedOracleRight, t.oracleRight, t.open, t.contradicted, t.noCamera, t.onEnd, t.disagree,
              t.Share(t.lengthsAnswered, t.lengthsViews), t.lengthsOff5);
}

// Tallies the records `keep` keeps in rows by `key`, in the order of the keys' first records.
template <class Keep, class Key>
std::vector<std::pair<std::string, TTally>> Tally(const std::vector<TRecord>& records, Keep keep, Key key) {
  std::vector<std::pair<std::string, TTally>> rows;
  for (const TRecord& r : records) {
    if (!keep(r)) continue;
    const std::string k = key(r);
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == k; });
    if (it == rows.end()) it = rows.insert(rows.end(), {k, TTally{}});
    it->second.Add(r);
  }
  return rows;
}

template <class Keep, class Key>
void Table(const std::vector<TRecord>& records, const char* title, Keep keep, Key key) {
  std::printf("   %s\n", title);
  PrintHeader();
  for (const auto& [k, t] : Tally(records, keep, key)) PrintRow(k, t);
}

std::string Format(const char* format, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::vector<TRecord> FamilyRecords(int count) {
  std::vector<TRecord> records;
  uint32_t cell = 0;
  for (const Testing::TViewFamily family : Testing::kViewFamilies)
    for (const double span : {0.85, 0.5, 0.25})
      for (const bool corner : {false, true})
        for (const int lines : {2, 4, 8})
          for (const Testing::TLinesVariant variant : Testing::kLinesVariants)
            for (const double sigma : {0.0, 0.5, 1.0, 2.0}) {
              Testing::ForEachFamilyView(family, count, 101 + cell++, [&](Testing::TPlaneView view,
                                                                          std::mt19937& random) {
                view.span = span;
                if (corner) view.ShiftToCorner(random() % 2 - 0.5, random() % 2 - 0.5);
                const uint32_t noiseSeed = random();
                for (const double factor : kFactors) {
                  std::mt19937 noise(noiseSeed); // the same lines for every focal setting
                  std::vector<TVantorMathCadente> segments;
                  std::vector<Testing::TKnownLength> lengths;
                  TVantorMathRectifCalcParms p{};
                  int32_t code = 0;
                  const Testing::TFamilyTrial trial{view, lines, sigma, variant};
                  if (!Testing::SearchFamilyTrial(trial, factor, noise, segments, lengths, p, code)) return;
                  const bool answer = code == 0 || code == kOrientationFocalOpen;
                  const double withLengths = answer && !lengths.empty()
                                                 ? Testing::OutOfShapeWithLengths(view, p.result, segments, lengths)
                                                 : INFINITY;
                  const TVantorMathCameraCalibration oracle =
                      factor == 0 ? Testing::OracleCamera(segments)
                                  : Testing::OracleCameraAtFocal(segments, factor * view.focal);
                  records.push_back({family, span, corner, sigma, factor, lines, variant, code,
                                     code == 2 && VantorFocalOnWindowEnd(&p),
                                     answer ? Testing::OutOfShapeOver(view, p.result, segments) : INFINITY,
                                     Testing::OutOfShapeOver(view, oracle, segments), withLengths});
                }
              });
            }
  return records;
}

// The targets in one family: answers 0 more than 5 % out, the true focal distance contradicted
// at 1 and 2 pixels, and with four lines a direction or more the views whose closed form (at the same
// focal distance) is within 1 % refused.
int FamilyTargets(const std::vector<TRecord>& records) {
  std::printf("   targets by family (the focal distance free or true; refused where the closed form at the same focal\n"
              "   distance is within 1 %%, with 4 + 4 and 8 + 8 lines):\n");
  std::printf("   %-14s %-6s %7s %15s %13s %13s %22s\n", "family", "focal", "ans. 0", ">5% out (<=1%)", "contra. 1 px",
              "contra. 2 px", "4+ lines: ref.(<=5%)");
  int failures = 0;
  auto mark = [&](bool met) { failures += !met; return met ? " " : "!"; };
  for (const Testing::TViewFamily family : Testing::kViewFamilies) {
    for (const double factor : {0.0, 1.0}) {
      TTally all, at1, at2, many;
      for (const TRecord& r : records) {
        if (r.family != family || r.factor != factor) continue;
        all.Add(r);
        if (r.sigma == 1) at1.Add(r);
        if (r.sigma == 2) at2.Add(r);
        if (r.lines >= 4) many.Add(r);
      }
      const double off5 = all.Share(all.off5, all.answered), c1 = at1.Share(at1.contradicted, at1.views),
                   c2 = at2.Share(at2.contradicted, at2.views),
                   refused = many.Share(many.refusedOracleRight, many.oracleRight);
      std::printf("   %-14s %-6s %7d %4d %6.2f%%%s %5d %5.1f%%%s %5d %5.1f%%%s %5d/%-5d %5.1f%%%s\n",
                  Testing::FamilyName(family), FactorName(factor), all.answered, all.off5, off5, mark(off5 <= 1),
                  at1.contradicted, c1, mark(c1 <= 2), at2.contradicted, c2, mark(c2 <= 2), many.refusedOracleRight,
                  many.oracleRight, refused, mark(refused <= 5));
    }
  }
  return failures;
}

int LinesFix(int count) {
  std::printf("6. what the lines fix: %d views a cell of family x span (85, 50, 25 %%) x place (the frame's middle, a\n"
              "   corner) x lines (2 + 2, 4 + 4, 8 + 8) x variant (plain, a short line a direction, every line given\n"
              "   twice, a storey and a window with their lengths, the whole facade's lengths) x noise (0, 0.5, 1,\n"
              "   2 px), each searched with the focal distance free, true and twice the truth. Out of shape: the\n"
              "   spread of the scales of the facade's sides and diagonals (the box of the lines). Columns: answers\n"
              "   0, of them exact lines more than 1 %% out, noisy lines more than 5 %% (of which the closed-form\n"
              "   oracle at the same focal distance within 1 %%), all answers 0 more than 5 %%; refusals where the\n"
              "   oracle is within 1 %% / views where it is; codes 3 / 4 / 5 / window end / lines disagree; with\n"
              "   lengths: answered (0, or 3 which a run scales) and more than 5 %% out after scaling.\n",
              count);
  const std::vector<TRecord> records = FamilyRecords(count);
  auto freeOrTruth = [](const TRecord& r) { return r.factor <= 1; };
  Table(records, "by family and focal distance:", [](const TRecord&) { return true; },
        [](const TRecord& r) { return std::string(Testing::FamilyName(r.family)) + ", " + FactorName(r.factor); });
  Table(records, "the focal distance free or true, by span, place and lines:", freeOrTruth, [](const TRecord& r) {
    return Format("%.0f %%, ", r.span * 100) + (r.corner ? "corner, " : "middle, ") +
           Format("%.0f + %.0f", r.lines, r.lines);
  });
  Table(records, "the focal distance free or true, by what the lines are:", freeOrTruth,
        [](const TRecord& r) { return std::string(Testing::VariantName(r.variant)); });
  Table(records, "by noise and focal distance:", [](const TRecord&) { return true; },
        [](const TRecord& r) { return Format("%.1f px, ", r.sigma) + FactorName(r.factor); });
  Table(records, "4 or more lines a direction, by family, focal distance (free or true) and noise:",
        [](const TRecord& r) { return r.lines >= 4 && r.factor <= 1; },
        [](const TRecord& r) {
          return std::string(Testing::FamilyName(r.family)) + ", " + FactorName(r.factor) +
                 Format(", %.1f px", r.sigma);
        });
  int failures = FamilyTargets(records);
  TTally all, lengths;
  int disagreeWithLengths = 0;
  for (const TRecord& r : records) {
    if (!freeOrTruth(r)) continue;
    all.Add(r);
    if (r.sigma <= 1) lengths.Add(r);
    disagreeWithLengths += r.sigma <= 1 && r.code == 2 && !r.onEnd && HasLengths(r);
  }
  auto verdict = [&](bool met) {
    failures += !met;
    return met ? "met" : "NOT MET";
  };
  const double lengthsShare = lengths.Share(lengths.lengthsAnswered, lengths.lengthsViews);
  std::printf("   exact lines answered 0 more than 1 %% out of shape: %d (%s)\n", all.exactOff1,
              verdict(all.exactOff1 == 0));
  std::printf("   noisy lines answered 0 more than 5 %% out where the oracle is within 1 %%: %d\n",
              all.noisyOff5OracleRight);
  std::printf("   with lengths in each direction, up to 1 px: answered %.1f %% (%s), refused as lines disagree %d (%s)\n",
              lengthsShare, verdict(lengthsShare >= 95), disagreeWithLengths, verdict(disagreeWithLengths == 0));
  return failures;
}

} // namespace

// A whole positive number, or nothing.
std::optional<int> CountOf(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

int main(int argc, char** argv) {
  std::set<int> sections;
  bool exactOnly = false;
  int familyViews = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    std::optional<int> count;
    if (arg == "--exact-only") {
      exactOnly = true;
      continue;
    }
    if (arg == "--views" && i + 1 < argc && (count = CountOf(argv[i + 1]))) {
      familyViews = *count;
      ++i;
      continue;
    }
    if ((count = CountOf(arg)) && *count <= 6) {
      sections.insert(*count);
      continue;
    }
    std::fprintf(stderr, "usage: %s [--exact-only] [--views N] [section 1-6 ...]\n", argv[0]);
    return 2;
  }
  if (exactOnly) sections = {1};
  if (sections.empty()) sections = {1, 2, 3, 4, 5, 6};
  int failures = 0;
  if (sections.count(1) || sections.count(2)) failures += ExactSweep(sections.count(2) != 0);
  if (sections.count(3)) failures += WindowEnds();
  if (sections.count(4)) failures += NoisyLines();
  if (sections.count(5)) FalseAlarms();
  if (sections.count(6)) failures += LinesFix(familyViews);
  return failures == 0 ? 0 : 1;
}
