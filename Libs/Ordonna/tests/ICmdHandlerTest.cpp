#include "Ordonna/ICmdHandlerImp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Contara/ITaggedValSetImp.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Ordonna/testing/TCmdRig.h"
#include "Ordonna/testing/TMessageBoxRecorder.h"
#include "Parlex/IMessageLoaderImp.h"

namespace Ordonna {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using OrdonnaTesting::TCallLog;
using OrdonnaTesting::TCmdHandlerScript;
using OrdonnaTesting::TCmdRig;
using OrdonnaTesting::TMessageBoxRecorder;
using OrdonnaTesting::TScriptedCmdHandler;

using Handler = Fundal::TOwnedPtr<TScriptedCmdHandler>;

// A handler of the root's registration "_cmd" (list LIST.TST), logging into `log`.
class HandlerTest : public testing::Test {
protected:
  HandlerTest() : rig(ORTIVEX_TEST_DATA, &log) { script.log = &log; }
  Handler NewHandler() {
    TCmdCtxRegEntry entry{};
    std::strcpy(entry.name1, "_cmd");
    std::strcpy(entry.msgListName, "LIST.TST");
    entry.ownerCtx = rig.root;
    return Handler(new TScriptedCmdHandler(&entry, rig.processor, script));
  }

  TCallLog log;
  TCmdRig rig;
  TCmdHandlerScript script;
};

// -- Answers ---------------------------------------------------------------------------

struct AnswerCase {
  const char* prompt;
  const char* line;
  char key; // 0: no match
  int32_t kind;
  const char* number; // the text strtod must read to the same value; also the integer's text
  double y = 0, z = 0;
};

// The cases of the answer rules, with their boundaries. Reals are compared with what strtod reads in
// the "C" locale.
const AnswerCase kAnswerCases[] = {
    {"Pt|!P=P2|X=C[Exit]", "10,20", 'P', kAnswerPoint2D, "10", 20},
    {"Pt|!P=P2|X=C[Exit]", "exit", 'X', kAnswerWord, nullptr},
    {"Pt|!P=P2|X=C[Exit]", "EXIT", 'X', kAnswerWord, nullptr},
    {"Pt|!P=P2|X=C[Exit]", " exit", 0, 0, nullptr},
    {"Pt|!P=P2|X=C[Exit]", "exit ", 0, 0, nullptr},
    {"Pt|!P=P2|X=C[Exit]", "10", 0, 0, nullptr},
    {"Pt|!P=P2|X=C[Exit]", "1,2,3", 0, 0, nullptr},
    {"Pt|!P=P2|X=C[Exit]", " 1.5 , -2.25 ", 'P', kAnswerPoint2D, "1.5", -2.25},
    {"N|N=I|T=S", "123abc", 'T', kAnswerText, "123abc"},
    {"N|N=I|T=S", " 42", 'N', kAnswerInt, "42"},
    {"N|N=I|T=S", "007", 'N', kAnswerInt, "7"},
    {"N|N=I|T=S", "2147483647", 'N', kAnswerInt, "2147483647"},
    {"N|N=I|T=S", "2147483648", 'T', kAnswerText, "2147483648"},
    {"N|N=I|T=S", "99999999999999999999", 'T', kAnswerText, "99999999999999999999"},
    {"N|N=I|T=S", "-5", 'T', kAnswerText, "-5"},
    {"N|N=I|T=S", "abc", 'T', kAnswerText, "abc"},
    {"N|N=I|T=S", "", 'T', kAnswerText, ""},
    {"L|F=F|A=A", "2.5", 'F', kAnswerReal, "2.5"},
    {"L|F=F|A=A", "2.5 \t", 'F', kAnswerReal, "2.5"},
    {"L|F=F|A=A", "+1.25", 'F', kAnswerReal, "1.25"},
    {"L|F=F|A=A", "-0.1", 'F', kAnswerReal, "-0.1"},
    {"L|F=F|A=A", "1.", 'F', kAnswerReal, "1."},
    {"L|F=F|A=A", "2.5x", 0, 0, nullptr},
    {"L|F=F|A=A", "30d", 0, 0, nullptr},
    {"L|F=F|A=A", "1e5", 0, 0, nullptr},
    {"L|A=A", "30 ", 'A', kAnswerAngle, "30"},
    {"L|F=F|A=A", ".5", 0, 0, nullptr},
    {"L|F=F|A=A", "-", 0, 0, nullptr},
    {"L|F=F|A=A", "- 5", 0, 0, nullptr},
    {"L|F=F|A=A", "", 0, 0, nullptr},
    {"D|D=F[m]", "2.5m", 'D', kAnswerRealAndWord, "2.5"},
    {"D|D=F[m]", "2.5M", 'D', kAnswerRealAndWord, "2.5"},
    {"D|D=F[m]", "2.5m ", 'D', kAnswerRealAndWord, "2.5"},
    {"D|D=F[m]", "2.5mm and more", 0, 0, nullptr},
    {"D|D=F[m]", "2.5", 'D', kAnswerReal, "2.5"},
    {"D|D=F[m]", "2.5 m", 0, 0, nullptr},
    {"D|D=F[m]", "m", 0, 0, nullptr},
    {"E|E=", "", 'E', kAnswerEmpty, nullptr},
    {"E|E=", "x", 0, 0, nullptr},
    {"P|P=P3", "1,2", 'P', kAnswerPoint3D, "1", 2, 0},
    {"P|P=P3", "1 , 2 , 3 ", 'P', kAnswerPoint3D, "1", 2, 3},
    {"P|P=P3", "1,2,", 0, 0, nullptr},
    {"P|P=P3", "1,2,3,4", 0, 0, nullptr},
    {"P|P=P3", "1", 0, 0, nullptr},
    {"lower|k=p2", "3,4", 'k', kAnswerPoint2D, "3", 4},
    {"unknown|Q=Z", "abc", 0, 0, nullptr},
    {"unknown|Q=Z", "", 0, 0, nullptr},
    {"default first|T=S|!N=I", "5", 'N', kAnswerInt, "5"},
    {"default first|T=S|!N=I", "five", 'T', kAnswerText, "five"},
    {"no separator at the end|A=I|B=S", "x", 'B', kAnswerText, "x"},
    {"empty fields||A=I|||", "x", 0, 0, nullptr},
    {"empty fields||A=I|||", "8", 'A', kAnswerInt, "8"},
    {"no answers at all", "anything", 0, 0, nullptr},
};

TEST_F(HandlerTest, ParseAnswerFollowsTheAnswerRules) {
  Handler handler = NewHandler();
  TMessageBoxRecorder boxes;
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(std::string(c.prompt) + " <- '" + c.line + "'");
    ASSERT_EQ(handler->ApplyPromptDef(c.prompt, nullptr), 1);
    TCmdHandlerParsedAnswer answer;
    std::memset(&answer, 0x5A, sizeof answer);
    EXPECT_EQ(handler->ParseAnswer(c.line, &answer), c.key != 0 ? 1 : 0);
    EXPECT_EQ(answer.key, c.key);
    EXPECT_EQ(answer.kind, c.kind);
    if (c.key == 0) continue;
    switch (c.kind) {
    case kAnswerText: EXPECT_STREQ(answer.value.text, c.number); break;
    case kAnswerInt: EXPECT_EQ(answer.value.asInt, std::atoi(c.number)); break;
    case kAnswerReal:
    case kAnswerRealAndWord:
    case kAnswerAngle: EXPECT_EQ(answer.value.asReal, std::strtod(c.number, nullptr)); break;
    case kAnswerPoint2D:
      EXPECT_EQ(answer.value.asPoint2D.x, std::strtod(c.number, nullptr));
      EXPECT_EQ(answer.value.asPoint2D.y, c.y);
      EXPECT_EQ(answer.value.asPoint3D.z, 0.0); // the record is zero-filled before each match
      break;
    case kAnswerPoint3D:
      EXPECT_EQ(answer.value.asPoint3D.x, std::strtod(c.number, nullptr));
      EXPECT_EQ(answer.value.asPoint3D.y, c.y);
      EXPECT_EQ(answer.value.asPoint3D.z, c.z);
      break;
    default: break;
    }
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(HandlerTest, RealsAreReadAsStrtodReadsThem) {
  const std::string reals[] = {"0.1",
                               "1.23",
                               "0.3",
                               "123456789.123456789",
                               "0.30000000000000004",
                               "562949953421312.0625", // halfway between two doubles: to even
                               "3.14159265358979323846264338327950288",
                               "0.000000000000000000000000000000123",
                               "-2.2250738585072014",
                               "4.9406564584124654",
                               "1000000000000000",                          // the largest size taken
                               "0." + std::string(500, '0')};               // 0, however written
  Handler handler = NewHandler();
  ASSERT_EQ(handler->ApplyPromptDef("R|R=F|A=A", nullptr), 1);
  for (const std::string& text : reals) {
    SCOPED_TRACE(text);
    TCmdHandlerParsedAnswer answer;
    ASSERT_EQ(handler->ParseAnswer(text.c_str(), &answer), 1);
    EXPECT_EQ(answer.kind, kAnswerReal);
    EXPECT_EQ(answer.value.asReal, std::strtod(text.c_str(), nullptr));
  }
  // Beyond the typed numbers' range, up to the largest double and past it: no answer rather than a
  // number no figure can take, or an infinity; below the normal doubles, no answer rather than a
  // subnormal or a 0 the user did not type.
  TCmdHandlerParsedAnswer answer;
  std::string tooLarge(401, '0');
  tooLarge[0] = '1';
  for (const std::string& text : {std::string("1000000000000001"), "17976931348623157" + std::string(292, '0'), tooLarge,
                                  "0." + std::string(399, '0') + "1", "-0." + std::string(324, '0') + "2"}) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_EQ(handler->ParseAnswer(text.c_str(), &answer), 0);
  }
}

// A typed number no answer takes is refused with why, named as typed (cut after 32 bytes): not a
// finite number, out of the typed numbers' range (1e15 in size, as digits or with an exponent), nearer
// to 0 than the smallest normal double (1e-320, as digits or with an exponent), or written with an
// exponent. Lines refused for no number's sake are told what the prompt takes.
TEST_F(HandlerTest, ARefusedNumberIsToldWhy) {
  struct TCase {
    const char* prompt;
    std::string line;
    int32_t matched; // ParseAnswer's answer
    std::string said; // the target's calls after SayRefusal(1001)
  };
  const char* const kPoint = "Pt|!P=P3|L=C[L]"; // a point, or the word L
  const std::string subnormal = "0." + std::string(319, '0') + "1"; // 1e-320
  const std::string digits309 = "1" + std::string(308, '0');
  const TCase cases[] = {
      {kPoint, "0,0", 1, ""},
      {kPoint, "12.5, -3.25", 1, ""},
      {kPoint, subnormal + ",5", 0, "PrintStdMsg(11|" + ShownText(subnormal) + ")"},
      {kPoint, "1000000000000000,-1000000000000000", 1, ""},
      {kPoint, "L", 1, ""},
      {kPoint, "1e-320,5", 0, "PrintStdMsg(11|1e-320)"},
      {kPoint, "1E3,5", 0, "PrintStdMsg(10|1E3)"},
      {kPoint, "1e308,5", 0, "PrintStdMsg(9|1e308)"},
      {kPoint, "5,-2e15", 0, "PrintStdMsg(9|-2e15)"},
      {kPoint, "1e99999999999999999999,0", 0, "PrintStdMsg(9|1e99999999999999999999)"},
      {kPoint, "0.0001e20,0", 0, "PrintStdMsg(9|0.0001e20)"},
      {kPoint, "1000000000000000.5,0", 0, "PrintStdMsg(9|1000000000000000.5)"},
      {kPoint, digits309 + ",0", 0, "PrintStdMsg(9|10000000000000000000000000000000...)"},
      {kPoint, "nan,5", 0, "PrintStdMsg(8|nan)"},
      {kPoint, "5, NaN", 0, "PrintStdMsg(8|NaN)"},
      {kPoint, "inf,inf", 0, "PrintStdMsg(8|inf)"},
      {kPoint, "-inf,0", 0, "PrintStdMsg(8|-inf)"},
      {kPoint, "+Infinity,0", 0, "PrintStdMsg(8|+Infinity)"},
      {kPoint, "abc", 0, "PrintStdMsg(13|P3|C[L])"},
      {kPoint, "1,2,3,4", 0, "PrintStdMsg(12|,4)"},
      {kPoint, ".5,1", 0, "PrintStdMsg(13|P3|C[L])"},
      {"Len|!D=F", "1e-3", 0, "PrintStdMsg(10|1e-3)"},
      {"Len|!D=F", "2000000000000000", 0, "PrintStdMsg(9|2000000000000000)"},
      {"Ang|!A=A", "-nan", 0, "PrintStdMsg(8|-nan)"},
      {"Words only|Y=C[Yes]|N=C[No]", "nan", 0, "PrintStdMsg(13|C[Yes]|C[No])"},
      {"Words only|Y=C[Yes]|N=C[No]", "1e308", 0, "PrintStdMsg(13|C[Yes]|C[No])"},
  };
  Handler handler = NewHandler();
  ASSERT_EQ(handler->LoadCmdDef(nullptr), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.prompt) + " <- '" + c.line.substr(0, 40) + "'");
    ASSERT_EQ(handler->ApplyPromptDef(c.prompt, nullptr), 1);
    TCmdHandlerParsedAnswer answer;
    EXPECT_EQ(handler->ParseAnswer(c.line.c_str(), &answer), c.matched);
    if (c.matched == 1 && answer.kind == kAnswerPoint3D) {
      const std::string x = c.line.substr(0, c.line.find(','));
      EXPECT_EQ(answer.value.asPoint3D.x, std::strtod(x.c_str(), nullptr));
    }
    rig.target->Clear();
    EXPECT_EQ(handler->SayRefusal(1001), 1);
    TCallLog said{"PrintLine(Hello from the list)"};
    if (!c.said.empty()) said.push_back(c.said);
    EXPECT_EQ(rig.target->Calls(), said);
  }
  // The reason goes with the refusal it explains, once.
  handler->ApplyPromptDef("Pt|!P=P3", nullptr);
  TCmdHandlerParsedAnswer answer;
  handler->ParseAnswer("nan,0", &answer);
  handler->ParseAnswer("1,0", &answer);
  rig.target->Clear();
  handler->SayRefusal(1001);
  EXPECT_EQ(rig.target->Calls(), TCallLog{"PrintLine(Hello from the list)"});
}

