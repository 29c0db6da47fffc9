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
//    and 4 + 4 exact lines, the project's default window (1 to 1500 mm): the answers 0 that are wrong
//    (must be none) and the refusals, with those that name the window's end.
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
//    over 85, 50 and 25 % of the frame, 2 + 2, 4 + 4 and 8 + 8 of them, plain, with a short line a
//    direction, each given twice, with a storey's and a window's lengths, with the whole facade's; noise
//    of 0, 0.5, 1 and 2 pixels; the focal distance free or fixed at 1, 0.5, 2 and 4 times the truth:
//    answers 0 out of shape (exact lines more than 1 %; noisy lines more than 5 %, and among them those
//    where the oracle is within 1 %), refusals where the oracle is within 1 %, the codes, and with known
//    lengths the shape after a run's scaling; the targets at the end. A wrong focal distance
//    fixed on level or nearly level views decides their proportions (the lines leave them open within
//    the noise): those rows are shown, not counted as failures.
//
// Arguments: the sections to run (1 to 6), all by default; "--exact-only" runs section 1; "--views N"
// sets the views a cell of section 6 (10).
#include "VantorLib/VantorMath.h"
#include "VantorLib/tests/OrientationOracle.h"
#include "VantorLib/tests/OrientationScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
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

int WindowEnds() {
  std::printf("3. focal window's ends, exact lines, window 1 to 1500 mm:\n");
  std::printf("   %-5s %-5s %6s %9s %11s %12s %15s %14s\n", "dpi", "lines", "views", "answer 0", "0 wrong", "refused",
              "on an end", "end, est. out");
  struct TRow {
    int views = 0, answered = 0, wrong = 0, refused = 0, onEnd = 0, estimateOutside = 0;
  } rows[2][2];
  Testing::ForEachCameraView([&](const TPlaneView& view) {
    for (const int lines : {2, 4}) {
      TRow& row = rows[view.pixel > 1e-4 ? 0 : 1][lines / 4];
      std::vector<TVantorMathCadente> segments;
      if (!Testing::AxisSegments(view, lines, lines, segments)) continue;
      ++row.views;
      TVantorMathRectifCalcParms p{};
      const int32_t code = Testing::DefaultSearch(segments, view.PixelSize(), p);
      const Testing::TVerdict verdict = Testing::Judge(view, code, p);
      row.answered += verdict.answered, row.wrong += verdict.wrong;
      if (verdict.answered) continue;
      ++row.refused;
      if (!VantorFocalOnWindowEnd(&p)) continue;
      ++row.onEnd;
      std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
      p.cadenti = pointers.data();
      double estimate = 0;
      if (VantorCadentiFocalEstimate(&p, &estimate) == 0 && (estimate < p.focalMin || estimate > p.focalMax))
        ++row.estimateOutside;
    }
  });
  int wrong = 0;
  for (int d = 0; d < 2; ++d)
    for (int l = 0; l < 2; ++l) {
      const TRow& row = rows[d][l];
      std::printf("   %-5d %d + %d %6d %9d %11d %12d %15d %14d\n", d == 0 ? 72 : 2540, 2 + 2 * l, 2 + 2 * l, row.views,
                  row.answered, row.wrong, row.refused, row.onEnd, row.estimateOutside);
      wrong += row.wrong;
    }
  return wrong;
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

constexpr double kFactors[] = {0, 1, 0.5, 2, 4};
const char* FactorName(double factor) {
  return factor == 0 ? "free" : factor == 1 ? "truth" : factor == 0.5 ? "0.5 x" : factor == 2 ? "2 x" : "4 x";
}

// One search of the families' sweep.
struct TRecord {
  Testing::TViewFamily family;
  double span, sigma, factor;
  int lines;
  Testing::TLinesVariant variant;
  int32_t code;
  bool onEnd;
  double ours, oracle, withLengths; // out of shape; infinity where there is nothing to measure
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
};

void PrintHeader(const char* key) {
  std::printf("   %-24s %6s %7s %6s %12s %7s %13s %26s %16s\n", key, "views", "ans. 0", "ex>1%", "noisy>5%(or)", "all>5%",
              "ref.(or<1%)", "open/contra/nocam/end/disag", "lengths ans/>5%");
}

void PrintRow(const std::string& key, const TTally& t) {
  auto percent = [](int n, int of) { return of > 0 ? 100.0 * n / of : 0.0; };
  std::printf("   %-24s %6d %7d %6d %6d (%3d) %6.2f%% %5d/%-6d %5d/%4d/%4d/%4d/%4d %7.1f%%/%4d\n", key.c_str(), t.views,
              t.answered, t.exactOff1, t.noisyOff5, t.noisyOff5OracleRight, percent(t.off5, t.answered),
              t.refusedOracleRight, t.oracleRight, t.open, t.contradicted, t.noCamera, t.onEnd, t.disagree,
              percent(t.lengthsAnswered, t.lengthsViews), t.lengthsOff5);
}

// Prints one table: the records `keep` keeps, in rows by `key`, in the order of the keys' first records.
template <class Keep, class Key>
std::vector<std::pair<std::string, TTally>> Table(const std::vector<TRecord>& records, const char* title, Keep keep,
                                                  Key key) {
  std::vector<std::pair<std::string, TTally>> rows;
  for (const TRecord& r : records) {
    if (!keep(r)) continue;
    const std::string k = key(r);
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == k; });
    if (it == rows.end()) it = rows.insert(rows.end(), {k, TTally{}});
    it->second.Add(r);
  }
  std::printf("   %s\n", title);
  PrintHeader("");
  for (const auto& [k, t] : rows) PrintRow(k, t);
  return rows;
}

