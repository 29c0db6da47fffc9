// Stored forms of the saved roto-translation coefficients: fixed little-endian layouts, written
// and read field by field. Both share one shape, E being the number of errors (4 in 2D, 6 in 3D):
//   0 size  4 version  8 point count  12 mode  16 errors[E]  16+8E reserved  20+8E coeffs[32]
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTrans3D.h"

#include <type_traits>

namespace Pictal {

using Fundal::GetLE;
using Fundal::PutLE;

namespace {

// The layout follows the length of the record's own errors array. Four errors put reserved at 16 +
// 32 = 48, coeffs at 52 and the end at 52 + 256 = 308; six give 64, 68 and 324.
template <class Rec>
constexpr size_t kErrorCount = std::extent_v<decltype(Rec::errors)>;
template <class Rec>
constexpr size_t kReservedAt = 16 + 8 * kErrorCount<Rec>;
template <class Rec>
constexpr size_t kCoeffsAt = kReservedAt<Rec> + 4;
template <class Rec>
constexpr size_t kStoredSize = kCoeffsAt<Rec> + 8 * std::extent_v<decltype(Rec::coeffs)>;

// Changing an array length in either record stops the build here until the declared size agrees.
static_assert(kStoredSize<GfxRotoTransStreamableCoeffs> == kGfxRotoTransCoeffsStoredSize);
static_assert(kStoredSize<GfxRotoTrans3DStreamableCoeffs> == kGfxRotoTrans3DCoeffsStoredSize);

// N is deduced from the array itself, so the loop covers it exactly; bytes needs room for 8 * N.
template <size_t N>
void PutDoubles(uint8_t* bytes, const double (&values)[N]) {
  for (size_t i = 0; i < N; ++i) PutLE(bytes + 8 * i, values[i]);
}

template <size_t N>
void GetDoubles(const uint8_t* bytes, double (&values)[N]) {
  for (size_t i = 0; i < N; ++i) values[i] = GetLE<double>(bytes + 8 * i);
}

template <class Rec>
void Write(const Rec& rec, uint8_t* bytes) {
  // The stored size goes out in place of rec.size, because Read accepts no other value here.
  PutLE(bytes, static_cast<uint32_t>(kStoredSize<Rec>));
  PutLE(bytes + 4, rec.version);
  PutLE(bytes + 8, rec.pointCount);
  PutLE(bytes + 12, rec.mode);
  PutDoubles(bytes + 16, rec.errors);
  PutLE(bytes + kReservedAt<Rec>, rec.reserved);
  PutDoubles(bytes + kCoeffsAt<Rec>, rec.coeffs);
}

template <class Rec>
int32_t Read(const uint8_t* bytes, size_t byteCount, Rec* rec) {
  if (bytes == nullptr || rec == nullptr) return Fundal::kInvalidArg;
  // The length test comes first, so the size field is read only when it is there. Bytes after the
  // record are ignored, but the size must match exactly, so a 2D form (308) is refused as 3D
  // (324). A refusal leaves rec untouched.
  if (byteCount < kStoredSize<Rec> || GetLE<uint32_t>(bytes) != kStoredSize<Rec>) return Fundal::BadData();
  // Padding can make the in-memory size differ from the stored one, so it is set afresh.
  rec->size = sizeof *rec;
  rec->version = GetLE<uint32_t>(bytes + 4);
  rec->pointCount = GetLE<uint32_t>(bytes + 8);
  rec->mode = GetLE<int32_t>(bytes + 12);
  GetDoubles(bytes + 16, rec->errors);
  rec->reserved = GetLE<uint32_t>(bytes + kReservedAt<Rec>);
  GetDoubles(bytes + kCoeffsAt<Rec>, rec->coeffs);
  return Fundal::kOk;
}

} // namespace

void WriteRotoTransCoeffs(const GfxRotoTransStreamableCoeffs& rec, uint8_t* bytes) { Write(rec, bytes); }

int32_t ReadRotoTransCoeffs(const uint8_t* bytes, size_t byteCount, GfxRotoTransStreamableCoeffs* rec) {
  return Read(bytes, byteCount, rec);
}

void WriteRotoTrans3DCoeffs(const GfxRotoTrans3DStreamableCoeffs& rec, uint8_t* bytes) { Write(rec, bytes); }

int32_t ReadRotoTrans3DCoeffs(const uint8_t* bytes, size_t byteCount, GfxRotoTrans3DStreamableCoeffs* rec) {
  return Read(bytes, byteCount, rec);
}

} // namespace Pictal
