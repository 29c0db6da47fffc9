/*
 * Defines the prompt tables of the drawing commands and the answers that need more than the shared
 * pattern. A table ties the phases of a drawing tool to steps with their messages, accepted keys
 * and rules for points. TPatternCmdHandler works from it, and the HandleAnswer overrides here pick
 * out their own keys and pass the rest on to it. Typed sizes, radii and angles are turned into a
 * point reckoned from the tool's first point and sent on as a click, so the tool draws them as if
 * they had been pointed at.
 */
#include "Handrex/DrawingCmdHandlers.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdProcessor.h"
#include "Penvale/ICADToolTextImp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace Handrex {

using Fundal::T_POINT3D;
using Ordonna::TCmdHandlerParsedAnswer;

namespace {

// Commands that an answer hands over to: the two circle commands switch to one another, and the
// spline passes on its closing.
enum : uint32_t {
  kAppCircle2P = 579,
  kAppCircle3P = 580,
  kAppCloseFigure = 668,
};

// Least width and height of a typed rectangle, compared without the sign.
constexpr double kLeastRectSide = 1e-5;
// Distance from the first point to the one clicked for a typed direction.
constexpr double kXLineReach = 20.0;

// Steps of the two-point tools: the first point, then the second.
constexpr TCmdStep kTwoPointSteps[] = {{}, {1000, 1001, 1004, "LPR"}, {1002, 1003, 1004, "ILPR"}};
// Steps are counted from 1, so entry 0 of these tables stays empty. The letters that the handlers
// below test for, such as C or N, stand in the string of the step that takes them.
constexpr TCmdStep kSquareSteps[] = {{}, {1000, 1001, 1006, "LPR"}, {1002, 1003, 1006, "ILPR"}};
constexpr TCmdStep kPointSteps[] = {{}, {1000, 1001, 1002, "LPR"}};
constexpr TCmdStep kArc3PSteps[] = {
    {}, {1000, 1001, 1006, "LPR"}, {1002, 1003, 1006, "ILPR"}, {1004, 1005, 1006, "ILPR"}};
constexpr TCmdStep kCircle3PSteps[] = {
    {}, {1000, 1001, 1006, "CLPR"}, {1002, 1003, 1006, "ILPR"}, {1004, 1005, 1006, "ILPR"}};
// N, the radius, is listed at the second step alone, because it is measured from the centre, which
// is the first point.
constexpr TCmdStep kCircle2PSteps[] = {{}, {1000, 1001, 1004, "CLPR"}, {1002, 1003, 1004, "ILNPR"}};
// C and F come with the second step, once there is a first point.
constexpr TCmdStep kOpenFigureSteps[] = {{}, {1000, 1001, 1004, "LPR"}, {1002, 1003, 1004, "CFILPR"}};
constexpr TCmdStep kPgonSteps[] = {{}, {1000, 1001, 1004, "LPR"}, {1002, 1003, 1004, "CILPR"}};
// No phase in kPhases12 leads to step 3. kRectTable names it as the entered step, and ICHRect
// reads its point as a width and height, not as a position.
constexpr TCmdStep kRectSteps[] = {{},
                                   {1000, 1001, 1006, "LPR"},
                                   {1002, 1003, 1006, "DILPR"},
                                   {1004, 1005, 1006, "ILPR", TPointUse::kDimensions}};
// Steps of the text: its words first (step 3, with the tool's text as the default), then the anchor and
// the direction point.
constexpr TCmdStep kTextSteps[] = {
    {}, {1000, 1001, 1004, "LPR"}, {1002, 1003, 1004, "ILPR"}, {1005, 1005, 1004, "TX"}};
// H, V and A give a direction from the first point, so they wait for the second step.
constexpr TCmdStep kXLine2Steps[] = {{}, {2000, 2001, 2004, "LPR"}, {2002, 2003, 2004, "AHILPRV"}};
constexpr TCmdStep kXLineSteps[] = {{}, {1000, 1000, 1002, "P"}, {1001, 1001, 1002, "AHIPV"}};

// Said when the polyline cannot be finished: 1005 for leaving it open, 1006 for closing it.
constexpr uint32_t kPlineLines[] = {1005, 1006};
constexpr uint32_t kFinishLines[] = {1005};
// Circle by centre and radius: a typed radius the circle cannot take, named; and one whose circle
// cannot be told from its centre, within a thousandth of a pixel at the centre's coordinates.
constexpr uint32_t kRadiusRefused = 1006;
constexpr uint32_t kRadiusUntold = 23150;
constexpr uint32_t kCircle2PFilled[] = {kRadiusRefused, kRadiusUntold};

// The index is the tool's phase and the value its step; -1 marks a phase without one.
constexpr std::array<int8_t, 4> kPhases1 = {1, -1, -1, -1};
constexpr std::array<int8_t, 4> kPhases12 = {1, 2, -1, -1};
constexpr std::array<int8_t, 4> kPhases123 = {1, 2, 3, -1};
// The first phase starts at step 3, the words. Step 1 appears in no phase, so
// ICHText::HandleAnswer sets it by hand once the words are taken.
constexpr std::array<int8_t, 4> kPhasesText = {3, 2, -1, -1};

// A figure of no size is refused at its second point: a line, a circle, a vertex of a polyline. Points are
// judged by the precision they were given in, whatever the image's pixels: a 1 cm line typed in metres on
// 2 cm pixels is a line.
constexpr std::array<TPointRule, 4> kApartAt1 = {TPointRule::kAny, TPointRule::kApart};
// Stricter than for a line: two points at the same height are apart, yet they would give a
// rectangle no height.
constexpr std::array<TPointRule, 4> kSidesApartAt1 = {TPointRule::kAny, TPointRule::kSidesApart};

constexpr uint32_t kTextStep = 3;
constexpr uint32_t kTextNeedsWords = 1007;
constexpr uint32_t kTextTooLong = 1008;
constexpr uint32_t kTextLines[] = {kTextNeedsWords};
constexpr uint32_t kTextFilledLines[] = {kTextTooLong};

}  // namespace

