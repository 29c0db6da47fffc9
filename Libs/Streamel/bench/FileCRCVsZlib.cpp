// The CRC-32 of a 200 MB file: CalcFileCRC (the file stream, 32000-byte reads) against a plain POSIX
// read loop in 64 KiB blocks feeding zlib's crc32. Both must give the same value.
//
// Usage: FileCRCVsZlib [folder] (see TBenchFolder).
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/TComparison.h"
#include "Streamel/FileCRC.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// A multiple of 8, so the random 64-bit words fill the file exactly: 200,000,000 / 8 = 25,000,000
// words.
constexpr std::size_t kFileBytes = 200u * 1000u * 1000u;
constexpr int kRepetitions = 7;

// The fixed seed gives the same bytes on every run. A short write or a failed close aborts, so no
// checksum is taken over a partial file.
void WriteRandomFile(const std::string& name) {
  std::vector<uint64_t> words(kFileBytes / sizeof(uint64_t));
  std::mt19937_64 random(2026);
  for (uint64_t& w : words) w = random();
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr || std::fwrite(words.data(), sizeof(uint64_t), words.size(), f) != words.size() ||
      std::fclose(f) != 0)
    std::abort();
}

uint32_t OursCRC(const std::string& name) {
  uint32_t crc = 0;
  if (Streamel::CalcFileCRC(name.c_str(), &crc) != Fundal::kOk) std::abort();
  return crc;
}

uint32_t PeerCRC(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  // Allocated on the first call and kept, so later timed calls pay for no allocation; two threads
  // must not run this at once, as they would share the block.
  static std::vector<unsigned char> block(64 * 1024);
  // A null buffer makes zlib answer the value a checksum starts from.
  uLong crc = crc32(0, nullptr, 0);
  for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;)
    crc = crc32_z(crc, block.data(), static_cast<z_size_t>(got));
  ::close(fd);
  return static_cast<uint32_t>(crc);
}

} // namespace

int main(int argc, char** argv) {
  const OrtivexBench::TBenchFolder folder(argc, argv);
  const std::string name = folder.File("200MB.bin");
  WriteRandomFile(name);
  // Both run once before the timing, so differing checksums end the program with 1 and are never
  // timed.
  const uint32_t ours = OursCRC(name);
  const uint32_t peer = PeerCRC(name);
  if (ours != peer) {
    std::fprintf(stderr, "the values differ: %08x %08x\n", ours, peer);
    return 1;
  }
  OrtivexBench::Compare("CRC-32 of a 200 MB file", kRepetitions, [&] { OursCRC(name); }, [&] { PeerCRC(name); });
  return 0;
}
