// scanimage run by the Scanner tests on the options they give our acquisition, and its PNM output read
// back.
#pragma once

#include <vector>

#include "Scanner/TScannedImage.h"
#include "Scanner/testing/SaneTestBackend.h"

namespace Scanner::Testing {

// scanimage -d test with the settings (as --name=value) and --format=pnm, read back into an image
// with 8-bit samples (16-bit files keep their high bytes; a PBM's 1 is black, 0). Fails the test when
// scanimage fails.
TScannedImage Scanimage(const std::vector<TOptionSetting>& settings);

} // namespace Scanner::Testing
