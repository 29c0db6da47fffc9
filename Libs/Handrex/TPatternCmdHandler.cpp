#include "Handrex/TPatternCmdHandler.h"

#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManager.h"
#include "Ordonna/ICmdContext.h"
#include "Ordonna/ICmdProcessor.h"
#include "Parlex/IMessageLoader.h"
#include "Parlex/MessageText.h"
#include "Penvale/ICADTool.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <string>
#include <utility>

namespace Handrex {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT3D;

namespace {

using Gestra::ToolEventCoords;
using Fundal::T_POINT2D;

T_POINT2D LogicOf(const ToolEventCoords& c) { return c.logic; }
T_POINT2D RealOf(const ToolEventCoords& c) { return {c.real.x, c.real.y}; }

// Whether a line a P3 answer took gives the third coordinate.
bool GivesZ(std::string_view line) {
  Ordonna::TCmdHandlerParsedAnswer flat{};
  return !Ordonna::MatchAnswerType("P2", line, flat);
}

// Whether `point` leaves the figure without size under `rule`, against `before` (and, for a third point,
// the line through `first` and `before`), in the coordinates `of` takes: within their rounding, or
// within `click` where a point was clicked.
template <class Of>
bool WithoutSize(TPointRule rule, bool third, const ToolEventCoords& first, const ToolEventCoords& before,
                 const ToolEventCoords& point, Of of, double click) {
  const T_POINT2D a = of(first), b = of(before), p = of(point);
  const double magnitude = third ? Fundal::Magnitude({a, b, p}) : Fundal::Magnitude({b, p});
  const double tolerance = std::max(click, Fundal::RoundingAt(magnitude));
  switch (rule) {
    case TPointRule::kSidesApart:
      return std::fabs(p.x - b.x) <= tolerance || std::fabs(p.y - b.y) <= tolerance;
    case TPointRule::kOffTheLine:
      return third ? Fundal::OnOneLine(a, b, p, tolerance) : Fundal::Coincide(b, p, tolerance);
    default:
      return Fundal::Coincide(b, p, tolerance);
  }
}

// Whether the distance a value put between `from` and `to` (a radius from its centre) makes a figure
// that cannot be told from a point, measured as the window gave both points in each frame; the world
// length of a pixel there is the world distance's share of the image's, both of one vector.
bool DistanceIndistinct(const ToolEventCoords& from, const ToolEventCoords& to) {
  const T_POINT2D a = LogicOf(from), b = LogicOf(to), worldA = RealOf(from), worldB = RealOf(to);
  const double pixels = std::hypot(b.x - a.x, b.y - a.y);
  const double world = std::hypot(worldB.x - worldA.x, worldB.y - worldA.y);
  const double pixel = pixels > 0 ? world / pixels : 0.0;
  return Fundal::IndistinctDistance(pixels, world, pixel, Fundal::RoundingAt(Fundal::Magnitude({a, b})),
                                    Fundal::RoundingAt(Fundal::Magnitude({worldA, worldB})));
}

}  // namespace

TPatternCmdHandler::TPatternCmdHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                       Ordonna::ICmdProcessor* processor, const TCmdPatternTable& table)
    : ICADToolCmdHandler(entry, processor), table_(table) {}

// -- Steps and prompts ----------------------------------------------------------------------

int32_t TPatternCmdHandler::TakeToolPhase(const Gestra::ToolNotificationHdr* notification) {
  if (notification == nullptr || notification->size < kLeastNotificationSize) return kInvalidArg;
  int32_t phase = -1;
  if (tool_ != nullptr) tool_->GetPhase(&phase);
  if (phase >= 0 && phase < static_cast<int32_t>(table_.stepOfPhase.size()) &&
      table_.stepOfPhase[phase] >= 0) {
    step_ = static_cast<uint32_t>(table_.stepOfPhase[phase]);
  }
  return kOk;
}

