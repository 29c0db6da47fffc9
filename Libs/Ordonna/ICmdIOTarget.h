// Where the command manager shows prompts and output: the program implements it over its
// command-line editor. Every operation answers kOk.
//
// Formats given to the ShowPromptDef operations hold one string placeholder that receives the value
// written as text; they are message texts, so an implementation fills them with
// Parlex::FillStringPlaceholder, never with printf.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"

namespace Ordonna {

// The processor's standard messages (PrintStdMsg kinds) and their arguments.
enum TCmdStdMsg : int32_t {
  kStdMsgCancelled = 0,     // a running command was cancelled; no argument
  kStdMsgUnknownCmd = 1,    // a typed name was not found; the name
  kStdMsgStartFailed = 2,   // a command failed to start; its shown name (ShownName)
  kStdMsgKind3 = 3,         // not given by the processor; no argument
  kStdMsgKind4 = 4,         // not given by the processor; no argument
  kStdMsgTransparent = 5,   // a kept-alive command started itself over a suspended one; its shown name
  kStdMsgKind6 = 6,         // not given by the processor; an argument
  kStdMsgStartRefused = 7,  // a command refused to start; its shown name (ShownName)
  // Why a typed line was refused, after the handler's own message (ICmdHandlerImp::SayRefusal); the
  // number as typed (TRefusedNumber).
  kStdMsgNotFinite = 8,     // a word naming no finite number (nan, inf)
  kStdMsgOutOfRange = 9,    // a number larger than the typed numbers' limit in size
  kStdMsgExponent = 10,     // a number written with an exponent
  kStdMsgTooSmall = 11,     // a number nearer to 0 than the smallest normal double, its digits not all 0
  // The text that follows the number an answer reads, as typed (ShownText).
  kStdMsgTrailing = 12,
  // What the prompt takes, for a line none of its answers took, no number being at fault: the prompt's
  // answer types separated by '|' (ExpectedAnswers reads them).
  kStdMsgExpected = 13,     // a line that is not empty
  kStdMsgEmptyAnswer = 14,  // an empty line
  // A decimal comma in a line no answer took: the line as an answer takes it, its decimal commas made
  // points (PointedLine).
  kStdMsgTypePointed = 15,
  // A comma after the number read, where the prompt takes no point: the text after the number (ShownText).
  kStdMsgCommaNotRead = 16,
};

class ICmdIOTarget : public virtual Fundal::IStdInterface {
public:
  // The prompt of a processor without a running command.
  virtual int32_t ShowIdlePrompt() = 0;
  virtual int32_t ClearPrompt() = 0;
  virtual int32_t ShowPrompt(const char* text) = 0;
  // The format shown as the prompt with the value as decimal text.
  virtual int32_t ShowPromptDefInt(const char* format, int32_t value) = 0;
  // ... with the real written with 4 decimals.
  virtual int32_t ShowPromptDefFloat(const char* format, double value) = 0;
  // ... with the angle written with 2 decimals.
  virtual int32_t ShowPromptDefAngle(const char* format, double angle) = 0;
  // ... with x and y separated by a comma, 3 decimals each.
  virtual int32_t ShowPromptDefPt2D(const char* format, const Fundal::T_POINT2D* point) = 0;
  // ... with x, y and z separated by commas, 3 decimals each.
  virtual int32_t ShowPromptDefPt3D(const char* format, const Fundal::T_POINT3D* point) = 0;
  // Appends output lines.
  virtual int32_t PrintLine(const char* text) = 0;
  virtual int32_t PrintLines(uint32_t count, const char* const* texts) = 0;
  // Appends the standard message of `kind` (TCmdStdMsg), filled with `argument` (may be null).
  virtual int32_t PrintStdMsg(int32_t kind, const char* argument) = 0;
};

} // namespace Ordonna
