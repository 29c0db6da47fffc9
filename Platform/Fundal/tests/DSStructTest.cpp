#include "Fundal/DSStruct.h"

#include <gtest/gtest.h>

namespace Fundal {
namespace {

struct Small {
  uint32_t size;
  int32_t a;
};
struct Large {
  uint32_t size;
  int32_t a;
  int32_t b;
};

TEST(DSStructInit, ClearsEverythingAfterTheSizeWord) {
  Large r{sizeof(Large), 5, 6};
  DSStructInit(&r);
  EXPECT_EQ(r.size, sizeof(Large));
  EXPECT_EQ(r.a, 0);
  EXPECT_EQ(r.b, 0);
  DSStructInit(nullptr);
}

TEST(DSStructCopy, CopiesNoMoreThanBothSizesAllowAndKeepsDestinationSize) {
  Small small{sizeof(Small), 1};
  Large large{sizeof(Large), 2, 3};
  DSStructCopy(&large, &small); // a smaller source leaves the rest of a larger destination alone
  EXPECT_EQ(large.size, sizeof(Large));
  EXPECT_EQ(large.a, 1);
  EXPECT_EQ(large.b, 3);

  Large source{sizeof(Large), 8, 9};
  DSStructCopy(&small, &source); // a larger source never writes past the destination
  EXPECT_EQ(small.size, sizeof(Small));
  EXPECT_EQ(small.a, 8);
}

} // namespace
} // namespace Fundal