int32_t TPatternCmdHandler::HandlePhaseChange(Gestra::ToolNotificationHdr* notification) {
  if (int32_t rc = TakeToolPhase(notification); rc != kOk) return rc;
  if (step_ != static_cast<uint32_t>(table_.stepOfPhase[0])) afterFigure_ = false;
  DoStep();
  return kOk;
}

int32_t TPatternCmdHandler::HandleActionDone(Gestra::ToolNotificationHdr* notification) {
  afterFigure_ = true;
  return ICADToolCmdHandler::HandleActionDone(notification);
}

int32_t TPatternCmdHandler::InternalStart() {
  afterFigure_ = false;
  return ICADToolCmdHandler::InternalStart();
}

const TCmdStep* TPatternCmdHandler::CurrentStep() const {
  return step_ < table_.steps.size() ? &table_.steps[step_] : nullptr;
}

bool TPatternCmdHandler::RealMode() const { return realCoords_ && table_.coords == TCoordUse::kRealOrLogic; }

int32_t TPatternCmdHandler::DoStep() {
  const TCmdStep* step = CurrentStep();
  if (step == nullptr || cmdDef_ == nullptr) return kOk;
  Ordonna::TApplyPromptDefExtra extra{};
  const bool defaultStep = table_.defaultStep != 0 && step_ == table_.defaultStep;
  const bool withDefault = defaultStep && PromptDefault(extra);
  uint32_t id = RealMode() ? step->realId : step->logicId;
  if (defaultStep && !withDefault && table_.defaultlessId != 0) id = table_.defaultlessId;
  char text[Ordonna::kCmdMsgSize];
  if (id == 0 || cmdDef_->GetMsg(id, text, sizeof text) != kOk) return kOk;
  ApplyPromptDef(text, withDefault ? &extra : nullptr);
  return kOk;
}

bool TPatternCmdHandler::PromptDefault(Ordonna::TApplyPromptDefExtra&) { return false; }

void TPatternCmdHandler::Reject() {
  if (const TCmdStep* step = CurrentStep(); step != nullptr && step->errorId != 0) SayRefusal(step->errorId);
  DoStep();
}

// -- Answers ------------------------------------------------------------------------------------

int32_t TPatternCmdHandler::InternalHandleUserInput(const char* line) {
  // A user who finished a figure and types a command means the command, not a word of the restarted
  // tool; Enter there, where the step takes no empty answer, means "no more figures". Where the step
  // asks for words, any word is the answer: a text may say "line".
  const bool afterFigure = line != nullptr && WaitsAfterFigure();
  if (afterFigure && line[0] != '\0' && !StepTakesText() && NamesCommand(line)) {
    EndAndRun(line);
    return kOk;
  }
  Ordonna::TCmdHandlerParsedAnswer answer{};
  const bool matched = ParseAnswer(line, &answer) == 1;
  // A value is named back as it was typed: "0.000000000001" read back as "1e-12" would be a form the
  // command line refuses.
  const bool real = matched && (answer.kind == Ordonna::kAnswerReal || answer.kind == Ordonna::kAnswerAngle);
  typedNumber_ = real ? Ordonna::ShownText(Ordonna::TrimTypedBlanks(line)) : std::string();
  if (afterFigure && !matched && line[0] == '\0') {
    EndAndRun(line);
    return kOk;
  }
  if (table_.ignoresLines) return kOk;
  if (matched && answer.key == 'P' && table_.zFromPoint && !GivesZ(line)) {
    // A point gives the Z only with its third coordinate: "1,5" here was a decimal comma, not the point
    // (1, 5) and a Z of 0.
    RefuseAsNoPoint(line);
    Reject();
    return kOk;
  }
  if (!matched) {
    Reject();
    return kOk;
  }
  const TCmdStep* step = CurrentStep();
  if (step != nullptr && step->keys.find(answer.key) != std::string_view::npos) HandleAnswer(answer);
  return kOk;
}

