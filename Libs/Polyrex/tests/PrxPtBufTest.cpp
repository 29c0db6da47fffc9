#include "Polyrex/PrxPtBuf.h"

#include <gtest/gtest.h>

namespace Polyrex {
namespace {

TEST(PrxPtBufAlloc, Placeholder) {
  PRX_HPTBUF b = nullptr;
  ASSERT_EQ(PrxPtBufAlloc(&b, 0, 32), kPrxOk);
  EXPECT_EQ(PrxPtBufFree(b), kPrxOk);
}

} // namespace
} // namespace Polyrex