// A const at namespace scope is private to its source file by default; extern makes the tables
// visible to the linker.
extern const TCmdPatternTable kPointTable{.stepOfPhase = kPhases1, .steps = kPointSteps};
extern const TCmdPatternTable kLineTable{
    .stepOfPhase = kPhases12, .steps = kTwoPointSteps, .pointRules = kApartAt1, .refusedPointId = 1005};
extern const TCmdPatternTable kPlineTable{.stepOfPhase = kPhases12,
                                          .steps = kOpenFigureSteps,
                                          .pointRules = kApartAt1,
                                          .refusedPointId = 1007,
                                          .lines = kPlineLines};
extern const TCmdPatternTable kPgonTable{.stepOfPhase = kPhases12,
                                         .steps = kPgonSteps,
                                         .pointRules = kApartAt1,
                                         .refusedPointId = 1006,
                                         .lines = kFinishLines};
extern const TCmdPatternTable kRectTable{.stepOfPhase = kPhases12,
                                         .steps = kRectSteps,
                                         .pointRules = kSidesApartAt1,
                                         .refusedPointId = 1007,
                                         .enteredStep = 3};
extern const TCmdPatternTable kSquareTable{
    .stepOfPhase = kPhases12, .steps = kSquareSteps, .pointRules = kSidesApartAt1, .refusedPointId = 1007};
extern const TCmdPatternTable kSplineTable{.stepOfPhase = kPhases12,
                                           .steps = kOpenFigureSteps,
                                           .pointRules = kApartAt1,
                                           .refusedPointId = 1006,
                                           .lines = kFinishLines};
// Shares the line's steps but has no point rules, so the table does not refuse a second point on
// top of the first.
extern const TCmdPatternTable kFreeHandTable{.stepOfPhase = kPhases12, .steps = kTwoPointSteps};
extern const TCmdPatternTable kCircle2PTable{.stepOfPhase = kPhases12,
                                             .steps = kCircle2PSteps,
                                             .realKeys = "N",
                                             .pointRules = kApartAt1,
                                             .refusedPointId = 1005,
                                             .valueIsDistance = true,
                                             .filledLines = kCircle2PFilled};
extern const TCmdPatternTable kCircle3PTable{
    .stepOfPhase = kPhases123,
    .steps = kCircle3PSteps,
    .pointRules = {TPointRule::kAny, TPointRule::kApart, TPointRule::kApart},
    .refusedPointId = 1007};
