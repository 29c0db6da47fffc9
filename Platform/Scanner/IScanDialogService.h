// The dialogs of scanner acquisition: choosing the device and choosing its options (mode, resolution,
// area). The executable installs a Qt service; without one the headless default keeps the device the
// process has chosen and the device's own option values. Tests install scripted services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Scanner/TScannerOptions.h"

namespace Scanner {

struct TScannerDevice {
  std::string name; // what sane_open takes, "test:0"
  std::string vendor;
  std::string model;
  std::string type;
};

// What a dialog shows besides its content: its parent window (a pointer-sized handle, 0: none) and
// its title.
struct TScanDialogContext {
  uintptr_t parentWindow = 0;
  std::string title;
};

class IScanDialogService {
public:
  virtual ~IScanDialogService() = default;
  // Lets the user pick one of `devices` (never empty); *chosen holds the current choice on entry and
  // the picked name on kOk. kNo when the user cancels.
  virtual int32_t SelectDevice(const TScanDialogContext& context, const std::vector<TScannerDevice>& devices,
                               std::string* chosen) = 0;
  // Lets the user set the options of the opened device `device`. kNo when the user cancels.
  virtual int32_t ChooseOptions(const TScanDialogContext& context, const std::string& device,
                                TScannerOptions& options) = 0;
};

// The service in use.
IScanDialogService& DialogService();
// Installs a service the caller keeps alive while it is installed; null brings back the headless one.
void SetDialogService(IScanDialogService* service);

} // namespace Scanner
