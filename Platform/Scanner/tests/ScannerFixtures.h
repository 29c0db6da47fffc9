// Builders shared by the Scanner tests: a SANE configuration folder that loads only the test backend,
// a scripted dialog service, scanimage run on the same options, and its PNM output read back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Scanner/IScanDialogService.h"
#include "Scanner/TScannedImage.h"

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

// scanimage -d test with the settings (as --name=value) and --format=pnm, read back into an image
// with 8-bit samples (16-bit files keep their high bytes; a PBM's 1 is black, 0). Fails the test when
// scanimage fails.
TScannedImage Scanimage(const std::vector<TOptionSetting>& settings);

} // namespace Scanner::Testing
