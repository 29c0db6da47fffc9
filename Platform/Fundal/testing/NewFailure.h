// Makes the global operator new fail on purpose, so tests can show that no std::bad_alloc leaves a
// library's entry point: the entry point must answer its failure value instead. Linking FundalTesting
// replaces the global operator new of the test binary (the plain and the nothrow forms, single and
// array) with one that asks this hook first and otherwise hands the call on unchanged.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>

#include <gtest/gtest.h>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

namespace Fundal::Testing {

// From now on the n-th call of operator new fails: the throwing forms throw std::bad_alloc, the nothrow
// forms answer null. 0 disarms the hook; it disarms itself once it has failed a call.
void FailNthNew(uint32_t n);
// True while a failure asked for by FailNthNew has not happened yet.
bool NewFailurePending();
// From now on every operator new asking for more than `bytes` fails as FailNthNew's failure does, and
// the largest size asked is kept; 0 lifts the limit. See AllocationLimit.h for the C allocation calls.
void LimitNewSize(std::size_t bytes);
// The largest size operator new was asked for since the last LimitNewSize, granted or not.
std::size_t LargestNewSize();

namespace Detail {

// Runs `call` with the k-th allocation counted by a hook failing (armed by `fail`, still due while
// `pending`), for k = 1, 2, ... until a run makes no failure happen; `prepare` runs before each arming.
template <class Fail, class Pending, class Prepare, class Call, class Check>
void ForEveryFailureOf(const char* what, Fail fail, Pending pending, Prepare prepare, Call call, Check check) {
  for (uint32_t k = 1;; ++k) {
    prepare();
    fail(k);
    bool escaped = false;
    decltype(call()) answer{};
    try {
      answer = call();
    } catch (...) {
      escaped = true;
    }
    const bool failed = !pending();
    fail(0);
    if (escaped) {
      ADD_FAILURE() << "an exception escaped with " << what << " " << k << " failing";
      return;
    }
    check(answer, failed ? k : 0);
    if (!failed) return;
  }
}

// A check for entry points that answer result codes: kOk when nothing failed, one of `failures` when
// something did; counts the runs with a failure in *failedRuns unless it is null.
inline auto ExpectCodes(const char* what, std::initializer_list<int32_t> failures,
                        uint32_t* failedRuns = nullptr) {
  return [what, failures, failedRuns](int32_t code, uint32_t failing) {
    if (failing == 0) {
      EXPECT_EQ(code, kOk) << ResultName(code);
      return;
    }
    if (failedRuns != nullptr) ++*failedRuns;
    EXPECT_NE(std::find(failures.begin(), failures.end(), code), failures.end())
        << what << " " << failing << " failing: " << ResultName(code);
  };
}

} // namespace Detail

// Runs `call` once for each operator new it makes, the k-th run with its k-th allocation failing, and
// once more when no allocation fails; hands each answer with k (0 for the run without a failure) to
// `check`. An exception that leaves `call` fails the test. `call` must not allocate apart from the
// entry point it exercises (no SCOPED_TRACE or EXPECT inside it).
template <class Call, class Check>
void ForEveryNewFailure(Call call, Check check) {
  Detail::ForEveryFailureOf("operator new call", FailNthNew, NewFailurePending, [] {}, call, check);
}

// For an entry point that answers result codes: `call` answers kOk when no allocation fails and one
// of `failures` whenever one does; it makes at least one allocation.
template <class Call>
void ExpectFailureAnswersWhenNewFails(Call call, std::initializer_list<int32_t> failures = {kOutOfMemory}) {
  uint32_t failedRuns = 0;
  ForEveryNewFailure(call, Detail::ExpectCodes("allocation", failures, &failedRuns));
  EXPECT_GT(failedRuns, 0u) << "nothing was allocated";
}

// Both sweeps for an entry point that answers result codes: kOk when nothing fails, one of `failures`
// whenever a single operator new or guarded allocation fails. `prepare` (which may allocate) runs before
// each run, for an entry point that needs a fresh state each time. An entry point that allocates
// nothing passes.
template <class Prepare, class Call>
void ExpectFailureAnswersWhenAnyAllocationFailsAfter(Prepare prepare, Call call,
                                                     std::initializer_list<int32_t> failures = {kOutOfMemory}) {
  Detail::ForEveryFailureOf("operator new call", FailNthNew, NewFailurePending, prepare, call,
                            Detail::ExpectCodes("operator new call", failures));
  Detail::ForEveryFailureOf("guarded allocation", Fundal::FailNthAllocation, Fundal::AllocationFailurePending,
                            prepare, call, Detail::ExpectCodes("guarded allocation", failures));
}

template <class Call>
void ExpectFailureAnswersWhenAnyAllocationFails(Call call, std::initializer_list<int32_t> failures = {kOutOfMemory}) {
  ExpectFailureAnswersWhenAnyAllocationFailsAfter([] {}, call, failures);
}

} // namespace Fundal::Testing