void TPatternCmdHandler::HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) {
  const bool inEnteredStep = table_.enteredStep != 0 && step_ == table_.enteredStep;
  switch (answer.key) {
    case 'L':
      SwitchToLogicMode();
      DoStep();
      return;
    case 'R':
      if (SwitchToRealMode() == 0 && table_.refusalId != 0) SayMsg(table_.refusalId);
      DoStep();
      return;
    case 'P':
      PointAnswer(answer);
      return;
    case 'I':
      if (inEnteredStep) {
        step_ = table_.enteredStep - 1;
        DoStep();
      } else if (StepBack() != kOk) {
        DoStep();
      }
      return;
    case 'D':
      if (table_.enteredStep != 0 && step_ + 1 == table_.enteredStep) {
        step_ = table_.enteredStep;
        DoStep();
      }
      return;
    default:
      return;
  }
}

bool TPatternCmdHandler::WaitsAfterFigure() const {
  return afterFigure_ && !terminated_ && table_.stepOfPhase[0] >= 0 &&
         step_ == static_cast<uint32_t>(table_.stepOfPhase[0]);
}

bool TPatternCmdHandler::StepTakesText() const {
  const TCmdStep* step = CurrentStep();
  return step != nullptr && step->keys.find_first_of(table_.textKeys) != std::string_view::npos;
}

bool TPatternCmdHandler::NamesCommand(const char* line) const {
  Ordonna::ICmdContext* root = nullptr;
  if (cmdProcessor_ == nullptr || cmdProcessor_->GetRootCtx(&root) != kOk || root == nullptr) return false;
  const auto rootHold = Fundal::TRefPtr<Ordonna::ICmdContext>::Adopt(root);
  Ordonna::ICmdContext* found = nullptr;  // no reference added
  Ordonna::TCmdCtxRegEntry entry{};
  return root->FindCmd(line, &found, &entry) == kOk;
}

void TPatternCmdHandler::EndAndRun(const char* command) {
  // The line may live in a buffer the end of the tool reuses.
  const std::string name(command);
  Ordonna::ICmdProcessor* processor = cmdProcessor_;
  // The window's idle tool, as after the user's Esc; its activation ends this handler.
  if (cmdEntry_.ownerCtx != nullptr) cmdEntry_.ownerCtx->SelectTool(kSelectToolName);
  if (!name.empty() && processor != nullptr) processor->RunCmd(name.c_str());
}

void TPatternCmdHandler::PointAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) {
  const TCmdStep* step = CurrentStep();
  T_POINT3D point = AnswerPoint(answer);
  if (step != nullptr && step->pointUse == TPointUse::kDisplacement) {
    const T_POINT3D base = ToolPoint(table_.basePoint);
    point = {base.x + point.x, base.y + point.y, base.z + point.z};
  }
  Click(point);
}

T_POINT3D TPatternCmdHandler::AnswerPoint(const Ordonna::TCmdHandlerParsedAnswer& answer) const {
  const bool withZ = RealMode() || table_.zFromPoint;
  if (answer.kind == Ordonna::kAnswerPoint3D) {
    const T_POINT3D& p = answer.value.asPoint3D;
    return {p.x, p.y, withZ ? p.z : 0.0};
  }
  if (answer.kind == Ordonna::kAnswerPoint2D)
    return {answer.value.asPoint2D.x, answer.value.asPoint2D.y, 0.0};
  return {};
}

T_POINT3D TPatternCmdHandler::ToolPoint(uint32_t index) {
  const Gestra::ToolEventCoords known = KnownPoint(index);
  if (RealMode()) return known.real;
  return {known.logic.x, known.logic.y, 0.0};
}

void TPatternCmdHandler::Click(const T_POINT3D& point, int32_t flag) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
    Reject();
    return;
  }
  const bool outer = std::exchange(typing_, true);
  const int32_t clicked = SimulateClick(&point, flag);
  typing_ = outer;
  // The window said why it refused the point; the step asks again.
  if (clicked == Ordonna::kClickRefused) DoStep();
}

