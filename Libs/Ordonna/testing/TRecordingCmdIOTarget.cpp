/*
 * Writes each prompt or print call as text through Record, which appends it to the target's own
 * log and, when there is one, to a shared log. Lines reads the printed texts back out of the own
 * log by their prefix, so the format PrintLine writes and the one Lines cuts have to stay in step.
 */
#include "Ordonna/testing/TRecordingCmdIOTarget.h"

#include <charconv>

namespace OrdonnaTesting {

std::string RealText(double value) {
  char text[32];
  // Without a precision, to_chars writes the fewest digits that read back as the same value. A
  // double needs at most 24 characters that way, so 32 are enough. No terminator is written, which
  // is why the string is built from both ends.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

void TRecordingCmdIOTarget::Record(std::string call) {
  // Copied here, because the last line moves the string away.
  if (shared_ != nullptr) shared_->push_back(call);
  calls_.push_back(std::move(call));
}

std::vector<std::string> TRecordingCmdIOTarget::Lines() const {
  std::vector<std::string> lines;
  const std::string_view prefix = "PrintLine(";
  for (const std::string& call : calls_) {
    // Cuts off the prefix and the closing bracket: "PrintLine(abc)" has 14 characters and the
    // prefix 10, so 14 - 10 - 1 = 3 are kept.
    if (call.starts_with(prefix)) lines.push_back(call.substr(prefix.size(), call.size() - prefix.size() - 1));
  }
  return lines;
}

int32_t TRecordingCmdIOTarget::ShowIdlePrompt() {
  Record("ShowIdlePrompt");
  return 0;
}

int32_t TRecordingCmdIOTarget::ClearPrompt() {
  Record("ClearPrompt");
  return 0;
}

int32_t TRecordingCmdIOTarget::ShowPrompt(const char* text) {
  Record("ShowPrompt(" + std::string(text) + ")");
  return 0;
}

int32_t TRecordingCmdIOTarget::ShowPromptDefInt(const char* format, int32_t value) {
  Record("ShowPromptDefInt(" + std::string(format) + "|" + std::to_string(value) + ")");
  return 0;
}

int32_t TRecordingCmdIOTarget::ShowPromptDefFloat(const char* format, double value) {
  Record("ShowPromptDefFloat(" + std::string(format) + "|" + RealText(value) + ")");
  return 0;
}

int32_t TRecordingCmdIOTarget::ShowPromptDefAngle(const char* format, double angle) {
  Record("ShowPromptDefAngle(" + std::string(format) + "|" + RealText(angle) + ")");
  return 0;
}

int32_t TRecordingCmdIOTarget::ShowPromptDefPt2D(const char* format, const Fundal::T_POINT2D* point) {
  Record("ShowPromptDefPt2D(" + std::string(format) + "|" + RealText(point->x) + "," + RealText(point->y) + ")");
  return 0;
}

int32_t TRecordingCmdIOTarget::ShowPromptDefPt3D(const char* format, const Fundal::T_POINT3D* point) {
  Record("ShowPromptDefPt3D(" + std::string(format) + "|" + RealText(point->x) + "," + RealText(point->y) + "," +
         RealText(point->z) + ")");
  return 0;
}

int32_t TRecordingCmdIOTarget::PrintLine(const char* text) {
  Record("PrintLine(" + std::string(text) + ")");
  return 0;
}

int32_t TRecordingCmdIOTarget::PrintLines(uint32_t count, const char* const* texts) {
  // Logged as separate PrintLine calls, so the log doesn't show whether lines came singly or
  // together.
  for (uint32_t i = 0; i < count; ++i) PrintLine(texts[i]);
  return 0;
}

int32_t TRecordingCmdIOTarget::PrintStdMsg(int32_t kind, const char* argument) {
  std::string call = "PrintStdMsg(" + std::to_string(kind);
  if (argument != nullptr) call.append("|").append(argument);
  Record(call + ")");
  return 0;
}

} // namespace OrdonnaTesting
