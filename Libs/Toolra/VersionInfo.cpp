#include "Toolra/VersionInfo.h"

#include "Fundal/LittleEndian.h"
#include "Toolra/TDynArray.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Win32/Win32File.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace Toolra {

namespace {

constexpr std::string_view kSectionName = ".ortivex_version";
constexpr uint32_t kBlockSize = 13 * 4;
constexpr uint32_t kSignature = 0xFEEF04BDu;
constexpr uint32_t kPreReleaseFlag = 2;
constexpr std::size_t kMaxModuleName = 512;

// The one section header field set both ELF classes share, widened.
struct TSection {
  uint32_t name;
  uint32_t type;
  uint64_t offset;
  uint64_t size;
  uint32_t link;
};

// An open ELF file read field by field; every read is checked against the file's size.
class TElfReader {
public:
  explicit TElfReader(const char* fileName)
      : file_(Win32::CreateFileA(fileName, Win32::GENERIC_READ, Win32::FILE_SHARE_READ, Win32::OPEN_EXISTING)) {
    Win32::WIN32_FILE_ATTRIBUTE_DATA info{};
    if (Win32::GetFileAttributesByHandle(file_, &info))
      size_ = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  }
  ~TElfReader() { Win32::CloseHandle(file_); }
  TElfReader(const TElfReader&) = delete;
  TElfReader& operator=(const TElfReader&) = delete;

  // True when `bytes` bytes at `offset` lie inside the file.
  bool Holds(uint64_t offset, uint64_t bytes) const {
    return file_ != Win32::INVALID_HANDLE_VALUE && offset <= size_ && bytes <= size_ - offset;
  }

  // Reads `bytes` bytes at `offset` into `out`; false when they are not all inside the file.
  bool Read(uint64_t offset, uint64_t bytes, void* out) const {
    if (!Holds(offset, bytes) || bytes > UINT32_MAX) return false;
    uint32_t got = 0;
    return Win32::SetFilePointerEx(file_, static_cast<int64_t>(offset), nullptr, Win32::FILE_BEGIN) &&
           Win32::ReadFile(file_, out, static_cast<uint32_t>(bytes), &got) && got == bytes;
  }

private:
  Win32::HANDLE file_;
  uint64_t size_ = 0;
};

// The layout facts of one ELF class.
struct TElfLayout {
  bool is64;
  uint32_t sectionHeaderSize;
  // An address-sized field.
  uint64_t Word(const uint8_t* at) const {
    return is64 ? Fundal::GetLE<uint64_t>(at) : Fundal::GetLE<uint32_t>(at);
  }
};

struct TElfHeader {
  TElfLayout layout;
  uint64_t sectionTable;
  uint32_t sectionCount;
  uint32_t namesIndex;
};

TSection ParseSection(const TElfLayout& layout, const uint8_t* at) {
  // sh_name, sh_type, then sh_flags/sh_addr/sh_offset/sh_size as address-sized words, then sh_link.
  const uint32_t word = layout.is64 ? 8 : 4;
  TSection section{};
  section.name = Fundal::GetLE<uint32_t>(at);
  section.type = Fundal::GetLE<uint32_t>(at + 4);
  section.offset = layout.Word(at + 8 + 2 * word);
  section.size = layout.Word(at + 8 + 3 * word);
  section.link = Fundal::GetLE<uint32_t>(at + 8 + 4 * word);
  return section;
}

bool ReadSectionHeader(const TElfReader& file, const TElfHeader& header, uint32_t index, TSection& section) {
  // The table's stride may exceed the header's size; only the header itself is read.
  uint8_t bytes[sizeof(Elf64_Shdr)];
  const uint64_t stride = header.layout.sectionHeaderSize;
  const uint64_t size = header.layout.is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
  if (!file.Read(header.sectionTable + uint64_t{index} * stride, size, bytes)) return false;
  section = ParseSection(header.layout, bytes);
  return true;
}

bool ReadElfHeader(const TElfReader& file, TElfHeader& header) {
  uint8_t bytes[sizeof(Elf64_Ehdr)] = {};
  if (!file.Read(0, EI_NIDENT, bytes) || std::memcmp(bytes, ELFMAG, SELFMAG) != 0 ||
      bytes[EI_DATA] != ELFDATA2LSB || (bytes[EI_CLASS] != ELFCLASS32 && bytes[EI_CLASS] != ELFCLASS64))
    return false;
  const bool is64 = bytes[EI_CLASS] == ELFCLASS64;
  if (!file.Read(0, is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr), bytes)) return false;
  const uint8_t* fields = bytes + (is64 ? offsetof(Elf64_Ehdr, e_shoff) : offsetof(Elf32_Ehdr, e_shoff));
  header.layout.is64 = is64;
  header.sectionTable = header.layout.Word(fields);
  // After e_shoff: e_flags (4), e_ehsize, e_phentsize, e_phnum, e_shentsize, e_shnum, e_shstrndx (2 each).
  const uint8_t* halves = fields + (is64 ? 8 : 4) + 4;
  header.layout.sectionHeaderSize = Fundal::GetLE<uint16_t>(halves + 6);
  header.sectionCount = Fundal::GetLE<uint16_t>(halves + 8);
  header.namesIndex = Fundal::GetLE<uint16_t>(halves + 10);
  if (header.layout.sectionHeaderSize < (is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr))) return false;
  // Files with very many sections keep the real count and names index in section 0.
  if (header.sectionCount == 0 || header.namesIndex == SHN_XINDEX) {
    TSection first{};
    if (header.sectionTable == 0 || !ReadSectionHeader(file, header, 0, first)) return false;
    if (header.sectionCount == 0) header.sectionCount = static_cast<uint32_t>(first.size);
    if (header.namesIndex == SHN_XINDEX) header.namesIndex = first.link;
  }
  return header.namesIndex < header.sectionCount;
}

