#include "Scanner/IScanDialogService.h"

#include "Fundal/ResultCodes.h"

namespace Scanner {

namespace {

// Without a user interface: the device the process has chosen (else the first), options as they are.
class TScanDialogHeadless : public IScanDialogService {
public:
  int32_t SelectDevice(const TScanDialogContext&, const std::vector<TScannerDevice>& devices,
                       std::string* chosen) override {
    if (chosen->empty()) *chosen = devices.front().name;
    return Fundal::kOk;
  }
  int32_t ChooseOptions(const TScanDialogContext&, const std::string&, TScannerOptions&) override {
    return Fundal::kOk;
  }
};

TScanDialogHeadless headless;
IScanDialogService* installed = &headless;

} // namespace

IScanDialogService& DialogService() { return *installed; }

void SetDialogService(IScanDialogService* service) { installed = service != nullptr ? service : &headless; }

} // namespace Scanner
