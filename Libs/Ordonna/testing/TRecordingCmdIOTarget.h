// A command input/output target that records every call with its arguments, in order, as text:
// "ShowIdlePrompt", "ShowPrompt(Enter point:)", "ShowPromptDefFloat(Radius <%s>:|2.5)",
// "PrintLine(text)", "PrintStdMsg(1|_lnie)", "PrintStdMsg(0)" (null argument). Reals are written in
// their shortest exact form, points as "x,y" and "x,y,z".
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/testing/TCallLog.h"

namespace OrdonnaTesting {

class TRecordingCmdIOTarget : public Ordonna::ICmdIOTarget, public virtual Fundal::IStdInterfaceImp {
public:
  // Records into its own log, and also into `shared` when given.
  explicit TRecordingCmdIOTarget(TCallLog* shared = nullptr) : shared_(shared) {}

  int32_t ShowIdlePrompt() override;
  int32_t ClearPrompt() override;
  int32_t ShowPrompt(const char* text) override;
  int32_t ShowPromptDefInt(const char* format, int32_t value) override;
  int32_t ShowPromptDefFloat(const char* format, double value) override;
  int32_t ShowPromptDefAngle(const char* format, double angle) override;
  int32_t ShowPromptDefPt2D(const char* format, const Fundal::T_POINT2D* point) override;
  int32_t ShowPromptDefPt3D(const char* format, const Fundal::T_POINT3D* point) override;
  int32_t PrintLine(const char* text) override;
  int32_t PrintLines(uint32_t count, const char* const* texts) override;
  int32_t PrintStdMsg(int32_t kind, const char* argument) override;

  const TCallLog& Calls() const { return calls_; }
  // Only the texts of PrintLine and PrintLines, in order.
  std::vector<std::string> Lines() const;
  void Clear() { calls_.clear(); }

private:
  void Record(std::string call);

  TCallLog calls_;
  TCallLog* shared_;
};

// The shortest text that reads back as exactly `value`.
std::string RealText(double value);

} // namespace OrdonnaTesting
