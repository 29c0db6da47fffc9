#include "ScannerFixtures.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Fundal/testing/ShellWord.h"

namespace Scanner::Testing {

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
  // The library is preloaded by its name from its folder: LD_PRELOAD ends a path at a blank, which the
  // build folder may hold, and LD_LIBRARY_PATH does not.
  const std::filesystem::path noCancel(ORTIVEX_SANE_NO_CANCEL);
  std::string command = "LD_LIBRARY_PATH=" + Fundal::Testing::ShellWord(noCancel.parent_path().string()) +
                        " LD_PRELOAD=" + Fundal::Testing::ShellWord(noCancel.filename().string()) +
                        " scanimage -d test --format=pnm";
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
