/*
 * Exercises the text tool, which takes an anchor from the first press and the angle of the text
 * from a second point. Scripts cover placing and snapping, and direct calls cover the text, font
 * and snap settings, which redraw the band when it is up. Tests that need no events or owner log
 * hold the tool in a TOwnedPtr without a bench.
 */
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolTextImp.h"
#include "PenvaleFixtures.h"

#include <cstring>
#include <functional>
#include <numbers>

namespace Penvale::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// Angles are those of the vector from the direction point back to the anchor. Feedback records carry
// the snapped group first, action-done records the plain group first.
TEST(ICADToolTextScript, PlaceASnappedText) {
  auto* text = new ICADToolTextImp();
  TToolBench bench(text);
  // On the first press both points coincide and give no direction, so the angle is a quarter turn,
  // 1.571. With the point at -10,0 the vector back to the anchor is 10,0, which gives 0.
  RunScript(bench,
            {
                {Activate(), "ON P0", 0},
                {Press(0, 0), "P1 +50[0,0 0,0 null =1.571] F[0,0 0,0 =1.571 | 0,0 0,0 =1.571 null]", 1},
                {Move(-10, 0),
                 "-50[0,0 0,0 null =1.571] +50[0,0 -10,0 null =0] F[0,0 -10,0 =0 | 0,0 -10,0 =0 null]", 1},
            });
  bench.owner.ClearCalls();
  // A new text in phase 1 redraws at once: the hide still carries the old null text and the show
  // the new one. No feedback goes out.
  EXPECT_EQ(text->SetText("abc"), kOk);
  EXPECT_EQ(bench.owner.Log(), "-50[0,0 -10,0 null =0] +50[0,0 -10,0 'abc' =0]");
  // Snapping turns the point about the anchor and keeps its distance. For -10,-2 that is about
  // 10.2, which at 15 degrees gives -9.85,-2.64 and, with fractions dropped, the device point
  // -9,-2. The plain group keeps -10,-2 and 0.1974.
  RunScript(
      bench,
      {
          // Snapping on redraws the unsnapped point until the next point.
          {Key(Gestra::kToolKeyShift), "-50[0,0 -10,0 'abc' =0] +50[0,0 -10,0 'abc' =0]", 1},
          // 11.3 degrees snap to 15 with the default divisor 24.
          {Move(-10, -2),
           "-50[0,0 -10,0 'abc' =0] +50[0,0 -9,-2 'abc' =0.2618] Fs[0,0 -9,-2 =0.2618 | 0,0 -10,-2 =0.1974 "
           "'abc']",
           1},
          {Press(-10, -2),
           "-50[0,0 -9,-2 'abc' =0.2618] Fs[0,0 -9,-2 =0.2618 | 0,0 -10,-2 =0.1974 'abc'] "
           "As[0,0 -10,-2 =0.1974 | 0,0 -9,-2 =0.2618 'abc'] P0",
           0, ""},
          {Escape(), "", 0},
          {Key(Gestra::kToolKeyShift), "", 0},
          {Press(1, 1), "P1 +50[1,1 1,1 'abc' =1.571] F[1,1 1,1 =1.571 | 1,1 1,1 =1.571 'abc']", 1},
          {Press(1, 1),
           "-50[1,1 1,1 'abc' =1.571] P1 +50[1,1 1,1 'abc' =1.571] F[1,1 1,1 =1.571 | 1,1 1,1 =1.571 'abc']",
           1},
          {Display(Gestra::kToolDocBeforeErase), "-50[1,1 1,1 'abc' =1.571]", 1, ""},
          {Display(Gestra::kToolDocAfterErase), "+50[1,1 1,1 'abc' =1.571]", 1},
          {Deactivate(), "OFF -50[1,1 1,1 'abc' =1.571] P0", 0, ""},
      });
  EXPECT_EQ(text->CheckSnapModeOn(), kNo);  // deactivation leaves the snap mode as it was
}

TEST(ICADToolTextSnapping, NegativeAnglesSnapAwayFromZeroPastHalfAStep) {
  struct Case {
    // The vector back to the anchor is 1000,-y, so a positive y gives a negative angle: 130 gives
    // about -7.41 degrees and 134 about -7.63, on either side of half a 15-degree step.
    int32_t y;  // the direction point (-1000, y) seen from the anchor (0, 0)
    const char* angle;
  };
  // -7.4 degrees snap to 0, -7.6 to -15.
  for (const Case& c : {Case{130, "=0"}, Case{134, "=-0.2618"}}) {
    SCOPED_TRACE(c.y);
    auto* text = new ICADToolTextImp();
    TToolBench bench(text);
    text->SetSnapModeOn(1);
    bench.Send(Activate());
    bench.Send(Press(0, 0));
    bench.owner.ClearCalls();
    bench.Send(Move(-1000, c.y));
    const std::string log = bench.owner.Log();
    // Only draw requests put the angle right after the text, so this pattern cannot match the
    // feedback record. The closing bracket keeps "=0" from matching the start of a longer number
    // such as 0.2618.
    EXPECT_NE(log.find(std::string(" null ") + c.angle + "]"), std::string::npos) << log;
  }
}

