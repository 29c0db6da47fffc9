// The saver's output: the file's bytes in order, collected in a buffer and written to a temporary file
// beside the target, which replaces the target only at Commit. Until then the target stays as it was,
// so a failed save, or a save over the file being read, never damages the old file.
#pragma once

#include "Bookal/FBKSections.h"
#include "Fundal/ResultCodes.h"
#include "Win32/TReplacingFile.h"

#include <cstdint>
#include <memory>

namespace Bookal {

class TFBKOutput {
public:
  TFBKOutput();
  ~TFBKOutput();
  TFBKOutput(const TFBKOutput&) = delete;
  TFBKOutput& operator=(const TFBKOutput&) = delete;

  // Creates the temporary file for `targetName`; kOutOfMemory without a buffer, kFailed when the file
  // cannot be made.
  int32_t Open(const char* targetName);
  // n zero bytes appended (n at most kLargestPiece); the pointer is valid until the next call, or null
  // after a failure, which dooms the output. A file may not grow past 4 GiB - 1: readers take 32-bit
  // sizes.
  uint8_t* Append(uint32_t n);
  // n zero bytes of any number.
  int32_t AppendZeros(uint64_t n);
  // One section or record of version v through its description.
  template <class Section>
  int32_t Store(Section& section, TFBKExtent (*describe)(TFBKRecord&, Section&, uint32_t), uint32_t v) {
    const TFBKExtent extent = ExtentOf(describe, v);
    uint8_t* bytes = Append(extent.Size());
    if (bytes == nullptr) return Fundal::kFailed;
    TFBKRecord io = TFBKRecord::Storing(bytes, extent);
    describe(io, section, v);
    return Fundal::kOk;
  }
  // Bytes appended so far.
  uint64_t Size() const { return flushed_ + used_; }
  // Writes what is left and renames the temporary file over the target; kFailed when any step failed.
  int32_t Commit();

  static constexpr uint32_t kLargestPiece = 1u << 16;

private:
  bool Flush();

  Win32::TReplacingFile file_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint32_t used_ = 0;
  uint64_t flushed_ = 0;
  bool failed_ = false;
};

} // namespace Bookal
