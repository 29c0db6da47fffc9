// Test fixture: the program's hatch registry over pattern files a test writes, with the hatch
// choices as the program starts with them; both go with the fixture. The settings record it reads the
// hatch folder from is AppGlobals while it lives; the previous one comes back after.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Vcl/tests/TempFolder.h"
#include "shell/VantorGlobals.h"

namespace Stripel {
struct HatchID_Dummy;
}

namespace VantorTesting {

// (category name, pattern file text), one category each, numbered from 1.
using TPatternFiles = std::vector<std::pair<std::string, std::string>>;

class THatchRegistryOf {
public:
  explicit THatchRegistryOf(const TPatternFiles& files);
  ~THatchRegistryOf();
  THatchRegistryOf(const THatchRegistryOf&) = delete;
  THatchRegistryOf& operator=(const THatchRegistryOf&) = delete;

  // The identifier of the first definition named `name` (any case); a missing one fails the test.
  Stripel::HatchID_Dummy* IdOf(const char* name) const;

private:
  OrtivexTest::TTempFolder folder_;
  Vantor::VantorGlobalsRec globals_;
  Vantor::VantorGlobalsRec* previous_;
};

} // namespace VantorTesting
