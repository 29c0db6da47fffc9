// The script runner of the tool tests: a table of events, each with the calls it must cause (as
// TToolRecorder renders them), the phase after it and, where given, what is on screen after it.
#pragma once

#include "Penvale/testing/TToolBench.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>

namespace Penvale::testing {

using namespace PenvaleTesting;

struct TStep {
  TEvent event;
  const char* log;
  int32_t phase;
  const char* visible = nullptr;  // null: not checked after this step
};

inline void RunScript(TToolBench& bench, std::initializer_list<TStep> steps) {
  int index = 0;
  for (const TStep& step : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << index++);
    EXPECT_EQ(bench.Step(step.event), step.log);
    EXPECT_EQ(bench.Phase(), step.phase);
    if (step.visible != nullptr) {
      EXPECT_EQ(bench.owner.VisibleText(), step.visible);
    }
  }
}

}  // namespace Penvale::testing
