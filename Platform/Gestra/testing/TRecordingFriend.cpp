#include "Gestra/testing/TRecordingFriend.h"

#include "Fundal/ResultCodes.h"

namespace GestraTesting {

using Fundal::kInvalidArg;
using Fundal::kOk;

int32_t TRecordingFriend::PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event,
                                       int32_t* answer) {
  if (event == nullptr || answer == nullptr) return kInvalidArg;
  TFriendCall call;
  call.isEvent = true;
  call.tool = tool;
  call.pass = pass;
  call.code = event->type;
  const auto* bytes = reinterpret_cast<const uint8_t*>(event);
  call.bytes.assign(bytes, bytes + event->size);
  call.answer = pass != 0 ? swallow : 0;
  std::string entry = "E";
  entry += std::to_string(event->type);
  entry += '.';
  entry += std::to_string(pass);
  Journal(entry);
  calls_.push_back(call);
  if (onCall) onCall(call);
  *answer = call.answer;
  return kOk;
}

int32_t TRecordingFriend::PreviewNotification(Gestra::ITool* tool,
                                              Gestra::ToolNotificationHdr* notification) {
  if (notification == nullptr) return kInvalidArg;
  TFriendCall call;
  call.tool = tool;
  call.code = notification->code;
  const auto* bytes = reinterpret_cast<const uint8_t*>(notification);
  call.bytes.assign(bytes, bytes + notification->size);
  std::string entry = "N";
  entry += std::to_string(notification->code);
  Journal(entry);
  calls_.push_back(call);
  if (onCall) onCall(call);
  return kOk;
}

void TRecordingFriend::Journal(const std::string& entry) {
  if (journal == nullptr) return;
  std::string line = name_;
  line += ' ';
  line += entry;
  journal->push_back(line);
}

}  // namespace GestraTesting