std::string Format(const char* format, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

int LinesFix(int count) {
  std::printf("6. what the lines fix: %d views a cell of family x span (85, 50, 25 %%) x lines (2 + 2, 4 + 4, 8 + 8) x\n"
              "   variant (plain, a short line a direction, every line given twice, a storey and a window with their\n"
              "   lengths, the whole facade's lengths) x noise (0, 0.5, 1, 2 px), each searched with the focal distance\n"
              "   free, true and 0.5 / 2 / 4 x. Columns: answers 0, of them exact lines more than 1 %% out of shape,\n"
              "   noisy lines more than 5 %% (of which the closed-form oracle within 1 %%), all answers 0 more than 5 %%;\n"
              "   refusals where the oracle is within 1 %% / views where it is; codes 3 / 4 / 5 / window end / lines\n"
              "   disagree; with lengths: answered (0, or 3 which a run scales) and more than 5 %% out after scaling.\n",
              count);
  std::vector<TRecord> records;
  uint32_t cell = 0;
  for (const Testing::TViewFamily family : Testing::kViewFamilies)
    for (const double span : {0.85, 0.5, 0.25})
      for (const int lines : {2, 4, 8})
        for (const Testing::TLinesVariant variant : Testing::kLinesVariants)
          for (const double sigma : {0.0, 0.5, 1.0, 2.0}) {
            Testing::ForEachFamilyView(family, count, 101 + cell++, [&](Testing::TPlaneView view, std::mt19937& random) {
              view.span = span;
              const uint32_t noiseSeed = random();
              for (const double factor : kFactors) {
                std::mt19937 noise(noiseSeed); // the same lines for every focal setting
                std::vector<TVantorMathCadente> segments;
                std::vector<Testing::TKnownLength> lengths;
                TVantorMathRectifCalcParms p{};
                int32_t code = 0;
                if (!Testing::SearchFamilyTrial({view, lines, sigma, variant}, factor, noise, segments, lengths, p, code))
                  return;
                const bool answer = code == 0 || code == kOrientationFocalOpen;
                const double withLengths = answer && !lengths.empty()
                                               ? Testing::OutOfShapeWithLengths(view, p.result, segments, lengths)
                                               : INFINITY;
                records.push_back({family, span, sigma, factor, lines, variant, code,
                                   code == 2 && VantorFocalOnWindowEnd(&p),
                                   answer ? Testing::OutOfShape(view, p.result) : INFINITY,
                                   Testing::OutOfShape(view, Testing::OracleCamera(segments)), withLengths});
              }
            });
          }
  auto freeOrTruth = [](const TRecord& r) { return r.factor == 0 || r.factor == 1; };
  Table(records, "by family and focal distance:", [](const TRecord&) { return true; },
        [](const TRecord& r) { return std::string(Testing::FamilyName(r.family)) + ", " + FactorName(r.factor); });
  Table(records, "the focal distance free or true, by span and lines:", freeOrTruth,
        [](const TRecord& r) { return Format("%.0f %%, %.0f + ", r.span * 100, r.lines) + Format("%.0f", r.lines); });
  Table(records, "the focal distance free or true, by what the lines are:", freeOrTruth,
        [](const TRecord& r) { return std::string(Testing::VariantName(r.variant)); });
  Table(records, "the focal distance free or true, by noise:", freeOrTruth,
        [](const TRecord& r) { return Format("%.1f px, ", r.sigma) + FactorName(r.factor); });
  Table(records, "general views, 4 or more lines a direction at 0.5 px, by focal distance:",
        [](const TRecord& r) {
          return r.family == Testing::TViewFamily::kGeneral && r.lines >= 4 && r.sigma == 0.5 && r.factor <= 1;
        },
        [](const TRecord& r) { return std::string(FactorName(r.factor)); });

  // The targets, over the rows where the focal distance is free or true (a wrong one fixed on
  // lines that leave it open decides the proportions: shown above, not counted).
  TTally all, lengthsUpTo1, general05, truth2;
  for (const TRecord& r : records) {
    if (!freeOrTruth(r)) continue;
    all.Add(r);
    if (r.sigma <= 1) lengthsUpTo1.Add(r);
    if (r.family == Testing::TViewFamily::kGeneral && r.lines >= 4 && r.sigma == 0.5) general05.Add(r);
    if (r.factor == 1 && r.sigma == 2) truth2.Add(r);
  }
  int disagreeWithLengths = 0;
  for (const TRecord& r : records)
    disagreeWithLengths += freeOrTruth(r) && r.sigma <= 1 && r.code == 2 && !r.onEnd && HasLengths(r);
  auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
  const double off5Share = all.answered > 0 ? 100.0 * all.off5 / all.answered : 0;
  const double lengthsShare =
      lengthsUpTo1.lengthsViews > 0 ? 100.0 * lengthsUpTo1.lengthsAnswered / lengthsUpTo1.lengthsViews : 0;
  const double refusedShare = general05.oracleRight > 0 ? 100.0 * general05.refusedOracleRight / general05.oracleRight : 0;
  const double contradictedShare = truth2.views > 0 ? 100.0 * truth2.contradicted / truth2.views : 0;
  std::printf("   targets (focal distance free or true):\n");
  std::printf("   exact lines answered 0 more than 1 %% out of shape: %d (%s)\n", all.exactOff1,
              verdict(all.exactOff1 == 0));
  std::printf("   noisy lines answered 0 more than 5 %% out where the oracle is within 1 %%: %d (%s)\n",
              all.noisyOff5OracleRight, verdict(all.noisyOff5OracleRight == 0));
  std::printf("   answers 0 more than 5 %% out of shape: %d of %d, %.2f %% (%s)\n", all.off5, all.answered, off5Share,
              verdict(off5Share <= 1));
  std::printf("   with lengths in each direction, up to 1 px: answered %.1f %% (%s), refused as lines disagree %d (%s)\n",
              lengthsShare, verdict(lengthsShare >= 95), disagreeWithLengths, verdict(disagreeWithLengths == 0));
  std::printf("   general views, 4 or more lines at 0.5 px: refused where the oracle is within 1 %%: %d of %d, %.1f %% (%s)\n",
              general05.refusedOracleRight, general05.oracleRight, refusedShare, verdict(refusedShare <= 5));
  std::printf("   the true focal distance at 2 px refused as contradicted: %d of %d, %.1f %% (%s)\n", truth2.contradicted,
              truth2.views, contradictedShare, verdict(contradictedShare <= 2));
  return all.exactOff1 + all.noisyOff5OracleRight;
}

} // namespace

int main(int argc, char** argv) {
  std::set<int> sections;
  bool exactOnly = false;
  int familyViews = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--exact-only") exactOnly = true;
    else if (std::string_view(argv[i]) == "--views" && i + 1 < argc) familyViews = std::stoi(argv[++i]);
    else sections.insert(std::stoi(argv[i]));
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
