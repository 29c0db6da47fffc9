// The pattern almost every tool-driven handler follows, run from the class's constant table: the
// tool's phase gives the step, the step gives the prompt, and typed answers become what a mouse
// would have done.
//
// - A phase-changed record (null or below kLeastNotificationSize: kInvalidArg, nothing changes) sets
//   the step the table gives for the tool's phase and shows the step's prompt.
// - DoStep is the only place a prompt is shown: the step's id for the mode, with the table's default
//   where it has one (the table's defaultless prompt when the class has none to show); nothing
//   without a list, an id or the message.
// - A typed line that matches no answer prints the step's error message and the prompt again. A
//   matched answer whose key the step does not take does nothing. The keys of the pattern: L and R
//   switch the mode and prompt again (R prints the refusal message when there is no
//   roto-translation and the table has one); P clicks a point (real x, y, z with flag 0 in real mode;
//   x, y and z 0 with flag 1 otherwise); I sends the tool an Escape and prompts again when the tool
//   refuses it, or, in the step entered by D, goes back one step without a key; D enters that step.
// - A point that is not finite is never clicked: the error message and the prompt again. A point the
//   window refuses (Ordonna::kClickRefused: it said why) gets the prompt again.
// - A value typed at a prompt (a radius, a direction, a factor, a distance, a Z) is judged as a value
//   (TakesValue: finite and in its range, else refused naming it as typed) and reaches the tool as a
//   point it measures the value from, clicked with Ordonna::kClickValue: no place of the image, so the
//   window does not judge where it lies. Where the class names the value in a refusal (a radius, a
//   factor), what the value makes at these coordinates is judged: a distance (the table's
//   valueIsDistance: a circle whose rim lies within a thousandth of a pixel of its centre) as the
//   distance it puts between the two points in the image and in the world, anything else by the
//   phase's rule within the coordinates' rounding alone (a figure scaled to nothing); either is refused
//   naming the value, never as a point.
// - A point pressed or typed where the phase's rule refuses it (TPointRule: a figure of no size, an
//   edit from its base onto its base) never reaches the tool: the table's refused-point message and
//   the prompt again. Typed points come to the tool as clicks, so one check sees both; each is judged
//   by the precision it was given in, a typed one by its rounding and a pressed one by the window's
//   screen pixel (asked of the window, Gestra's query kind 1), and so is each point before it that the
//   handler saw given.
// - A tool that finished a figure starts again at its first step. There, where no point was given
//   since, a line naming a command ends the tool (the window's select tool taking over, as after Esc)
//   and runs that command, before the step's own words ("l" draws a line rather than switching to
//   logic); an empty line the step takes no answer for ends the tool too. A step that takes any text
//   (a key of the table's textKeys) takes a command's name as its words. Points, and every line of a
//   step reached otherwise, are answers as above.
// - Where the point answer gives the Z (zFromPoint), a point typed without its z is refused, with why
//   as the step's other answers read it ("1,5" is a decimal comma: type 1.5).
//
// A class departs from the pattern by overriding HandleAnswer for its own keys and leaving the rest
// to the base.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Handrex/ICADToolCmdHandler.h"
#include "Handrex/TCmdPatternTable.h"
#include "Ordonna/CmdAnswerMatch.h"
#include "Ordonna/ICmdContext.h"

#include <array>
#include <string>

namespace Handrex {

class TPatternCmdHandler : public ICADToolCmdHandler {
 public:
  TPatternCmdHandler(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor,
                     const TCmdPatternTable& table);

  int32_t HandlePhaseChange(Gestra::ToolNotificationHdr* notification) override;
  // Notes that the tool finished a figure, then the base's answer.
  int32_t HandleActionDone(Gestra::ToolNotificationHdr* notification) override;
  // A fresh start: the tool has finished no figure yet. The base's answer.
  int32_t InternalStart() override;
  int32_t DoStep() override;
  // kOk in every case.
  int32_t InternalHandleUserInput(const char* line) override;
  // While the command runs, swallows (answer 1) a press or a single click of the handler's tool whose
  // point the phase's rule refuses, after the message and the prompt again; everything else passes
  // (the points let pass are remembered with how they were given).
  int32_t PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event,
                       int32_t* answer) override;

