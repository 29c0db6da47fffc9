#include "Streamel/TWrittenCRC.h"

#include "StreamelFixtures.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace Streamel {
namespace {

// Writes of one kind, each applied to a model of the file's bytes and to the checksum; after every
// write the checksum is compared with the bitwise CRC-32 of the model.
struct TWriteFamily {
  const char* name;
  // The position and length of the next write, given the contents' size so far.
  uint64_t (*position)(std::mt19937& random, uint64_t size);
  std::size_t maxLength;
};

uint64_t Uniform(std::mt19937& random, uint64_t below) {
  return below == 0 ? 0 : std::uniform_int_distribution<uint64_t>(0, below - 1)(random);
}

const TWriteFamily kFamilies[] = {
    // A writer that only appends, blocks of every size around the 4096-byte read-back buffer.
    {"Appends", [](std::mt19937&, uint64_t size) { return size; }, 9000},
    // A header's size word patched after its body, anywhere in what was written.
    {"PatchesOfFourBytes",
     [](std::mt19937& random, uint64_t size) { return size < 8 ? size : Uniform(random, size - 3); }, 4},
    // Writes that start inside the contents and run past their end.
    {"OverTheEnd",
     [](std::mt19937& random, uint64_t size) {
       return size - std::min<uint64_t>(size, Uniform(random, 5000));
     },
     12000},
    // Writes past the end after a seek: the gap holds zeros.
    {"PastTheEnd", [](std::mt19937& random, uint64_t size) { return size + 1 + Uniform(random, 10000); },
     3000},
    // Anything anywhere, long overwrites included.
    {"Anywhere", [](std::mt19937& random, uint64_t size) { return Uniform(random, size + 2000); }, 20000},
};

TEST(TWrittenCRC, EqualsTheCRCOfTheBytesAfterEveryWrite) {
  for (const TWriteFamily& family : kFamilies) {
    SCOPED_TRACE(family.name);
    std::mt19937 random(2026);
    int wrong = 0, writes = 0;
    for (int file = 0; file < 4; ++file) {
      // Something to write over first.
      std::string model = PseudoRandomBytes(Uniform(random, 8000), random());
      TWrittenCRC crc;
      crc.Wrote(0, nullptr, model.data(), model.size());
      for (int step = 0; step < 24; ++step, ++writes) {
        const uint64_t pos = family.position(random, model.size());
        const std::string bytes = PseudoRandomBytes(Uniform(random, family.maxLength + 1), random());
        const std::string old = pos < model.size() ? model.substr(pos, bytes.size()) : std::string();
        crc.Wrote(pos, old.data(), bytes.data(), bytes.size());
        if (!bytes.empty()) {
          if (model.size() < pos + bytes.size()) model.resize(pos + bytes.size(), '\0');
          model.replace(pos, bytes.size(), bytes);
        }
        wrong += crc.Value() != ReferenceCRC32(model) || crc.Size() != model.size();
      }
      EXPECT_TRUE(crc.Known());
    }
    EXPECT_EQ(wrong, 0) << wrong << " of " << writes << " writes";
  }
}

TEST(TWrittenCRC, StartsEmptyAndKnownAndStaysLostOnceLost) {
  TWrittenCRC crc;
  EXPECT_EQ(crc.Value(), 0u);
  EXPECT_EQ(crc.Size(), 0u);
  EXPECT_TRUE(crc.Known());
  crc.Wrote(5, nullptr, "", 0); // nothing written: no gap either
  EXPECT_EQ(crc.Size(), 0u);
  crc.Wrote(0, nullptr, "123456789", 9);
  EXPECT_EQ(crc.Value(), 0xCBF43926u); // the published check value
  crc.Lose();
  crc.Wrote(9, nullptr, "0", 1);
  EXPECT_FALSE(crc.Known());
}

} // namespace
} // namespace Streamel
