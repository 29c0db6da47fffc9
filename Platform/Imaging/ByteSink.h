// Where encoders put their bytes: memory, a file being replaced, or a caller's stream. Encoders write
// in blocks, so the one virtual call per block costs nothing next to the coding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Imaging {

class TByteSink {
public:
  virtual ~TByteSink() = default;
  // Appends the bytes; false when they could not all be written (the sink is then failed for good).
  virtual bool Write(const void* data, size_t size) = 0;
  // Whether WriteAt works: writers that go back over their output (libtiff) then write straight to the
  // sink instead of building the whole output in memory first.
  virtual bool CanWriteAt() const { return false; }
  // Writes at `offset` counted from the sink's first byte, over earlier bytes or past the end (a gap
  // reads as zeros). A sink is written either with Write or with WriteAt, never both. False when the
  // sink cannot (see CanWriteAt) or the write fails (the sink is then failed for good).
  virtual bool WriteAt(uint64_t offset, const void* data, size_t size);
};

// Collects the bytes in memory.
class TMemorySink : public TByteSink {
public:
  bool Write(const void* data, size_t size) override;
  std::vector<uint8_t> bytes;
};

// Writes the bytes as the new contents of a file: to a temporary file beside it, renamed over the old
// one by Commit, so a failed save never destroys the last good copy.
class TFileSink : public TByteSink {
public:
  TFileSink();
  ~TFileSink() override;
  // False when the temporary file cannot be created.
  bool Open(const char* fileName);
  bool Write(const void* data, size_t size) override;
  bool CanWriteAt() const override { return true; }
  bool WriteAt(uint64_t offset, const void* data, size_t size) override;
  // True when every write succeeded and the file was replaced.
  bool Commit();

private:
  struct TImpl;
  TImpl* impl_;
};

} // namespace Imaging

namespace Imaging {

// Writes into a caller's block of fixed size; a write past its end fails.
class TFixedSink : public TByteSink {
public:
  TFixedSink(uint8_t* block, size_t size) : block_(block), size_(size) {}
  bool Write(const void* data, size_t size) override;
  size_t Used() const { return used_; }

private:
  uint8_t* block_;
  size_t size_;
  size_t used_ = 0;
};

} // namespace Imaging