// A number nearer to 0 than the smallest normal double is too small however it is written: in digits
// (0. and 309 zeros before a 1 is 1e-310, which a subnormal double holds) as with an exponent. Divided
// by, it gives infinities, and kept it is not what was typed. The smallest normal double and its upper
// neighbour are taken; its lower neighbour, the largest subnormal, is not. The dialogs judge alike.
TEST_F(HandlerTest, ANumberNearerToZeroThanTheSmallestNormalDoubleIsTooSmallHoweverWritten) {
  const std::string beforeTheSmallest = "0." + std::string(307, '0'); // 1e-308 is this and a 1
  struct TCase {
    std::string line;
    int32_t refusal; // 0: taken; else the standard message of the refusal
  } const cases[] = {
      {beforeTheSmallest + "22250738585072014", 0},         // the smallest normal double
      {"-" + beforeTheSmallest + "2225073858507202", 0},    // its upper neighbour
      {beforeTheSmallest + "2225073858507201", 11},         // its lower neighbour, a subnormal
      {"0." + std::string(309, '0') + "1", 11},             // 1e-310
      {"-0." + std::string(309, '0') + "1", 11},
      {"0." + std::string(323, '0') + "5", 11},             // the least subnormal
      {"0." + std::string(399, '0') + "1", 11},             // only 0 holds it
      {"-0." + std::string(400, '0'), 0},                   // 0, however written
      {"2.225073858507201e-308", 11},
      {"2.2250738585072014e-308", 10},                      // taken in size, but written with an exponent
  };
  Handler handler = NewHandler();
  ASSERT_EQ(handler->LoadCmdDef(nullptr), 1);
  for (const char* prompt : {"R|R=F", "Pt|P=P2"}) {
    ASSERT_EQ(handler->ApplyPromptDef(prompt, nullptr), 1);
    const bool point = prompt[0] == 'P';
    for (const TCase& c : cases) {
      const std::string line = c.line + (point ? ",5" : "");
      SCOPED_TRACE(std::string(prompt) + " <- '" + line.substr(0, 40) + "...'");
      TCmdHandlerParsedAnswer answer;
      ASSERT_EQ(handler->ParseAnswer(line.c_str(), &answer), c.refusal == 0 ? 1 : 0);
      if (c.refusal == 0) {
        EXPECT_EQ(point ? answer.value.asPoint2D.x : answer.value.asReal, std::strtod(c.line.c_str(), nullptr));
        continue;
      }
      rig.target->Clear();
      EXPECT_EQ(handler->SayRefusal(1001), 1);
      const std::string said = "PrintStdMsg(" + std::to_string(c.refusal) + "|" + ShownText(c.line) + ")";
      EXPECT_EQ(rig.target->Calls(), (TCallLog{"PrintLine(Hello from the list)", said}));
    }
  }
}

