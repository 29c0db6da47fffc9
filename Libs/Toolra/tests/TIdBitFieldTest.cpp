/*
 * Checks how ids map to bits and how fields of unequal length are compared and united. Id n lies
 * in byte n / 8, counted from the top bit, and a shorter field sees its own bytes alone.
 */
#include "Toolra/TIdBitField.h"

#include <gtest/gtest.h>

namespace Toolra {
namespace {

TEST(TIdBitFieldLayout, IdNIsTheMostSignificantFirstBitOfByteNDiv8) {
  struct Case { uint32_t id; uint32_t byte; uint8_t mask; };
  // Id 9 is in byte 9 / 8 = 1 with mask 0x80 >> 1 = 0x40.
  const Case cases[] = {{1, 0, 0x40}, {7, 0, 0x01}, {8, 1, 0x80}, {9, 1, 0x40}, {65000, 8125, 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TIdBitField field(65000);
    ASSERT_EQ(field.SizeBytes(), 8126u);
    field.TestAndSet(c.id);
    for (uint32_t k = 0; k < field.SizeBytes(); ++k)
      ASSERT_EQ(field.Bytes()[k], k == c.byte ? c.mask : 0) << k;
  }
}

TEST(TIdBitFieldLayout, FieldsOfDifferentLengthsCompareByTheirCommonBytes) {
  TIdBitField small(15), large(65000);
  EXPECT_TRUE(small.SameBits(large));
  large.TestAndSet(100); // beyond the small field
  EXPECT_FALSE(small.SameBits(large));
  EXPECT_FALSE(small.IncludesAll(large));
  EXPECT_TRUE(small.Unite(large)); // nothing of it fits
  EXPECT_TRUE(small.IsEmpty());
  EXPECT_TRUE(large.IncludesAll(small));
}

} // namespace
} // namespace Toolra