bool TPatternCmdHandler::TakesValue(double value, TValueRange range, uint32_t refusedId) {
  valueText_ = typedNumber_.empty() ? ValueText(value) : typedNumber_;
  const bool inRange = range == TValueRange::kAny || value > 0.0;
  if (std::isfinite(value) && inRange) return true;
  RefuseValue(refusedId);
  return false;
}

void TPatternCmdHandler::RefuseValue(uint32_t refusedId) {
  SayFilled(refusedId, valueText_.c_str());
  DoStep();
}

void TPatternCmdHandler::ClickValue(const T_POINT3D& point, uint32_t refusedId) {
  const bool outer = std::exchange(valueClick_, true);
  const uint32_t outerId = std::exchange(valueRefusedId_, refusedId);
  Click(point, ClickFlag() | Ordonna::kClickValue);
  valueClick_ = outer;
  valueRefusedId_ = outerId;
}

// -- Points the figure cannot take ------------------------------------------------------------------

int32_t TPatternCmdHandler::PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event,
                                         int32_t* answer) {
  if (answer != nullptr) *answer = 0;
  if (answer == nullptr || event == nullptr || pass == 0 || terminated_ || tool == nullptr ||
      tool != static_cast<Gestra::ITool*>(tool_) || !Gestra::EventIsWhole(*event))
    return kOk;
  if (event->type != Gestra::kToolEventMouseDown && event->type != Gestra::kToolEventMouseClick) return kOk;
  const auto& press = reinterpret_cast<const Gestra::ToolEventMouseClick&>(*event);
  // The click of a double click ends a figure at the point already taken; it adds none.
  if (event->type == Gestra::kToolEventMouseClick && press.dblClick != 0) return kOk;
  // Typed points reach the tool as clicks from this handler; every other press is the mouse's.
  const bool clicked = !typing_;
  const TRefusal refusal = Refusal(press.pt, clicked);
  if (refusal == TRefusal::kNone) {
    Remember(press.pt, clicked);
    return kOk;
  }
  if (valueRefusedId_ != 0) SayFilled(valueRefusedId_, valueText_.c_str());
  else SayMsg(refusal == TRefusal::kFigure ? table_.figureRefusedId : table_.refusedPointId);
  DoStep();
  *answer = 1;
  return kOk;
}

// Typed points reach the tools exactly, and clicks at a high zoom lie closer than the tools' minimum
// track of a few screen pixels: a figure of no size would be made, and exported, without this check.
TPatternCmdHandler::TRefusal TPatternCmdHandler::Refusal(const ToolEventCoords& point, bool clicked) {
  int32_t phase = -1;
  if (tool_ == nullptr || tool_->GetPhase(&phase) != kOk || phase < 1 || phase >= 4) return TRefusal::kNone;
  const TPointRule rule = table_.pointRules[static_cast<size_t>(phase)];
  if (rule == TPointRule::kAny) return TRefusal::kNone;
  // A value's point lies where the value puts it: the class judged the value, and only what its figure
  // is at these coordinates tells beyond that, where the class names the value in a refusal (else what
  // a factor does to the figures alone).
  if (valueClick_ && valueRefusedId_ == 0)
    return rule == TPointRule::kKeepsFigures && LeavesFigureWithoutSize(point, clicked) ? TRefusal::kFigure
                                                                                        : TRefusal::kNone;
  const ToolEventCoords before = KnownPoint(static_cast<uint32_t>(phase - 1));
  if (valueClick_ && table_.valueIsDistance)
    return DistanceIndistinct(before, point) ? TRefusal::kPoint : TRefusal::kNone;
  if (rule == TPointRule::kPixelApart) {
    const bool within = std::hypot(point.logic.x - before.logic.x, point.logic.y - before.logic.y) < 1.0;
    return within ? TRefusal::kPoint : TRefusal::kNone;
  }
  const bool third = rule == TPointRule::kOffTheLine && phase == 2;
  const ToolEventCoords first = third ? KnownPoint(0) : before;
  // A value is exact: its point is judged by the coordinates' rounding, wherever the point before it
  // was clicked.
  const bool anyClicked = !valueClick_ && (clicked || WasClicked(before) || (third && WasClicked(first)));
  const double click = anyClicked ? Fundal::ClickPrecision(ScreenPixel()) : 0.0;
  if (WithoutSize(rule, third, first, before, point, LogicOf, click) ||
      WithoutSize(rule, third, first, before, point, RealOf, 0.0))
    return TRefusal::kPoint;
  if (rule == TPointRule::kKeepsFigures && LeavesFigureWithoutSize(point, clicked)) return TRefusal::kFigure;
  return TRefusal::kNone;
}

