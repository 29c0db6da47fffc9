/*
 * Builds one-column matrices and leaves all storage work to TGenMtx.
 */
#include "Matrix/TColVec.h"

namespace MtxLib {

TColVec::TColVec(uint32_t rows) : TGenMtx(rows, 1) {}

TColVec::~TColVec() = default;

} // namespace MtxLib
