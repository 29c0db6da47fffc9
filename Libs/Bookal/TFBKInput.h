// The loader's view of an open FBK file: the size taken once, the position kept here, and every read
// or skip checked against the bytes that remain before it touches the file. A request for more bytes
// than remain is bad data. The file is read ahead in blocks: a field book is thousands of records of a
// few dozen bytes, and a system call for each cost more than the loading itself. The stream's own
// position runs ahead of Pos() then, until Settle.
#pragma once

#include "Bookal/FBKSections.h"
#include "Fundal/ResultCodes.h"
#include "Streamel/TBlockInput.h"

#include <cstdint>

namespace Bookal {

class TFBKInput {
public:
  // The bytes read at a time from a field book, by the loader and by the data source.
  static constexpr uint32_t kBlockSize = 16384;
  // A file shrinking under the loader fails the block that reaches past its new end: bad data.
  static constexpr Streamel::TShortStream kShortStream = Streamel::TShortStream::kAtTheBlock;

  explicit TFBKInput(Streamel::IFIOIStream* stream)
      : stream_(stream), input_(*stream, 0, 0, kBlockSize, kShortStream) {}

  // Takes the stream's size and position; the stream's failing code, if any, or kOutOfMemory.
  int32_t Start();
  uint32_t Size() const { return size_; }
  uint32_t Pos() const { return static_cast<uint32_t>(input_.Pos()); }
  uint64_t Remaining() const { return input_.Left(); }

  // Exactly n bytes; kFailed (bad data) when fewer remain or the read fails.
  int32_t Read(void* bytes, uint32_t n);
  // Moves past n bytes that must remain.
  int32_t Skip(uint64_t n);
  // Puts the stream back at Pos(), for a caller that reads on from it; the stream's failing code.
  int32_t Settle();

  // Reads one section or record of version v through its description. When fewer bytes remain than
  // the version stores, answers `cutCode` (kFailed goes through BadData) and reads nothing.
  template <class Section>
  int32_t Load(Section& section, TFBKExtent (*describe)(TFBKRecord&, Section&, uint32_t), uint32_t v,
               int32_t cutCode = Fundal::kFailed) {
    const TFBKExtent extent = ExtentOf(describe, v);
    if (extent.Size() > Remaining()) return cutCode == Fundal::kFailed ? Fundal::BadData() : cutCode;
    uint8_t bytes[kLargestLoadedSection];
    if (const int32_t code = ReadBounded(bytes, sizeof bytes, extent.Size()); code != Fundal::kOk) return code;
    TFBKRecord io = TFBKRecord::Loading(bytes, extent);
    describe(io, section, v);
    return Fundal::kOk;
  }

private:
  static constexpr uint32_t kLargestLoadedSection = 1040;
  int32_t ReadBounded(uint8_t* bytes, uint32_t room, uint32_t n);

  Streamel::IFIOIStream* stream_;
  uint32_t size_ = 0;
  Streamel::TBlockInput<> input_;
};

} // namespace Bookal
