#include "ScannerFixtures.h"

#include "Fundal/ResultCodes.h"
#include "Scanner/Scanner.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>
#include <sane/sane.h>

// SANE's test backend ends the reader thread of each scan with an asynchronous pthread_cancel, also
// when the thread has written everything and is only freeing its buffer: the cancel can land inside
// free() and leave the allocator's lock held (the process hangs) or the buffer unfreed. Here
// cancelling does nothing and the backend's join waits for the thread to return, which never blocks
// while every scan is read to its end or smaller than the pipe's 64 KiB, as in these tests.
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

// -- scanimage -------------------------------------------------------------------------

namespace {

// scanimage names the scan area by its top-left corner (-l, -t) and its size (-x, -y).
std::string ScanimageArgument(const std::vector<TOptionSetting>& settings, const std::string& name,
                              const std::string& value) {
  for (const auto& [corner, size] : {std::pair{"tl-x", "br-x"}, std::pair{"tl-y", "br-y"}}) {
    if (name == corner) return std::string(" -") + (corner[3] == 'x' ? "l " : "t ") + value;
    if (name != size) continue;
    double from = 0;
    for (const auto& [other, otherValue] : settings)
      if (other == corner) from = std::stod(otherValue);
    return std::string(" -") + size[3] + " " + std::to_string(std::stod(value) - from);
  }
  return " '--" + name + "=" + value + "'";
}

std::string RunScanimage(const std::vector<TOptionSetting>& settings) {
  std::string command = "LD_PRELOAD=" ORTIVEX_SANE_NO_CANCEL " scanimage -d test --format=pnm";
  for (const auto& [name, value] : settings) command += ScanimageArgument(settings, name, value);
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string bytes;
  if (pipe == nullptr) return bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return bytes;
}

// The next header number of a PNM file, skipping blanks and comments.
uint32_t HeaderNumber(std::istringstream& in) {
  while (in.peek() == '#' || std::isspace(in.peek())) {
    if (in.get() == '#') in.ignore(1 << 20, '\n');
  }
  uint32_t value = 0;
  in >> value;
  return value;
}

} // namespace

TScannedImage Scanimage(const std::vector<TOptionSetting>& settings) {
  const std::string bytes = RunScanimage(settings);
  std::istringstream in(bytes);
  std::string magic(2, '\0');
  in.read(magic.data(), 2);
  TScannedImage image;
  image.width = HeaderNumber(in);
  image.height = HeaderNumber(in);
  const uint32_t maxValue = magic == "P4" ? 1 : HeaderNumber(in);
  in.get(); // the one blank before the samples
  image.channels = magic == "P6" ? 3 : 1;
  const size_t samples = size_t{image.width} * image.height * image.channels;
  const size_t offset = static_cast<size_t>(in.tellg());
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
  image.pixels.resize(samples);
  if (magic == "P4") {
    const size_t rowBytes = (image.width + 7) / 8;
    EXPECT_EQ(bytes.size(), offset + rowBytes * image.height);
    for (uint32_t y = 0; y < image.height && bytes.size() >= offset + rowBytes * image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x)
        image.pixels[size_t{y} * image.width + x] = (data[y * rowBytes + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
  } else {
    const size_t sampleBytes = maxValue > 255 ? 2 : 1;
    EXPECT_EQ(bytes.size(), offset + samples * sampleBytes) << magic << " " << maxValue;
    for (size_t s = 0; s < samples && bytes.size() >= offset + samples * sampleBytes; ++s)
      image.pixels[s] = data[s * sampleBytes]; // 16-bit PNM samples are big-endian: the high byte first
  }
  return image;
}

} // namespace Scanner::Testing
