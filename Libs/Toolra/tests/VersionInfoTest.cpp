/*
 * Checks GetModuleVersionInfo against outside evidence instead of fixed version numbers. The
 * library under test is located through the address of one of its own functions. One test compares
 * the answer with readelf's dump of the version section, another with a block that objcopy puts
 * into a copy of the library. The remaining tests feed it absent blocks, null arguments, damaged
 * headers and a failed allocation, and expect 0 with the caller's record unchanged.
 */
#include "Toolra/VersionInfo.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/LittleEndian.h"
#include "Toolra/DXFWriter.h"
#include "Vcl/tests/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

// The file of the loaded Toolra library, found through one of its functions.
std::string ToolraLibraryFile() {
  // Zeroed first, so a failed lookup leaves the name null and the function answers an empty
  // string.
  Dl_info where{};
  EXPECT_NE(::dladdr(reinterpret_cast<const void*>(&DXFCreate), &where), 0);
  return where.dli_fname != nullptr ? where.dli_fname : "";
}

// Writes status only when the pipe opened. Callers start it at -1, so a command that could not be
// started also fails their check for 0.
std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  // Reads to the end before closing, since closing a pipe early could stop a command that is still
  // writing. Appending by count keeps zero bytes and short reads intact.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  *status = ::pclose(pipe);
  return output;
}

