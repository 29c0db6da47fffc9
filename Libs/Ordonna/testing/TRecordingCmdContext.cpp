/*
 * Turns calls made on a window context into lines of text in an optional log, and sends name
 * queries on to the parent context. Without a log the calls give the same answers, since only
 * Record looks at the pointer.
 */
#include "Ordonna/testing/TRecordingCmdContext.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"

namespace OrdonnaTesting {

void TRecordingCmdContext::Record(std::string call) {
  if (log_ != nullptr) log_->push_back(std::move(call));
}

int32_t TRecordingCmdContext::QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) {
  ICmdContext* parent = nullptr;
  GetSuperCtx(&parent);
  // Takes over the reference GetSuperCtx added, so the parent stays held while it answers and is
  // released on both return paths.
  const auto hold = Fundal::TRefPtr<ICmdContext>::Adopt(parent);
  if (parent == nullptr) return ICmdContextImp::QueryInterfaceByName(name, out);
  return parent->QueryInterfaceByName(name, out);
}

int32_t TRecordingCmdContext::SelectTool(const char* toolName) {
  Record("SelectTool(" + std::string(toolName != nullptr ? toolName : "(null)") + ")");
  return Fundal::kOk;
}

int32_t TRecordingCmdContext::SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) {
  // A null point is refused before anything is logged.
  if (point == nullptr) return Fundal::kInvalidArg;
  Record("SimulateClick(" + RealText(point->x) + "," + RealText(point->y) + "," + RealText(point->z) + "|" +
         std::to_string(flag) + ")");
  return Fundal::kOk;
}

int32_t TRecordingCmdContext::CmdHandlerTerminated(Ordonna::TCmdCtxRegEntry* entry, int32_t flag) {
  Record("Ended(" + std::string(Ordonna::FieldText(entry->name1)) + "|" + std::to_string(flag) + ")");
  return Fundal::kOk;
}

} // namespace OrdonnaTesting
