// Acquisition through SANE's test backend (only it is loaded, through a private SANE_CONFIG_DIR):
// every kind of scan equals what scanimage makes of the same options, injected read statuses answer
// kFailed, a cancel kNo, and the device choice holds for the process.
#include "Scanner/Scanner.h"

#include "Fundal/ResultCodes.h"
#include "ScannerFixtures.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Scanner::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kNo;
using Fundal::kOk;

// The settings are applied in the order written, so an option that becomes active only through
// another one has to follow it.
struct TScanCase {
  const char* name;
  std::vector<TOptionSetting> settings; // besides the resolution
};

// In the three-pass rows the mode comes first because the three-pass option is inactive until the
// mode is Color; the other way round the setting would be refused and allSet would turn false.
// OddWidthArea moves both side edges: scanimage gets the corner 3 as -l and the width 31 - 3 = 28
// as -x, while our acquisition sets the two edges themselves.
const TScanCase kScanCases[] = {
    {"ColorGrid", {{"mode", "Color"}, {"test-picture", "Grid"}}},
    {"ColorPattern", {{"mode", "Color"}, {"test-picture", "Color pattern"}}},
    {"GrayGrid", {{"mode", "Gray"}, {"test-picture", "Grid"}}},
    {"GrayPattern", {{"mode", "Gray"}, {"test-picture", "Color pattern"}}},
    {"LineartGrid", {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Grid"}}},
    {"LineartPattern", {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Color pattern"}}},
    {"Gray16Pattern", {{"mode", "Gray"}, {"depth", "16"}, {"test-picture", "Color pattern"}}},
    {"Color16Pattern", {{"mode", "Color"}, {"depth", "16"}, {"test-picture", "Color pattern"}}},
    {"ThreePassPattern", {{"mode", "Color"}, {"three-pass", "yes"}, {"test-picture", "Color pattern"}}},
    {"ThreePassGbrGrid",
     {{"mode", "Color"}, {"three-pass", "yes"}, {"three-pass-order", "GBR"}, {"test-picture", "Grid"}}},
    {"HandScannerGrid", {{"mode", "Gray"}, {"hand-scanner", "yes"}, {"test-picture", "Grid"}}},
    {"HandScannerColorPattern", {{"mode", "Color"}, {"hand-scanner", "yes"}, {"test-picture", "Color pattern"}}},
    {"OddWidthArea", {{"mode", "Color"}, {"test-picture", "Color pattern"}, {"tl-x", "3"}, {"br-x", "31"}}},
    {"LinePadding", {{"mode", "Gray"}, {"depth", "1"}, {"ppl-loss", "3"}, {"test-picture", "Grid"}}},
};

TEST(Acquire, EqualsScanimageOnTheSameOptions) {
  TSaneConfig config;
  for (const TScanCase& c : kScanCases) {
    SCOPED_TRACE(c.name);
    std::vector<TOptionSetting> settings = c.settings;
    // Both sides get this same list, so the 30 dpi expected below is also what scanimage scans at.
    settings.emplace_back("resolution", "30");
    // Built anew for each case: the constructor installs the service and allSet starts out true
    // again, so a refused setting is charged to the right case.
    TScriptedDialogs dialogs(settings);
    TScannedImage ours;
    ASSERT_EQ(Acquire({}, &ours), kOk);
    EXPECT_TRUE(dialogs.allSet);
    // The child process inherits SANE_CONFIG_DIR from TSaneConfig and reads the same test.conf, so
    // options that a case leaves out have equal defaults on both sides.
    const TScannedImage theirs = Scanimage(settings);
    EXPECT_EQ(ours.width, theirs.width);
    EXPECT_EQ(ours.height, theirs.height);
    EXPECT_EQ(ours.channels, theirs.channels);
    EXPECT_EQ(ours.pixels, theirs.pixels);
    EXPECT_EQ(ours.dotsPerInch, 30u);
    // Two empty images would also compare equal; this makes sure that rows were really scanned.
    EXPECT_GT(ours.height, 1u);
  }
}

// The backend answers the chosen status from its first read. The scans stay small enough for the
// backend's reader to hand all its bytes to the pipe at once (see ScannerFixtures.cpp).
TEST(Acquire, InjectedReadStatusesAnswerFailedAndCancelNo) {
  TSaneConfig config;
  // SANE_STATUS_CANCELLED is the one status that counts as the user's choice. An end of file on
  // the first read is a failure too, not an empty image.
  const std::pair<const char*, int32_t> statuses[] = {
      {"SANE_STATUS_UNSUPPORTED", kFailed}, {"SANE_STATUS_DEVICE_BUSY", kFailed}, {"SANE_STATUS_INVAL", kFailed},
      {"SANE_STATUS_EOF", kFailed},         {"SANE_STATUS_JAMMED", kFailed},      {"SANE_STATUS_NO_DOCS", kFailed},
      {"SANE_STATUS_COVER_OPEN", kFailed},  {"SANE_STATUS_IO_ERROR", kFailed},    {"SANE_STATUS_NO_MEM", kFailed},
      {"SANE_STATUS_ACCESS_DENIED", kFailed}, {"SANE_STATUS_CANCELLED", kNo}};
  for (const auto& [status, expected] : statuses) {
    SCOPED_TRACE(status);
    // At 25 dpi the default area of 80 x 100 mm is about 79 x 98 gray pixels, under 8 KB and so
    // far below the pipe's 64 KiB.
    TScriptedDialogs dialogs(std::vector<TOptionSetting>{{"resolution", "25"}, {"read-return-value", status}});
    TScannedImage image;
    EXPECT_EQ(Acquire({}, &image), expected);
    EXPECT_TRUE(dialogs.allSet);
    // A failed or cancelled scan must leave the caller's image empty, with no partial rows or
    // size.
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0u);
  }
}

TEST(Acquire, CancelInTheOptionsDialogAnswersNo) {
  TSaneConfig config;
  // The service sets no options and answers kNo when the device is already open, so the cancel has
  // to come back through Acquire.
  TScriptedDialogs dialogs({}, kNo);
  TScannedImage image;
  EXPECT_EQ(Acquire({}, &image), kNo);
  EXPECT_TRUE(image.pixels.empty());
}

TEST(Acquire, PassesTheContextToTheDialog) {
  TSaneConfig config;
  // Without arguments the service changes no option and lets the scan go on, which leaves the
  // backend's configured defaults in force.
  TScriptedDialogs dialogs;
  TScannedImage image;
  ASSERT_EQ(Acquire({0x1234, "Ortivex"}, &image), kOk);
  EXPECT_EQ(dialogs.context.parentWindow, 0x1234u);
  EXPECT_EQ(dialogs.context.title, "Ortivex");
  // The headless defaults: the first device, black, Gray at 50 dpi.
  EXPECT_EQ(dialogs.opened, "test:0");
  EXPECT_EQ(image.channels, 1u);
  EXPECT_EQ(image.dotsPerInch, 50u);
}

TEST(Acquire, WithoutDevicesAnswersFailed) {
  TSaneConfig config("");
  TScannedImage image;
  // Having no scanner differs from having no SANE: IsAvailable still answers kOk, Acquire fails,
  // and SelectDevice answers as if the user had cancelled.
  EXPECT_EQ(IsAvailable(), kOk);
  EXPECT_EQ(Acquire({}, &image), kFailed);
  EXPECT_EQ(SelectDevice({}), kNo);
}

TEST(Acquire, UnknownChosenDeviceAnswersFailed) {
  TSaneConfig config;
  // The configuration offers two devices, test:0 and test:1. An unknown name is accepted here and
  // fails only in Acquire, which does not fall back to the first device.
  SetChosenDevice("test:7");
  TScannedImage image;
  EXPECT_EQ(Acquire({}, &image), kFailed);
}

TEST(SelectDevice, ChoiceHoldsForTheProcess) {
  TSaneConfig config;
  EXPECT_EQ(ChosenDevice(), "");
  ::setenv("SANE_DEFAULT_DEVICE", "test:1", 1);
  // The variable is set after the configuration was built and still counts, so it is read when the
  // choice is asked for. It is removed again below, so that the later test:1 can only come from
  // the dialog.
  EXPECT_EQ(ChosenDevice(), "test:1");
  ::unsetenv("SANE_DEFAULT_DEVICE");

  TScriptedDialogs dialogs;
  dialogs.pick = "test:1";
  ASSERT_EQ(SelectDevice({}), kOk);
  EXPECT_EQ(dialogs.listed, (std::vector<std::string>{"test:0", "test:1"}));
  EXPECT_EQ(ChosenDevice(), "test:1");
  TScannedImage image;
  // Picks the second device on purpose: without a choice Acquire opens test:0, so test:1 proves
  // that the selection was used.
  ASSERT_EQ(Acquire({}, &image), kOk);
  EXPECT_EQ(dialogs.opened, "test:1");
}

TEST(SelectDevice, CancelKeepsTheChoice) {
  TSaneConfig config;
  SetChosenDevice("test:1");
  TScriptedDialogs dialogs({}, kNo);
  // Differs from the device chosen before, so a cancelled dialog that changed the choice would
  // show.
  dialogs.pick = "test:0";
  EXPECT_EQ(SelectDevice({}), kNo);
  EXPECT_EQ(ChosenDevice(), "test:1");
}

TEST(SelectDevice, HeadlessServiceKeepsTheChoiceOrTakesTheFirst) {
  TSaneConfig config;
  // No scripted service is installed here, so the built-in one answers. With nothing chosen it
  // takes the first device; the second call below must keep test:1 rather than go back to test:0.
  ASSERT_EQ(SelectDevice({}), kOk);
  EXPECT_EQ(ChosenDevice(), "test:0");
  SetChosenDevice("test:1");
  ASSERT_EQ(SelectDevice({}), kOk);
  EXPECT_EQ(ChosenDevice(), "test:1");
}

} // namespace
} // namespace Scanner::Testing
