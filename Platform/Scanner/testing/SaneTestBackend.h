// Test support for scanner acquisition on SANE's test backend, shared by the tests of every library
// that acquires: a configuration that loads only that backend, and a scripted dialog service.
//
// Linking ScannerTesting also makes pthread_cancel a no-op in the test binary (SaneTestBackend.cpp
// says why; a test that ends a scan early keeps it below 64 KiB) and suppresses leak reports of the
// test backend alone.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Scanner/IScanDialogService.h"

namespace Scanner::Testing {

// An option as scanimage and the dialog service set it: its SANE name and the value as text (a
// number for number options, "yes"/"no" for booleans).
using TOptionSetting = std::pair<std::string, std::string>;

// For its lifetime SANE_CONFIG_DIR names a private folder whose dll.conf lists `backends` (only the
// test backend by default) and whose test.conf gives the backend's defaults, and no device is chosen.
class TSaneConfig {
public:
  explicit TSaneConfig(const std::string& backends = "test\n");
  ~TSaneConfig();
  TSaneConfig(const TSaneConfig&) = delete;
  TSaneConfig& operator=(const TSaneConfig&) = delete;
};

// Sets the options in order and answers `answer`; notes what it was given. Installed for its lifetime.
class TScriptedDialogs : public IScanDialogService {
public:
  explicit TScriptedDialogs(std::vector<TOptionSetting> settings = {}, int32_t answer = 0);
  ~TScriptedDialogs() override;

  int32_t SelectDevice(const TScanDialogContext& context, const std::vector<TScannerDevice>& devices,
                       std::string* chosen) override;
  int32_t ChooseOptions(const TScanDialogContext& context, const std::string& device,
                        TScannerOptions& options) override;

  std::string pick;                // the device SelectDevice picks
  std::vector<std::string> listed; // the device names SelectDevice was shown
  std::string opened;              // the device ChooseOptions was shown
  TScanDialogContext context;      // the context of the last call
  bool allSet = true;              // whether every setting was taken

private:
  std::vector<TOptionSetting> settings_;
  int32_t answer_;
};

} // namespace Scanner::Testing
