// The stored coefficient records of the 2D and 3D roto-translations, as the project file hands them
// over. The bytes go to both readers; what a reader accepts must write back to the same bytes, and a
// transform restored from it must apply, measure and save itself without fault whatever the numbers.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTrans3DImp.h"
#include "Pictal/IGfxRotoTransImp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace OrtivexFuzz {
int RotoTransCoeffs(const uint8_t* data, size_t size);
}

namespace {

using namespace Pictal;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "RotoTransCoeffs: %s\n", what);
  std::abort();
}

template <class Rec, class Write>
void CheckRoundTrip(const uint8_t* data, size_t storedSize, const Rec& rec, Write write) {
  std::vector<uint8_t> bytes(storedSize);
  write(rec, bytes.data());
  if (std::memcmp(bytes.data(), data, storedSize) != 0) Fail("written bytes differ from the bytes read");
}

void Exercise2D(const uint8_t* data, size_t size) {
  GfxRotoTransStreamableCoeffs rec;
  if (ReadRotoTransCoeffs(data, size, &rec) != Fundal::kOk) return;
  CheckRoundTrip(data, kGfxRotoTransCoeffsStoredSize, rec, WriteRotoTransCoeffs);
  Fundal::TOwnedPtr<IGfxRotoTransImp> t(new IGfxRotoTransImp());
  if (t->InitFromStreamableCoeffs(&rec) != Fundal::kOk) return;
  const T_POINT2D in[3] = {{0, 0}, {1e6, -3}, {-0.5, 1e-300}};
  T_POINT2D out[3];
  t->ApplyRotoTransMulti(in, out, 3);
  t->ApplyRotoTransInvMulti(in, out, 3);
  double value = 0, other = 0;
  t->GetRotAngle(&value, 1);
  t->GetRotAngleAsAzimuth(&value, 0);
  t->GetScalingFactors(&value, &other);
  t->GetXYScalingRatio(&value);
  t->RemoveRotations();
  GfxRotoTransStreamableCoeffs saved{};
  saved.size = sizeof saved;
  if (t->GetStreamableCoeffs(&saved) != Fundal::kOk || saved.mode != rec.mode) Fail("a restored 2D transform did not save");
}

void Exercise3D(const uint8_t* data, size_t size) {
  GfxRotoTrans3DStreamableCoeffs rec;
  if (ReadRotoTrans3DCoeffs(data, size, &rec) != Fundal::kOk) return;
  CheckRoundTrip(data, kGfxRotoTrans3DCoeffsStoredSize, rec, WriteRotoTrans3DCoeffs);
  Fundal::TOwnedPtr<IGfxRotoTrans3DImp> t(new IGfxRotoTrans3DImp());
  if (t->InitFromStreamableCoeffs(&rec) != Fundal::kOk) return;
  const T_POINT3D in[2] = {{0, 0, 0}, {1e6, -3, 1e-300}};
  T_POINT3D out[2];
  t->ApplyRotoTransMulti(in, out, 2);
  t->ApplyRotoTransInvMulti(in, out, 2);
  GfxRotoTrans3DStreamableCoeffs saved{};
  saved.size = sizeof saved;
  if (t->GetStreamableCoeffs(&saved) != Fundal::kOk ||
      std::memcmp(saved.coeffs, rec.coeffs, 30 * sizeof(double)) != 0)
    Fail("a restored 3D transform did not save its coefficients");
}

} // namespace

namespace OrtivexFuzz {

int RotoTransCoeffs(const uint8_t* data, size_t size) {
  Exercise2D(data, size);
  Exercise3D(data, size);
  return 0;
}

} // namespace OrtivexFuzz