TEST_F(HandlerTest, TextAnswersKeep255Bytes) {
  Handler handler = NewHandler();
  ASSERT_EQ(handler->ApplyPromptDef("T|T=S", nullptr), 1);
  TCmdHandlerParsedAnswer answer;
  ASSERT_EQ(handler->ParseAnswer(std::string(300, 'a').c_str(), &answer), 1);
  EXPECT_EQ(std::string(answer.value.text), std::string(255, 'a'));
  // A character that would straddle the cut is left out whole.
  ASSERT_EQ(handler->ParseAnswer((std::string(254, 'a') + "\xC3\xA8").c_str(), &answer), 1);
  EXPECT_EQ(std::string(answer.value.text), std::string(254, 'a'));
}

TEST_F(HandlerTest, BadDefinitionsShowTheirBoxesAndGoOn) {
  Handler handler = NewHandler();
  TMessageBoxRecorder boxes;
  TCmdHandlerParsedAnswer answer;
  EXPECT_EQ(handler->ParseAnswer("x", &answer), 0);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"ICmdHandler::ParseAnswer(): no active prompt!"});

  ASSERT_EQ(handler->ApplyPromptDef("Two defaults|!A=I|!B=S|!C=C[x]", nullptr), 1);
  EXPECT_EQ(boxes.Texts().size(), 3u);
  EXPECT_EQ(boxes.Texts()[1], "ICmdHandler::ApplyPromptDef(): multiple default-answer definitions found!");
  EXPECT_EQ(boxes.Texts()[2], boxes.Texts()[1]);
  ASSERT_EQ(handler->ParseAnswer("x", &answer), 1);
  EXPECT_EQ(answer.key, 'C'); // the last default is tried first

  ASSERT_EQ(handler->ApplyPromptDef("Bad|AI|B=S", nullptr), 1);
  ASSERT_EQ(handler->ParseAnswer("x", &answer), 1);
  EXPECT_EQ(answer.key, 'B');
  EXPECT_EQ(boxes.Texts().back(), "ICmdHandler::TryAnswerMatch(): answer def. bad formatted!");

  const std::string longType = "Long|L=C[" + std::string(100, 'w') + "]";
  ASSERT_EQ(handler->ApplyPromptDef(longType.c_str(), nullptr), 1);
  const size_t before = boxes.Texts().size();
  EXPECT_EQ(handler->ParseAnswer(std::string(100, 'w').c_str(), &answer), 0);
  EXPECT_EQ(boxes.Texts().size(), before + 1);

  EXPECT_EQ(handler->ApplyPromptDef("", nullptr), 0);
  EXPECT_EQ(handler->ParseAnswer("x", &answer), 0);
  EXPECT_EQ(boxes.Texts().back(), "ICmdHandler::ParseAnswer(): no active prompt!");
}

