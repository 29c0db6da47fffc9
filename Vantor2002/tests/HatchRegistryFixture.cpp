/*
 * Runs the application's hatch registry on pattern files written to the fixture's folder. The
 * constructor writes them, points the global AppGlobals there and builds the registry; the
 * destructor frees it and restores the earlier globals. Nested fixtures must therefore end in
 * reverse order.
 */
#include "HatchRegistryFixture.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Stripel/IHatchRegistry.h"
#include "dialogs/THatchSetupDlg.h"
#include "shell/AppHatchRegistry.h"

namespace VantorTesting {

using Vantor::AppGlobals;

THatchRegistryOf::THatchRegistryOf(const TPatternFiles& files)
    : globals_(folder_.File("Vantor2002")), previous_(AppGlobals) {
  std::filesystem::create_directories(folder_.Path() / "Support/Hatches");
  std::string registry = "[Categories]\nCount=" + std::to_string(files.size()) + "\n";
  std::string names = "[Files]\n";
  for (size_t i = 0; i < files.size(); ++i) {
    // Numbers start at 1: the first pair gives "1=" and its name under Categories, "1=1.pat" under
    // Files, and its text in 1.pat.
    const std::string number = std::to_string(i + 1);
    registry += number + "=" + files[i].first + "\n";
    names += number + "=" + number + ".pat\n";
    std::ofstream(folder_.File("Support/Hatches/" + number + ".pat")) << files[i].second;
  }
  // The temporary stream closes at the end of this statement, so the index is on disk before the
  // build below.
  std::ofstream(folder_.File("Support/Hatches/PatRegistry.ini")) << registry << names;
  AppGlobals = &globals_;
  Vantor::BuildHatchRegistry(nullptr);
  Vantor::HatchSetupChoices = {};
}

THatchRegistryOf::~THatchRegistryOf() {
  Vantor::FreeHatchRegistry();
  AppGlobals = previous_;
  Vantor::HatchSetupChoices = {};
}

Stripel::HatchID_Dummy* THatchRegistryOf::IdOf(const char* name) const {
  Stripel::HatchID_Dummy* id = nullptr;
  // A failed lookup marks the test failed but does not stop it.
  EXPECT_EQ(Vantor::AppHatchRegistry->GetHatchDefByName(name, nullptr, &id), Fundal::kOk) << name;
  return id;
}

} // namespace VantorTesting
