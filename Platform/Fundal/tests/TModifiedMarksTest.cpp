#include "Fundal/TModifiedMarks.h"

#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/ResultCodes.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace Fundal {
namespace {

// A child, its parent and the parent's owner (an image, its photo, the project), flagged as a row gives.
struct TChain {
  std::array<IStdDataInterfaceImp, 3> objects; // [0] the child, [2] the top
  explicit TChain(const std::string& flags) {
    objects[0].SetOwner(&objects[1]);
    objects[1].SetOwner(&objects[2]);
    for (int k = 2; k >= 0; --k) objects[k].SetModified(flags[k] == '1' ? 1 : 0);
  }
  std::string Flags() {
    std::string flags;
    for (IStdDataInterfaceImp& object : objects) flags += object.CheckModified() == kOk ? '1' : '0';
    return flags;
  }
};

// An edit of the child undone whole (a wizard cancelled) leaves every flag as it was: nothing to save
// where nothing was, and a change made before still to be saved.
TEST(TModifiedMarks, RestoreGivesTheObjectAndItsOwnersTheirFlagsBack) {
  for (const std::string before : {"000", "001", "011", "111"}) {
    SCOPED_TRACE(before);
    TChain chain(before);
    const TModifiedMarks marks(&chain.objects[0]);
    chain.objects[0].SetModified(1); // the edit tells the owners
    EXPECT_EQ(chain.Flags(), "111");
    marks.Restore();
    EXPECT_EQ(chain.Flags(), before);
  }
}

TEST(TModifiedMarks, MarksOfNoObjectRestoreNothing) {
  const TModifiedMarks marks(nullptr);
  marks.Restore();
  // Marks taken of the top cover it alone: the flags below it are not its to put back.
  TChain chain("000");
  const TModifiedMarks top(&chain.objects[2]);
  chain.objects[0].SetModified(1);
  top.Restore();
  EXPECT_EQ(chain.Flags(), "110");
}

} // namespace
} // namespace Fundal
