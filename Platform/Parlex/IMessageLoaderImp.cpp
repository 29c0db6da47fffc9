/*
 * Serves message texts from a table that each load builds apart and moves into place only after
 * the whole file has parsed. A lookup finds the stored text there and passes it to the installed
 * filter or, without one, to a bounded copy. The filter is kept apart from the table, so it
 * survives a reload.
 */
#include "Parlex/IMessageLoaderImp.h"

#include "Fundal/ResultCodes.h"
#include "Parlex/MessageText.h"
#include "Vcl/FileIO.h"

#include <new>
#include <utility>

namespace Parlex {

const char* const IMessageLoaderImp::ClassID = "IMessageLoaderImp";

void* IMessageLoaderImp::CastTo(Fundal::ClassIdRef classId) {
  // Converted before it becomes void*: the caller reads it back as IMessageLoader*, which may
  // differ in address from this.
  if (classId == &ClassID) return static_cast<IMessageLoader*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IMessageLoaderImp::LoadFromFile(const char* path) {
  if (path == nullptr) return Fundal::kInvalidArg;
  try {
    Vcl::AnsiString bytes;
    switch (Vcl::ReadWholeFile(path, bytes)) {
    case Vcl::TReadResult::kRead: break;
    case Vcl::TReadResult::kOutOfMemory: return Fundal::kOutOfMemory;
    case Vcl::TReadResult::kFailed: return Fundal::kFailed;
    }
    TMessageTable loaded;
    if (int32_t rc = loaded.Parse(bytes); rc != Fundal::kOk) return rc;
    table_ = std::move(loaded);
    return Fundal::kOk;
  } catch (const std::bad_alloc&) {
    return Fundal::kOutOfMemory;
  }
}

int32_t IMessageLoaderImp::GetMsg(uint32_t id, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return Fundal::kInvalidArg;
  // Emptied before the lookup, so the kNo return leaves a terminated text.
  buffer[0] = '\0';
  const char* raw = table_.Find(id);
  if (raw == nullptr) return Fundal::kNo;
  if (filter_ != nullptr) {
    filter_(id, filterUser_, raw, buffer, size);
    buffer[size - 1] = '\0';
  } else {
    CopyCut(raw, buffer, size);
  }
  return Fundal::kOk;
}

int32_t IMessageLoaderImp::SetTextFilter(TMessageTextFilter filter, void* user) {
  filter_ = filter;
  filterUser_ = user;
  return Fundal::kOk;
}

} // namespace Parlex