// Without memory for the prompt no prompt is active, and nothing escapes as an exception.
TEST_F(HandlerTest, OutOfMemoryLeavesNoPromptActive) {
  TCmdCtxRegEntry entry{};
  Handler handler(new TScriptedCmdHandler(&entry, nullptr, script)); // no target: nothing but the prompt allocates
  const std::string definition = "A prompt text long enough to live on the heap|!P=P2|X=C[Exit]|N=I";
  Fundal::Testing::ForEveryNewFailure([&] { return handler->ApplyPromptDef(definition.c_str(), nullptr); },
                                      [&](int32_t answer, uint32_t failing) {
                                        EXPECT_EQ(answer, failing != 0 ? Fundal::kOutOfMemory : 1);
                                        TMessageBoxRecorder boxes;
                                        TCmdHandlerParsedAnswer parsed;
                                        EXPECT_EQ(handler->ParseAnswer("1,2", &parsed), failing != 0 ? 0 : 1);
                                        EXPECT_EQ(boxes.Texts().size(), failing != 0 ? 1u : 0u);
                                      });
}

TEST_F(HandlerTest, SplitAnswerDefNeedsAKeyAndAnEqualsSign) {
  Handler handler = NewHandler();
  struct Case {
    const char* def;
    int32_t ok;
    char key;
    const char* type;
  };
  const Case cases[] = {{"p=p2", 1, 'p', "P2"}, {"X=C[Exit]", 1, 'X', "C[EXIT]"}, {"E=", 1, 'E', ""},
                        {"E", 0, 0, ""},        {"EE=I", 0, 0, ""},              {"", 0, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def);
    char key = 0;
    char type[kAnswerTypeSize] = "";
    EXPECT_EQ(handler->SplitAnswerDef(c.def, &key, type), c.ok);
    EXPECT_EQ(key, c.key);
    EXPECT_STREQ(type, c.type);
  }
}

