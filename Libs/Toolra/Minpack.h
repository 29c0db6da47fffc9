// The Levenberg-Marquardt least-squares routine of MINPACK with a forward-difference Jacobian,
// minimising the sum of squares of m functions of n variables. The caller's pointer is handed to the
// residual function on every call.
#pragma once

namespace Toolra {

// Fills fvec[0..m-1] with the residuals at x[0..n-1]; iflag 1 is an ordinary evaluation, 2 a step of
// the Jacobian's finite differences, 0 a progress report (nprint > 0). A negative answer stops the
// search, which then returns that value.
using TLmdifResidual = int (*)(void* user, int m, int n, const double* x, double* fvec, int iflag);

// MINPACK's lmdif: x holds the start on entry and the solution on return. Answers MINPACK's info code:
// 0 improper input (also any null pointer), 1-4 converged (relative reduction, relative step, both, or
// orthogonality within the tolerances), 5 more than maxfev calls, 6-8 tolerances too small, or the
// residual function's negative answer. Work arrays: diag, qtf, wa1-wa3 of n, wa4 of m, ipvt of n, fjac
// of ldfjac * n with ldfjac >= m.
int lmdif_(TLmdifResidual fcn, void* user, int m, int n, double* x, double* fvec, double ftol,
           double xtol, double gtol, int maxfev, double epsfcn, double* diag, int mode, double factor,
           int nprint, int* nfev, double* fjac, int ldfjac, int* ipvt, double* qtf, double* wa1,
           double* wa2, double* wa3, double* wa4);

} // namespace Toolra
