#include "shell/ObjPropsLists.h"

#include "shell/AppMessages.h"

namespace Vantor {

std::vector<std::string> ColorItems() {
  std::vector<std::string> items{"BYLAYER", "BYBLOCK"};
  for (int index = 1; index <= 255; ++index) items.push_back(std::to_string(index));
  return items;
}

std::vector<std::string> LineStyleItems(bool leaveOutByLayerAndBlock) {
  std::vector<std::string> items;
  if (!leaveOutByLayerAndBlock) items = {GetAppMessage(kMsgByLayer), GetAppMessage(kMsgByBlock)};
  for (uint32_t id = kMsgFirstLineStyle; id < kMsgFirstLineStyle + 5; ++id) items.push_back(GetAppMessage(id));
  return items;
}

std::vector<std::string> LineWidthItems() {
  std::vector<std::string> items{GetAppMessage(kMsgByLayer), GetAppMessage(kMsgByBlock)};
  for (int points = 1; points <= 7; ++points) items.push_back(std::to_string(points) + " pt");
  return items;
}

} // namespace Vantor
