// What the progress tests ask of the read of a large picture: a share that never goes back and grows
// step by step (ten percents at least, not only its start), and a stop heeded at once, leaving nothing.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Imaging/Bitmap.h"
#include "Imaging/DecodeProgress.h"

#include <cstdint>
#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace Imaging::Testing {

// Runs `decode` (into the bitmap it is given; it answers its code) through, then stopped at its first
// report past half the picture; a coder may report `reportsAfterStop` more times as it ends.
inline void ExpectStepByStepAndStoppedAtOnce(const std::function<int32_t(TBitmap*)>& decode,
                                             uint64_t reportsAfterStop = 0) {
  std::set<uint64_t> percents;
  TBitmap out;
  {
    const TDecodeProgress progress([&](uint64_t done, uint64_t total) {
      EXPECT_TRUE(percents.empty() || done * 100 / total >= *percents.rbegin());
      percents.insert(done * 100 / total);
      return true;
    });
    ASSERT_EQ(decode(&out), Fundal::kOk);
  }
  EXPECT_GE(percents.size(), 10u);
  FreeBitmap(&out);
  uint64_t afterStop = 0;
  bool stopped = false;
  {
    const TDecodeProgress progress([&](uint64_t done, uint64_t total) {
      afterStop += stopped ? 1 : 0;
      stopped = stopped || 2 * done >= total;
      return !stopped;
    });
    EXPECT_EQ(decode(&out), Fundal::kNo);
  }
  EXPECT_TRUE(stopped);
  EXPECT_LE(afterStop, reportsAfterStop);
  EXPECT_FALSE(IsAllocated(out));
}

} // namespace Imaging::Testing