// The section names' string table, zero-terminated, in a block of the allocation guard.
bool ReadSectionNames(const TElfReader& file, const TElfHeader& header, TDynBuffer& names) {
  TSection table{};
  if (!ReadSectionHeader(file, header, header.namesIndex, table) || table.type != SHT_STRTAB ||
      table.size == 0 || table.size >= UINT32_MAX || !file.Holds(table.offset, table.size))
    return false;
  TMakeAllocSafe guard;
  names.data = AllocNoThrow(table.size + 1);
  if (names.data == nullptr) return false;
  names.allocated = names.sizeInUse = static_cast<uint32_t>(table.size + 1);
  static_cast<char*>(names.data)[table.size] = '\0';
  return file.Read(table.offset, table.size, names.data);
}

bool FindVersionBlock(const TElfReader& file, const TElfHeader& header, uint8_t (&block)[kBlockSize]) {
  TDynBuffer names;
  if (!ReadSectionNames(file, header, names)) return false;
  const char* all = static_cast<const char*>(names.data);
  const uint32_t namesSize = names.sizeInUse - 1;
  for (uint32_t i = 1; i < header.sectionCount; ++i) {
    TSection section{};
    if (!ReadSectionHeader(file, header, i, section)) return false;
    // The table ends with the zero ReadSectionNames added, so every name in it is terminated.
    if (section.name >= namesSize || std::string_view(all + section.name) != kSectionName) continue;
    return section.type == SHT_PROGBITS && section.size >= kBlockSize &&
           file.Read(section.offset, kBlockSize, block) && Fundal::GetLE<uint32_t>(block) == kSignature;
  }
  return false;
}

} // namespace

int32_t GetModuleVersionInfo(const char* fileName, TModuleVersionInfo* info) {
  if (fileName == nullptr || info == nullptr) return 0;
  const TElfReader file(fileName);
  TElfHeader header{};
  uint8_t block[kBlockSize];
  if (!ReadElfHeader(file, header) || !FindVersionBlock(file, header, block)) return 0;
  const uint32_t productHigh = Fundal::GetLE<uint32_t>(block + 16);
  const uint32_t productLow = Fundal::GetLE<uint32_t>(block + 20);
  info->major = static_cast<uint16_t>(productHigh >> 16);
  info->minor = static_cast<uint16_t>(productHigh & 0xFFFF);
  info->release = static_cast<uint16_t>(productLow >> 16);
  info->build = static_cast<uint16_t>(productLow & 0xFFFF);
  info->preRelease = Fundal::GetLE<uint32_t>(block + 28) & kPreReleaseFlag;
  return 1;
}

int32_t GetModuleVersionInfo(const void* module, TModuleVersionInfo* info) {
  if (info == nullptr) return 0;
  if (module == nullptr) return GetModuleVersionInfo("/proc/self/exe", info);
  Dl_info where{};
  link_map* map = nullptr;
  if (::dladdr1(module, &where, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
    return 0;
  // The program's own entry has no name.
  const char* name = map->l_name != nullptr && map->l_name[0] != '\0' ? map->l_name : "/proc/self/exe";
  if (std::strlen(name) >= kMaxModuleName) return 0;
  return GetModuleVersionInfo(name, info);
}

} // namespace Toolra
