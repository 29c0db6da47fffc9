/*
 * Keeps matrices as counted records of separately allocated rows and solves linear systems with
 * them. A new record starts with one share, copying a handle adds one, and ReleaseStorage frees
 * the record with the last. Unshare and a reallocating Resize finish the new record before they
 * let go of the old one, so a failed allocation leaves the handle as it was. The count is a plain
 * integer, so handles that share a record need outside synchronisation across threads.
 */
#include "Matrix/TGenMtx.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace MtxLib {

namespace {

// Frees the row arrays counted in allocRows, the row pointers and the record.
void FreeStorage(base_mat* m) {
  for (uint32_t r = 0; r < m->allocRows; ++r) delete[] m->rows[r];
  delete[] m->rows;
  delete m;
}

// Zeroed storage of exactly rows x cols with share count 1. The allocations go through the
// allocation test hook so that out-of-memory paths can be exercised.
base_mat* NewStorage(uint32_t rows, uint32_t cols) {
  base_mat* m = Toolra::NewNoThrow<base_mat>(base_mat{nullptr, rows, cols, 0, cols, 1});
  if (m == nullptr) throw std::bad_alloc();
  m->rows = Toolra::NewArrayNoThrow<double*>(rows);
  if (m->rows == nullptr) {
    delete m;
    throw std::bad_alloc();
  }
  for (uint32_t r = 0; r < rows; ++r) {
    m->rows[r] = Toolra::NewArrayNoThrow<double>(cols);
    if (m->rows[r] == nullptr) {
      FreeStorage(m);
      throw std::bad_alloc();
    }
    // Raised only once the row exists: if the third row fails, the count is 2 and FreeStorage
    // deletes exactly rows 0 and 1.
    m->allocRows = r + 1;
  }
  return m;
}

void ReleaseStorage(base_mat* m) {
  if (--m->shareCount == 0) FreeStorage(m);
}

// Copies the top-left rows x cols block of `from` into `to`.
void CopyBlock(const base_mat& from, base_mat& to, uint32_t rows, uint32_t cols) {
  for (uint32_t r = 0; r < rows; ++r) std::copy_n(from.rows[r], cols, to.rows[r]);
}

} // namespace

TGenMtx::TGenMtx() : TGenMtx(4, 4) {}

TGenMtx::TGenMtx(uint32_t rows, uint32_t cols) : m_(NewStorage(rows, cols)) {}

TGenMtx::TGenMtx(const TGenMtx& other) : m_(other.m_) { ++m_->shareCount; }

TGenMtx& TGenMtx::operator=(const TGenMtx& other) {
  ++other.m_->shareCount;
  ReleaseStorage(m_);
  m_ = other.m_;
  return *this;
}

TGenMtx::~TGenMtx() { ReleaseStorage(m_); }

// -- Storage ---------------------------------------------------------------------

void TGenMtx::Unshare() {
  base_mat* copy = NewStorage(m_->nRows, m_->nCols);
  CopyBlock(*m_, *copy, m_->nRows, m_->nCols);
  ReleaseStorage(m_);
  m_ = copy;
}

void TGenMtx::Resize(uint32_t rows, uint32_t cols) {
  // Compared with the allocated size; since this path only sets the logical size to it, no element
  // moves and other handles may keep sharing.
  if (rows == m_->allocRows && cols == m_->allocCols) {
    m_->nRows = rows;
    m_->nCols = cols;
    return;
  }
  base_mat* resized = NewStorage(rows, cols);
  CopyBlock(*m_, *resized, std::min(rows, m_->nRows), std::min(cols, m_->nCols));
  ReleaseStorage(m_);
  m_ = resized;
}

