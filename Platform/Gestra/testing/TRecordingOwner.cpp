#include "Gestra/testing/TRecordingOwner.h"

#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Gestra/IToolRegistry.h"

#include <cstring>

namespace GestraTesting {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using namespace Gestra;

namespace {}  // namespace

bool TKeyLess::operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
  if (a.size() != b.size()) return a.size() < b.size();
  return !a.empty() && std::memcmp(a.data(), b.data(), a.size()) < 0;
}

int32_t TRecordingOwner::SelectToolByName(const char* name) {
  if (manager_ == nullptr) return kFailed;
  if (name == nullptr) return manager_->DeactivateTool();
  IToolRegistry* registry = nullptr;
  manager_->GetToolRegistry(&registry);
  auto heldRegistry = Fundal::TRefPtr<IToolRegistry>::Adopt(registry);
  if (!heldRegistry) return kFailed;
  ITool* tool = nullptr;
  const int32_t code = registry->FindTool(name, &tool);
  if (code != kOk) return code;
  auto heldTool = Fundal::TRefPtr<ITool>::Adopt(tool);
  return manager_->ActivateTool(tool, 0);
}

int32_t TRecordingOwner::RouteEvent(ToolEventHdr* event) {
  if (manager_ == nullptr) return kFailed;
  return manager_->HandleEvent(event);
}

int32_t TRecordingOwner::HandleMgrRequest(IToolManager*, ToolMgrRequestHdr* request) {
  if (request == nullptr) return kInvalidArg;
  TOwnerCall& call = Record(TOwnerCall::Kind::kMgrRequest, nullptr, request->type, request, request->size);
  call.answer = mgrRequestAnswer;
  Journal("R", request->type);
  return RunHook();
}

int32_t TRecordingOwner::HandleToolNotification(IToolManager*, ITool* tool,
                                                ToolNotificationHdr* notification) {
  if (tool == nullptr || notification == nullptr) return kInvalidArg;
  TOwnerCall& call =
      Record(TOwnerCall::Kind::kNotification, tool, notification->code, notification, notification->size);
  call.answer =
      notification->code < notificationAnswers.size() ? notificationAnswers[notification->code] : kOk;
  Journal("N", notification->code);
  return RunHook();
}

int32_t TRecordingOwner::HandleDrawRequest(IToolManager*, ITool* tool, ToolDrawRequestHdr* request) {
  if (tool == nullptr || request == nullptr) return kInvalidArg;
  TOwnerCall& call = Record(TOwnerCall::Kind::kDraw, tool, request->kind, request, request->size);
  call.answer = drawAnswer;
  call.key = DrawKey(call);
  call.drawn = call.answer == kOk && (call.code == 0 || (DrawFlags(call) & kToolDrawFlagDraw) != 0);
  if (call.drawn) {
    auto it = visible_.find(call.key);
    if (it != visible_.end()) {
      visible_.erase(it);
    } else {
      visible_.emplace(call.key, call);
    }
  }
  call.visibleAfter = visible_.count(call.key) != 0;
  Journal("D", request->kind);
  return RunHook();
}

int32_t TRecordingOwner::HandleToolQuery(IToolManager*, ITool* tool, ToolQueryHdr* query) {
  if (tool == nullptr || query == nullptr) return kInvalidArg;
  TOwnerCall& call = Record(TOwnerCall::Kind::kQuery, tool, query->kind, query, query->size);
  call.answer = queryAnswer;
  if (call.answer == kOk && query->kind == kToolQueryMinTrackSize &&
      query->size >= sizeof(ToolMinTrackQuery)) {
    reinterpret_cast<ToolMinTrackQuery*>(query)->size = minTrack;
  }
  Journal("Q", query->kind);
  return RunHook();
}

int32_t TRecordingOwner::GetToolManager(IToolManager** out) {
  if (out == nullptr) return kInvalidArg;
  *out = manager_;
  if (manager_ != nullptr) manager_->AddRef();
  return kOk;
}

int32_t TRecordingOwner::GetOwnerFlag(int32_t* out) {
  if (out != nullptr) *out = 1;
  return kOk;
}

std::vector<uint32_t> TRecordingOwner::NotificationCodes() const {
  std::vector<uint32_t> codes;
  for (const auto& call : calls_) {
    if (call.kind == TOwnerCall::Kind::kNotification) codes.push_back(call.code);
  }
  return codes;
}

void TRecordingOwner::CaptureReached(TOwnerCall&, const void*) {}

std::vector<uint8_t> TRecordingOwner::DrawKey(const TOwnerCall& call) {
  constexpr size_t kFromKind = offsetof(ToolDrawRequestHdr, kind);
  if (call.bytes.size() <= kFromKind) return {};
  return std::vector<uint8_t>(call.bytes.begin() + kFromKind, call.bytes.end());
}

uint32_t TRecordingOwner::DrawFlags(const TOwnerCall& call) {
  uint32_t flags = 0;
  if (call.bytes.size() >= sizeof(ToolDrawRequestHdr) + sizeof(flags)) {
    std::memcpy(&flags, call.bytes.data() + call.bytes.size() - sizeof(flags), sizeof(flags));
  }
  return flags;
}

TOwnerCall& TRecordingOwner::Record(TOwnerCall::Kind kind, ITool* tool, uint32_t code, const void* record,
                                    uint32_t size) {
  TOwnerCall call;
  call.kind = kind;
  call.tool = tool;
  call.code = code;
  if (tool != nullptr) tool->GetPhase(&call.phase);
  const auto* bytes = static_cast<const uint8_t*>(record);
  call.bytes.assign(bytes, bytes + size);
  CaptureReached(call, record);
  calls_.push_back(std::move(call));
  return calls_.back();
}

int32_t TRecordingOwner::RunHook() {
  if (!onCall) return calls_.back().answer;
  // The hook may send further records to this owner, which grows the list: it works on a copy.
  const size_t index = calls_.size() - 1;
  TOwnerCall copy = calls_[index];
  onCall(copy);
  calls_[index].answer = copy.answer;
  return copy.answer;
}

void TRecordingOwner::Journal(const char* what, uint32_t code) {
  if (journal == nullptr) return;
  std::string line = "owner ";
  line += what;
  line += std::to_string(code);
  journal->push_back(line);
}

}  // namespace GestraTesting
