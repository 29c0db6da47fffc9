// The scanner dialogs of the running program: a list of the devices found, and the options of the
// opened device (mode, resolution, scan area) in the units the device gives. Both run through the
// shell's dialog service, so tests answer them like any other modal dialog.
#pragma once

#include "Scanner/IScanDialogService.h"

namespace Vantor {

class TQtScanDialogService : public Scanner::IScanDialogService {
public:
  // Controls: "DeviceList" (one item per device, its SANE name in Qt::UserRole) and "Buttons".
  int32_t SelectDevice(const Scanner::TScanDialogContext& context, const std::vector<Scanner::TScannerDevice>& devices,
                       std::string* chosen) override;
  // Controls, each present only when the device has the option: "mode" (combo box; each item holds the
  // device's name of its mode, the usual ones shown in the user's language), "resolution", "tl-x",
  // "tl-y", "br-x", "br-y" (number boxes); "Buttons". OK sets them on the device in that order.
  int32_t ChooseOptions(const Scanner::TScanDialogContext& context, const std::string& device,
                        Scanner::TScannerOptions& options) override;
};

} // namespace Vantor