// -- Prompts ---------------------------------------------------------------------------

TEST_F(HandlerTest, PromptDefaultsGoToTheirTargetOperations) {
  Handler handler = NewHandler();
  TMessageBoxRecorder boxes;
  const auto shown = [&](const char* def, const TApplyPromptDefExtra* extra) {
    rig.target->Clear();
    EXPECT_EQ(handler->ApplyPromptDef(def, extra), 1);
    return rig.target->Calls();
  };
  TApplyPromptDefExtra extra{};
  EXPECT_EQ(shown("Point:|P=P2", nullptr), TCallLog{"ShowPrompt(Point:)"});
  extra.kind = kPromptNoDefault;
  EXPECT_EQ(shown("Point:", &extra), TCallLog{"ShowPrompt(Point:)"});
  extra.kind = kPromptDefaultInt;
  extra.value.asInt = -5;
  EXPECT_EQ(shown("PN <%s>:|N=I", &extra), TCallLog{"ShowPromptDefInt(PN <%s>:|-5)"});
  extra.kind = kPromptDefaultFloat;
  extra.value.asReal = 2.5;
  EXPECT_EQ(shown("Z <%s>:", &extra), TCallLog{"ShowPromptDefFloat(Z <%s>:|2.5)"});
  extra.kind = kPromptDefaultAngle;
  EXPECT_EQ(shown("Angle <%s>:", &extra), TCallLog{"ShowPromptDefAngle(Angle <%s>:|2.5)"});
  extra.kind = kPromptDefault2D;
  extra.value.asPoint2D = {1, 2};
  EXPECT_EQ(shown("Base <%s>:", &extra), TCallLog{"ShowPromptDefPt2D(Base <%s>:|1,2)"});
  extra.kind = kPromptDefault3D;
  extra.value.asPoint3D = {1, 2, 3};
  EXPECT_EQ(shown("Base <%s>:", &extra), TCallLog{"ShowPromptDefPt3D(Base <%s>:|1,2,3)"});
  extra.kind = 9;
  EXPECT_EQ(shown("Odd <%s>:", &extra), TCallLog{"ShowPrompt(Odd <%s>:)"});
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"ICmdHandler::ApplyPromptDef(): unknown extra-data!"});
}

// A text default is filled in by the handler itself: hostile prompt texts show as written.
TEST_F(HandlerTest, TextDefaultsNeverReadThePromptAsAFormat) {
  Handler handler = NewHandler();
  TApplyPromptDefExtra extra{};
  extra.kind = kPromptDefaultText;
  std::strcpy(extra.value.text, "positive");
  struct Case {
    const char* prompt;
    const char* shown;
  };
  const Case cases[] = {{"Solid type <%s>:|P=C[P]", "Solid type <positive>:"},
                        {"%n%s%d", "%npositive%d"},
                        {"%s or %s?", "positive or %s?"},
                        {"no placeholder", "no placeholder"},
                        {"100%% <%s>", "100% <positive>"}};
  for (const Case& c : cases) {
    rig.target->Clear();
    ASSERT_EQ(handler->ApplyPromptDef(c.prompt, &extra), 1);
    EXPECT_EQ(rig.target->Calls(), TCallLog{"ShowPrompt(" + std::string(c.shown) + ")"}) << c.prompt;
  }
  // Without memory for the filled text the bare prompt text shows.
  rig.target->Clear();
  Fundal::FailNthAllocation(1);
  ASSERT_EQ(handler->ApplyPromptDef("Solid type <%s>:", &extra), 1);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(rig.target->Calls(), TCallLog{"ShowPrompt(Solid type <%s>:)"});
}

// -- Protocol ---------------------------------------------------------------------------

