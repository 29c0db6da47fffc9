/*
 * Keeps file paths as fixed-size, zero-filled records in a record list, and loads them from or
 * saves them to an INI section. Add puts a path at the front, while LoadFromIniFile appends in key
 * order, so in both cases index 0 is the newest entry. The record list may be null when it could
 * not be created, which is why the methods test list_ before using it.
 */
#include "Toolra/TMRUFileList.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Ini/TIniFile.h"
#include "Vcl/SysUtils.h"

#include <cstring>
#include <string>
#include <string_view>

namespace Toolra {

namespace {

constexpr uint32_t kMaxKeys = 10; // the keys "0" to "9"

// A stored path: the record up to its zero (records are zero-filled and hold at most 255 bytes).
std::string_view StoredPath(const void* record) {
  const auto* text = static_cast<const char*>(record);
  return std::string_view(text, ::strnlen(text, TMRUFileList::kPathRecordSize));
}

// Answers 0 for a match, as a comparison does; RemovePath passes it to FindCustom with the wanted
// path as the key.
int32_t MatchPath(const void* record, const void* key, const void* /*user*/) {
  return Vcl::SameText(StoredPath(record), static_cast<const char*>(key)) ? 0 : 1;
}

} // namespace

TMRUFileList::TMRUFileList() : list_(Contara::NewRecordList(kPathRecordSize)) {}

TMRUFileList::~TMRUFileList() { Fundal::StdClassFree(list_); }

int32_t TMRUFileList::LoadFromIniFile(const char* iniFileName, const char* section) {
  if (iniFileName == nullptr || section == nullptr) return 0;
  Clear();
  if (list_ == nullptr) return 1;
  return Fundal::AnswerOnOutOfMemory(0, [&] {
    const Ini::TIniFile ini(iniFileName);
    std::string path;
    for (uint32_t key = 0; key < kMaxKeys; ++key) {
      const int32_t read = ini.ReadValue(section, std::to_string(key), path);
      if (read == Fundal::kOutOfMemory) return 0;
      if (read != Fundal::kOk || path.empty()) break;
      // At most 255 bytes pass, so the zero-filled record keeps a terminating zero. A skipped
      // value leaves no gap: the next key's path takes its index.
      if (path.size() >= kPathRecordSize) continue;
      char record[kPathRecordSize] = {};
      std::memcpy(record, path.data(), path.size());
      if (list_->Append(record, nullptr) != Fundal::kOk) break;
    }
    return 1;
  });
}

int32_t TMRUFileList::SaveToIniFile(const char* iniFileName, const char* section) {
  if (iniFileName == nullptr || section == nullptr) return 0;
  return Fundal::AnswerOnOutOfMemory(0, [&] {
    Ini::TIniFile ini(iniFileName);
    bool saved = true;
    const uint32_t count = Count();
    for (uint32_t index = 0; index < count; ++index) {
      void* record = nullptr;
      // The earlier result stands last in the condition, so one failed write does not keep the
      // remaining entries from being written.
      saved = list_->GetData(index, &record) == Fundal::kOk &&
              ini.WriteString(section, std::to_string(index), StoredPath(record)) == Fundal::kOk && saved;
    }
    // With 3 entries the keys "3" to "9" are deleted. Loading stops at the first missing key, so a
    // leftover "3" would be read back as a fourth path.
    for (uint32_t key = count; key < kMaxKeys; ++key)
      saved = ini.DeleteKey(section, std::to_string(key)) == Fundal::kOk && saved;
    return saved ? 1 : 0;
  });
}

int32_t TMRUFileList::Clear() { return list_ != nullptr ? list_->Clear(/*clear=*/1) : Fundal::kOk; }

uint32_t TMRUFileList::Count() { return Contara::RecordCount(list_); }

int32_t TMRUFileList::Get(uint32_t index, char* buffer) {
  if (buffer == nullptr) return 0;
  // Emptied first, so a failed lookup leaves an empty string in the buffer.
  buffer[0] = '\0';
  void* record = nullptr;
  if (list_ == nullptr || list_->GetData(index, &record) != Fundal::kOk) return 0;
  const std::string_view path = StoredPath(record);
  std::memcpy(buffer, path.data(), path.size());
  buffer[path.size()] = '\0';
  return 1;
}

int32_t TMRUFileList::Remove(uint32_t index) {
  if (list_ != nullptr && index < Count()) list_->RemoveRange(index, 1, /*clear=*/1);
  return 1;
}

int32_t TMRUFileList::RemovePath(const char* path) {
  if (list_ == nullptr || path == nullptr) return 0;
  Contara::IRecList::Node* node = nullptr;
  uint32_t index = 0;
  if (list_->FindCustom(path, MatchPath, nullptr, &index, &node) != Fundal::kOk || node == nullptr) return 0;
  list_->RemoveNode(node, /*clear=*/1);
  return 1;
}

int32_t TMRUFileList::Add(const char* path) {
  if (path == nullptr) return Fundal::kInvalidArg;
  // The scan stops after 256 bytes, so a length of 256 means no zero was found within a record's
  // size; 255 is the longest path accepted.
  const std::size_t length = ::strnlen(path, kPathRecordSize);
  if (length >= kPathRecordSize) return Fundal::kInvalidArg;
  if (list_ == nullptr) return Fundal::kOutOfMemory;
  // Must come before Prepend, or the search could match the new entry itself. Adding "b" to A, B,
  // C gives b, A, C; finding no older entry is no error, so the answer is ignored.
  RemovePath(path);
  char record[kPathRecordSize] = {};
  std::memcpy(record, path, length);
  return list_->Prepend(record, nullptr);
}

} // namespace Toolra
