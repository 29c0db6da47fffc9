// The read-only mapping: a mapping handle, a view, and a reference on the stream it was made from.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterfaceImp.h"
#include "Streamel/IFIOROMemMapping.h"
#include "Win32/Win32Types.h"

namespace Streamel {

class IFIOIStream;

class IFIOROMemMappingImp : public virtual IFIOROMemMapping, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // Keeps both and adds a reference to the stream (null is allowed). Base address and size are unset.
  IFIOROMemMappingImp(IFIOIStream* stream, Win32::HANDLE mapping);
  // Unmaps the view, closes the mapping handle and releases the stream.
  ~IFIOROMemMappingImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetBaseAddress(const void** out) override;
  int32_t SetBaseAddress(const void* base) override;
  int32_t GetMapSize(uint32_t* out) override;
  int32_t SetMapSize(uint32_t size) override;
  int32_t ReadBlk(uint32_t ofs, void* dst, uint32_t n) override;
  int32_t GetMark(uint32_t index, uint32_t* out) override;
  int32_t SetMark(uint32_t index, uint32_t value) override;

private:
  IFIOIStream* stream_;
  Win32::HANDLE mapping_;
  const void* base_ = nullptr;
  uint32_t size_ = 0;
  uint32_t marks_[kMemMappingMarks] = {};
};

} // namespace Streamel
