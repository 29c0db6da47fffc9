// Scanner acquisition on SANE: whether scanning is possible, the device the process has chosen, and
// one image acquired from it. Devices and options are chosen through the dialog service
// (Scanner/IScanDialogService.h). Single-threaded, like the whole program.
#pragma once

#include <cstdint>
#include <string>

#include "Scanner/IScanDialogService.h"
#include "Scanner/TScannedImage.h"

namespace Scanner {

// kOk when the SANE library starts (sane_init succeeds), kNo otherwise.
int32_t IsAvailable();

// The device acquisitions use: the one last selected in this process, else $SANE_DEFAULT_DEVICE, else
// "" (the first device the backends find).
std::string ChosenDevice();
// Makes `name` the chosen device for the rest of the process ("" brings back the default).
void SetChosenDevice(const std::string& name);

// Lists the devices and lets the dialog service pick one, which stays chosen. kOk; kNo when no device
// is found or the user cancels (the choice stays as it was); kFailed when the library does not start.
int32_t SelectDevice(const TScanDialogContext& context);

// Opens the chosen device, lets the dialog service set its options and scans one image into *image.
// kOk; kNo when the user cancels, in the dialog or at the device; kFailed when the library does not
// start, no device is found, the device cannot be opened or refuses, or the scan cannot be taken
// (TScanReader::Read); kOutOfMemory. *image is empty unless the answer is kOk.
int32_t Acquire(const TScanDialogContext& context, TScannedImage* image);

} // namespace Scanner
