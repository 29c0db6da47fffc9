// A read-only view of a whole file, made by IFIOIStream::CreateReadOnlyMemMapping. It holds a counted
// reference on its stream and the view stays readable after the stream is closed. Besides the view it
// keeps 64 marks (index 0 to 63, all 0 at first) for its user; it never reads them itself.
// The receiver frees it with StdClassFree.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Streamel {

inline constexpr uint32_t kMemMappingMarks = 64;

class IFIOROMemMapping : public virtual Fundal::IStdInterface {
public:
  // -- View ------------------------------------------------------------------
  // kInvalidArg for null; else the view's first byte (null while none is set), kOk.
  virtual int32_t GetBaseAddress(const void** out) = 0;
  // For the creating stream. The address held at destruction is the one unmapped (only when it is a
  // view). kOk.
  virtual int32_t SetBaseAddress(const void* base) = 0;
  // kInvalidArg for null; else the bytes that may be read from the view, kOk.
  virtual int32_t GetMapSize(uint32_t* out) = 0;
  // For the creating stream. kOk.
  virtual int32_t SetMapSize(uint32_t size) = 0;
  // Copies n bytes from offset ofs of the view to dst. kInvalidArg for a null dst, for ofs at or past
  // the map size (also with n = 0) or for n beyond the bytes from ofs to the end; kFailed while no view
  // is set; kOk. Nothing is copied unless kOk.
  virtual int32_t ReadBlk(uint32_t ofs, void* dst, uint32_t n) = 0;

  // -- Marks -----------------------------------------------------------------
  // kInvalidArg for index 64 or more or a null out; else the mark, kOk.
  virtual int32_t GetMark(uint32_t index, uint32_t* out) = 0;
  // kInvalidArg for index 64 or more; else stores the value, kOk.
  virtual int32_t SetMark(uint32_t index, uint32_t value) = 0;
};

} // namespace Streamel
