/*
 * Checks where MessageBoxA sends its text: to the installed sink, whose answer it returns, or to
 * stderr when there is none. Each test puts the previous sink back.
 */
#include "Win32/MessageBox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Win32 {
namespace {

struct Shown {
  std::string text;
  std::string caption;
  uint32_t type;
};

int32_t Record(const char* text, const char* caption, uint32_t type, void* user) {
  // The string member needs a non-null text, so a null one must arrive here as ""; a null caption
  // is passed on as null.
  static_cast<std::vector<Shown>*>(user)->push_back({text, caption != nullptr ? caption : "(none)", type});
  return 7;
}

TEST(MessageBoxA, GoesToTheInstalledSinkUntilTheOldOneIsBack) {
  std::vector<Shown> shown;
  const TMessageBoxSink before = SetMessageBoxSink({Record, &shown});
  EXPECT_EQ(MessageBoxA("first", "Title", MB_ICONWARNING), 7);
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, MB_OK), 7);
  // Swapped back before the ASSERT below, which could leave the test early with the sink still
  // pointing at the local vector.
  const TMessageBoxSink mine = SetMessageBoxSink(before);
  EXPECT_EQ(mine.proc, &Record);
  EXPECT_EQ(mine.user, &shown);

  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "first");
  EXPECT_EQ(shown[0].caption, "Title");
  EXPECT_EQ(shown[0].type, MB_ICONWARNING);
  EXPECT_EQ(shown[1].text, "");
  EXPECT_EQ(shown[1].caption, "(none)");
}

TEST(MessageBoxA, WithoutASinkWritesToStderrAndAnswersOk) {
  const TMessageBoxSink before = SetMessageBoxSink({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA("disk full", "Save", MB_ICONERROR), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Save: disk full\n");
  SetMessageBoxSink(before);
}

} // namespace
} // namespace Win32
