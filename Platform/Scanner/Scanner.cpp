/*
 * Runs a scan from start to end: it starts a SANE session, finds and opens a device, lets the
 * dialog service set its options, reads the image and adds the resolution. The chosen device name
 * is the one state kept here between calls; sessions and open devices last no longer than a call.
 * SelectDevice and Acquire turn a failed allocation into kOutOfMemory at their outer edge, so the
 * helpers they use may throw std::bad_alloc.
 */
#include "Scanner/Scanner.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Scanner/TSaneSession.h"
#include "Scanner/TScanReader.h"
#include "Scanner/TScannerOptions.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <sane/sane.h>
#include <sane/saneopts.h>

namespace Scanner {

using Fundal::kFailed;
using Fundal::kNo;
using Fundal::kOk;

namespace {

// The choice made in this process; empty until a device is selected.
std::string& SelectedDevice() {
  static std::string selected;
  return selected;
}

// An open device, cancelled (which ends any scan, also a finished one) and closed at the end.
class TOpenDevice {
public:
  explicit TOpenDevice(const std::string& name) { opened_ = sane_open(name.c_str(), &handle_) == SANE_STATUS_GOOD; }
  ~TOpenDevice() {
    if (!opened_) return;
    sane_cancel(handle_);
    sane_close(handle_);
  }
  TOpenDevice(const TOpenDevice&) = delete;
  TOpenDevice& operator=(const TOpenDevice&) = delete;

  bool IsOpen() const { return opened_; }
  SANE_Handle Handle() const { return handle_; }

private:
  SANE_Handle handle_ = nullptr;
  bool opened_ = false;
};

// The chosen device, or the first one the backends find.
int32_t DeviceToOpen(const TSaneSession& session, std::string* name) {
  *name = ChosenDevice();
  if (!name->empty()) return kOk;
  // The list is needed only when nothing was chosen; a chosen name is opened as it stands, listed
  // or not.
  std::vector<TScannerDevice> devices;
  if (session.Devices(&devices) != kOk || devices.empty()) return kFailed;
  *name = devices.front().name;
  return kOk;
}

uint32_t DotsPerInch(const TScannerOptions& options) {
  double resolution = 0;
  // The negated test also turns NaN away. 299.7 gives 300, while 0.5 or a missing option gives 0.
  if (!options.GetNumber(SANE_NAME_SCAN_RESOLUTION, &resolution) || !(resolution >= 1 && resolution < 1e6)) return 0;
  return static_cast<uint32_t>(std::lround(resolution));
}

int32_t AcquireFrom(const TScanDialogContext& context, TScannedImage* image) {
  // Declared before the device and so destroyed after it: sane_close has to run before sane_exit.
  TSaneSession session;
  if (!session.IsOpen()) return kFailed;
  std::string name;
  if (DeviceToOpen(session, &name) != kOk) return kFailed;
  TOpenDevice device(name);
  if (!device.IsOpen()) return kFailed;
  TScannerOptions options(device.Handle());
  int32_t code = DialogService().ChooseOptions(context, name, options);
  if (code != kOk) return code;
  code = TScanReader(device.Handle()).Read(image);
  // Asked after the dialog and while the device is still open, so it reflects what the dialog set.
  if (code == kOk) image->dotsPerInch = DotsPerInch(options);
  return code;
}

} // namespace

int32_t IsAvailable() { return TSaneSession().IsOpen() ? kOk : kNo; }

std::string ChosenDevice() {
  if (!SelectedDevice().empty()) return SelectedDevice();
  const char* fromEnvironment = std::getenv("SANE_DEFAULT_DEVICE");
  return fromEnvironment != nullptr ? fromEnvironment : "";
}

void SetChosenDevice(const std::string& name) { SelectedDevice() = name; }

int32_t SelectDevice(const TScanDialogContext& context) {
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    TSaneSession session;
    if (!session.IsOpen()) return kFailed;
    std::vector<TScannerDevice> devices;
    if (session.Devices(&devices) != kOk) return kFailed;
    if (devices.empty()) return kNo;
    // The dialog starts from the current choice, which may name a device that is not in the list.
    std::string chosen = ChosenDevice();
    const int32_t code = DialogService().SelectDevice(context, devices, &chosen);
    if (code == kOk) SetChosenDevice(chosen);
    return code;
  });
}

int32_t Acquire(const TScanDialogContext& context, TScannedImage* image) {
  *image = TScannedImage{};
  const int32_t code = Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] { return AcquireFrom(context, image); });
  // A failed read may already have set the width and height, so the image is emptied again.
  if (code != kOk) *image = TScannedImage{};
  return code;
}

} // namespace Scanner
