/*
 * Reads a stored TIN in two phases: first everything is read into plain index records and checked,
 * then the lists are filled from them. TTINStreamReader carries the state of one read: the start
 * position, the directory, the records and the handles of the items it created. Read runs the
 * steps in a fixed order, since each check relies on the ones before it and Create indexes its
 * tables without further tests. When any step fails, Execute clears the triangle list and then has
 * the reader remove its points and restore the bounding box.
 */
#include "Trimesa/ITINLoaderImp.h"

#include "Com/IStream.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINStreamFormat.h"
#include "Trimesa/TINSweepCheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace Trimesa {

using namespace TINStream;
using Fundal::BadData;
using Fundal::GetLE;
using Fundal::kOk;

namespace {

// ReadHeader fills this by position, so the order of the fields must match the order of the values
// there.
struct TDirectory {
  uint32_t total, pointCount, pointOffset, edgeCount, edgeOffset, trgCount, trgOffset;
};

// Records read from one section at most this many at a time.
constexpr size_t kChunkRecords = 2048;

// Construction dereferences the attached point and edge lists, so both must exist. The box state
// is saved at that moment, before a point is added, and it is initialised from points_, which must
// therefore stay declared above box_.
class TTINStreamReader {
public:
  TTINStreamReader(ITINTrgListImp& trgs, Com::IStream& stream)
      : trgs_(trgs),
        points_(*trgs.Points()),
        edges_(*trgs.Edges()),
        stream_(stream),
        box_(points_.BoxState()) {}

  int32_t Read();
  // Takes back the points this read added and the box as it was found; the caller clears the
  // triangles and edges first, so that no edge names a point any more.
  void UndoPoints();

private:
  bool ReadExact(void* bytes, size_t n);
  // Directory offsets count from the first header byte, not from the start of the stream. For a
  // TIN that begins at stream position 1000, offset 200 seeks to 1200.
  bool SeekTo(uint64_t offset) {
    return stream_.Seek(static_cast<int64_t>(start_ + offset), Com::STREAM_SEEK_SET, nullptr) == Com::S_OK;
  }
  int32_t ReadHeader();
  int32_t CheckDirectory() const;
  // Reads `count` records of `size` bytes at `offset`, handing each to `parse`.
  template <class Parse>
  int32_t ReadSection(uint32_t offset, uint32_t count, size_t size, Parse parse);
  int32_t ReadSections();
  int32_t CheckEdges() const;
  int32_t CheckTriangles() const;
  int32_t Create();

