#include "Vcl/Graphics.h"

#include <gtest/gtest.h>

namespace Vcl {
namespace {

TEST(ColorToRGB, SystemColoursResolveOthersPassThrough) {
  struct Case { TColor in; uint32_t out; };
  const Case cases[] = {
      {0x000000FF, 0x000000FF},             // pure red stays
      {0x00123456, 0x00123456},
      {0x1FFFFFFF, 0x1FFFFFFF},             // not a system colour: unchanged
      {kSystemColorFlag | 5, 0x00FFFFFF},   // window background: white
      {kSystemColorFlag | 8, 0x00000000},   // window text: black
      {kSystemColorFlag | 15, 0x00C8D0D4},  // button face
      {kSystemColorFlag | 24, 0x00E1FFFF},  // info background
      {kSystemColorFlag | 200, 0x00000000}, // unknown index: black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ColorToRGB(c.in), c.out);
  }
}

} // namespace
} // namespace Vcl