TEST_F(HandlerTest, ProtocolOfANewAndAStartedHandler) {
  Handler handler = NewHandler();
  EXPECT_EQ(handler->IsTerminated(), kOk);
  EXPECT_EQ(handler->Resume(), kFailed);
  EXPECT_EQ(handler->Abort(), kOk);
  EXPECT_EQ(handler->Terminate(), kOk);
  EXPECT_TRUE(log.empty()); // neither the handler's hooks nor the processor were reached
  EXPECT_EQ(handler->Start(nullptr), kInvalidArg);
  EXPECT_EQ(handler->HandleUserInput(nullptr), kInvalidArg);
  TCmdCtxRegEntry entry{};
  EXPECT_EQ(handler->GetCmdEntry(&entry), kOk);
  EXPECT_STREQ(entry.name1, "_cmd");
  EXPECT_EQ(handler->GetCmdEntry(nullptr), kInvalidArg);

  uint32_t state = 99;
  EXPECT_EQ(handler->Start(&state), kOk);
  EXPECT_EQ(state, kCmdRunning);
  EXPECT_EQ(handler->IsTerminated(), kNo);
  EXPECT_EQ(handler->Resume(), kOk);
  EXPECT_EQ(log, (TCallLog{"_cmd:Start", "_cmd:Step"}));

  script.startState = kCmdRefused;
  Handler refusing = NewHandler();
  EXPECT_EQ(refusing->Start(&state), kOk);
  EXPECT_EQ(state, kCmdRefused);
  EXPECT_EQ(refusing->IsTerminated(), kOk);

  TCmdCtxRegEntry bare{};
  Fundal::TOwnedPtr<ICmdHandlerImp> base(new ICmdHandlerImp(&bare, rig.processor));
  EXPECT_EQ(base->Start(&state), kOk);
  EXPECT_EQ(state, kCmdFailed);
  EXPECT_EQ(base->HandleUserInput("x"), kNotImplemented);
  // The handler under test ends while the processor does not run it: it reports and is left alone.
  TMessageBoxRecorder boxes;
  handler->Terminate();
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST_F(HandlerTest, OkToRunOtherTransparentlyRefusesTheActiveContext) {
  Handler handler = NewHandler();
  OrdonnaTesting::TRecordingCmdContext* window = rig.AddWindow();
  EXPECT_EQ(handler->OkToRunOtherTransparently(window, nullptr), kOk); // no active context yet
  window->Activate();
  EXPECT_EQ(handler->OkToRunOtherTransparently(window, nullptr), kNo);
  EXPECT_EQ(handler->OkToRunOtherTransparently(rig.root, nullptr), kOk);
}

// -- Message list and settings ----------------------------------------------------------

TEST_F(HandlerTest, LoadCmdDefAsksTheContextForTheList) {
  Handler handler = NewHandler();
  EXPECT_EQ(handler->SayMsg(1001), 0); // nothing loaded
  EXPECT_EQ(handler->LoadCmdDef(nullptr), 1);
  EXPECT_EQ(handler->SayMsg(1001), 1);
  EXPECT_EQ(handler->SayMsg(4), 0); // no such message: nothing printed
  EXPECT_EQ(handler->Say("said"), 1);
  EXPECT_EQ(rig.target->Lines(), (std::vector<std::string>{"Hello from the list", "said"}));
  EXPECT_EQ(handler->LoadCmdDef("ABSENT.TST"), 0);
  EXPECT_EQ(handler->SayMsg(1001), 0); // the earlier list is gone
  EXPECT_EQ(handler->LoadCmdDef("../data/LIST.TST"), 0);
  EXPECT_EQ(handler->LoadCmdDef(std::string(300, 'x').c_str()), 0);
  EXPECT_EQ(handler->LoadCmdDef("LIST.TST"), 1);
  EXPECT_EQ(rig.root->Queries(), (TCallLog{"*LIST.TST", "*ABSENT.TST", "*../data/LIST.TST", "*LIST.TST"}));
}

TEST_F(HandlerTest, SettingValuesAreReadAndReplacedInTheNamedSet) {
  auto* settings = new Contara::ITaggedValSetImp();
  settings->AddFloatValue(1, 2.5);
  settings->AddSIntValue(4, -1);
  rig.root->AddService("DocumentSettings", settings);
  Fundal::StdClassFree(settings); // the root holds it now
  auto* notASet = new Parlex::IMessageLoaderImp();
  rig.root->AddService("Other", notASet);
  Fundal::StdClassFree(notASet);

  Handler handler = NewHandler();
  Contara::TaggedValSetValue value;
  std::memset(&value, 0x5A, sizeof value);
  ASSERT_EQ(handler->GetSettingValue("DocumentSettings", 1, &value), kOk);
  EXPECT_EQ(value.size, sizeof(Contara::TaggedValSetValue));
  EXPECT_EQ(value.type, Contara::kTaggedValFloat);
  EXPECT_EQ(value.data.asFloat, 2.5);
  ASSERT_EQ(handler->GetSettingValue("DocumentSettings", 4, &value), kOk);
  EXPECT_EQ(value.data.asSInt, -1);
  EXPECT_EQ(handler->GetSettingValue("DocumentSettings", 9, &value), kNo);
  EXPECT_EQ(handler->GetSettingValue("Missing", 1, &value), kNotImplemented);
  EXPECT_EQ(handler->GetSettingValue("Other", 1, &value), kFailed);

  Contara::TaggedValSetValue replacement{};
  replacement.size = sizeof replacement;
  replacement.tag = 1;
  replacement.type = Contara::kTaggedValFloat;
  replacement.count = 1;
  replacement.data.asFloat = 7.5;
  EXPECT_EQ(handler->RepSettingValue("DocumentSettings", &replacement), kOk);
  ASSERT_EQ(handler->GetSettingValue("DocumentSettings", 1, &value), kOk);
  EXPECT_EQ(value.data.asFloat, 7.5);
  replacement.tag = 9;
  EXPECT_EQ(handler->RepSettingValue("DocumentSettings", &replacement), kNo);
  EXPECT_EQ(handler->RepSettingValue("DocumentSettings", nullptr), kInvalidArg);
  EXPECT_EQ(settings->GetRefCount(), 0u); // held by the root alone: every lookup gave its reference back
}

// Every answer type against the lines that once slipped through or were refused without a word: a
// number with text after it, an exponent, reals below and above the range, the empty line and a word.
// Each answer reads the whole line; a refused line is told why: a number's fault, what follows the
// number the prompt reads (the answer reading the most of the line), or what the prompt takes.
TEST_F(HandlerTest, EveryAnswerTypeReadsTheWholeLineAndARefusedLineIsToldWhy) {
  struct TCase {
    const char* prompt;
    std::string line;
    int32_t kind; // -1: no answer takes the line
    std::string said; // the target's call after the refusal message; empty: none
  };
  const std::string tiny = "0." + std::string(399, '0') + "1"; // 1e-400: only 0 holds it
  const std::string tinyShown = "0." + std::string(30, '0') + "...";
  const char* const kRotate = "Rot|!P=P3|A=A|I=C[Undo]|I=C[I]";
  std::vector<TCase> cases = {
      {"E|E=", "", kAnswerEmpty, ""},
      {"E|E=", "x", -1, "PrintStdMsg(13|)"},
      {"E|E=", "45 junk", -1, "PrintStdMsg(13|)"},
      {"EW|E=|Y=C[Yes]", "no", -1, "PrintStdMsg(13||C[Yes])"},
      {"W|Y=C[Yes]", "yes", kAnswerWord, ""},
      {"W|Y=C[Yes]", "yes no", -1, "PrintStdMsg(13|C[Yes])"},
      {"W|Y=C[Yes]", "", -1, "PrintStdMsg(14|C[Yes])"},
      {"W|Y=C[Yes]", "1e400", -1, "PrintStdMsg(13|C[Yes])"}, // no number is asked for
      {"T|T=S", "45 junk", kAnswerText, ""},
      {"T|T=S", "", kAnswerText, ""},
      {"N|N=I", "42 ", kAnswerInt, ""},
      {"N|N=I", "42junk", -1, "PrintStdMsg(12|junk)"},
      {"N|N=I", "12.5", -1, "PrintStdMsg(12|.5)"},
      {"R|R=F", "2.5", kAnswerReal, ""},
      {"R|R=F", "1e-400", -1, "PrintStdMsg(11|1e-400)"},
      {"R|R=F", "-" + tiny, -1, "PrintStdMsg(11|-" + tinyShown.substr(0, 31) + "...)"},
      {"R|R=F", "inf", -1, "PrintStdMsg(8|inf)"},
      {"D|D=F[m]", "2.5m", kAnswerRealAndWord, ""},
      {"D|D=F[m]", "2.5", kAnswerReal, ""},
      {"D|D=F[m]", "2.5m junk", -1, "PrintStdMsg(12|junk)"},
      {"D|D=F[m]", "2.5 m", -1, "PrintStdMsg(12|m)"},
      {"A|A=A", "-45.5", kAnswerAngle, ""},
      {"A|A=A", "1000000000000001", -1, "PrintStdMsg(9|1000000000000001)"},
      {"P|P=P2", "1,2", kAnswerPoint2D, ""},
      {"P|P=P2", "1,2,3", -1, "PrintStdMsg(12|,3)"},
      {"P|P=P2", "1", -1, "PrintStdMsg(13|P2)"},
      {"P|P=P3", "1,2,3", kAnswerPoint3D, ""},
      {"P|P=P3", "1,2,3,4", -1, "PrintStdMsg(12|,4)"},
      {"P|P=P3", "1,2,", -1, "PrintStdMsg(12|,)"},
      {kRotate, "10,20", kAnswerPoint3D, ""},
      {kRotate, "45", kAnswerAngle, ""},
      {kRotate, "undo", kAnswerWord, ""},
      {kRotate, "45 junk", -1, "PrintStdMsg(12|junk)"},
      {kRotate, "10,20 junk", -1, "PrintStdMsg(12|junk)"}, // the point reads more than the angle
      {kRotate, "1e2", -1, "PrintStdMsg(10|1e2)"},
      {kRotate, tiny, -1, "PrintStdMsg(11|" + tinyShown + ")"},
      {kRotate, "", -1, "PrintStdMsg(14|P3|A|C[Undo]|C[I])"},
      {kRotate, "_line", -1, "PrintStdMsg(13|P3|A|C[Undo]|C[I])"},
      // Decimal commas are named as the dialogs name them: the line to type where an answer takes it
      // with points, else the text after the number where only a real is taken.
      {"R|R=F", "1,5", -1, "PrintStdMsg(15|1.5)"},
      {"A|A=A", "-45,25", -1, "PrintStdMsg(15|-45.25)"},
      {"R|R=F", "12,5 m", -1, "PrintStdMsg(16|,5 m)"},
      {"R|R=F", "1,5,7", -1, "PrintStdMsg(16|,5,7)"},
      {"N|N=I", "1,5", -1, "PrintStdMsg(12|,5)"}, // whole numbers have no decimal mark to name
      {"P|P=P3", "244,41 384,86", -1, "PrintStdMsg(15|244.41,384.86)"},
      {"P|P=P2", "244,41 384,86", -1, "PrintStdMsg(15|244.41,384.86)"},
      {"P|P=P2", "244,41 384", -1, "PrintStdMsg(15|244.41,384)"},
      {"P|P=P3", "1,5 2,5 3,5", -1, "PrintStdMsg(15|1.5,2.5,3.5)"},
      {"P|P=P2", "1,5 2,5 3,5", -1, "PrintStdMsg(12|2,5 3,5)"}, // no answer takes three coordinates
      {kRotate, "1,5", kAnswerPoint3D, ""},                      // a point where points are taken
      // A no-break space (U+00A0, pasted from a spreadsheet) is a blank around and between numbers.
      {"R|R=F", "12.5\u00A0", kAnswerReal, ""},
      {"R|R=F", "\u00A0\u00A012.5\t\u00A0", kAnswerReal, ""},
      {"P|P=P3", "1\u00A0,\u00A02\u00A0,3\u00A0", kAnswerPoint3D, ""},
      {"R|R=F", "12.5\u00A0junk", -1, "PrintStdMsg(12|junk)"},
      {"R|R=F", "1\u00A0000", -1, "PrintStdMsg(12|000)"},
      {"R|R=F", "\u00A0inf", -1, "PrintStdMsg(8|inf)"},
      {"Z|Q=Z", "", -1, "PrintStdMsg(14|Z)"}, // a type that takes nothing: the target says no more
      {"no answers", "x", -1, ""},
  };
  // Every type that takes numbers, against the same lines: its numbers (the point's others 0) with text
  // after them, with an exponent, above the range and below it; the empty line; a command's name.
  struct TNumberType {
    const char* prompt;
    const char* type;
    std::string others; // after the first number
  };
  const TNumberType numberTypes[] = {
      {"N|N=I", "I", ""}, {"R|R=F", "F", ""}, {"D|D=F[m]", "F[m]", ""}, {"A|A=A", "A", ""},
      {"P|P=P2", "P2", ",0"}, {"P|P=P3", "P3", ",0,0"}};
  for (const TNumberType& t : numberTypes) {
    const std::string type = t.type;
    cases.push_back({t.prompt, "45" + t.others + " junk", -1, "PrintStdMsg(12|junk)"});
    cases.push_back({t.prompt, "1e2" + t.others, -1, "PrintStdMsg(10|1e2)"});
    cases.push_back({t.prompt, "1e400" + t.others, -1, "PrintStdMsg(9|1e400)"});
    cases.push_back({t.prompt, tiny + t.others, -1, "PrintStdMsg(11|" + tinyShown + ")"});
    cases.push_back({t.prompt, "", -1, "PrintStdMsg(14|" + type + ")"});
    cases.push_back({t.prompt, "_line", -1, "PrintStdMsg(13|" + type + ")"});
  }
  Handler handler = NewHandler();
  ASSERT_EQ(handler->LoadCmdDef(nullptr), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.prompt) + " <- '" + c.line.substr(0, 40) + "'");
    ASSERT_EQ(handler->ApplyPromptDef(c.prompt, nullptr), 1);
    TCmdHandlerParsedAnswer answer;
    EXPECT_EQ(handler->ParseAnswer(c.line.c_str(), &answer), c.kind >= 0 ? 1 : 0);
    EXPECT_EQ(answer.kind, c.kind >= 0 ? c.kind : 0);
    rig.target->Clear();
    handler->SayRefusal(1001);
    TCallLog said{"PrintLine(Hello from the list)"};
    if (!c.said.empty()) said.push_back(c.said);
    EXPECT_EQ(rig.target->Calls(), said);
  }
}