  ITINTrgListImp& trgs_;
  ITINPointsImp& points_;
  ITINEdgeListImp& edges_;
  Com::IStream& stream_;
  ITINPointsImp::TBoxState box_;
  uint64_t start_ = 0;
  TDirectory dir_{};
  std::vector<Fundal::T_POINT3D> pointRecords_;
  std::vector<TStoredEdge> edgeRecords_;
  std::vector<TStoredTrg> trgRecords_;
  std::vector<void*> pointHandles_, edgeHandles_, trgHandles_;
};

bool TTINStreamReader::ReadExact(void* bytes, size_t n) {
  Com::ULONG got = 0;
  // The COM stream answers S_OK for a short read; a short read is bad data here.
  return stream_.Read(bytes, static_cast<Com::ULONG>(n), &got) == Com::S_OK && got == n;
}

int32_t TTINStreamReader::ReadHeader() {
  if (stream_.Seek(0, Com::STREAM_SEEK_CUR, &start_) != Com::S_OK) return BadData();
  std::array<uint8_t, kHeaderBytes> h;
  std::array<uint8_t, kDirectoryBytes> d;
  if (!ReadExact(h.data(), h.size())) return BadData();
  if (std::memcmp(&h[kSignatureAt], kSignature, sizeof kSignature) != 0 ||
      std::memcmp(&h[kMirrorAt], kMirrorSignature, sizeof kMirrorSignature) != 0 ||
      GetLE<uint32_t>(&h[kVersionAt]) != kVersion ||
      GetLE<uint32_t>(&h[kSecondVersionAt]) != kSecondVersion ||
      GetLE<uint32_t>(&h[kHeaderSizeAt]) < kHeaderBytes) {
    return BadData();
  }
  if (!ReadExact(d.data(), d.size())) return BadData();
  dir_ = TDirectory{GetLE<uint32_t>(&d[kTotalAt]),       GetLE<uint32_t>(&d[kPointCountAt]),
                    GetLE<uint32_t>(&d[kPointOffsetAt]), GetLE<uint32_t>(&d[kEdgeCountAt]),
                    GetLE<uint32_t>(&d[kEdgeOffsetAt]),  GetLE<uint32_t>(&d[kTrgCountAt]),
                    GetLE<uint32_t>(&d[kTrgOffsetAt])};
  return kOk;
}

int32_t TTINStreamReader::CheckDirectory() const {
  // The sums are made in 64 bits because the counts come from the stream. In 32 bits, 200,000,000
  // points of 24 bytes would wrap from 4,800,000,000 to 505,032,704, and a far too small total
  // would pass.
  const uint64_t needed = kDataStart + kPointBytes * uint64_t{dir_.pointCount} +
                          kEdgeBytes * uint64_t{dir_.edgeCount} + kTrgBytes * uint64_t{dir_.trgCount};
  if (dir_.total < needed) return BadData();
  const auto inside = [&](uint32_t offset, uint32_t count, size_t size) {
    // An empty section passes with any offset, because ReadSection returns before seeking when the
    // count is 0.
    return count == 0 || uint64_t{offset} + size * uint64_t{count} <= dir_.total;
  };
  if (!inside(dir_.pointOffset, dir_.pointCount, kPointBytes) ||
      !inside(dir_.edgeOffset, dir_.edgeCount, kEdgeBytes) ||
      !inside(dir_.trgOffset, dir_.trgCount, kTrgBytes)) {
    return BadData();
  }
  return kOk;
}

// Reads whole chunks and parses record by record, so 5000 records arrive as 2048, 2048 and 904. A
// count larger than the stream can supply fails at the first chunk that comes up short.
template <class Parse>
int32_t TTINStreamReader::ReadSection(uint32_t offset, uint32_t count, size_t size, Parse parse) {
  if (count == 0) return kOk;
  if (!SeekTo(offset)) return BadData();
  std::array<uint8_t, kChunkRecords * kPointBytes> chunk;
  // The buffer is sized for point records, so the other two kinds must not be larger, or a full
  // chunk of them would overrun it.
  static_assert(kPointBytes >= kEdgeBytes && kPointBytes >= kTrgBytes);
  for (uint32_t done = 0; done < count;) {
    const size_t n = std::min<size_t>(kChunkRecords, count - done);
    if (!ReadExact(chunk.data(), n * size)) return BadData();
    for (size_t i = 0; i < n; ++i) parse(&chunk[i * size]);
    done += static_cast<uint32_t>(n);
  }
  return kOk;
}

int32_t TTINStreamReader::ReadSections() {
  // The vectors grow with the records that really arrive. Reserving by the directory's count would
  // let a short stream with a huge count demand the memory up front.
  try {
    int32_t result = ReadSection(dir_.pointOffset, dir_.pointCount, kPointBytes, [&](const uint8_t* r) {
      pointRecords_.push_back(
          Fundal::T_POINT3D{GetLE<double>(r), GetLE<double>(r + 8), GetLE<double>(r + 16)});
    });
    if (result == kOk) {
      result = ReadSection(dir_.edgeOffset, dir_.edgeCount, kEdgeBytes, [&](const uint8_t* r) {
        edgeRecords_.push_back(TStoredEdge{{GetLE<uint32_t>(r), GetLE<uint32_t>(r + 4)},
                                           {GetLE<uint32_t>(r + 8), GetLE<uint32_t>(r + 12)},
                                           GetLE<uint32_t>(r + 16)});
      });
    }
    if (result == kOk) {
      result = ReadSection(dir_.trgOffset, dir_.trgCount, kTrgBytes, [&](const uint8_t* r) {
        trgRecords_.push_back(
            TStoredTrg{{GetLE<uint32_t>(r), GetLE<uint32_t>(r + 4), GetLE<uint32_t>(r + 8)},
                       {GetLE<uint32_t>(r + 12), GetLE<uint32_t>(r + 16), GetLE<uint32_t>(r + 20)}});
      });
    }
    return result;
  } catch (const std::bad_alloc&) {
    return Fundal::kOutOfMemory;
  }
}

// Afterwards Create can look up an edge's points without a range test. kTINNoIndex is accepted
// only as a triangle link, where it means that the edge has no triangle on that side.
int32_t TTINStreamReader::CheckEdges() const {
  for (const TStoredEdge& e : edgeRecords_) {
    for (uint32_t p : e.pts) {
      if (p >= dir_.pointCount) return BadData();
    }
    for (uint32_t t : e.trgs) {
      if (t >= dir_.trgCount && t != kTINNoIndex) return BadData();
    }
  }
  return kOk;
}

// Each triangle's edges are its three sides, and the links of every edge name exactly the triangles
// that use it: then every handle the creation resolves is one it made, and the topology closes.
int32_t TTINStreamReader::CheckTriangles() const {
  // A byte is enough: a triangle can use an edge only once and only if the edge links back to it,
  // and an edge has two links, so no count exceeds 2.
  std::vector<uint8_t> uses;
  try {
    uses.assign(edgeRecords_.size(), 0);
  } catch (const std::bad_alloc&) {
    return Fundal::kOutOfMemory;
  }
  for (uint32_t t = 0; t < trgRecords_.size(); ++t) {
    const TStoredTrg& trg = trgRecords_[t];
    for (uint32_t p : trg.pts) {
      if (p >= dir_.pointCount) return BadData();
    }
    bool sideTaken[3] = {false, false, false};
    for (uint32_t index : trg.edges) {
      if (index >= dir_.edgeCount) return BadData();
      const TStoredEdge& e = edgeRecords_[index];
      int side = -1;
      for (int s = 0; s < 3; ++s) {
        const uint32_t a = trg.pts[s], b = trg.pts[(s + 1) % 3];
        // The direction of the edge does not matter. For a triangle over points 5, 8, 2 the sides
        // are 5-8, 8-2 and 2-5, so an edge stored as 2, 8 matches side 1.
        if (a != b && ((e.pts[0] == a && e.pts[1] == b) || (e.pts[0] == b && e.pts[1] == a))) side = s;
      }
      // Each side may be taken once, so three edges must cover three different sides. A triangle
      // that repeats a point fails here too, because its side with equal ends matches no edge.
      if (side < 0 || sideTaken[side]) return BadData();
      sideTaken[side] = true;
      if (e.trgs[0] != t && e.trgs[1] != t) return BadData();
      ++uses[index];
    }
  }
  for (size_t i = 0; i < edgeRecords_.size(); ++i) {
    const TStoredEdge& e = edgeRecords_[i];
    const int links = (e.trgs[0] != kTINNoIndex ? 1 : 0) + (e.trgs[1] != kTINNoIndex ? 1 : 0);
    // An edge that links triangles 4 and 7 must have been used twice, by exactly those two. If
    // only triangle 4 lists it, uses is 1 against 2 links and the data is refused.
    if (uses[i] != links || (links == 2 && e.trgs[0] == e.trgs[1])) return BadData();
  }
  return kOk;
}

// Points, then empty edges and triangles, then the edges and triangles filled through the reader's
// own tables of what it created.
int32_t TTINStreamReader::Create() {
  try {
    // With the room reserved, the push_back after AddPoint cannot throw, so every point added is
    // also recorded for UndoPoints.
    pointHandles_.reserve(pointRecords_.size());
    edgeHandles_.assign(edgeRecords_.size(), nullptr);
    trgHandles_.assign(trgRecords_.size(), nullptr);
  } catch (const std::bad_alloc&) {
    return Fundal::kOutOfMemory;
  }
  int32_t result;
  for (const Fundal::T_POINT3D& p : pointRecords_) {
    TTINPointData record{};
    record.size = sizeof record;
    record.x = p.x;
    record.y = p.y;
    record.z = p.z;
    void* handle = nullptr;
    if ((result = points_.AddPoint(&record, &handle)) != kOk) return result;
    pointHandles_.push_back(handle);
  }
  // Edges name triangles and triangles name edges, so neither kind can be filled first. Creating
  // both empty gives every item a handle, and the loops below then set the real contents.
  for (void*& handle : edgeHandles_) {
    TTINEdgeData empty{};
    empty.size = sizeof empty;
    if ((result = edges_.AddEdge(&empty, &handle, 0)) != kOk) return result;
  }
  for (void*& handle : trgHandles_) {
    TTINTrgData empty{};
    empty.size = sizeof empty;
    if ((result = trgs_.AddTrg(&empty, &handle)) != kOk) return result;
  }
  // kTINNoIndex lies past the end of the table and becomes null, the link of a border edge.
  const auto trgOf = [&](uint32_t index) {
    return index < trgHandles_.size() ? trgHandles_[index] : nullptr;
  };
  for (size_t i = 0; i < edgeRecords_.size(); ++i) {
    const TStoredEdge& e = edgeRecords_[i];
    TTINEdgeData record{};
    record.size = sizeof record;
    record.pts[0] = pointHandles_[e.pts[0]];
    record.pts[1] = pointHandles_[e.pts[1]];
    record.trgs[0] = trgOf(e.trgs[0]);
    record.trgs[1] = trgOf(e.trgs[1]);
    // Only the constraint bit is carried over; other stored flag bits are dropped.
    record.flags = (e.flags & kStoredConstraint) != 0 ? kTINConstraintEdge : 0;
    if ((result = edges_.SetEdge(edgeHandles_[i], &record)) != kOk) return result;
  }
  for (size_t i = 0; i < trgRecords_.size(); ++i) {
    const TStoredTrg& t = trgRecords_[i];
    TTINTrgData record{};
    record.size = sizeof record;
    for (int k = 0; k < 3; ++k) {
      record.pts[k] = pointHandles_[t.pts[k]];
      record.edges[k] = edgeHandles_[t.edges[k]];
    }
    if ((result = trgs_.SetTrg(trgHandles_[i], &record)) != kOk) return result;
  }
  return kOk;
}

int32_t TTINStreamReader::Read() {
  // The edges are about to receive handles from points_, so the edge list must be attached to that
  // same list.
  if (edges_.Points() != &points_) return Fundal::kFailed;
  int32_t result;
  if ((result = ReadHeader()) != kOk || (result = CheckDirectory()) != kOk ||
      (result = ReadSections()) != kOk || (result = CheckEdges()) != kOk ||
      (result = CheckTriangles()) != kOk ||
      (result = CheckSideBySide(pointRecords_, edgeRecords_, trgRecords_)) != kOk || (result = Create()) != kOk) {
    return result;
  }
  // The end is taken from the directory's total, not from the last section read, so sections may
  // lie in any order. With a start of 1000 and a total of 500 the stream is left at 1500. A failed
  // seek counts as a failed read, and Execute then undoes everything created.
  return stream_.Seek(static_cast<int64_t>(start_ + dir_.total), Com::STREAM_SEEK_SET, nullptr);
}

void TTINStreamReader::UndoPoints() {
  // The table is empty when the failure came before Create, and then only the box is put back,
  // unchanged.
  for (void* handle : pointHandles_) points_.DelPoint(handle);
  points_.RestoreBoxState(box_);
}

} // namespace

const char* const ITINLoaderImp::ClassID = "ITINLoaderImp";

ITINLoaderImp::ITINLoaderImp() = default;

ITINLoaderImp::~ITINLoaderImp() = default;

void* ITINLoaderImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<Fundal::IStdInterface*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t ITINLoaderImp::Execute(ITINTrgListImp* trgs, Com::IStream* stream) {
  // A null argument returns before anything is touched, so this is the one failure that does not
  // clear the triangle list.
  if (trgs == nullptr || stream == nullptr) return Com::E_INVALIDARG;
  if (trgs->Points() == nullptr || trgs->Edges() == nullptr) {
    trgs->Clear();
    return Fundal::kFailed;
  }
  TTINStreamReader reader(*trgs, *stream);
  const int32_t result = reader.Read();
  if (result != kOk) {
    trgs->Clear();
    reader.UndoPoints();
  }
  return result;
}

} // namespace Trimesa