TEST(ICADToolTextSnapping, FirstPressPointsUpAndStaysUpWhenSnapped) {
  auto* text = new ICADToolTextImp();
  TToolBench bench(text);
  text->SetSnapModeOn(1);
  bench.Send(Activate());
  // The default angle of 90 degrees is six whole steps of 15, so the snapped and plain groups
  // agree.
  EXPECT_EQ(bench.Step(Press(4, 4)), "P1 +50[4,4 4,4 null =1.571] Fs[4,4 4,4 =1.571 | 4,4 4,4 =1.571 null]");
}

TEST(ICADToolTextSettings, SettersRedrawOnlyWhileTheBandMayBeOnScreen) {
  auto* text = new ICADToolTextImp();
  TToolBench bench(text);
  ToolTextFontSettings font{};
  // The size has to be set before the call, because a record smaller than 288 bytes is refused.
  font.size = sizeof font;
  text->GetFontSettings(&font);
  font.height = 300;
  // Not active: values change silently.
  EXPECT_EQ(text->SetText("x"), kOk);
  EXPECT_EQ(text->SetSnapModeOn(1), kOk);
  EXPECT_EQ(text->SetAngleSnapDivisor(8), kOk);
  EXPECT_EQ(text->SetFontSettings(&font), kOk);
  EXPECT_EQ(bench.owner.Log(), "");
  bench.Send(Activate());
  bench.owner.ClearCalls();
  // Being active is not enough for a redraw: in phase 0 there is no band yet, so the log stays
  // empty.
  EXPECT_EQ(text->SetText("y"), kOk);  // active, phase 0
  EXPECT_EQ(bench.owner.Log(), "");
  bench.Send(Press(0, 0));
  struct Case {
    const char* name;
    std::function<int32_t()> set;
    const char* log;
  };
  // The cases run in order on one tool. The first replaces 'y' with 'z', so the later ones expect
  // 'z' on both sides. The angle stays 1.571 throughout because the two points still coincide, and
  // the refused divisor 361 must not redraw.
  const Case cases[] = {
      {"Text", [&] { return text->SetText("z"); }, "-50[0,0 0,0 'y' =1.571] +50[0,0 0,0 'z' =1.571]"},
      {"SnapOff", [&] { return text->SetSnapModeOn(0); }, "-50[0,0 0,0 'z' =1.571] +50[0,0 0,0 'z' =1.571]"},
      {"Divisor", [&] { return text->SetAngleSnapDivisor(360); },
       "-50[0,0 0,0 'z' =1.571] +50[0,0 0,0 'z' =1.571]"},
      {"DivisorTooLarge", [&] { return text->SetAngleSnapDivisor(361); }, ""},
      {"Font", [&] { return text->SetFontSettings(&font); },
       "-50[0,0 0,0 'z' =1.571] +50[0,0 0,0 'z' =1.571]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bench.owner.ClearCalls();
    c.set();
    EXPECT_EQ(bench.owner.Log(), c.log);
    // Each hide has to be paired with a show, or the band would be missing or doubled here.
    EXPECT_EQ(bench.owner.VisibleText(), "50[0,0 0,0 'z' =1.571]");
  }
}

TEST(ICADToolTextSettings, DivisorRange) {
  Fundal::TOwnedPtr<ICADToolTextImp> text(new ICADToolTextImp());
  uint32_t divisor = 0;
  EXPECT_EQ(text->GetAngleSnapDivisor(&divisor), kOk);
  EXPECT_EQ(divisor, 24u);
  EXPECT_EQ(text->SetAngleSnapDivisor(360), kOk);
  EXPECT_EQ(text->SetAngleSnapDivisor(361), kInvalidArg);
  // The refused 361 must leave the earlier 360 in place.
  text->GetAngleSnapDivisor(&divisor);
  EXPECT_EQ(divisor, 360u);
  EXPECT_EQ(text->SetAngleSnapDivisor(0), kOk);
  EXPECT_EQ(text->GetAngleSnapDivisor(nullptr), kInvalidArg);
  EXPECT_EQ(text->CheckSnapModeOn(), kNo);
}

TEST(ICADToolTextSettings, FontRecordSizes) {
  Fundal::TOwnedPtr<ICADToolTextImp> text(new ICADToolTextImp());
  // The fill value makes bytes that the getter leaves untouched show up in the comparison below.
  std::vector<uint8_t> big(300, 0xAB);
  auto* font = reinterpret_cast<ToolTextFontSettings*>(big.data());
  font->size = 300;
  EXPECT_EQ(text->GetFontSettings(font), kOk);
  EXPECT_EQ(font->size, 300u);
  EXPECT_STREQ(font->faceName, "Arial");
  EXPECT_EQ(font->height, 120) << "12 points, in tenths";
  EXPECT_EQ(font->bold, 0);
  EXPECT_EQ(font->alignment, 0);
  // The 12 bytes past the tool's own 288 are cleared, not left at 0xAB, while the caller's size of
  // 300 is kept.
  EXPECT_EQ(std::vector<uint8_t>(big.begin() + 288, big.end()), std::vector<uint8_t>(12, 0));
  font->size = 287;
  EXPECT_EQ(text->GetFontSettings(font), kInvalidArg);
  EXPECT_EQ(text->SetFontSettings(font), kInvalidArg);
  EXPECT_EQ(text->GetFontSettings(nullptr), kInvalidArg);
  // A bigger record sets the font; the tool's own record stays 288 bytes.
  font->size = 300;
  std::strcpy(font->faceName, "Courier");
  font->italic = 1;
  EXPECT_EQ(text->SetFontSettings(font), kOk);
  ToolTextFontSettings back{};
  back.size = sizeof back;
  text->GetFontSettings(&back);
  EXPECT_STREQ(back.faceName, "Courier");
  EXPECT_EQ(back.italic, 1);
  EXPECT_EQ(back.size, 288u);
}

TEST(ICADToolTextGetText, LengthFirstThenTheText) {
  Fundal::TOwnedPtr<ICADToolTextImp> text(new ICADToolTextImp());
  uint32_t length = 99;
  // The old content shows that an empty text still writes its terminator.
  char buffer[8] = "garbage";
  EXPECT_EQ(text->GetText(buffer, &length), kOk);
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(buffer, "");
  // Either pointer may be null on its own, but not both.
  EXPECT_EQ(text->GetText(nullptr, nullptr), kInvalidArg);
  text->SetText("hello");
  EXPECT_EQ(text->GetText(nullptr, &length), kOk);
  EXPECT_EQ(length, 5u);
  // The reported length leaves out the terminator, so the buffer needs one more char: 6 for
  // "hello".
  std::vector<char> room(length + 1);
  EXPECT_EQ(text->GetText(room.data(), nullptr), kOk);
  EXPECT_STREQ(room.data(), "hello");
  EXPECT_EQ(text->SetText(nullptr), kOk);
  EXPECT_EQ(text->GetText(nullptr, &length), kOk);
  EXPECT_EQ(length, 0u);
}

// The text pointer a receiver sees is the tool's own; setting a text from inside it must read the
// old text before freeing it.
TEST(ICADToolTextSetText, CopiesBeforeFreeingTheOldText) {
  auto* text = new ICADToolTextImp();
  TToolBench bench(text);
  text->SetText("abcdef");
  bench.Send(Activate());
  bench.Send(Press(0, 0));
  const auto& feedback = bench.owner.Calls().back();
  const char* own = nullptr;
  // The record's bytes hold the pointer itself, so own points into the tool's buffer. It is copied
  // out first because the redraw in SetText logs more calls, which may move what feedback refers
  // to.
  std::memcpy(&own, feedback.bytes.data() + offsetof(ToolNotifyText, text), sizeof own);
  EXPECT_EQ(text->SetText(own + 2), kOk);
  char buffer[8] = {};
  text->GetText(buffer, nullptr);
  EXPECT_STREQ(buffer, "cdef");
}

TEST(ICADToolTextSetText, OutOfMemoryLeavesNoText) {
  Fundal::TOwnedPtr<ICADToolTextImp> text(new ICADToolTextImp());
  text->SetText("old");
  // The failing allocation is the one for the new text. The old text is not kept as a fallback, so
  // the length ends at 0.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(text->SetText("new"), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  uint32_t length = 99;
  text->GetText(nullptr, &length);
  EXPECT_EQ(length, 0u);
}

TEST(ICADToolTextSetP2, NullAnswersInvalidArg) {
  Fundal::TOwnedPtr<ICADToolTextImp> text(new ICADToolTextImp());
  EXPECT_EQ(text->SetP2(nullptr), kInvalidArg);
}

}  // namespace
}  // namespace Penvale::testing
