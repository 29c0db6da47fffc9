/*
 * Copies the row-major matrix and right side into MtxLib matrices, solves them, and writes the
 * unknowns only once a solution exists; a null result or failed allocation becomes false.
 */
#include "Pictal/TNormalEquations.h"

#include "Matrix/TGenMtx.h"

#include <new>

namespace Pictal {

bool SolveLinearSystem(const double* n, const double* v, uint32_t size, double* p) {
  try {
    MtxLib::TGenMtx a(size, size), b(size, 1);
    for (uint32_t r = 0; r < size; ++r) {
      for (uint32_t c = 0; c < size; ++c) a.At(r, c) = n[r * size + c];
      b.At(r, 0) = v[r];
    }
    const auto x = MtxLib::TGenMtx::Solve(a, b);
    if (x == nullptr) return false;
    for (uint32_t r = 0; r < size; ++r) p[r] = x->Get(r, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

} // namespace Pictal