int32_t TGenMtx::PivotRow(uint32_t start) {
  ORTIVEX_ASSERT(start < m_->nRows && start < m_->nCols);
  double** rows = m_->rows;
  double best = -1.0;
  uint32_t bestRow = start;
  for (uint32_t i = start; i < m_->nRows; ++i) {
    const double v = std::abs(rows[i][start]);
    // The strict comparison keeps the upper of equal rows: for 1, -4, 4 the row of -4 is taken and
    // the answer is 1.
    if (v > best && v != 0.0) {
      best = v;
      bestRow = i;
    }
  }
  // When no candidate qualified, bestRow is still start, so this one test covers the all-zero
  // column; -0.0 compares equal to 0.0 too.
  if (rows[bestRow][start] == 0.0) return -1;
  // The answer 0 cannot be mistaken for an exchange, because an exchanged row lies below start and
  // so has index 1 or more.
  if (bestRow == start) return 0;
  std::swap(rows[start], rows[bestRow]);
  return static_cast<int32_t>(bestRow);
}

// -- Solving ---------------------------------------------------------------------

std::unique_ptr<TGenMtx> TGenMtx::Solve(const TGenMtx& a, const TGenMtx& b) {
  return SolveInto(a, b, nullptr);
}

std::unique_ptr<TGenMtx> TGenMtx::Solve(const TGenMtx& a, const TGenMtx& b, TGenMtx& reduced) {
  return SolveInto(a, b, &reduced);
}

std::unique_ptr<TGenMtx> TGenMtx::SolveInto(const TGenMtx& a, const TGenMtx& b, TGenMtx* reduced) {
  const uint32_t n = a.Rows();
  if (a.Cols() != n || b.Rows() != n) return nullptr;
  try {
    const uint32_t m = b.Cols();
    const uint32_t width = n + m;
    TGenMtx augmented(n, width);
    // PivotRow swaps entries inside this table, so the table pointer stays valid, but a row
    // pointer must be fetched after the exchange.
    double** rows = augmented.m_->rows;
    for (uint32_t r = 0; r < n; ++r) {
      std::copy_n(a.m_->rows[r], n, rows[r]);
      std::copy_n(b.m_->rows[r], m, rows[r] + n);
    }

    for (uint32_t i = 0; i < n; ++i) {
      if (augmented.PivotRow(i) == -1) return nullptr;
      double* pivot = rows[i];
      // A copy is needed: the first division turns pivot[i] into 1, and the remaining columns
      // would then be divided by 1.
      const double q = pivot[i];
      for (uint32_t j = i; j < width; ++j) pivot[j] /= q;
      for (uint32_t k = i + 1; k < n; ++k) {
        double* row = rows[k];
        // Copied for the same reason, as the first subtraction clears row[i].
        const double f = row[i];
        for (uint32_t j = i; j < width; ++j) row[j] -= f * pivot[j];
      }
    }

    // The diagonal is 1 after the elimination, so back substitution needs no division.
    TGenMtx x(n, m);
    double** xRows = x.m_->rows;
    for (uint32_t c = 0; c < m; ++c) {
      // The test comes before the decrement, so the unsigned j runs from n - 1 down to 0 and the
      // loop ends without using a wrapped index.
      for (uint32_t j = n; j-- > 0;) {
        double value = rows[j][n + c];
        for (uint32_t k = j + 1; k < n; ++k) value -= xRows[k][c] * rows[j][k];
        xRows[j][c] = value;
      }
    }
    // The new handle shares x's storage; when x goes out of scope the result is its only owner.
    std::unique_ptr<TGenMtx> result(Toolra::NewNoThrow<TGenMtx>(x));
    // Done last, when nothing can fail any more: the assignment only moves share counts.
    if (result != nullptr && reduced != nullptr) *reduced = augmented;
    return result;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// -- Elements --------------------------------------------------------------------

double TGenMtx::Get(uint32_t row, uint32_t col) const {
  ORTIVEX_ASSERT(row < m_->nRows && col < m_->nCols);
  return m_->rows[row][col];
}

double& TGenMtx::At(uint32_t row, uint32_t col) {
  ORTIVEX_ASSERT(row < m_->nRows && col < m_->nCols);
  // The reference points into the storage as it is now: do not keep it across a Resize or an
  // assignment, nor across a copy, which would see later writes through it.
  if (m_->shareCount > 1) Unshare();
  return m_->rows[row][col];
}

} // namespace MtxLib
