/*
 * Forwards a least-squares fit to cminpack after refusing null pointers.
 */
#include "Toolra/Minpack.h"

#include <type_traits>

#include <cminpack.h>

namespace Toolra {

// A callback type that differed in any parameter would stop the build here.
static_assert(std::is_same_v<TLmdifResidual, cminpack_func_mn>,
              "the residual function is handed to cminpack unchanged");

int lmdif_(TLmdifResidual fcn, void* user, int m, int n, double* x, double* fvec, double ftol,
           double xtol, double gtol, int maxfev, double epsfcn, double* diag, int mode, double factor,
           int nprint, int* nfev, double* fjac, int ldfjac, int* ipvt, double* qtf, double* wa1,
           double* wa2, double* wa3, double* wa4) {
  // cminpack checks the sizes and tolerances itself but writes through every pointer unchecked.
  if (fcn == nullptr || x == nullptr || fvec == nullptr || diag == nullptr || nfev == nullptr ||
      fjac == nullptr || ipvt == nullptr || qtf == nullptr || wa1 == nullptr || wa2 == nullptr ||
      wa3 == nullptr || wa4 == nullptr)
    return 0;
  // The user pointer is not tested above because it is only passed on to fcn. Array lengths cannot
  // be checked here either: ldfjac 10 and n 3 need an fjac of 30 doubles.
  return lmdif(fcn, user, m, n, x, fvec, ftol, xtol, gtol, maxfev, epsfcn, diag, mode, factor, nprint,
               nfev, fjac, ldfjac, ipvt, qtf, wa1, wa2, wa3, wa4);
}

} // namespace Toolra
