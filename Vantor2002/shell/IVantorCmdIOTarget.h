// The program's command input/output target: prompts go to the command-line editor's current
// window (AppCmdEditor->SetPrompt), output lines to its history pane. Prompt texts with a default
// value are command-table formats filled with the value written as text; the processor's standard
// messages are command-table messages. Every operation answers kOk (a null point, and null texts
// with a count, kInvalidArg); without an editor nothing shows.
#pragma once

#include <string>

#include "Fundal/IStdInterfaceImp.h"
#include "Ordonna/ICmdIOTarget.h"

namespace Vantor {

// The prompt of a command line waiting for a command: command-table message 110.
std::string IdlePromptText();

class IVantorCmdIOTarget : public virtual Ordonna::ICmdIOTarget, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Command-table message 110.
  int32_t ShowIdlePrompt() override;
  int32_t ClearPrompt() override;
  int32_t ShowPrompt(const char* text) override;
  // The value as "%ld", "%0.4f", "%0.2f", "%0.3f,%0.3f", "%0.3f,%0.3f,%0.3f", then `format` filled
  // with that text.
  int32_t ShowPromptDefInt(const char* format, int32_t value) override;
  int32_t ShowPromptDefFloat(const char* format, double value) override;
  int32_t ShowPromptDefAngle(const char* format, double angle) override;
  int32_t ShowPromptDefPt2D(const char* format, const Fundal::T_POINT2D* point) override;
  int32_t ShowPromptDefPt3D(const char* format, const Fundal::T_POINT3D* point) override;
  int32_t PrintLine(const char* text) override;
  int32_t PrintLines(uint32_t count, const char* const* texts) override;
  // Kinds 0-7 select command-table messages 120, 121, 122, 123, 126, 124, 125, 127; kinds 1, 2, 5,
  // 6 and 7 are formats filled with `argument`. Kinds 8-10, why a typed number was refused, are
  // application messages 4517-4519 filled with the number; kinds 11 and 12 (a number too small, what
  // follows a number) command-table messages 128 and 129 filled with the argument; kinds 13 and 14
  // (what the prompt takes) 130 and 131 filled with the answer types of the argument in words:
  // messages 140-147 by kind, the words of C[...] together in 148 or 149, the last joined by 150.
  // An empty text and any other kind append nothing.
  int32_t PrintStdMsg(int32_t kind, const char* argument) override;
};

// The message of a standard message kind, filled; empty for an unknown kind.
std::string StdMsgText(int32_t kind, const char* argument);

} // namespace Vantor
