/*
 * Measures the angle of parallel lines in an image by first finding a rough direction, then
 * refining it. The rough direction orders the ink pixels across the lines, so that each line
 * becomes one run in the sorted vector, and each long enough run contributes its own fitted angle.
 * The ink test comes from the caller; one can be built here from the region's commonest colour.
 */
#include "InkLines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

namespace VantorTesting {

namespace {

struct TInk {
  double x, y; // pixel centres from the region's centre, y up
};

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kGapBetweenLines = 1.5; // pixels across; a line's own pixels lie closer
constexpr std::size_t kFewestPixelsOfALine = 20;

// Signed distance from the centre line along the direction: y at 0 degrees, -x at 90. Pixels of
// one line share nearly the same value.
double Across(const TInk& p, double directionRad) { return -p.x * std::sin(directionRad) + p.y * std::cos(directionRad); }

// The direction whose projection piles the pixels highest: the sum of the squared counts in bins of one
// pixel across it.
double RoughDirection(const std::vector<TInk>& ink, double reach) {
  // The caller's reach is half the diagonal plus 1, so the index below stays between 2 and 2 *
  // reach, inside the bins.
  const int bins = static_cast<int>(2 * reach) + 3;
  std::vector<double> count(static_cast<std::size_t>(bins));
  double best = 0, bestScore = -1;
  for (int quarter = 0; quarter < 720; ++quarter) {
    const double direction = quarter * 0.25 * kDegree;
    std::fill(count.begin(), count.end(), 0.0);
    for (const TInk& p : ink) count[static_cast<std::size_t>(std::floor(Across(p, direction) + reach + 1))] += 1;
    double score = 0;
    // Squares reward concentration: 20 pixels in one bin score 400, spread over 20 bins only 20.
    for (const double c : count) score += c * c;
    if (score > bestScore) bestScore = score, best = direction;
  }
  return best;
}

} // namespace

double InkLinesDegrees(const QImage& image, const QRect& region, const std::function<bool(QRgb)>& ink) {
  // Clipping keeps pixel() within the image; an empty intersection yields no pixels and so NaN.
  const QRect inside = region & image.rect();
  const double cx = inside.left() + inside.width() / 2.0, cy = inside.top() + inside.height() / 2.0;
  std::vector<TInk> pixels;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (ink(image.pixel(x, y))) pixels.push_back({x + 0.5 - cx, cy - (y + 0.5)});
  if (pixels.size() < kFewestPixelsOfALine) return std::numeric_limits<double>::quiet_NaN();
  const double rough = RoughDirection(pixels, std::hypot(inside.width(), inside.height()) / 2 + 1);
  std::sort(pixels.begin(), pixels.end(),
            [rough](const TInk& a, const TInk& b) { return Across(a, rough) < Across(b, rough); });
  // Each line's direction from the moments of its pixels, added as a doubled angle so that lines at
  // 179.9 and 0.1 degrees average to 0.
  double sumCos = 0, sumSin = 0;
  std::size_t first = 0;
  // Runs one past the end so that the last line is closed too; the bound is tested first, before
  // pixels[i] is read.
  for (std::size_t i = 1; i <= pixels.size(); ++i) {
    if (i < pixels.size() && Across(pixels[i], rough) - Across(pixels[i - 1], rough) <= kGapBetweenLines) continue;
    const std::size_t n = i - first;
    if (n >= kFewestPixelsOfALine) {
      double mx = 0, my = 0;
      for (std::size_t k = first; k < i; ++k) mx += pixels[k].x, my += pixels[k].y;
      mx /= n, my /= n;
      double sxx = 0, syy = 0, sxy = 0;
      for (std::size_t k = first; k < i; ++k) {
        const double dx = pixels[k].x - mx, dy = pixels[k].y - my;
        sxx += dx * dx, syy += dy * dy, sxy += dx * dy;
      }
      // Twice the angle of the pixels' main axis, which also holds for vertical lines: sxx = 0
      // gives 180, thus 90 degrees.
      const double doubled = std::atan2(2 * sxy, sxx - syy);
      sumCos += n * std::cos(doubled);
      sumSin += n * std::sin(doubled);
    }
    first = i;
  }
  if (sumCos == 0 && sumSin == 0) return std::numeric_limits<double>::quiet_NaN();
  const double degrees = std::atan2(sumSin, sumCos) / 2 / kDegree;
  // Halving leaves -90 to 90; -30 becomes 150, the same undirected line.
  return degrees < 0 ? degrees + 180 : degrees;
}

std::function<bool(QRgb)> NotTheBackground(const QImage& image, const QRect& region) {
  std::map<QRgb, int> count;
  const QRect inside = region & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++count[image.pixel(x, y)];
  QRgb background = 0;
  int most = -1;
  for (const auto& [colour, n] : count)
    if (n > most) most = n, background = colour;
  return [background](QRgb c) { return c != background; };
}

double DegreesApart(double a, double b) {
  // 179 and 1 differ by 178, which the minimum turns into 2.
  const double d = std::fmod(std::fabs(a - b), 180.0);
  return std::min(d, 180.0 - d);
}

} // namespace VantorTesting
