#include "Fundal/Extended80.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace Fundal {
namespace {

// Where the compiler's long double is the unit's own format, every finite row is checked against the
// hardware conversions too, so the expected bytes below are not only our own reading of the layout.
constexpr bool kHardwareExtended = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

using Bytes = std::array<uint8_t, kExtended80Bytes>;

// Significand and the sign/exponent word, spelled as the format's two little-endian fields.
Bytes Make(uint64_t significand, uint16_t signAndExponent) {
  Bytes b{};
  for (size_t i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(significand >> (8 * i));
  b[8] = static_cast<uint8_t>(signAndExponent);
  b[9] = static_cast<uint8_t>(signAndExponent >> 8);
  return b;
}

Bytes Widen(double value) {
  Bytes b{};
  PutExtended80LE(b.data(), value);
  return b;
}

double HardwareRead(const Bytes& b) {
  long double wide = 0;
  std::memcpy(&wide, b.data(), b.size());
  return static_cast<double>(wide);
}

Bytes HardwareWiden(double value) {
  const long double wide = value;
  Bytes b{};
  std::memcpy(b.data(), &wide, b.size());
  return b;
}

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

std::string Hex(const Bytes& b) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t byte : b) {
    s += kDigits[byte >> 4];
    s += kDigits[byte & 15];
    s += ' ';
  }
  return s;
}

constexpr uint64_t kOne = uint64_t{1} << 63; // the integer bit

struct ExactCase {
  const char* name;
  double value;
  Bytes bytes;
};

const ExactCase kExactCases[] = {
    {"PlusZero", 0.0, Make(0, 0x0000)},
    {"MinusZero", -0.0, Make(0, 0x8000)},
    {"One", 1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x3F}},
    {"Hundred", 100.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x05, 0x40}},
    {"EarthRadius", 6377000.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x9C, 0xC2, 0x15, 0x40}},
    {"MinusOneE100Widened", -1e100, {0x00, 0xE8, 0x1B, 0xA6, 0x2C, 0x69, 0x4D, 0x92, 0x4B, 0xC1}},
    {"MinusHalf", -0.5, Make(kOne, 0xBFFE)},
    {"LargestDouble", DBL_MAX, Make(0xFFFFFFFFFFFFF800, 0x43FE)},
    {"MinusLargestDouble", -DBL_MAX, Make(0xFFFFFFFFFFFFF800, 0xC3FE)},
    {"SmallestNormal", DBL_MIN, Make(kOne, 0x3C01)},
    {"SmallestDenormal", std::numeric_limits<double>::denorm_min(), Make(kOne, 0x3BCD)},
    {"LargestDenormal", DBL_MIN - std::numeric_limits<double>::denorm_min(),
     Make(0xFFFFFFFFFFFFF000, 0x3C00)},
    {"MinusThreeDenormals", -3 * std::numeric_limits<double>::denorm_min(), Make(0xC000000000000000, 0xBBCE)},
};

TEST(Extended80, FiniteDoublesWidenToTheirBytesAndReadBackExactly) {
  for (const ExactCase& c : kExactCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(Widen(c.value)), Hex(c.bytes));
    EXPECT_EQ(Bits(GetExtended80LE(c.bytes.data())), Bits(c.value));
    if (kHardwareExtended) {
      EXPECT_EQ(Hex(HardwareWiden(c.value)), Hex(c.bytes));
      EXPECT_EQ(Bits(HardwareRead(c.bytes)), Bits(c.value));
    }
  }
}

TEST(Extended80, FieldsNeedNoAlignment) {
  uint8_t buffer[kExtended80Bytes + 1] = {};
  PutExtended80LE(buffer + 1, 6377000.0);
  EXPECT_EQ(GetExtended80LE(buffer + 1), 6377000.0);
  EXPECT_EQ(buffer[0], 0);
}

struct RoundCase {
  const char* name;
  Bytes bytes;
  double expected;
};

const double kDenormMin = std::numeric_limits<double>::denorm_min();
// 11 significand bits lie below a double's last place; 0x400 of them is exactly half of it.
const RoundCase kRoundCases[] = {
    {"MinusOneE100CorrectlyRounded", {0x58, 0xE7, 0x1B, 0xA6, 0x2C, 0x69, 0x4D, 0x92, 0x4B, 0xC1}, -1e100},
    {"TieBelowStaysOnEven", Make(kOne | 0x400, 0x3FFF), 1.0},
    {"TieAboveGoesToEven", Make(kOne | 0xC00, 0x3FFF), 1.0 + 0x1p-51},
    {"JustAboveTieRoundsUp", Make(kOne | 0x401, 0x3FFF), 1.0 + 0x1p-52},
    {"JustBelowTieRoundsDown", Make(kOne | 0x3FF, 0x3FFF), 1.0},
    {"CarryIntoTheExponent", Make(0xFFFFFFFFFFFFFC00, 0x3FFF), 2.0},
    {"NegativeTie", Make(kOne | 0xC00, 0xBFFF), -(1.0 + 0x1p-51)},
    {"BelowOverflowTieStaysLargest", Make(0xFFFFFFFFFFFFFBFF, 0x43FE), DBL_MAX},
    {"HalfSmallestDenormalTiesToZero", Make(kOne, 0x3BCC), 0.0},
    {"MinusHalfSmallestDenormalKeepsSign", Make(kOne, 0xBBCC), -0.0},
    {"AboveHalfSmallestDenormal", Make(kOne | 1, 0x3BCC), kDenormMin},
    {"DenormalTieGoesToEven", Make(0xC000000000000000, 0x3BCD), 2 * kDenormMin},
    {"LargestDenormalRoundsUpToNormal", Make(0xFFFFFFFFFFFFF800, 0x3C00), DBL_MIN},
    {"FarBelowDenormals", Make(0xFFFFFFFFFFFFFFFF, 0x3B00), 0.0},
    {"SmallestExtendedNormal", Make(kOne, 0x0001), 0.0},
    {"ExtendedDenormal", Make(1, 0x8000), -0.0},
    {"PseudoDenormal", Make(kOne | 5, 0x0000), 0.0},
};

