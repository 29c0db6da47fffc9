// Options of the test backend's device as the dialog service sees them.
#include "Scanner/TScannerOptions.h"

#include "Fundal/ResultCodes.h"
#include "Scanner/Scanner.h"
#include "ScannerFixtures.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Scanner::Testing {
namespace {

// Runs `check` on the options of the opened test device inside an acquisition that it then cancels.
template <class Check>
void WithOptions(Check check) {
  class TChecking : public TScriptedDialogs {
  public:
    explicit TChecking(Check c) : TScriptedDialogs({}, Fundal::kNo), check_(c) {}
    int32_t ChooseOptions(const TScanDialogContext&, const std::string&, TScannerOptions& options) override {
      check_(options);
      return Fundal::kNo;
    }

  private:
    Check check_;
  };
  TChecking dialogs(check);
  TScannedImage image;
  EXPECT_EQ(Acquire({}, &image), Fundal::kNo);
}

TEST(TScannerOptions, ReadsAndSetsTextAndNumbers) {
  TSaneConfig config;
  WithOptions([](TScannerOptions& options) {
    std::string mode;
    EXPECT_TRUE(options.GetText("mode", &mode));
    EXPECT_EQ(mode, "Gray");
    EXPECT_EQ(options.Choices("mode"), (std::vector<std::string>{"Gray", "Color"}));
    EXPECT_TRUE(options.SetText("mode", "Color"));
    EXPECT_TRUE(options.GetText("mode", &mode));
    EXPECT_EQ(mode, "Color");
    EXPECT_FALSE(options.SetText("mode", "Infrared"));

    double minimum = 0, maximum = 0, value = 0;
    EXPECT_TRUE(options.Range("resolution", &minimum, &maximum));
    EXPECT_EQ(minimum, 1.0);
    EXPECT_EQ(maximum, 1200.0);
    EXPECT_TRUE(options.SetNumber("resolution", 300));
    EXPECT_TRUE(options.GetNumber("resolution", &value));
    EXPECT_EQ(value, 300.0);
    // A fixed-point option; the device rounds to its 1 mm steps.
    EXPECT_TRUE(options.SetNumber("br-x", 40.25));
    EXPECT_TRUE(options.GetNumber("br-x", &value));
    EXPECT_EQ(value, 40.0);
    EXPECT_TRUE(options.SetNumber("hand-scanner", 1));
    EXPECT_TRUE(options.GetNumber("hand-scanner", &value));
    EXPECT_EQ(value, 1.0);
  });
}

TEST(TScannerOptions, MissingInactiveAndMismatchedOptionsAnswerFalse) {
  TSaneConfig config;
  WithOptions([](TScannerOptions& options) {
    std::string text;
    double number = 0, minimum = 0, maximum = 0;
    EXPECT_FALSE(options.Has("no-such-option"));
    EXPECT_FALSE(options.SetNumber("no-such-option", 1));
    EXPECT_FALSE(options.GetText("no-such-option", &text));
    // Three-pass scanning exists only in colour mode.
    EXPECT_FALSE(options.Has("three-pass"));
    EXPECT_FALSE(options.SetNumber("three-pass", 1));
    ASSERT_TRUE(options.SetText("mode", "Color"));
    EXPECT_TRUE(options.Has("three-pass"));
    // A text option read as a number, a number option set as text.
    EXPECT_FALSE(options.GetNumber("mode", &number));
    EXPECT_FALSE(options.SetText("resolution", "300"));
    EXPECT_FALSE(options.Range("mode", &minimum, &maximum));
    EXPECT_TRUE(options.Choices("resolution").empty());
    EXPECT_FALSE(options.SetNumber("resolution", 1e12));
  });
}

} // namespace
} // namespace Scanner::Testing
