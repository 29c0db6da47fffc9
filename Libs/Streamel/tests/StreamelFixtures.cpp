/*
 * Implements the file helpers and stream openers the tests share. Setup errors in the folder and
 * in writing throw, while a stream that does not open is recorded as a test failure and returned
 * as null. Callers must therefore test the holder before using it.
 */
#include "StreamelFixtures.h"

#include "Fundal/ResultCodes.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

#include <gtest/gtest.h>

namespace Streamel {

TTempDir::TTempDir() {
  // A writable array, because mkdtemp replaces the six X characters in place.
  char pattern[] = "/tmp/sXXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  // Access is restored first, since a folder left without owner permissions could not be emptied.
  // The error code keeps the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string PseudoRandomBytes(size_t n, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Reflected form, low bit first, starting from all ones and inverted at the end: empty input gives
// ~0xFFFFFFFF = 0.
uint32_t ReferenceCRC32(const std::string& bytes) {
  uint32_t r = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    r ^= byte;
    for (int bit = 0; bit < 8; ++bit) r = (r >> 1) ^ ((r & 1) != 0 ? 0xEDB88320u : 0);
  }
  return ~r;
}

namespace {
template <class Holder>
Holder OpenStream(const std::string& path, uint32_t flags) {
  Holder stream(new typename Holder::element_type);
  // EXPECT rather than ASSERT, which cannot be used in a function returning a value.
  EXPECT_EQ(stream->SetFileName(path.c_str()), Fundal::kOk);
  const int32_t code = stream->Open(flags);
  EXPECT_EQ(code, Fundal::kOk) << path;
  if (code != Fundal::kOk) stream.reset();
  return stream;
}
} // namespace

TInputHolder OpenInput(const std::string& path, uint32_t flags) { return OpenStream<TInputHolder>(path, flags); }
TOutputHolder OpenOutput(const std::string& path, uint32_t flags) {
  return OpenStream<TOutputHolder>(path, flags);
}

} // namespace Streamel
