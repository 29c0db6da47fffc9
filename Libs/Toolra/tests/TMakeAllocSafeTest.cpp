#include "Toolra/TMakeAllocSafe.h"

#include "Fundal/AllocFailure.h"

#include <new>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

void HandlerA() {}
void HandlerB() {}

// Installs `handler` for the test's lifetime and puts back what was there.
class TInstalledHandler {
public:
  explicit TInstalledHandler(std::new_handler handler) : previous_(std::set_new_handler(handler)) {}
  ~TInstalledHandler() { std::set_new_handler(previous_); }

private:
  std::new_handler previous_;
};

TEST(TMakeAllocSafe, ClearsTheHandlerForItsScopeAndRestoresTheOneItFound) {
  TInstalledHandler installed(HandlerA);
  {
    TMakeAllocSafe guard;
    EXPECT_EQ(std::get_new_handler(), nullptr);
  }
  EXPECT_EQ(std::get_new_handler(), &HandlerA);
}

// Each guard restores what it found: an inner guard finds the null handler of the outer one, and a
// handler installed inside a guard is replaced by the one the guard found when the guard ends.
TEST(TMakeAllocSafe, GuardsNestAndEachRestoresWhatItFound) {
  TInstalledHandler installed(HandlerA);
  {
    TMakeAllocSafe outer;
    {
      TMakeAllocSafe inner;
      EXPECT_EQ(std::get_new_handler(), nullptr);
      std::set_new_handler(HandlerB);
    }
    EXPECT_EQ(std::get_new_handler(), nullptr) << "the inner guard found the outer one's null handler";
    {
      TMakeAllocSafe inner;
      EXPECT_EQ(std::get_new_handler(), nullptr);
    }
    EXPECT_EQ(std::get_new_handler(), nullptr);
  }
  EXPECT_EQ(std::get_new_handler(), &HandlerA);
}

TEST(NewNoThrow, TheTestHookMakesExactlyTheNthAllocationFail) {
  TMakeAllocSafe guard;
  Fundal::FailNthAllocation(2);
  int* first = NewNoThrow<int>(1);
  int* second = NewNoThrow<int>(2);
  int* third = NewNoThrow<int>(3);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  ASSERT_NE(third, nullptr) << "the hook disarms itself";
  EXPECT_EQ(*third, 3);
  delete first;
  delete third;
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(NewArrayNoThrow<int>(4), nullptr);
  int* zeros = NewArrayNoThrow<int>(4);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(zeros[0] + zeros[1] + zeros[2] + zeros[3], 0) << "value-initialised";
  delete[] zeros;
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(AllocNoThrow(16), nullptr);
  void* block = AllocNoThrow(16);
  ASSERT_NE(block, nullptr);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(ReallocNoThrow(block, 32), nullptr); // the block stays the caller's
  std::free(block);
}

} // namespace
} // namespace Toolra
