// Control points as users lay them on a photo for a polynomial fit, and the least-squares oracle the
// fits are measured against (Eigen's column-pivoting QR on coordinates centred and scaled apart from
// the library's way). Shared by the fit's tests and its comparison program.
#pragma once

#include "Fundal/testing/EigenSolvers.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace VantorLib::Testing {

enum class TLayout { kSpread, kNearOneLine, kCross, kTwoRows, kCircle, kRowAndPoint };

inline const char* LayoutName(TLayout layout) {
  constexpr const char* kNames[] = {"spread", "near one line", "two crossing lines", "two rows", "circle",
                                    "one row and a point"};
  return kNames[static_cast<int>(layout)];
}

struct TControl {
  std::vector<double> sx, sy, dx, dy;
};

// The mild warp from photo pixels to a plane of 1 cm pixels at `offset`.
inline Eigen::Vector2d PlaneOf(double x, double y, double offsetX, double offsetY) {
  const double bend = 2e-5 * (x - 1500) * (y - 1000) / 1000;
  return {offsetX + 0.01 * (x + 0.02 * y + bend), offsetY + 0.01 * (y - 0.03 * x + bend * bend)};
}

// `count` control points of a 3000 x 2000 photo in `layout` (the row of kRowAndPoint holds all but the
// last), each moved by `noisePx` (standard deviation) on the photo and on the plane.
inline TControl LayoutPoints(TLayout layout, int count, double noisePx, double offsetX, double offsetY,
                             uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> along(0, 1);
  std::normal_distribution<double> noise(0, noisePx);
  TControl c;
  for (int i = 0; i < count; ++i) {
    const double t = along(random);
    double x = 0, y = 0;
    switch (layout) {
      case TLayout::kSpread: x = 3000 * t, y = 2000 * along(random); break;
      case TLayout::kNearOneLine: x = 3000 * t, y = 300 + 0.37 * x; break;
      case TLayout::kCross: i % 2 != 0 ? (x = 3000 * t, y = 1000) : (x = 1500, y = 2000 * t); break;
      case TLayout::kTwoRows: x = 3000 * t, y = i % 2 != 0 ? 100 : 1900; break;
      case TLayout::kCircle: x = 1500 + 900 * std::cos(6.283 * t), y = 1000 + 900 * std::sin(6.283 * t); break;
      case TLayout::kRowAndPoint: i == count - 1 ? (x = 1500, y = 1800) : (x = 3000 * t, y = 500); break;
    }
    x += noise(random), y += noise(random);
    const Eigen::Vector2d plane = PlaneOf(x, y, offsetX, offsetY);
    c.sx.push_back(x), c.sy.push_back(y);
    c.dx.push_back(plane.x() + 0.01 * noise(random)), c.dy.push_back(plane.y() + 0.01 * noise(random));
  }
  return c;
}

// The least-squares polynomial of `order` from (x, y) to `value`, as coefficients over the terms of
// the coordinates centred on their mean and scaled by their RMS spread per axis.
struct TOracleFit {
  double mx, my, sx, sy, mv;
  uint32_t order;
  Eigen::VectorXd c;

  Eigen::RowVectorXd TermsAt(double x, double y) const {
    const double u = (x - mx) / sx, w = (y - my) / sy;
    Eigen::RowVectorXd t((order + 1) * (order + 2) / 2);
    Eigen::Index column = 0;
    for (uint32_t degree = 0; degree <= order; ++degree)
      for (uint32_t j = 0; j <= degree; ++j) t[column++] = std::pow(u, degree - j) * std::pow(w, j);
    return t;
  }
  double At(double x, double y) const { return mv + TermsAt(x, y).dot(c); }
};

inline TOracleFit OracleFitOf(const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<double>& value, uint32_t order) {
  const Eigen::Index m = static_cast<Eigen::Index>(x.size());
  const Eigen::Map<const Eigen::VectorXd> vx(x.data(), m), vy(y.data(), m), v(value.data(), m);
  TOracleFit fit{vx.mean(), vy.mean(), 0, 0, v.mean(), order, {}};
  fit.sx = std::sqrt((vx.array() - fit.mx).square().mean());
  fit.sy = std::sqrt((vy.array() - fit.my).square().mean());
  Eigen::MatrixXd terms(m, (order + 1) * (order + 2) / 2);
  for (Eigen::Index i = 0; i < m; ++i) terms.row(i) = fit.TermsAt(x[i], y[i]);
  fit.c = terms.colPivHouseholderQr().solve((v.array() - fit.mv).matrix());
  return fit;
}

// The oracle evaluated at the points themselves.
inline Eigen::VectorXd OracleFit(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<double>& value, uint32_t order) {
  const TOracleFit fit = OracleFitOf(x, y, value, order);
  Eigen::VectorXd out(static_cast<Eigen::Index>(x.size()));
  for (Eigen::Index i = 0; i < out.size(); ++i) out[i] = fit.At(x[i], y[i]);
  return out;
}

}  // namespace VantorLib::Testing
