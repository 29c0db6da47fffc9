#include "Scanner/testing/SaneTestBackend.h"

#include "Fundal/ResultCodes.h"
#include "Scanner/Scanner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>
#include <sane/sane.h>

// SANE's test backend ends the reader thread of each scan with an asynchronous pthread_cancel, also
// when the thread has written everything and is only freeing its buffer: the cancel can land inside
// free() and leave the allocator's lock held (the process hangs) or the buffer unfreed. Here
// cancelling does nothing and the backend's join waits for the thread to return. That never blocks
// while every scan a test starts is read to its end or is smaller than the pipe's 64 KiB (the
// reader's write then never waits), which tests that end scans early must keep to.
extern "C" int pthread_cancel(pthread_t) noexcept { return 0; }

// A scan the backend ends early with an injected read status closes the pipe before its reader has
// written; the reader then returns without freeing its buffer. Only that module's leaks are
// suppressed; PinTestBackend keeps it loaded, so that LeakSanitizer can name it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsane-test.so\n"; }

namespace Scanner::Testing {

// -- Configuration ---------------------------------------------------------------------

namespace {

// SANE reads SANE_CONFIG_DIR once per process and keeps the path, so all tests share one folder and
// each rewrites its files; it is removed when the process ends.
class TConfigFolder {
public:
  TConfigFolder() {
    char pattern[] = "/tmp/saneXXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    ::setenv("SANE_CONFIG_DIR", path.c_str(), 1);
  }
  ~TConfigFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

const std::string& ConfigFolder() {
  static TConfigFolder folder;
  return folder.path;
}

// Keeps the test backend loaded after sane_exit: the library SANE loads it from lies beside libsane.
void PinTestBackend() {
  static const bool pinned = [] {
    Dl_info library{};
    if (::dladdr(reinterpret_cast<void*>(&sane_init), &library) == 0 || library.dli_fname == nullptr) return false;
    const auto backend = std::filesystem::path(library.dli_fname).parent_path() / "sane" / "libsane-test.so.1";
    return ::dlopen(backend.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;
  }();
  EXPECT_TRUE(pinned);
}

} // namespace

TSaneConfig::TSaneConfig(const std::string& backends) {
  PinTestBackend();
  const std::string& folder = ConfigFolder();
  std::ofstream(folder + "/dll.conf") << backends;
  // Every setting of the test backend: one left out would keep what an earlier session of this process
  // set.
  std::ofstream(folder + "/test.conf")
      << "number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\nthree-pass-order RGB\n"
         "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n"
         "test-picture \"Solid black\"\ninvert-endianess false\nread-limit false\nread-limit-size 1\n"
         "read-delay false\nread-delay-duration 1000\nread-status-code \"Default\"\nfuzzy-parameters false\n"
         "ppl-loss 0\nnon-blocking false\nselect-fd false\nenable-test-options false\ngeometry_min 0.0\n"
         "geometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n";
  ::unsetenv("SANE_DEFAULT_DEVICE");
  SetChosenDevice("");
}

TSaneConfig::~TSaneConfig() {
  ::unsetenv("SANE_DEFAULT_DEVICE");
  SetChosenDevice("");
}

// -- Dialogs ---------------------------------------------------------------------------

TScriptedDialogs::TScriptedDialogs(std::vector<TOptionSetting> settings, int32_t answer)
    : settings_(std::move(settings)), answer_(answer) {
  SetDialogService(this);
}

TScriptedDialogs::~TScriptedDialogs() { SetDialogService(nullptr); }

int32_t TScriptedDialogs::SelectDevice(const TScanDialogContext& c, const std::vector<TScannerDevice>& devices,
                                       std::string* chosen) {
  context = c;
  listed.clear();
  for (const TScannerDevice& d : devices) listed.push_back(d.name);
  if (answer_ == Fundal::kOk) *chosen = pick;
  return answer_;
}

int32_t TScriptedDialogs::ChooseOptions(const TScanDialogContext& c, const std::string& device,
                                        TScannerOptions& options) {
  context = c;
  opened = device;
  for (const auto& [name, value] : settings_) {
    double number = 0;
    const bool isNumber = options.GetNumber(name.c_str(), &number);
    const bool taken = isNumber ? options.SetNumber(name.c_str(), value == "yes"  ? 1
                                                                   : value == "no" ? 0
                                                                                   : std::stod(value))
                                : options.SetText(name.c_str(), value);
    allSet = allSet && taken;
  }
  return answer_;
}

} // namespace Scanner::Testing
