// Readers of a tagged value set for its tests: each answers what the set holds, the getter's answer
// checked on the way.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Contara/ITaggedValSet.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Contara {

inline std::string NameOf(ITaggedValSet* set) {
  uint32_t len = 0;
  EXPECT_EQ(set->GetSetName(nullptr, &len), Fundal::kOk);
  std::string name(len, '\0');
  EXPECT_EQ(set->GetSetName(name.data(), nullptr), Fundal::kOk);
  return name;
}

inline uint32_t IdOf(ITaggedValSet* set) {
  uint32_t id = 0xFFFFFFFFu;
  EXPECT_EQ(set->GetSetID(&id), Fundal::kOk);
  return id;
}

inline uint32_t ValueCountOf(ITaggedValSet* set) {
  uint32_t n = 0xFFFFFFFFu;
  EXPECT_EQ(set->GetValueCount(&n), Fundal::kOk);
  return n;
}

inline uint32_t SubSetCountOf(ITaggedValSet* set) {
  uint32_t n = 0xFFFFFFFFu;
  EXPECT_EQ(set->GetSubSetCount(&n), Fundal::kOk);
  return n;
}

// The sub-set at index without keeping a reference (the parent keeps it alive).
inline ITaggedValSet* SubSetAt(ITaggedValSet* set, uint32_t index) {
  ITaggedValSet* sub = nullptr;
  EXPECT_EQ(set->GetSubSet(index, &sub), Fundal::kOk);
  if (sub != nullptr) sub->Release();
  return sub;
}

// Disarms the allocation failure hook whatever a test does.
class TAllocHookReset {
public:
  ~TAllocHookReset() { Fundal::FailNthAllocation(0); }
};

} // namespace Contara
