// A message list: texts by numeric id, read from one of our UTF-8 message files (the format is
// described in TMessageTable.h). Texts leave the loader through an optional filter, so a program can
// expand its own marks in every text it shows. Reference counted; freed through StdClassFree.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Parlex {

// Filters the raw text of message `id` into `buffer` (`size` bytes, terminator included) and answers
// the buffer. `user` is the value given to SetTextFilter. The loader terminates the buffer at its
// last byte afterwards, so a filter that forgets the terminator cannot make a reader run off.
using TMessageTextFilter = char* (*)(uint32_t id, void* user, const char* rawText, char* buffer,
                                     uint32_t size);

class IMessageLoader : public virtual Fundal::IStdInterface {
public:
  // Reads the messages of the file at `path`, replacing those loaded before. kInvalidArg for null;
  // kFailed when the file cannot be read or breaks the format (the messages loaded before stay).
  virtual int32_t LoadFromFile(const char* path) = 0;
  // Copies the text of message `id`, filtered when a filter is set, into `buffer`, cut to size - 1
  // bytes and terminated: kOk. kNo when no message has the id (empty buffer). kInvalidArg for a null
  // buffer or a size of 0.
  virtual int32_t GetMsg(uint32_t id, char* buffer, uint32_t size) = 0;
  // Installs the filter every delivered text goes through (null: texts are copied as stored). kOk.
  virtual int32_t SetTextFilter(TMessageTextFilter filter, void* user) = 0;
};

} // namespace Parlex
