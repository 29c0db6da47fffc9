// The list of recently used file paths, newest first, kept in a section of an INI file under the keys
// "0" (the newest) to "9". Paths are compared without regard to the case of ASCII letters, so the list
// never holds one path twice. The list itself sets no limit on its length; its owner trims it.
#pragma once

#include <cstdint>

namespace Contara {
class IRecList;
}

namespace Toolra {

class TMRUFileList {
public:
  // Every path is held in a record of this many bytes, its terminating zero included.
  static constexpr uint32_t kPathRecordSize = 256;

  TMRUFileList();
  virtual ~TMRUFileList();
  TMRUFileList(const TMRUFileList&) = delete;
  TMRUFileList& operator=(const TMRUFileList&) = delete;

  // Empties the list, then appends the values of the keys "0", "1", ... "9" in order, stopping at the
  // first missing or empty one; a value of more than 255 bytes is skipped. 1; 0 for a null argument
  // or when memory runs out (the entries read so far stay).
  int32_t LoadFromIniFile(const char* iniFileName, const char* section);
  // Writes entry i under the key i and deletes the keys from the count to "9", so that paths removed
  // since the last save do not come back. 1 when every write succeeded, 0 otherwise (also when memory
  // runs out).
  int32_t SaveToIniFile(const char* iniFileName, const char* section);
  // Empties the list; the record list's result code.
  int32_t Clear();
  uint32_t Count();
  // 1 and the path copied into `buffer` (kPathRecordSize bytes); for an index outside the list 0 and an
  // empty buffer. 0 for a null buffer.
  int32_t Get(uint32_t index, char* buffer);
  // Removes the entry at the index; 1, also for an index outside the list.
  int32_t Remove(uint32_t index);
  // Removes the first entry equal to `path`; 1 when one was removed, 0 otherwise.
  int32_t RemovePath(const char* path);
  // Moves the path to the front as the newest entry (an equal older entry is removed first, and the
  // new spelling is kept). kOk; kInvalidArg, nothing changed, for a null path or one of 256 bytes or
  // more; kOutOfMemory when the entry cannot be made (the older entry is then gone).
  int32_t Add(const char* path);

private:
  Contara::IRecList* list_ = nullptr;
};

} // namespace Toolra
