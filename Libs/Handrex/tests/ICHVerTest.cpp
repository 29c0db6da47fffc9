/*
 * Runs the version command on small list files and compares the complete call log, so a surplus
 * call fails as surely as a missing one. RunVersion registers and types the command in a new rig
 * and returns the log. The out-of-memory test does these steps itself, because it must arm the
 * allocation failure between them.
 */
#include "Handrex/ICHVer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Ordonna/testing/TCmdRig.h"

namespace Handrex {
namespace {

using Lines = std::vector<std::string>;
using OrdonnaTesting::TCallLog;
using OrdonnaTesting::TCmdRig;

// Runs the version command over the list `list` of the test data, as the program's root registers it.
TCallLog RunVersion(const std::string& list) {
  TCmdRig rig(ORTIVEX_TEST_DATA);
  const std::string definition = "_ver;;;;" + list + ";";
  uint16_t id = 0;
  EXPECT_EQ(rig.root->RegisterCmd(definition.c_str(), ICHVer::CreateHandler, nullptr, 1000, &id), Fundal::kOk);
  EXPECT_EQ(rig.Type("_ver"), Fundal::kOk);
  return rig.target->Calls();
}

TEST(ICHVerStart, PrintsTheAnnouncedLinesAndEnds) {
  struct Case {
    const char* list;
    Lines lines;
  };
  const Case cases[] = {
      {"VER3.TST", {"one", "two", "three"}}, {"VER0.TST", {}},          {"VERNAN.TST", {}},
      {"VERLEAD.TST", {"a", "b"}},          {"VERGAP.TST", {"one"}},   {"VERBIG.TST", {}},
      {"VERMAX.TST", {"a", "b"}},           {"VERNONE.TST", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    TCallLog expected;
    for (const std::string& line : c.lines) expected.push_back("PrintLine(" + line + ")");
    // Expected even where no line is printed: for VER0.TST the prompt is the whole log.
    expected.push_back("ShowIdlePrompt"); // finished at once: the processor is idle again
    EXPECT_EQ(RunVersion(c.list), expected);
  }
}

TEST(ICHVerStart, AListThatCannotBeLoadedRefusesTheCommand) {
  EXPECT_EQ(RunVersion("ABSENT.TST"), (TCallLog{"PrintStdMsg(7|_ver)", "ShowIdlePrompt"}));
  // VER3.TST prints three lines when named alone; written with a path it is refused just like an
  // absent list.
  EXPECT_EQ(RunVersion("../data/VER3.TST"), (TCallLog{"PrintStdMsg(7|_ver)", "ShowIdlePrompt"}));
}

TEST(ICHVerCreateHandler, OutOfMemoryFailsTheStart) {
  TCmdRig rig(ORTIVEX_TEST_DATA);
  uint16_t id = 0;
  rig.root->RegisterCmd("_ver;;;;VER3.TST;", ICHVer::CreateHandler, nullptr, 1000, &id);
  // Armed after the registration, so that the first counted allocation belongs to the typed
  // command.
  Fundal::FailNthAllocation(1);
  rig.Type("_ver");
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(rig.target->Calls(), (TCallLog{"PrintStdMsg(2|_ver)", "ShowIdlePrompt"}));
  uint32_t state = 0;
  // A null state pointer is an error of the call itself, while a missing context is a refusal
  // reported through the state with result kOk.
  EXPECT_EQ(ICHVer(nullptr, nullptr).Start(nullptr), Fundal::kInvalidArg);
  EXPECT_EQ(ICHVer(nullptr, nullptr).Start(&state), Fundal::kOk);
  EXPECT_EQ(state, Ordonna::kCmdRefused); // no context to ask for the list
}

} // namespace
} // namespace Handrex