TEST(GetExtended80LE, RoundsToTheNearestDoubleTiesToEven) {
  for (const RoundCase& c : kRoundCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(GetExtended80LE(c.bytes.data())), Bits(c.expected));
    if (kHardwareExtended) {
      EXPECT_EQ(Bits(HardwareRead(c.bytes)), Bits(c.expected));
    }
  }
}

TEST(GetExtended80LE, ValuesWithoutADoubleReadAsPlusZero) {
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"PlusInfinity", Make(kOne, 0x7FFF)},
      {"MinusInfinity", Make(kOne, 0xFFFF)},
      {"QuietNaN", Make(0xC000000000000000, 0x7FFF)},
      {"SignallingNaN", Make(kOne | 1, 0xFFFF)},
      {"PseudoInfinity", Make(0, 0x7FFF)},
      {"PseudoNaN", Make(0x4000000000000000, 0x7FFF)},
      {"Unnormal", Make(0x4000000000000000, 0x3FFF)},
      {"NegativeUnnormal", Make(0x7FFFFFFFFFFFFFFF, 0xC000)},
      {"LargestExtended", Make(0xFFFFFFFFFFFFFFFF, 0x7FFE)},
      {"TwoToThe1024", Make(kOne, 0x43FF)},
      {"MinusTwoToThe1024", Make(kOne, 0xC3FF)},
      // The hardware rounds this up to infinity: beyond the double range after rounding.
      {"LargestDoubleTieRoundsOut", Make(0xFFFFFFFFFFFFFC00, 0x43FE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(GetExtended80LE(c.bytes.data())), Bits(0.0));
  }
}

TEST(PutExtended80LE, InfinitiesAndNaNsKeepSignAndPayload) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Hex(Widen(inf)), Hex(Make(kOne, 0x7FFF)));
  EXPECT_EQ(Hex(Widen(-inf)), Hex(Make(kOne, 0xFFFF)));
  const double nan = std::bit_cast<double>(uint64_t{0xFFF8000000000123});
  EXPECT_EQ(Hex(Widen(nan)), Hex(Make(kOne | (uint64_t{0x8000000000123} << 11), 0xFFFF)));
  if (kHardwareExtended) {
    EXPECT_EQ(Hex(Widen(inf)), Hex(HardwareWiden(inf)));
    EXPECT_EQ(Hex(Widen(nan)), Hex(HardwareWiden(nan)));
  }
}

TEST(Extended80, RandomDoublesSurviveWidenThenRead) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    // Every exponent equally often would leave denormals and zero untried; force them now and then.
    if (i % 8 == 0) bits &= 0x800FFFFFFFFFFFFF;
    const double value = std::bit_cast<double>(bits);
    if (!std::isfinite(value)) continue;
    const Bytes wide = Widen(value);
    ASSERT_EQ(Bits(GetExtended80LE(wide.data())), bits) << Hex(wide);
    if (kHardwareExtended) {
      ASSERT_EQ(Hex(wide), Hex(HardwareWiden(value)));
    }
  }
}

TEST(GetExtended80LE, RandomRealsNearTheDoubleRangeMatchTheUnit) {
  if (!kHardwareExtended) GTEST_SKIP() << "long double is not the extended format here";
  std::mt19937_64 random(7);
  // Exponents from below the smallest denormal to above the largest double; low bits near the tie.
  std::uniform_int_distribution<uint32_t> exponent(16383 - 1080, 16383 + 1025);
  const uint64_t lowBits[] = {0x3FF, 0x400, 0x401, 0x000, 0x7FF};
  for (int i = 0; i < 200000; ++i) {
    uint64_t significand = random() | kOne;
    if (i % 2 == 0) significand = (significand & ~uint64_t{0x7FF}) | lowBits[(i / 2) % 5];
    const uint16_t signBit = (i % 3 == 0) ? 0x8000 : 0;
    const Bytes b = Make(significand, static_cast<uint16_t>(signBit | exponent(random)));
    const double hardware = HardwareRead(b);
    const double expected = std::isinf(hardware) ? 0.0 : hardware;
    ASSERT_EQ(Bits(GetExtended80LE(b.data())), Bits(expected)) << Hex(b);
  }
}

} // namespace
} // namespace Fundal
