// Small dense matrices with shared, counted storage and one linear solver.
//
// A TGenMtx is a handle on a base_mat; copying a handle shares the storage (the share count grows)
// and the first write through a shared handle takes a private copy. The library is compiled into
// each library that uses it, with hidden symbols: a matrix never crosses a library boundary.
// Elements are addressed [row][column], both from 0. Allocation failures throw std::bad_alloc from
// the constructors, Unshare, Resize and a writing At; Solve turns them into a null result.
#pragma once

#include <cstdint>
#include <memory>

namespace MtxLib {

// Shared storage: one separately allocated array of doubles per row, so two rows are exchanged by
// exchanging their pointers. Logical and allocated sizes are equal except inside Resize.
struct base_mat {
  double** rows;
  uint32_t nRows;
  uint32_t nCols;
  uint32_t allocRows;
  uint32_t allocCols;
  uint32_t shareCount;
};

class TGenMtx {
public:
  // A 4 x 4 matrix of zeros.
  TGenMtx();
  // A `rows` x `cols` matrix of zeros with storage of its own.
  TGenMtx(uint32_t rows, uint32_t cols);
  // Shares `other`'s storage; nothing is copied.
  TGenMtx(const TGenMtx& other);
  // Adds to the source's share count before releasing its own storage, so self-assignment is safe.
  TGenMtx& operator=(const TGenMtx& other);
  // Drops one share; the last share frees the storage.
  virtual ~TGenMtx();

  // -- Storage ---------------------------------------------------------------------
  // Leaves the shared storage to its other users and attaches a private copy of the current
  // logical size and values (share count 1).
  virtual void Unshare();
  // A request equal to the allocated size only resets the logical size to it. Otherwise attaches
  // new zeroed storage of the requested size holding the overlap (the smaller row count by the
  // smaller column count of the old logical size) and releases the old storage.
  virtual void Resize(uint32_t rows, uint32_t cols);
  // Partial pivoting in column `start` among rows `start` and below: the first row with the
  // strictly largest non-zero |value| is exchanged (row pointers only, without unsharing) with row
  // `start`. Answers its index, 0 when row `start` already holds it, -1 when every candidate is 0.
  // Only for storage this handle owns alone.
  virtual int32_t PivotRow(uint32_t start);

  // -- Solving ---------------------------------------------------------------------
  // X with a * X = b by Gaussian elimination with partial pivoting and no tolerance; a and b are
  // not changed. Null when a is not square, when b has another row count, when a pivot column is
  // exactly 0 after pivoting (singular), or when memory runs out.
  static std::unique_ptr<TGenMtx> Solve(const TGenMtx& a, const TGenMtx& b);
  // As above; after the forward elimination `reduced` is assigned the augmented matrix [a | b] in
  // its reduced form (unit diagonal, zeros below). A failure leaves `reduced` as it was.
  static std::unique_ptr<TGenMtx> Solve(const TGenMtx& a, const TGenMtx& b, TGenMtx& reduced);

  // -- Elements --------------------------------------------------------------------
  uint32_t Rows() const { return m_->nRows; }
  uint32_t Cols() const { return m_->nCols; }
  // Reads without copying.
  double Get(uint32_t row, uint32_t col) const;
  // Write access: unshares first when the storage is shared.
  double& At(uint32_t row, uint32_t col);

  // The storage, for observers (share counts, identity).
  const base_mat* Storage() const { return m_; }

private:
  static std::unique_ptr<TGenMtx> SolveInto(const TGenMtx& a, const TGenMtx& b, TGenMtx* reduced);

  base_mat* m_;
};

} // namespace MtxLib
