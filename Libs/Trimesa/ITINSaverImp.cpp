/*
 * Writes a TIN as one block of bytes: header, directory, then points, edges and triangles. Handles
 * mean nothing outside the running program, so the three lists are numbered first and each
 * reference is written as a number. Records pass through TBlockWriter, which gathers them and also
 * counts the bytes, and that count supplies the section offsets. The directory goes out once to
 * hold its place and again, after seeking back, when the offsets and the total are known.
 */
#include "Trimesa/ITINSaverImp.h"

#include "Com/IStream.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINStreamFormat.h"

#include <array>
#include <cstring>

namespace Trimesa {

using namespace TINStream;
using Fundal::PutLE;

namespace {

// Collects records into a block and hands the stream whole blocks; remembers the first failure and
// writes nothing after it.
class TBlockWriter {
public:
  explicit TBlockWriter(Com::IStream* stream) : stream_(stream) {}

  // A single call must not exceed the 64 KiB block: flushing makes room for one block at most, and
  // the copy does not split its input. The count includes bytes still waiting in the block, so
  // Written can serve as an offset before anything reaches the stream.
  void Put(const void* bytes, size_t n) {
    if (used_ + n > block_.size()) Flush();
    std::memcpy(block_.data() + used_, bytes, n);
    used_ += n;
    written_ += n;
  }
  void PutU32(uint32_t v) {
    uint8_t b[4];
    PutLE(b, v);
    Put(b, sizeof b);
  }
  void PutDouble(double v) {
    uint8_t b[8];
    PutLE(b, v);
    Put(b, sizeof b);
  }
  // Writes what is collected; the first failing result, or S_OK.
  Com::HRESULT Flush() {
    if (used_ != 0 && result_ == Com::S_OK)
      result_ = stream_->Write(block_.data(), static_cast<Com::ULONG>(used_), nullptr);
    // Emptied after a failure too, so later Put calls keep fitting into the block while nothing
    // more is written. Callers can therefore put a whole TIN and look at the result once.
    used_ = 0;
    return result_;
  }
  uint64_t Written() const { return written_; }

private:
  Com::IStream* stream_;
  std::array<uint8_t, 64 * 1024> block_;
  size_t used_ = 0;
  uint64_t written_ = 0;
  Com::HRESULT result_ = Com::S_OK;
};

// Offsets and total count from the first header byte of the TIN, not from the start of the stream.
struct TDirectory {
  uint32_t total = 0;
  uint32_t pointCount = 0, pointOffset = 0;
  uint32_t edgeCount = 0, edgeOffset = 0;
  uint32_t trgCount = 0, trgOffset = 0;
};

// Each field goes to its own named position in little-endian order, so neither the layout of
// TDirectory nor the byte order of the machine reaches the stream.
std::array<uint8_t, kDirectoryBytes> DirectoryBytes(const TDirectory& d) {
  std::array<uint8_t, kDirectoryBytes> b{};
  PutLE(&b[kTotalAt], d.total);
  PutLE(&b[kPointCountAt], d.pointCount);
  PutLE(&b[kPointOffsetAt], d.pointOffset);
  PutLE(&b[kEdgeCountAt], d.edgeCount);
  PutLE(&b[kEdgeOffsetAt], d.edgeOffset);
  PutLE(&b[kTrgCountAt], d.trgCount);
  PutLE(&b[kTrgOffsetAt], d.trgOffset);
  return b;
}

std::array<uint8_t, kHeaderBytes> HeaderBytes() {
  std::array<uint8_t, kHeaderBytes> b{};
  std::memcpy(&b[kSignatureAt], kSignature, sizeof kSignature);
  std::memcpy(&b[kMirrorAt], kMirrorSignature, sizeof kMirrorSignature);
  PutLE(&b[kVersionAt], kVersion);
  PutLE(&b[kSecondVersionAt], kSecondVersion);
  PutLE(&b[kHeaderSizeAt], static_cast<uint32_t>(kHeaderBytes));
  return b;
}

template <class List>
uint32_t AbsIndex(List* list, void* handle) {
  // Preset so that a handle for which the list sets no number, such as a missing neighbour
  // triangle, is written as kTINNoIndex.
  uint32_t index = kTINNoIndex;
  list->AbsIndexByHandle(handle, &index);
  return index;
}

} // namespace

const char* const ITINSaverImp::ClassID = "ITINSaverImp";

ITINSaverImp::ITINSaverImp() = default;

ITINSaverImp::~ITINSaverImp() = default;

void* ITINSaverImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<Fundal::IStdInterface*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t ITINSaverImp::Execute(ITINTrgListImp* trgs, Com::IStream* stream) {
  if (trgs == nullptr || stream == nullptr) return Com::E_INVALIDARG;
  ITINPointsImp* points = trgs->Points();
  ITINEdgeListImp* edges = trgs->Edges();
  if (points == nullptr || edges == nullptr) return Fundal::kFailed;
  TDirectory dir;
  points->GetCount(&dir.pointCount);
  edges->GetCount(&dir.edgeCount);
  trgs->GetCount(&dir.trgCount);
  // Summed in 64 bits, since a 32-bit sum could wrap and pass the test below. A point is written
  // as three doubles, 24 bytes, so 200 million points alone take 4.8 billion bytes, above the
  // limit of 4,294,967,295.
  const uint64_t total = kDataStart + kPointBytes * uint64_t{dir.pointCount} +
                         kEdgeBytes * uint64_t{dir.edgeCount} + kTrgBytes * uint64_t{dir.trgCount};
  if (total > 0xFFFFFFFFu) return Fundal::kFailed;  // the format's offsets are 32-bit
  // All three lists are numbered before the first record goes out, because edges name triangles
  // that are written after them. The numbers must follow the store order used by the loops below,
  // or they would point at the wrong records.
  points->BuildAbsoluteIndexMap();
  edges->BuildAbsoluteIndexMap();
  trgs->BuildAbsoluteIndexMap();

  // The TIN may begin in the middle of a stream, so its start is kept for the two absolute seeks
  // at the end.
  uint64_t start = 0;
  Com::HRESULT hr = stream->Seek(0, Com::STREAM_SEEK_CUR, &start);
  if (hr != Com::S_OK) return hr;
  TBlockWriter out(stream);
  out.Put(HeaderBytes().data(), kHeaderBytes);
  // The counts are already right here; the offsets and the total are still zero.
  out.Put(DirectoryBytes(dir).data(), kDirectoryBytes);

  const TTINItemStore& pointStore = points->Store();
  // A section without records keeps offset 0, as the edges do below; the triangle offset is set in
  // either case.
  if (dir.pointCount != 0) dir.pointOffset = static_cast<uint32_t>(out.Written());
  for (void* h = pointStore.First(); h != nullptr; h = pointStore.Next(h)) {
    const TTINCorePointData& p = *points->Core(h);
    out.PutDouble(p.x);
    out.PutDouble(p.y);
    out.PutDouble(p.z);
  }
  const TTINItemStore& edgeStore = edges->Store();
  if (dir.edgeCount != 0) dir.edgeOffset = static_cast<uint32_t>(out.Written());
  for (void* h = edgeStore.First(); h != nullptr; h = edgeStore.Next(h)) {
    const TTINCoreEdgeData& e = *edges->Core(h);
    for (void* p : e.pts) out.PutU32(AbsIndex(points, p));
    for (void* t : e.trgs) out.PutU32(AbsIndex(trgs, t));
    // The whole top byte must equal 0x80: flags of 0x80000005 are stored as a constraint, while
    // 0xC0000000 gives 0xC0 and is stored as 0.
    out.PutU32((e.flags >> 24) == 0x80 ? kStoredConstraint : 0);
  }
  const TTINItemStore& trgStore = trgs->Store();
  dir.trgOffset = static_cast<uint32_t>(out.Written());
  for (void* h = trgStore.First(); h != nullptr; h = trgStore.Next(h)) {
    const TTINCoreTrgData& t = *trgs->Core(h);
    for (void* p : t.pts) out.PutU32(AbsIndex(points, p));
    for (void* e : t.edges) out.PutU32(AbsIndex(edges, e));
  }
  // Must come before the seek, or the last records would land on top of the directory. The first
  // write failure of all the sections also shows up here.
  if ((hr = out.Flush()) != Com::S_OK) return hr;

  dir.total = static_cast<uint32_t>(out.Written());
  const auto directory = DirectoryBytes(dir);
  if ((hr = stream->Seek(static_cast<int64_t>(start + kHeaderBytes), Com::STREAM_SEEK_SET, nullptr)) !=
          Com::S_OK ||
      (hr = stream->Write(directory.data(), kDirectoryBytes, nullptr)) != Com::S_OK) {
    return hr;
  }
  // With a start of 100 and a total of 5000 the stream is left at 5100, ready for whatever the
  // caller writes next.
  return stream->Seek(static_cast<int64_t>(start + dir.total), Com::STREAM_SEEK_SET, nullptr);
}

} // namespace Trimesa
