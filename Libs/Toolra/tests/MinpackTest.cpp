/*
 * Fits a two-parameter exponential to exact samples with lmdif_ and checks its status codes. The
 * residual callback reaches the samples through the user pointer and counts its calls in the same
 * struct, which lets the tests compare that count with the solver's own and stop the solver at a
 * chosen call.
 */
#include "Toolra/Minpack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Toolra {
namespace {

// Samples of y = 2 * exp(-0.5 * t), to be fitted by y = a * exp(b * t).
struct ExponentialData {
  std::vector<double> t{0, 0.5, 1, 1.5, 2, 3, 4, 5};
  std::vector<double> y;
  int calls = 0;
  int stopAfter = -1; // answer -1 on this call
  ExponentialData() {
    for (double ti : t) y.push_back(2 * std::exp(-0.5 * ti));
  }
};

int ExponentialResiduals(void* user, int m, int, const double* x, double* fvec, int) {
  auto* data = static_cast<ExponentialData*>(user);
  // The count rises before the comparison, so stopAfter = 3 fails the third call; the default -1
  // is not reached by a count that starts at 0.
  if (++data->calls == data->stopAfter) return -1;
  for (int i = 0; i < m; ++i) fvec[i] = x[0] * std::exp(x[1] * data->t[i]) - data->y[i];
  return 0;
}

struct Workspace {
  // These must stay declared before the vectors, whose sizes are read from them during
  // construction.
  int m, n;
  std::vector<double> fvec, diag, fjac, qtf, wa1, wa2, wa3, wa4;
  std::vector<int> ipvt;
  int nfev = 0;
  Workspace(int m_, int n_)
      : m(m_), n(n_), fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m), ipvt(n) {}

  int Run(TLmdifResidual fcn, void* user, double* x) {
    // Mode 1 makes lmdif_ set the scaling in diag itself, so diag needs no starting values.
    return lmdif_(fcn, user, m, n, x, fvec.data(), 1e-12, 1e-12, 0, 2000, 0, diag.data(), 1, 100, 0,
                  &nfev, fjac.data(), m, ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(),
                  wa4.data());
  }
};

TEST(lmdif_, FitsAnExponentialThroughTheUserPointer) {
  ExponentialData data;
  Workspace work(static_cast<int>(data.t.size()), 2);
  double x[2] = {1, 0};
  const int info = work.Run(ExponentialResiduals, &data, x);
  EXPECT_GE(info, 1);
  // 1 to 4 are the convergence codes; 5 would mean that the 2000 evaluations ran out.
  EXPECT_LE(info, 4);
  EXPECT_NEAR(x[0], 2, 1e-8);
  EXPECT_NEAR(x[1], -0.5, 1e-8);
  EXPECT_EQ(work.nfev, data.calls);
}

TEST(lmdif_, ImproperInputAndStopsAreReported) {
  ExponentialData data;
  Workspace work(static_cast<int>(data.t.size()), 2);
  double x[2] = {1, 0};
  EXPECT_EQ(work.Run(nullptr, &data, x), 0);
  EXPECT_EQ(work.Run(ExponentialResiduals, &data, nullptr), 0);
  Workspace tooFewFunctions(1, 2);
  EXPECT_EQ(tooFewFunctions.Run(ExponentialResiduals, &data, x), 0);
  // Bad arguments are refused before the callback is first called.
  EXPECT_EQ(data.calls, 0);

  data.stopAfter = 3;
  EXPECT_EQ(work.Run(ExponentialResiduals, &data, x), -1);
}

} // namespace
} // namespace Toolra
