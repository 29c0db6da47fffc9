// A column vector: a TGenMtx of n rows and one column, sharing its counted storage like any matrix
// handle (copies share, the first write through a shared copy takes a private one). It can stand as
// the right-hand side of TGenMtx::Solve.
#pragma once

#include <cstdint>

#include "Matrix/TGenMtx.h"

namespace MtxLib {

class TColVec : public TGenMtx {
public:
  // `rows` elements, all 0.0.
  explicit TColVec(uint32_t rows);
  TColVec(const TColVec& other) = default;
  TColVec& operator=(const TColVec& other) = default;
  ~TColVec() override;

  // Element `row`: reading copies nothing, writing unshares first.
  double Get(uint32_t row) const { return TGenMtx::Get(row, 0); }
  double& At(uint32_t row) { return TGenMtx::At(row, 0); }
  using TGenMtx::At;
  using TGenMtx::Get;
};

} // namespace MtxLib
