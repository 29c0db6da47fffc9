/*
 * Types the system-information command into a test rig and compares the printed report character
 * by character. The fixture puts a fixed record in place of the live one when it is built and
 * restores the previous provider when it goes. A test changes Injected() first and then calls Run,
 * which hands back the printed lines and leaves the call log in calls. The last test drops the
 * injection and compares with a live reading.
 */
#include "Handrex/ICHSysInfo.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Ordonna/testing/TCmdRig.h"

namespace Handrex {
namespace {

using Lines = std::vector<std::string>;
using OrdonnaTesting::TCmdRig;

// The provider takes no context argument, so the record lives in one static object that both
// ProvideInjected and the tests reach.
SysInfo::TSysInfo& Injected() {
  static SysInfo::TSysInfo info;
  return info;
}

void ProvideInjected(SysInfo::TSysInfo& info) { info = Injected(); }

// A record with every value known: an x86 processor with name and clock.
SysInfo::TSysInfo FullRecord() {
  SysInfo::TSysInfo info;
  info.osName = "Test OS 12";
  info.majorVersion = 6;
  info.minorVersion = 1;
  info.buildNumber = 0;
  info.servicePack = "#1 SMP PREEMPT_DYNAMIC";
  info.processorCount = 8;
  info.cpuInfoRead = true;
  info.processorName = "Intel(R) Test CPU";
  info.processorMHz = 2600;
  info.processorType = 586;
  info.totalPhysBytes = 1024ull * 1048576;
  info.availPhysBytes = 512ull * 1048576 + 524288; // 512.5 MB
  info.memoryLoadPercent = 50;
  return info;
}

// The report of `list` with the injected record; the live provider comes back at the end.
class SysInfoReport : public testing::Test {
protected:
  // The record is static and outlives each fixture, so it is refilled here; otherwise the changes
  // of one test would show in the next.
  SysInfoReport() : previous(ICHSysInfo::SetSysInfoProvider(ProvideInjected)) { Injected() = FullRecord(); }
  ~SysInfoReport() override { ICHSysInfo::SetSysInfoProvider(previous); }

  // Each call builds a rig of its own and overwrites calls, so a test may run the command several
  // times without output piling up.
  Lines Run(const char* list = "SYSINFO.TST") {
    TCmdRig rig(ORTIVEX_TEST_DATA);
    uint16_t id = 0;
    const std::string definition = std::string("_sysinfo;;;;") + list + ";";
    EXPECT_EQ(rig.root->RegisterCmd(definition.c_str(), ICHSysInfo::CreateHandler, nullptr, 1001, &id), Fundal::kOk);
    rig.Type("_sysinfo");
    calls = rig.target->Calls();
    return rig.target->Lines();
  }
  static std::string Padded(size_t spaces, const std::string& rest) { return std::string(spaces, ' ') + rest; }

  TSysInfoProvider previous;
  OrdonnaTesting::TCallLog calls;
};

// Each label ends with its colon in column 40, then come a space and the value: "OS:" has three
// characters, hence 37 spaces, and "Version:" has eight, hence 32.
TEST_F(SysInfoReport, LabelsAreRightAlignedInFortyCharacters) {
  const Lines expected = {
      "Title",
      Padded(37, "OS: Test OS 12"),
      Padded(32, "Version: 6.1 build 0"),
      Padded(34, "Build: #1 SMP PREEMPT_DYNAMIC"),
      Padded(34, "Unit\xC3\xA0: 8"), // six characters in seven bytes
      Padded(36, "CPU: Intel(R) Test CPU @ 2600 MHz"),
      Padded(34, "Total: 1024.00 MB"),
      Padded(35, "Free: 512.50 MB"),
      Padded(35, "Load: 50%"),
  };
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(calls.back(), "ShowIdlePrompt");
}

TEST_F(SysInfoReport, ProcessorLineOfEachKindOfRecord) {
  struct Case {
    const char* name;
    bool cpuInfoRead;
    const char* processorName;
    long mhz;
    uint32_t type;
    const char* shown;
  };
  // The shown texts are exact, with their odd spacing: without a name the clock follows the @
  // directly and a space ends the line. A name without a clock is not shown at all.
  const Case cases[] = {
      {"NameAndClock", true, "Intel(R) Test CPU", 2600, 586, "Intel(R) Test CPU @ 2600 MHz"},
      {"ClockWithoutName", true, "", 2600, 586, "Pentium @2600 MHz "},
      {"NameWithoutClock", true, "Intel(R) Test CPU", 0, 0, "Other"},
      {"Neither486", true, "", 0, 486, "i486"},
      {"Neither386", true, "", 0, 386, "i386"},
      {"NoProcessorDescription", false, "", 0, 0, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Injected().cpuInfoRead = c.cpuInfoRead;
    Injected().processorName = c.processorName;
    Injected().processorMHz = c.mhz;
    Injected().processorType = c.type;
    const Lines lines = Run();
    // Asserted, not expected, because lines[5] is read next.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[5], Padded(36, "CPU: ") + c.shown);
  }
}

TEST_F(SysInfoReport, ALongLabelIsNotCutAndMissingLabelsAreEmpty) {
  const Lines lines = Run("SYSLONG.TST");
  ASSERT_EQ(lines.size(), 9u);
  // The label alone fills 45 columns, so it gets no padding and only the separating space follows.
  EXPECT_EQ(lines[1], "A label of forty-five characters, too long ok Test OS 12");
  // An empty label is padded to forty spaces; the separating space follows, so the value stays in
  // line with the others.
  EXPECT_EQ(lines[2], Padded(40, " 6.1 build 0"));
}

TEST_F(SysInfoReport, AListThatCannotBeLoadedRefusesTheCommand) {
  // Run still expects the registration to succeed: a missing list shows only when the command is
  // typed.
  EXPECT_TRUE(Run("ABSENT.TST").empty());
  EXPECT_EQ(calls, (OrdonnaTesting::TCallLog{"PrintStdMsg(7|_sysinfo)", "ShowIdlePrompt"}));
}

TEST_F(SysInfoReport, TheLiveSystemFillsTheReport) {
  // The record is read a second time by Run, so only the system name and processor count are
  // compared; free memory may differ between two readings.
  ICHSysInfo::SetSysInfoProvider(nullptr);
  SysInfo::TSysInfo live;
  SysInfo::ReadSysInfo(live);
  const Lines lines = Run();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], Padded(37, "OS: ") + live.osName);
  EXPECT_EQ(lines[4], Padded(34, "Unit\xC3\xA0: ") + std::to_string(live.processorCount));
}

} // namespace
} // namespace Handrex
