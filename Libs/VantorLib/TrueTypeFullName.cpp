// The naming table of a TrueType or OpenType file. All numbers are big-endian.
//
//   offset table   12 bytes: version (4), table count (2) at 4, search fields (6)
//   table records  16 bytes each: tag (4), checksum (4), offset (4) at 8, length (4) at 12
//   "name" table   format (2), record count (2) at 2, string storage offset (2) at 4, then the records
//   name record    12 bytes: platform (2), encoding (2), language (2), name id (2) at 6, length (2) at 8,
//                  string offset (2) at 10, from the string storage
//
// Every offset and length is checked against the file and the table before anything is read, so a
// file that lies about them answers false instead of reading past its end.
#include "VantorLib/TTTFontList.h"

#include "Fundal/OutOfMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kOffsetTableBytes = 12;
constexpr std::size_t kTableRecordBytes = 16;
constexpr std::size_t kMaxTableRecords = 40;
constexpr std::size_t kNameHeaderBytes = 6;
constexpr std::size_t kNameRecordBytes = 12;
constexpr uint16_t kMacintoshPlatform = 1;
constexpr uint16_t kFullNameId = 4;

uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Big32(const uint8_t* p) { return uint32_t{Big16(p)} << 16 | Big16(p + 2); }

class TFontFile {
public:
  explicit TFontFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) size_ = static_cast<uint64_t>(info.st_size);
  }
  ~TFontFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFontFile(const TFontFile&) = delete;
  TFontFile& operator=(const TFontFile&) = delete;

  uint64_t Size() const { return size_; }

  // Reads exactly `count` bytes at `offset`; false when they are not all in the file.
  bool Read(uint64_t offset, std::size_t count, std::vector<uint8_t>* out) const {
    if (offset > size_ || count > size_ - offset) return false;
    out->resize(count);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got = ::pread(fd_, out->data() + done, count - done, static_cast<off_t>(offset + done));
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

private:
  int fd_;
  uint64_t size_ = 0;
};

// The "name" table's bytes, when its record is among the first 40 and it lies within the file.
bool ReadNameTable(const TFontFile& file, std::vector<uint8_t>* table) {
  std::vector<uint8_t> head;
  if (!file.Read(0, kOffsetTableBytes, &head)) return false;
  const std::size_t tables = std::min<std::size_t>(Big16(&head[4]), kMaxTableRecords);
  // Only whole records count: a directory cut short ends the search there.
  const std::size_t available =
      static_cast<std::size_t>(std::min<uint64_t>(file.Size() - kOffsetTableBytes, tables * kTableRecordBytes));
  std::vector<uint8_t> records;
  if (!file.Read(kOffsetTableBytes, available - available % kTableRecordBytes, &records)) return false;
  for (std::size_t at = 0; at < records.size(); at += kTableRecordBytes) {
    if (std::memcmp(&records[at], "name", 4) == 0) return file.Read(Big32(&records[at + 8]), Big32(&records[at + 12]), table);
  }
  return false;
}

bool ReadFullName(const char* path, Vcl::AnsiString* name) {
  const TFontFile file(path);
  std::vector<uint8_t> table;
  if (!ReadNameTable(file, &table) || table.size() < kNameHeaderBytes) return false;
  const std::size_t count = Big16(&table[2]);
  const std::size_t storage = Big16(&table[4]);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kNameHeaderBytes + i * kNameRecordBytes;
    if (at + kNameRecordBytes > table.size()) return false;
    const uint8_t* record = &table[at];
    if (Big16(record) != kMacintoshPlatform || Big16(record + 6) != kFullNameId) continue;
    const std::size_t start = storage + Big16(record + 10);
    const std::size_t length = Big16(record + 8);
    if (start > table.size() || length > table.size() - start) return false;
    name->assign(reinterpret_cast<const char*>(&table[start]), std::min(length, kTrueTypeNameMaxBytes));
  }
  return true;
}

} // namespace

bool ReadTrueTypeFullName(const char* path, Vcl::AnsiString* name) {
  if (path == nullptr || name == nullptr) return false;
  return Fundal::AnswerOnOutOfMemory(false, [&] { return ReadFullName(path, name); });
}