// The third point must lie off the line through the other two, since no circle passes through
// three points in a row.
extern const TCmdPatternTable kArc3PTable{
    .stepOfPhase = kPhases123,
    .steps = kArc3PSteps,
    .pointRules = {TPointRule::kAny, TPointRule::kApart, TPointRule::kOffTheLine},
    .refusedPointId = 1007};
// The words step is also the default step, for which ICHText::PromptDefault offers the text the
// tool already has.
extern const TCmdPatternTable kTextTable{.stepOfPhase = kPhasesText,
                                         .steps = kTextSteps,
                                         .textKeys = "T",
                                         .defaultStep = kTextStep,
                                         .defaultlessId = 1006,
                                         .lines = kTextLines,
                                         .filledLines = kTextFilledLines};
extern const TCmdPatternTable kXLine2Table{.stepOfPhase = kPhases12,
                                           .steps = kXLine2Steps,
                                           .realKeys = "A",
                                           .refusalId = 2005,
                                           .pointRules = kApartAt1,
                                           .refusedPointId = 2006};
extern const TCmdPatternTable kXLineTable{.stepOfPhase = kPhases12,
                                          .steps = kXLineSteps,
                                          .realKeys = "A",
                                          .coords = TCoordUse::kImage,
                                          .pointRules = kApartAt1,
                                          .refusedPointId = 1003};

// C finishes the figure closed and F leaves it open, told apart by the argument of SendFinish.
// Each has its own message for a refusal.
void ICHPline::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key == 'C') return SayIfRefused(SendFinish(1), 1006);
  if (answer.key == 'F') return SayIfRefused(SendFinish(0), 1005);
  TPatternCmdHandler::HandleAnswer(answer);
}

void ICHPgon::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key == 'C') return SayIfRefused(SendFinish(1), 1005);
  TPatternCmdHandler::HandleAnswer(answer);
}

void ICHSpline::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  // The spline is finished by sending its tool a space key, unlike the polyline and polygon, which
  // use SendFinish. Closing goes out as an application command instead.
  if (answer.key == 'F') return SayIfRefused(SendKey(Gestra::kToolKeySpace), 1005);
  if (answer.key == 'C') return DispatchUpAndPrompt(kAppCloseFigure);
  TPatternCmdHandler::HandleAnswer(answer);
}

void ICHRect::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  const TCmdStep* step = CurrentStep();
  // A point has its special meaning at the dimensions step alone. At the other steps, or with no
  // current step, it is an ordinary position for the base class.
  if (answer.key != 'P' || step == nullptr || step->pointUse != TPointUse::kDimensions) {
    return TPatternCmdHandler::HandleAnswer(answer);
  }
  const T_POINT3D size = AnswerPoint(answer);
  // Signs are allowed, so the size is compared by magnitude. A negative width or height puts the
  // opposite corner on the other side: corner (10, 20) with size (-4, 3) clicks (6, 23).
  if (std::fabs(size.x) < kLeastRectSide || std::fabs(size.y) < kLeastRectSide) {
    SayMsg(step->errorId);
    // Returns without a click, so the tool keeps its first corner.
    return;
  }
  const T_POINT3D corner = ToolPoint(0);
  Click({corner.x + size.x, corner.y + size.y, corner.z});
}

void ICHCircle2P::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key == 'C') {
    // Switches to the three-point circle. Without a command processor the key does nothing, but it
    // still counts as handled.
    if (cmdProcessor_ != nullptr) cmdProcessor_->ExecAppCmd(kAppCircle3P, nullptr);
    return;
  }
  if (answer.key != 'N') return TPatternCmdHandler::HandleAnswer(answer);
  // A radius is a value: one not above 0 is refused as what was typed, and one whose rim lies within a
  // thousandth of a pixel of the centre at these coordinates (1e-9 m on millimetre pixels, 1e-12 m at a
  // national grid's) as too small to tell, never as a point.
  const double radius = answer.value.asReal;
  if (!TakesValue(radius, TValueRange::kAboveZero, kRadiusRefused)) return;
  const T_POINT3D centre = ToolPoint(0);
  // Clicks the point of the rim straight along x from the centre: centre (5, 5) and radius 2 give
  // (7, 5). At large coordinates a tiny radius can vanish in this addition, which is why the call
  // carries a message of its own.
  ClickValue({centre.x + radius, centre.y, centre.z}, kRadiusUntold);
}

