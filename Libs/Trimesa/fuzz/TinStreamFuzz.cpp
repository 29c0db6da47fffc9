// The TIN stream reader on arbitrary bytes. Whatever it accepts must be a TIN the kernel can work on:
// its triangles turn strictly counter-clockwise, and on a small stream every pair of them is checked,
// by exact predicates and independently of how the reader decides, to have interiors apart and every
// two corners at distinct positions; it is written and read back twice (reading reorders the edges, so
// the third writing must equal the first), and a position is located in it.
#include "Com/MemoryStream.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINLoaderImp.h"
#include "Trimesa/ITINSaverImp.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/testing/TrianglesApart.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace OrtivexFuzz {

namespace {

using namespace Trimesa;
template <class T>
using TOwned = Fundal::TOwnedPtr<T>;
using TBytes = std::vector<uint8_t>;

struct TTin {
  TOwned<ITINPointsImp> points{new ITINPointsImp()};
  TOwned<ITINEdgeListImp> edges{new ITINEdgeListImp()};
  TOwned<ITINTrgListImp> trgs{new ITINTrgListImp()};
  TTin() {
    edges->SetPoints(points.get());
    trgs->SetPoints(points.get());
    trgs->SetEdges(edges.get());
  }
};

struct TStream {
  Com::MemoryStream* stream = new Com::MemoryStream();
  ~TStream() { stream->Release(); }
  TBytes Bytes() const { return TBytes(stream->Data(), stream->Data() + stream->Size()); }
};

int32_t Read(TTin& tin, const uint8_t* data, size_t size) {
  TStream in;
  in.stream->Assign(data, size);
  TOwned<ITINLoaderImp> loader(new ITINLoaderImp());
  return loader->Execute(tin.trgs.get(), in.stream);
}

TBytes Write(TTin& tin) {
  TStream out;
  TOwned<ITINSaverImp> saver(new ITINSaverImp());
  ORTIVEX_ASSERT(saver->Execute(tin.trgs.get(), out.stream) == Fundal::kOk);
  return out.Bytes();
}

// Writes the TIN and reads it into a fresh one.
TBytes RoundTrip(TTin& from, TTin& to) {
  const TBytes bytes = Write(from);
  ORTIVEX_ASSERT(Read(to, bytes.data(), bytes.size()) == Fundal::kOk);
  return bytes;
}

// Pair by pair, so only on streams this small.
constexpr size_t kPairwiseMost = 300;

// Every triangle turns counter-clockwise; on a small stream every pair has interiors apart and every two
// corners of them lie at distinct positions.
void AssertTrianglesApart(TTin& tin) {
  std::vector<testing::TriangleCorners> trgs;
  std::vector<std::pair<Fundal::T_POINT2D, void*>> corners;
  for (void* h = tin.trgs->Store().First(); h != nullptr; h = tin.trgs->Store().Next(h)) {
    const TTINCoreTrgData& t = *tin.trgs->Core(h);
    testing::TriangleCorners xy;
    for (int k = 0; k < 3; ++k) {
      xy[k] = {tin.points->Core(t.pts[k])->x, tin.points->Core(t.pts[k])->y};
      corners.emplace_back(xy[k], t.pts[k]);
    }
    ORTIVEX_ASSERT(Trigal::PtOrientationSign(&xy[0], &xy[1], &xy[2]) > 0);
    trgs.push_back(xy);
  }
  if (trgs.size() > kPairwiseMost) return;
  for (size_t i = 0; i < trgs.size(); ++i)
    for (size_t j = i + 1; j < trgs.size(); ++j)
      ORTIVEX_ASSERT(testing::TrianglesApart(trgs[i], trgs[j]));
  for (size_t i = 0; i < corners.size(); ++i)
    for (size_t j = i + 1; j < corners.size(); ++j)
      ORTIVEX_ASSERT(corners[i].second == corners[j].second || corners[i].first.x != corners[j].first.x ||
                     corners[i].first.y != corners[j].first.y);
}

} // namespace

int TinStream(const uint8_t* data, size_t size) {
  TTin tin;
  if (Read(tin, data, size) != Fundal::kOk) {
    uint32_t left = 1;
    tin.trgs->GetCount(&left);
    ORTIVEX_ASSERT(left == 0);
    return 0;
  }
  AssertTrianglesApart(tin);
  TTin second, third;
  const TBytes first = RoundTrip(tin, second);
  const TBytes again = RoundTrip(second, third);
  ORTIVEX_ASSERT(again.size() == first.size());
  ORTIVEX_ASSERT(Write(third) == first);

  // A location query at the centroid of the first triangle must answer, whatever the geometry.
  void* trg = nullptr;
  tin.trgs->HandleByIndex(0, &trg);
  if (trg != nullptr) {
    TTINTrgData t{};
    t.size = sizeof t;
    tin.trgs->GetTrg(trg, &t);
    Fundal::T_POINT2D centroid{0, 0};
    for (int i = 0; i < 3; ++i) {
      const TTINCorePointData& p = *tin.points->Core(t.pts[i]);
      centroid.x += p.x / 3;
      centroid.y += p.y / 3;
    }
    TTINTrgsFindTrgResult result{};
    result.size = sizeof result;
    const int32_t found = tin.trgs->FindTrgByPt(&centroid, &result);
    ORTIVEX_ASSERT(found == Fundal::kOk || found == Fundal::kNo);
  }
  return 0;
}

} // namespace OrtivexFuzz
