// Stored forms of the saved transform coefficients: fixed little-endian layouts, written and read
// field by field.
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"

namespace Pictal {

using Fundal::GetLE;
using Fundal::PutLE;

namespace {

void PutDoubles(uint8_t* bytes, const double* values, size_t count) {
  for (size_t i = 0; i < count; ++i) PutLE(bytes + 8 * i, values[i]);
}

void GetDoubles(const uint8_t* bytes, double* values, size_t count) {
  for (size_t i = 0; i < count; ++i) values[i] = GetLE<double>(bytes + 8 * i);
}

// The fields every stored form begins with: size, version, point count, mode.
void PutHeader(uint8_t* bytes, uint32_t size, uint32_t version, uint32_t pointCount, int32_t mode) {
  PutLE(bytes, size);
  PutLE(bytes + 4, version);
  PutLE(bytes + 8, pointCount);
  PutLE(bytes + 12, mode);
}

template <class Rec>
void GetHeader(const uint8_t* bytes, Rec& rec) {
  rec.size = sizeof rec;
  rec.version = GetLE<uint32_t>(bytes + 4);
  rec.pointCount = GetLE<uint32_t>(bytes + 8);
  rec.mode = GetLE<int32_t>(bytes + 12);
}

// kOk when `bytes` hold a stored form of `storedSize` bytes whose size word says so.
int32_t CheckStored(const uint8_t* bytes, size_t byteCount, size_t storedSize) {
  if (byteCount < storedSize || GetLE<uint32_t>(bytes) != storedSize) return Fundal::BadData();
  return Fundal::kOk;
}

} // namespace

// 2D: 0 size  4 version  8 point count  12 mode  16 errors[4]  48 reserved  52 coeffs[32]
void WriteRotoTransCoeffs(const GfxRotoTransStreamableCoeffs& rec, uint8_t* bytes) {
  PutHeader(bytes, kGfxRotoTransCoeffsStoredSize, rec.version, rec.pointCount, rec.mode);
  PutDoubles(bytes + 16, rec.errors, 4);
  PutLE(bytes + 48, rec.reserved);
  PutDoubles(bytes + 52, rec.coeffs, 32);
}

int32_t ReadRotoTransCoeffs(const uint8_t* bytes, size_t byteCount, GfxRotoTransStreamableCoeffs* rec) {
  if (bytes == nullptr || rec == nullptr) return Fundal::kInvalidArg;
  if (const int32_t answer = CheckStored(bytes, byteCount, kGfxRotoTransCoeffsStoredSize);
      answer != Fundal::kOk)
    return answer;
  GetHeader(bytes, *rec);
  GetDoubles(bytes + 16, rec->errors, 4);
  rec->reserved = GetLE<uint32_t>(bytes + 48);
  GetDoubles(bytes + 52, rec->coeffs, 32);
  return Fundal::kOk;
}

} // namespace Pictal