void ICHCircle3P::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key != 'C') return TPatternCmdHandler::HandleAnswer(answer);
  // The counterpart of C in ICHCircle2P, so the key goes back and forth between the two commands.
  if (cmdProcessor_ != nullptr) cmdProcessor_->ExecAppCmd(kAppCircle2P, nullptr);
}

// -- Text ---------------------------------------------------------------------------------------

Penvale::ICADToolText* ICHText::TextTool() const {
  // Both callers check the result for null before using it.
  return Fundal::CastTo<Penvale::ICADToolText, Penvale::ICADToolTextImp>(tool_);
}

std::string ICHText::ToolText() const {
  Penvale::ICADToolText* text = TextTool();
  // Asks for the length first and then for the words, with one more character for the terminator.
  // No text tool, a failed call and an empty text all give an empty string.
  uint32_t length = 0;
  if (text == nullptr || text->GetText(nullptr, &length) != Fundal::kOk || length == 0) return {};
  std::vector<char> words(size_t{length} + 1, '\0');
  if (text->GetText(words.data(), nullptr) != Fundal::kOk) return {};
  return words.data();
}

bool ICHText::PromptDefault(Ordonna::TApplyPromptDefExtra& extra) {
  const std::string words = ToolText();
  // Without words there is no default to offer.
  if (words.empty()) return false;
  extra.kind = Ordonna::kPromptDefaultText;
  // The "%s" keeps percent signs in the words from being read as a format. Words longer than the
  // field are cut in the prompt, while accepting the default takes the full text from the tool.
  std::snprintf(extra.value.text, sizeof extra.value.text, "%s", words.c_str());
  return true;
}

int32_t ICHText::InternalHandleUserInput(const char* line) {
  // An answer field of this size holds one character less, plus the terminator. A line that would
  // not fit is caught before it is parsed, so it is refused whole and not cut short.
  if (step_ != kTextStep || line == nullptr || std::strlen(line) < Ordonna::kAnswerTextSize)
    return TPatternCmdHandler::InternalHandleUserInput(line);
  SayFilled(kTextTooLong, std::to_string(Ordonna::kAnswerTextSize - 1).c_str());
  // The step is unchanged, so this asks for the words again. The line counts as handled, hence
  // kOk.
  DoStep();
  return Fundal::kOk;
}

// Words of blanks only would make a text no one sees: they are refused like no words at all.
void ICHText::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key != 'T' && answer.key != 'X') return TPatternCmdHandler::HandleAnswer(answer);
  Penvale::ICADToolText* text = TextTool();
  // T brings newly typed words, X accepts those the tool already has.
  const std::string words = answer.key == 'T' ? answer.value.text : ToolText();
  // The order matters: the tool is checked for null before SetText, and blank words are turned
  // down before they can replace the old text. With X nothing is written, as the words came from
  // the tool.
  const bool taken = text != nullptr && words.find_first_not_of(" \t") != std::string::npos &&
                     (answer.key == 'X' || text->SetText(words.c_str()) == Fundal::kOk);
  // Moves on to the anchor point. When the words are refused step_ stays as it is, and DoStep
  // repeats the question.
  if (taken) step_ = 1;
  else SayMsg(kTextNeedsWords);
  DoStep();
}

void TXLineCmdHandler::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key != 'H' && answer.key != 'V' && answer.key != 'A')
    return TPatternCmdHandler::HandleAnswer(answer);
  const T_POINT3D from = ToolPoint(0);
  // From (2, 3), H clicks (22, 3) and V clicks (2, 23).
  if (answer.key == 'H') return ClickValue({from.x + kXLineReach, from.y, from.z});
  if (answer.key == 'V') return ClickValue({from.x, from.y + kXLineReach, from.z});
  if (const TCmdStep* step = CurrentStep(); !TakesValue(answer.value.asReal, TValueRange::kAny, step->errorId))
    return;
  // The angle is typed in degrees, counted from the x axis towards y: 0 points the same way as H
  // and 90 the same way as V.
  const double angleRad = answer.value.asReal * (std::numbers::pi / 180.0);
  ClickValue({from.x + kXLineReach * std::cos(angleRad), from.y + kXLineReach * std::sin(angleRad), 0.0});
}

}  // namespace Handrex
