// Builders of the project file tests: a project over Rastrel's expert (real JPEG and bitmap codecs for
// the thumbnails), a project holding every chunk and vector kind, whole-file reads and writes, a walk
// over the chunks of a file's bytes, and a private temporary folder.
#pragma once

#include "Fundal/TOwnedPtr.h"
#include "Pixora/IImgIOExpert.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorVectorRecords.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Pictal {
class IGfxRotoTrans;
}

namespace VantorLib::Testing {

using Bytes = std::vector<uint8_t>;
using PrjPtr = Fundal::TOwnedPtr<IVantorProjectImp>;

// Rastrel's expert with its fourteen format rows, made once for the test binary.
Pixora::IImgIOExpert* CodecExpert();
PrjPtr MakeCodecProject();

// Two source images (the first with a thumbnail, segments, points and a drawing of every vector kind),
// a rectified image of the first with every list, roto-translation, code-table layers, acquisition
// settings, colours, vectors and a thumbnail, and a mosaic of it. `failingThumbnail` k > 0 gives the
// k-th thumbnail (in writing order) an image whose SaveToStream fails.
PrjPtr MakeFullProject(int failingThumbnail = 0);
// A vector of `kind` (sub-kind 1 for a polygon) coded `code` on layer kind % 2, Z kind / 4, elevation
// -kind / 2, with a vertex at each of `points` (world point 2p + (1, -1), z rising by 1/8).
VS_VANTORVECTOR& AddVectorRecord(IVantorVectorsImp& vectors, int32_t kind, const char* code,
                                 const std::vector<Fundal::T_POINT2D>& points);

// Gives every vertex of `vector` the world x and y `map` gives its pixel, as the program keeps them.
void MapWorldPoints(VS_VANTORVECTOR& vector, Pictal::IGfxRotoTrans& map);

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
std::string DataFile(const char* name);

// A fresh folder under /tmp, removed with its contents at the end of the scope.
class TPrjTempDir {
 public:
  TPrjTempDir();
  ~TPrjTempDir();
  std::string File(const char* name) const { return (path_ / name).string(); }
  size_t EntryCount() const;

 private:
  std::filesystem::path path_;
};

// One top-level chunk of a file's bytes as the format describes it ("CImL" measured by its elements).
struct TChunkAt {
  uint32_t tag;
  size_t offset;  // of its 12-byte header
  size_t end;     // past its last byte
};
std::vector<TChunkAt> Chunks(const Bytes& bytes);
// The first chunk with `tag` (fails the test when there is none).
TChunkAt FindChunk(const Bytes& bytes, const char (&tag)[5]);

uint32_t U32At(const Bytes& bytes, size_t offset);
// Writes `value` over the 8 bytes at `offset` (little-endian), as a file holds a double.
void PutF64At(Bytes& bytes, size_t offset, double value);
void PutU32At(Bytes& bytes, size_t offset, uint32_t value);

}  // namespace VantorLib::Testing