// The section's bytes as binutils' readelf dumps them ("  0x00000000 bd04effe 00000100 ...  text").
std::vector<uint8_t> SectionBytesByReadelf(const std::string& file) {
  int status = -1;
  const std::string dump = RunCommand("readelf -x .ortivex_version '" + file + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << dump;
  std::vector<uint8_t> bytes;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string address;
    // Skips blank lines and the dump's title, whose first word is not an address.
    if (!(words >> address) || address.rfind("0x", 0) != 0) continue;
    for (int group = 0; group < 4; ++group) {
      std::string hex;
      // A short last row has fewer than four groups, and its text column comes next. For 52 bytes
      // the fourth row holds one group, and text such as "...." then ends the row.
      if (!(words >> hex) || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) break;
      // Two digits make one byte, in file order: "bd04effe" gives BD 04 EF FE, which reads as
      // 0xFEEF04BD in little-endian.
      for (std::size_t i = 0; i < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
  }
  return bytes;
}

void ExpectInfo(const TModuleVersionInfo& info, uint16_t major, uint16_t minor, uint16_t release, uint16_t build,
                uint32_t preRelease) {
  EXPECT_EQ(info.major, major);
  EXPECT_EQ(info.minor, minor);
  EXPECT_EQ(info.release, release);
  EXPECT_EQ(info.build, build);
  EXPECT_EQ(info.preRelease, preRelease);
}

TEST(GetModuleVersionInfo, ReadsTheBlockOfABuiltLibraryAsReadelfShowsIt) {
  const std::string library = ToolraLibraryFile();
  const std::vector<uint8_t> block = SectionBytesByReadelf(library);
  // Must stop the test on a mismatch, because the reads below go up to byte 31 of the block.
  ASSERT_EQ(block.size(), 52u);
  ASSERT_EQ(Fundal::GetLE<uint32_t>(block.data()), 0xFEEF04BDu);
  // Each of these two words packs two numbers, the first in the upper half: 0x20005 means 2 and 5.
  const uint32_t high = Fundal::GetLE<uint32_t>(block.data() + 16);
  const uint32_t low = Fundal::GetLE<uint32_t>(block.data() + 20);
  TModuleVersionInfo byName{};
  ASSERT_EQ(GetModuleVersionInfo(library.c_str(), &byName), 1);
  ExpectInfo(byName, high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF,
             Fundal::GetLE<uint32_t>(block.data() + 28) & 2);
  TModuleVersionInfo byModule{};
  // The const void* cast selects the overload that takes an address inside a loaded module, not a
  // file name.
  ASSERT_EQ(GetModuleVersionInfo(reinterpret_cast<const void*>(&DXFCreate), &byModule), 1);
  ExpectInfo(byModule, byName.major, byName.minor, byName.release, byName.build, byName.preRelease);
}

TEST(GetModuleVersionInfo, ReadsEveryFieldOfABlockPutInByObjcopy) {
  OrtivexTest::TTempFolder folder;
  // Product version 2.5.7.9 (file version 8.8.8.8 must not be taken), flags 3: pre-release and debug.
  const uint32_t words[13] = {0xFEEF04BDu, 0x10000u, 0x80008u, 0x80008u, 0x20005u, 0x70009u, 0x3Fu, 3u, 0x40004u, 2u, 0, 0, 0};
  std::string blob(52, '\0');
  // Word i lands at byte 4 * i, so 0x20005 (i = 4) is stored at 16 as 05 00 02 00.
  for (int i = 0; i < 13; ++i) Fundal::PutLE<uint32_t>(blob.data() + 4 * i, words[i]);
  OrtivexTest::WriteBytes(folder.File("block.bin"), blob);
  const std::string copy = folder.File("libcopy.so");
  int status = -1;
  const std::string output = RunCommand("objcopy --update-section .ortivex_version='" + folder.File("block.bin") + "' '" +
                                            ToolraLibraryFile() + "' '" + copy + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << output;
  TModuleVersionInfo info{};
  ASSERT_EQ(GetModuleVersionInfo(copy.c_str(), &info), 1);
  // Flags 3 masked with 2 give 2: the pre-release bit keeps its place and the debug bit is
  // dropped.
  ExpectInfo(info, 2, 5, 7, 9, 2);
}

TEST(GetModuleVersionInfo, AnswersZeroAndLeavesTheInfoWithoutABlock) {
  OrtivexTest::TTempFolder folder;
  OrtivexTest::WriteBytes(folder.File("text.so"), "not an ELF file");
  ASSERT_EQ(::mkfifo(folder.File("fifo.so").c_str(), 0600), 0); // used to block the open for ever
  const std::string kFiles[] = {"/proc/self/exe", folder.File("text.so"), folder.File("missing.so"),
                                folder.Path().string(), folder.File("fifo.so")};
  for (const std::string& file : kFiles) {
    SCOPED_TRACE(file);
    // Sevens tell an untouched record from one that was zeroed.
    TModuleVersionInfo info{7, 7, 7, 7, 7};
    EXPECT_EQ(GetModuleVersionInfo(file.c_str(), &info), 0); // the test program carries no block
    ExpectInfo(info, 7, 7, 7, 7, 7);
  }
  TModuleVersionInfo info{};
  EXPECT_EQ(GetModuleVersionInfo(static_cast<const void*>(nullptr), &info), 0);
  int onTheStack = 0;
  // A stack address lies in no loaded module.
  EXPECT_EQ(GetModuleVersionInfo(static_cast<const void*>(&onTheStack), &info), 0);
  EXPECT_EQ(GetModuleVersionInfo(static_cast<const char*>(nullptr), &info), 0);
  EXPECT_EQ(GetModuleVersionInfo(ToolraLibraryFile().c_str(), nullptr), 0);
}

TEST(GetModuleVersionInfo, DamagedFilesAnswerZero) {
  OrtivexTest::TTempFolder folder;
  const std::string good = OrtivexTest::ReadBytes(ToolraLibraryFile());
  // Guarantees that the header reads, patches and cuts below stay within the bytes.
  ASSERT_GT(good.size(), 4096u);
  struct Case { const char* name; std::string bytes; };
  auto patched = [&](std::size_t offset, std::initializer_list<uint8_t> values) {
    std::string bytes = good;
    for (uint8_t v : values) bytes[offset++] = static_cast<char>(v);
    return bytes;
  };
  // Signature and structure version: the code that checks the signature holds its first four bytes.
  const std::size_t block = good.find(std::string("\xbd\x04\xef\xfe\x00\x00\x01\x00", 8));
  ASSERT_NE(block, std::string::npos);
  // The size field of the section names' header (64-bit layout: sh_size at byte 32 of a header).
  const uint64_t sectionTable = Fundal::GetLE<uint64_t>(good.data() + 40);
  const uint16_t namesIndex = Fundal::GetLE<uint16_t>(good.data() + 62);
  // Headers are 64 bytes apart, so index 30 would give the table's offset + 1920 + 32.
  const std::size_t namesSize = static_cast<std::size_t>(sectionTable + namesIndex * 64u + 32);
  // Patches are little-endian, at 64-bit ELF header offsets: 4 class, 5 byte order, 40 section
  // table offset, 58 header size, 60 header count, 62 names index. For instance, {0xFE, 0xFF} at
  // 62 makes the index 65534.
  const Case kCases[] = {
      {"Empty", ""},
      {"NamesTableLargerThanTheFile", patched(namesSize, {0, 0, 0, 0xF0})}, // refused before allocating
      {"IdentOnly", good.substr(0, 16)},
      {"HeaderOnly", good.substr(0, 64)},
      {"Half", good.substr(0, good.size() / 2)},
      {"LastByteMissing", good.substr(0, good.size() - 1)}, // the section table is at the end
      {"BigEndian", patched(5, {2})},
      {"UnknownClass", patched(4, {9})},
      {"SectionTableFarAway", patched(40, {0, 0, 0, 0, 0, 0, 0, 0xF0})},
      {"SectionHeaderTooSmall", patched(58, {10, 0})},
      {"SectionHeaderStrideHuge", patched(58, {0xFF, 0xFF})},
      {"NoSections", patched(60, {0, 0})},
      {"NamesIndexOutOfRange", patched(62, {0xFE, 0xFF})},
      {"NamesIndexEscape", patched(62, {0xFF, 0xFF})},
      {"BadSignature", patched(block, {0})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OrtivexTest::WriteBytes(folder.File("damaged.so"), c.bytes);
    TModuleVersionInfo info{7, 7, 7, 7, 7};
    EXPECT_EQ(GetModuleVersionInfo(folder.File("damaged.so").c_str(), &info), 0);
    ExpectInfo(info, 7, 7, 7, 7, 7);
  }
}

TEST(GetModuleVersionInfo, AnAllocationFailureAnswersZero) {
  TModuleVersionInfo info{7, 7, 7, 7, 7};
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(GetModuleVersionInfo(ToolraLibraryFile().c_str(), &info), 0);
  Fundal::FailNthAllocation(0);
  ExpectInfo(info, 7, 7, 7, 7, 7);
}

} // namespace
} // namespace Toolra