bool TPatternCmdHandler::WasClicked(const ToolEventCoords& known) const {
  const uint32_t held = std::min<uint32_t>(givenCount_, given_.size());
  for (uint32_t k = 1; k <= held; ++k) {
    const TGivenPoint& given = given_[(givenCount_ - k) % given_.size()];
    if (given.logic.x == known.logic.x && given.logic.y == known.logic.y) return given.clicked;
  }
  return false;
}

void TPatternCmdHandler::Remember(const ToolEventCoords& point, bool clicked) {
  given_[givenCount_++ % given_.size()] = {point.logic, clicked};
}

double TPatternCmdHandler::ScreenPixel() {
  Gestra::ToolScreenPixelQuery query{{sizeof query, Gestra::kToolQueryScreenPixel}, 1.0};
  auto* tool = static_cast<Gestra::ITool*>(tool_);
  // A window that cannot tell is taken at zoom 1, a pixel of the image a pixel of the screen.
  if (toolManager_ == nullptr || tool == nullptr || toolManager_->ToolQuery(tool, &query.hdr) != kOk ||
      !std::isfinite(query.size) || query.size <= 0.0)
    return 1.0;
  return query.size;
}

bool TPatternCmdHandler::LeavesFigureWithoutSize(const ToolEventCoords& point, bool clicked) {
  Gestra::ToolFigureSizeQuery query{
      {sizeof query, Gestra::kToolQueryFigureSize}, point, clicked ? 1u : 0u, 0};
  auto* tool = static_cast<Gestra::ITool*>(tool_);
  return toolManager_ != nullptr && tool != nullptr && toolManager_->ToolQuery(tool, &query.hdr) == kOk &&
         query.noSize != 0;
}

int32_t TPatternCmdHandler::SendFinish(uint32_t closed) {
  Gestra::ToolEventDoAction action{};
  action.hdr = {sizeof action, Gestra::kToolEventDoAction};
  action.action = Gestra::kToolActionFinish;
  action.closed = closed;
  return SendToTool(action.hdr);
}

void TPatternCmdHandler::SayIfRefused(int32_t toolAnswer, uint32_t messageId) {
  if (toolAnswer == kOk) return;
  SayMsg(messageId);
  DoStep();
}

void TPatternCmdHandler::SayFilled(uint32_t id, const char* value) {
  char format[Ordonna::kCmdMsgSize];
  if (cmdDef_ == nullptr || cmdDef_->GetMsg(id, format, sizeof format) != kOk) return void(Say(value));
  char line[Ordonna::kCmdMsgSize + 256];
  Parlex::FillStringPlaceholder(format, value, line, sizeof line);
  Say(line);
}

std::string TPatternCmdHandler::ValueText(double value) {
  char text[32];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  return std::string(text, written.ptr);
}

void TPatternCmdHandler::DispatchUpAndPrompt(uint32_t code) {
  if (cmdEntry_.ownerCtx != nullptr) cmdEntry_.ownerCtx->DispatchAppCmd(code, nullptr, 1);
  DoStep();
}

}  // namespace Handrex
