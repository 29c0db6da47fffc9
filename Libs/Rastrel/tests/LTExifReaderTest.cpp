// The JPEG row's EXIF callback runs the EXIF reader compiled into Rastrel (its own tests and files are
// Metavue's).
#include "Rastrel/LTFormatRows.h"

#include "Contara/ITaggedValSet.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Rastrel/ILTImgIOProviderImp.h"

#include <string>

#include <gtest/gtest.h>

namespace Pixora {
namespace {

using namespace Fundal;

// ORTIVEX_EXIF_DATA must be a string-literal macro that the build supplies, since the name is
// joined to it at run time.
std::string ExifFile(const char* name) { return std::string(ORTIVEX_EXIF_DATA) + "/" + name; }

// The provider's expert, held for the scope.
struct TExpert {
  TExpert() {
    EXPECT_EQ(provider.Initialize("/opt/ortivex"), kOk);
    IImgIOExpert* made = nullptr;
    EXPECT_EQ(provider.GetExpert(&made), kOk);
    // Adopt takes over the reference GetExpert handed out, so no matching Release appears here.
    expert = TRefPtr<IImgIOExpert>::Adopt(made);
  }
  ILTImgIOProviderImp provider;
  TRefPtr<IImgIOExpert> expert;
};

TEST(GetExifInfoSetFromFile, JpegRowGivesTheTagSet) {
  TExpert e;
  Metavue::IExifInfoSet* set = nullptr;
  ASSERT_EQ(e.expert->GetExifInfoSetFromFile(ExifFile("exif-MM.jpg").c_str(), &set), kOk);
  // The first set belongs to held, which leaves the raw pointer free to be reused for the next
  // file.
  const TOwnedPtr<Metavue::IExifInfoSet> held(set);
  char make[32] = {};
  uint32_t length = 0;
  EXPECT_EQ(set->EasyGetStrValue(nullptr, 271, &length, make), kOk);
  EXPECT_STREQ(make, "Ortivex Test");
  uint32_t subSets = 0;
  EXPECT_EQ(set->GetSubSetCount(&subSets), kOk);
  EXPECT_EQ(subSets, 2u);

  ASSERT_EQ(e.expert->GetExifInfoSetFromFile(ExifFile("plain.jpg").c_str(), &set), kOk);
  const TOwnedPtr<Metavue::IExifInfoSet> plain(set);
  // Starts at 1 so that the expected 0 can only come from the call. A picture without EXIF data
  // gives kOk and an empty set, not a failure.
  uint32_t values = 1;
  EXPECT_EQ(set->GetValueCount(&values), kOk);
  EXPECT_EQ(values, 0u);

  // A non-null marker that is never dereferenced: the check for null below passes only if the
  // failing call clears the output itself.
  set = reinterpret_cast<Metavue::IExifInfoSet*>(uintptr_t{1});
  EXPECT_EQ(e.expert->GetExifInfoSetFromFile(ExifFile("missing.jpg").c_str(), &set), kFailed);
  EXPECT_EQ(set, nullptr);
}

TEST(LTReadExifInfoSet, NullArgumentsAnswerInvalidArg) {
  TExpert e;
  const std::string file = ExifFile("exif-II.jpg");
  Metavue::IExifInfoSet* set = reinterpret_cast<Metavue::IExifInfoSet*>(uintptr_t{1});
  EXPECT_EQ(LTReadExifInfoSet(nullptr, file.c_str(), &set), kInvalidArg);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(LTReadExifInfoSet(e.expert.get(), nullptr, &set), kInvalidArg);
  EXPECT_EQ(LTReadExifInfoSet(e.expert.get(), file.c_str(), nullptr), kInvalidArg);
}

TEST(LTReadExifInfoSet, FailedAllocationsAnswerOutOfMemory) {
  TExpert e;
  const std::string file = ExifFile("exif-II.jpg");
  uint32_t failures = 0;
  // Each pass fails one allocation later than the last, and the first kOk ends the sweep because
  // the read then needed fewer than n allocations.
  for (uint32_t n = 1; n < 1000; ++n) {
    FailNthAllocation(n);
    Metavue::IExifInfoSet* set = nullptr;
    const int32_t code = LTReadExifInfoSet(e.expert.get(), file.c_str(), &set);
    // Switched off before the checks, whose own allocations would otherwise be counted too.
    FailNthAllocation(0);
    const TOwnedPtr<Metavue::IExifInfoSet> held(set);
    if (code == kOk) break;
    ++failures;
    EXPECT_EQ(code, kOutOfMemory) << "allocation " << n;
    EXPECT_EQ(set, nullptr);
  }
  EXPECT_GT(failures, 10u);
}

} // namespace
} // namespace Pixora