TEST(ExpectedAnswers, EachAnswerOnceInItsOrderWordsAsWritten) {
  const std::vector<TExpectedAnswer> expected = ExpectedAnswers("p3|A|C[Undo]|c[I]|P3|C[Undo]|F[m]|f|I|S||P2|Z");
  const std::vector<TExpectedAnswer> want = {
      {kAnswerPoint3D, ""}, {kAnswerAngle, ""}, {kAnswerWord, "Undo"}, {kAnswerWord, "I"},
      {kAnswerRealAndWord, "m"}, {kAnswerReal, ""}, {kAnswerInt, ""}, {kAnswerText, ""},
      {kAnswerEmpty, ""}, {kAnswerPoint2D, ""}};
  EXPECT_EQ(expected, want);
  EXPECT_EQ(ExpectedAnswers(""), (std::vector<TExpectedAnswer>{{kAnswerEmpty, ""}}));
  EXPECT_TRUE(ExpectedAnswers("Z").empty());
}

TEST(ShownText, CutsAfter32BytesAtACharacterBoundary) {
  EXPECT_EQ(ShownText(std::string(32, 'a')), std::string(32, 'a'));
  EXPECT_EQ(ShownText(std::string(33, 'a')), std::string(32, 'a') + "...");
  // "è" takes two bytes: at bytes 32 and 33 it is left out whole.
  EXPECT_EQ(ShownText(std::string(31, 'a') + "\xC3\xA8" + "b"), std::string(31, 'a') + "...");
}

} // namespace
} // namespace Ordonna
