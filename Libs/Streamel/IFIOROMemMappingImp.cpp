/*
 * Keeps a file view readable for as long as the object lives, owning the mapping handle, the view
 * and one counted reference on the stream. The constructor takes the handle and the reference;
 * address and size arrive later through the setters, and until both are set ReadBlk refuses.
 */
#include "Streamel/IFIOROMemMappingImp.h"

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"
#include "Win32/Win32File.h"

#include <cstring>

namespace Streamel {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;

const char* const IFIOROMemMappingImp::ClassID = "IFIOROMemMappingImp";

IFIOROMemMappingImp::IFIOROMemMappingImp(IFIOIStream* stream, Win32::HANDLE mapping)
    : stream_(stream), mapping_(mapping) {
  if (stream_ != nullptr) stream_->AddRef();
}

IFIOROMemMappingImp::~IFIOROMemMappingImp() {
  if (base_ != nullptr) Win32::UnmapViewOfFile(base_);
  if (mapping_ != Win32::INVALID_HANDLE_VALUE) Win32::CloseHandle(mapping_);
  // The reference goes last, so the stream outlives the view and the handle made from it.
  if (stream_ != nullptr) stream_->Release();
}

void* IFIOROMemMappingImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IFIOROMemMapping*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- View ------------------------------------------------------------------------

int32_t IFIOROMemMappingImp::GetBaseAddress(const void** out) {
  if (out == nullptr) return kInvalidArg;
  *out = base_;
  return kOk;
}

int32_t IFIOROMemMappingImp::SetBaseAddress(const void* base) {
  base_ = base;
  return kOk;
}

int32_t IFIOROMemMappingImp::GetMapSize(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = size_;
  return kOk;
}

int32_t IFIOROMemMappingImp::SetMapSize(uint32_t size) {
  size_ = size;
  return kOk;
}

// With size 100 and ofs 90, n = 10 passes and n = 11 is refused. The ofs test has to stand before
// the subtraction: at ofs 101, size_ - ofs would wrap to 4294967295 and let any n through.
int32_t IFIOROMemMappingImp::ReadBlk(uint32_t ofs, void* dst, uint32_t n) {
  // n is compared with what remains after ofs, never ofs + n with the size, so no sum can wrap.
  if (dst == nullptr || ofs >= size_ || n > size_ - ofs) return kInvalidArg;
  if (base_ == nullptr) return kFailed;
  std::memcpy(dst, static_cast<const char*>(base_) + ofs, n);
  return kOk;
}

// -- Marks -----------------------------------------------------------------------

int32_t IFIOROMemMappingImp::GetMark(uint32_t index, uint32_t* out) {
  if (index >= kMemMappingMarks || out == nullptr) return kInvalidArg;
  *out = marks_[index];
  return kOk;
}

int32_t IFIOROMemMappingImp::SetMark(uint32_t index, uint32_t value) {
  if (index >= kMemMappingMarks) return kInvalidArg;
  marks_[index] = value;
  return kOk;
}

} // namespace Streamel