 protected:
  // A matched answer whose key the current step takes; the base does L, R, P, I and D.
  virtual void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer);
  // Fills the default of the table's default step; false for none. Base: none.
  virtual bool PromptDefault(Ordonna::TApplyPromptDefExtra& extra);

  // Sets the step from the tool's phase. kInvalidArg for a short record (nothing changes), else kOk.
  int32_t TakeToolPhase(const Gestra::ToolNotificationHdr* notification);
  const TCmdStep* CurrentStep() const;
  // The current step's error message (with why a typed number was refused) and its prompt again.
  void Reject();
  // True in real coordinates (never for the image-coordinate variant).
  bool RealMode() const;
  int32_t ClickFlag() const { return RealMode() ? 0 : 1; }
  // The answer's point as the mode takes it: x, y and, in real mode (or when the table takes the z
  // of every point), z; otherwise z 0.
  Fundal::T_POINT3D AnswerPoint(const Ordonna::TCmdHandlerParsedAnswer& answer) const;
  // The tool's known point `index` as the mode takes it: real x, y, z, or logic x, y and z 0.
  Fundal::T_POINT3D ToolPoint(uint32_t index);
  // Clicks the point with `flag` (the mode's flag by default); a point that is not finite is rejected.
  void Click(const Fundal::T_POINT3D& point, int32_t flag);
  void Click(const Fundal::T_POINT3D& point) { Click(point, ClickFlag()); }
  // What a value given at a prompt may be.
  enum class TValueRange : uint8_t { kAny, kAboveZero };
  // The one judgement of a value given at a prompt (typed, or a default the prompt takes): true when it
  // is finite and in `range`; otherwise message `refusedId` with its one "%s" naming the value, the
  // prompt again, and false. The value is named as typed ("0.000000000001" stays so), a default by its
  // shortest text; the last value judged is the one ClickValue's refusals name.
  bool TakesValue(double value, TValueRange range, uint32_t refusedId);
  // Message `refusedId` naming the value TakesValue judged last, and the prompt again.
  void RefuseValue(uint32_t refusedId);
  // Clicks, in the mode's coordinates, the point that carries a value to the tool. With `refusedId` the
  // point is judged as the top of this file says (a distance told from none, no figure left without
  // size) and a refusal is message `refusedId` naming the value last judged by TakesValue; without,
  // only kKeepsFigures is judged.
  void ClickValue(const Fundal::T_POINT3D& point, uint32_t refusedId = 0);
  // Sends the tool a finish action (a zero-filled 76-byte record, type 6, action 0); the tool's
  // answer.
  int32_t SendFinish(uint32_t closed);
  // After a record sent to the tool: when the tool refused it (an answer other than kOk), message
  // `messageId` and the prompt again.
  void SayIfRefused(int32_t toolAnswer, uint32_t messageId);
  // Message `id` of the list with its one "%s" filled with `value`; `value` alone without the message.
  void SayFilled(uint32_t id, const char* value);
  // A real as the command line shows it back where it was not typed: the shortest text that reads as
  // the same number.
  static std::string ValueText(double value);
  // Dispatches an application command upwards from the owner context (its answer is not used) and
  // prompts again.
  void DispatchUpAndPrompt(uint32_t code);

  const TCmdPatternTable& table_;

 private:
  // A point the tool was given: its image point and whether it was clicked (else typed).
  struct TGivenPoint {
    Fundal::T_POINT2D logic;
    bool clicked;
  };
  // What the rule of the tool's phase makes of a point.
  enum class TRefusal : uint8_t { kNone, kPoint, kFigure };

  void PointAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer);
  // Whether the tool started again after a figure and waits for its first point.
  bool WaitsAfterFigure() const;
  // Whether the current step takes any line of text as an answer (one of its keys is a text key).
  bool StepTakesText() const;
  // Whether `line` names a command the processor's root context finds.
  bool NamesCommand(const char* line) const;
  // Ends the tool, the window's select tool taking over as after the user's Esc; then runs `command`
  // unless it is empty.
  void EndAndRun(const char* command);
  // Whether and why the rule of the tool's phase refuses `point` against the tool's points before it.
  TRefusal Refusal(const Gestra::ToolEventCoords& point, bool clicked);
  // Whether the known point was last given by a click (a point the handler did not see: typed).
  bool WasClicked(const Gestra::ToolEventCoords& known) const;
  void Remember(const Gestra::ToolEventCoords& point, bool clicked);
  // The window's screen pixel in image units (1 where the window does not tell).
  double ScreenPixel();
  // Whether the window answers that the tool's action with `point` leaves a figure without size.
  bool LeavesFigureWithoutSize(const Gestra::ToolEventCoords& point, bool clicked);

  bool typing_ = false;  // a typed point is being clicked
  bool valueClick_ = false;  // the point being clicked carries a typed value
  // While ClickValue clicks: the message of its refusal (0: none named).
  uint32_t valueRefusedId_ = 0;
  // The number of the line being handled as typed (no blanks around it), where an answer took it as a
  // real; empty otherwise.
  std::string typedNumber_;
  // The last value TakesValue judged, as its refusals name it.
  std::string valueText_;
  bool afterFigure_ = false;  // the tool finished a figure and no step has been taken since
  // The last points given, newest at (givenCount_ - 1) % size: enough for every known point a rule reads.
  std::array<TGivenPoint, 8> given_{};
  uint32_t givenCount_ = 0;
};

}  // namespace Handrex
