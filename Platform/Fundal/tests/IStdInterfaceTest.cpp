#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"

#include <gtest/gtest.h>

namespace Fundal {
namespace {

class ISample : public virtual IStdInterface {
public:
  virtual int32_t Value() = 0;
};

// Counts destructions so the tests see exactly when an object dies.
class ISampleImp : public ISample, public virtual IStdDataInterfaceImp {
public:
  static const char* const ClassID;
  explicit ISampleImp(int* destroyed) : destroyed_(destroyed) {}
  ~ISampleImp() override { ++*destroyed_; }
  int32_t Value() override { return 7; }
  void* CastTo(ClassIdRef classId) override {
    return classId == &ClassID ? static_cast<ISample*>(this) : IStdDataInterfaceImp::CastTo(classId);
  }

private:
  int* destroyed_;
};
const char* const ISampleImp::ClassID = "ISampleImp";

TEST(IStdInterfaceRelease, NewObjectIsHeldByItsCreator) {
  int destroyed = 0;
  auto* object = new ISampleImp(&destroyed);
  EXPECT_EQ(object->GetRefCount(), 0u);
  StdClassFree(object);
  EXPECT_EQ(destroyed, 1);
}

TEST(IStdInterfaceRelease, AddedHolderKeepsObjectAfterCreatorLetsGo) {
  int destroyed = 0;
  auto* object = new ISampleImp(&destroyed);
  EXPECT_EQ(object->AddRef(), 1u);  // a second holder
  EXPECT_EQ(object->Release(), 0u); // the creator lets go
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->Release(), 0u); // the last holder
  EXPECT_EQ(destroyed, 1);
}

TEST(IStdInterfaceRelease, RefPtrAddsAndDropsOneHolder) {
  int destroyed = 0;
  auto* object = new ISampleImp(&destroyed);
  {
    TRefPtr<ISampleImp> held(object);
    TRefPtr<ISampleImp> copy = held;
    EXPECT_EQ(object->GetRefCount(), 2u);
  }
  EXPECT_EQ(object->GetRefCount(), 0u);
  EXPECT_EQ(destroyed, 0);
  StdClassFree(object);
  EXPECT_EQ(destroyed, 1);
  StdClassFree(nullptr);
}

TEST(IStdInterfaceCastTo, AnswersEachClassOfTheObjectByAddress) {
  int destroyed = 0;
  auto* object = new ISampleImp(&destroyed);
  IStdInterface* base = object;
  EXPECT_EQ((CastTo<ISample, ISampleImp>(base)), static_cast<ISample*>(object));
  EXPECT_EQ(base->CastTo(&IStdDataInterfaceImp::ClassID), static_cast<IStdDataInterface*>(object));
  EXPECT_EQ(base->CastTo(&IStdInterfaceImp::ClassID), base);
  static const char* const otherWithSameText = "ISampleImp";
  EXPECT_EQ(base->CastTo(&otherWithSameText), nullptr); // compared as addresses, never as text
  EXPECT_EQ(object->GetRefCount(), 0u);
  EXPECT_EQ(base->SameInterface(static_cast<IStdDataInterface*>(object)), kOk);
  EXPECT_EQ(base->SameInterface(nullptr), kNo);
  void* out = base;
  EXPECT_EQ(base->QueryInterface(GUID{}, &out), kNotImplemented);
  EXPECT_EQ(out, nullptr);
  StdClassFree(object);
}

TEST(IStdDataInterfaceSetModified, PropagatesToTheOwner) {
  int destroyed = 0;
  auto* parent = new ISampleImp(&destroyed);
  auto* child = new ISampleImp(&destroyed);
  child->SetOwner(parent);
  EXPECT_EQ(parent->CheckModified(), kNo);
  child->SetModified(1);
  EXPECT_EQ(child->CheckModified(), kOk);
  EXPECT_EQ(parent->CheckModified(), kOk);
  child->SetModified(0);
  EXPECT_EQ(child->CheckModified(), kNo);
  EXPECT_EQ(child->GetOwner(), parent);
  StdClassFree(child);
  StdClassFree(parent);
  EXPECT_EQ(destroyed, 2);
}

TEST(AllocFailure, FailsExactlyTheNthGuardedAllocation) {
  FailNthAllocation(3);
  EXPECT_FALSE(AllocationShouldFail());
  EXPECT_FALSE(AllocationShouldFail());
  EXPECT_TRUE(AllocationShouldFail());
  EXPECT_FALSE(AllocationShouldFail());
  FailNthAllocation(0);
  EXPECT_FALSE(AllocationShouldFail());
}

TEST(ResultName, NamesEveryCode) {
  EXPECT_STREQ(ResultName(kOutOfMemory), "kOutOfMemory");
  EXPECT_STREQ(ResultName(kInvalidArg), "kInvalidArg");
  EXPECT_STREQ(ResultName(99), "unknown");
}

} // namespace
} // namespace Fundal
