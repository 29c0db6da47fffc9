// Small builders shared by the library's tests: collections, vectors with given points, vertex
// read-back and transformation records.
#pragma once

#include "Contara/TRecListAccess.h"
#include "Fundal/FundalTypes.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorText.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace VantorLib::Testing {

using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

using VectorsPtr = Fundal::TOwnedPtr<IVantorVectorsImp>;

// A counted hold that also dereferences.
template <class T>
class TRef : public Fundal::TRefPtr<T> {
 public:
  TRef() = default;
  explicit TRef(T* object) : Fundal::TRefPtr<T>(object) {}
  TRef(Fundal::TRefPtr<T>&& held) : Fundal::TRefPtr<T>(std::move(held)) {}
  // Takes over the caller's hold (no AddRef).
  static TRef Adopt(T* object) { return TRef(Fundal::TRefPtr<T>::Adopt(object)); }
  T& operator*() const { return *this->get(); }
};

// A hold on a vector handed out by the collection: released at the end of its scope.
using VectorRef = TRef<IVantorVector>;

// The default code of the n-th vector, "V<n>".
inline std::string DefaultCode(long n) {
  char code[24];
  std::snprintf(code, sizeof code, "V%ld", n);
  return code;
}

inline VectorsPtr MakeVectors() { return VectorsPtr(new IVantorVectorsImp()); }

// The vector's code; a failure when it cannot give it.
inline std::string CodeOf(IVantorVector& vector) {
  char code[64];
  EXPECT_EQ(vector.GetCode(code, nullptr), Fundal::kOk);
  return code;
}

inline VantorVectorUniqueID_Dymmy UniqueIdOf(IVantorVector& vector) {
  VantorVectorUniqueID_Dymmy id = 0;
  vector.GetUniqueID(&id);
  return id;
}

// The collection's layers, held.
inline TRef<IVantorLayers> LayersOf(IVantorVectors& vectors) {
  IVantorLayers* layers = nullptr;
  EXPECT_EQ(vectors.GetLayers(&layers), Fundal::kOk);
  return TRef<IVantorLayers>::Adopt(layers);
}

// A layer's settings with its name and colour.
inline VantorLayerSettings Layer(const char* name, uint32_t color = 0) {
  VantorLayerSettings layer{};
  layer.size = sizeof layer;
  FillField(layer.name, name);
  layer.color = color;
  return layer;
}

inline VantorVectorVertex Vertex(const T_POINT2D& image, const T_POINT3D& world) {
  return {sizeof(VantorVectorVertex), image, world};
}

// The world point the tests give an image point: a similarity of the image (scale 2, shifted), so
// that edits with matching operands keep world == WorldOf(image).
inline T_POINT3D WorldOf(const T_POINT2D& p, double z = 0.0) {
  return {2.0 * p.x + 10.0, 2.0 * p.y - 20.0, z};
}
inline T_POINT2D WorldXYOf(const T_POINT2D& p) { return {2.0 * p.x + 10.0, 2.0 * p.y - 20.0}; }

// A new vector of `kind` (sub-kind 0) with the image points and their WorldOf points.
inline VectorRef AddVector(IVantorVectors& vectors, int32_t kind, const std::vector<T_POINT2D>& image) {
  const VantorVectorKind k{kind, 0};
  IVantorVector* made = nullptr;
  EXPECT_EQ(vectors.NewVector(&k, &made, nullptr, nullptr), Fundal::kOk);
  VectorRef vector = VectorRef::Adopt(made);
  for (const T_POINT2D& p : image) {
    const VantorVectorVertex v = Vertex(p, WorldOf(p));
    EXPECT_EQ(vector->AddVtx(&v, nullptr), Fundal::kOk);
  }
  return vector;
}

// A new vector with the world points as given (image points all zero).
inline VectorRef AddWorldVector(IVantorVectors& vectors, int32_t kind, const std::vector<T_POINT2D>& world) {
  const VantorVectorKind k{kind, 0};
  IVantorVector* made = nullptr;
  EXPECT_EQ(vectors.NewVector(&k, &made, nullptr, nullptr), Fundal::kOk);
  VectorRef vector = VectorRef::Adopt(made);
  for (const T_POINT2D& p : world) {
    const VantorVectorVertex v = Vertex({0, 0}, {p.x, p.y, 0});
    EXPECT_EQ(vector->AddVtx(&v, nullptr), Fundal::kOk);
  }
  return vector;
}

inline std::vector<VantorVectorVertex> VerticesOf(IVantorVector& vector) {
  uint32_t n = 0;
  EXPECT_EQ(vector.GetVtxCount(&n), Fundal::kOk);
  std::vector<VantorVectorVertex> vertices(n);
  for (uint32_t i = 0; i < n; ++i) {
    vertices[i].size = sizeof(VantorVectorVertex);
    EXPECT_EQ(vector.GetVtx(i, &vertices[i]), Fundal::kOk);
  }
  return vertices;
}

inline std::vector<T_POINT2D> ImagePoints(IVantorVector& vector) {
  std::vector<T_POINT2D> points;
  for (const VantorVectorVertex& v : VerticesOf(vector)) points.push_back(v.image);
  return points;
}

inline std::vector<T_POINT2D> WorldXYPoints(IVantorVector& vector) {
  std::vector<T_POINT2D> points;
  for (const VantorVectorVertex& v : VerticesOf(vector)) points.push_back({v.world.x, v.world.y});
  return points;
}

// A transformation record whose operand area holds `operands` as doubles from offset 0.
inline VantorVectorGFx Fx(int32_t operation, uint32_t flags, std::initializer_list<double> operands) {
  VantorVectorGFx fx{};
  fx.size = sizeof fx;
  fx.operation = operation;
  fx.flags = flags;
  size_t at = 0;
  for (const double d : operands) {
    Fundal::PutLE(fx.operands + at, d);
    at += 8;
  }
  return fx;
}

// An offset record: the mode, then image value, world value, image side point, world side point.
inline VantorVectorGFx OffsetFx(int32_t mode, const T_POINT2D& imageValue, const T_POINT2D& worldValue,
                                const T_POINT2D& imageSide, const T_POINT2D& worldSide,
                                uint32_t flags = kGFxImage | kGFxWorld) {
  VantorVectorGFx fx{};
  fx.size = sizeof fx;
  fx.operation = kGFxOffset;
  fx.flags = flags;
  Fundal::PutLE(fx.operands, mode);
  size_t at = 4;
  for (const T_POINT2D& p : {imageValue, worldValue, imageSide, worldSide}) {
    Fundal::PutLE(fx.operands + at, p.x);
    Fundal::PutLE(fx.operands + at + 8, p.y);
    at += 16;
  }
  return fx;
}

// An offset by `distance` in image units (twice that in world units, as WorldOf scales) towards
// the image side point.
inline VantorVectorGFx OffsetByDistance(double distance, const T_POINT2D& side) {
  return OffsetFx(1, {distance, 0}, {2 * distance, 0}, side, WorldXYOf(side));
}

// An offset through the image point (and its WorldOf point).
inline VantorVectorGFx OffsetThrough(const T_POINT2D& through) {
  return OffsetFx(0, through, WorldXYOf(through), {0, 0}, {0, 0});
}

inline void ExpectNear(const T_POINT2D& actual, const T_POINT2D& expected, double tolerance,
                       const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

inline void ExpectPointsNear(const std::vector<T_POINT2D>& actual, const std::vector<T_POINT2D>& expected,
                             double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectNear(actual[i], expected[i], tolerance);
  }
}

// Every vertex's world x, y is WorldOf its image point.
inline void ExpectWorldFollowsImage(IVantorVector& vector, double tolerance) {
  for (const VantorVectorVertex& v : VerticesOf(vector))
    ExpectNear({v.world.x, v.world.y}, WorldXYOf(v.image), tolerance);
}

// What a collection holds, record by record, with its counter and code counts: equal snapshots
// mean an operation left the collection as it was.
struct TRecordState {
  VantorVectorUniqueID_Dymmy uniqueId;
  VantorVectorRuntimeID_Dymmy runtimeId;
  std::string code;
  uint32_t layer;
  uint32_t vertices;
  friend bool operator==(const TRecordState&, const TRecordState&) = default;
};
struct TCollectionState {
  std::vector<TRecordState> records;
  uint32_t nextUniqueId;
  TVectorCodeCounts::TCounts codes;
  friend bool operator==(const TCollectionState&, const TCollectionState&) = default;
};

inline TCollectionState StateOf(IVantorVectorsImp& vectors) {
  TCollectionState state{{}, vectors.NextUniqueID(), vectors.CodeCounts().Counts()};
  Contara::ForEachRecord<VS_VANTORVECTOR>(vectors.Records(), [&](const VS_VANTORVECTOR& r) {
    state.records.push_back(
        {r.uniqueId, r.runtimeId, std::string(r.code), r.layer, Contara::RecordCount(r.vertices)});
  });
  return state;
}

// The collection's code counts are what a scan of its records counts.
inline void ExpectCodeCountsMatchScan(IVantorVectorsImp& vectors) {
  TVectorCodeCounts::TCounts scanned;
  Contara::ForEachRecord<VS_VANTORVECTOR>(vectors.Records(), [&](const VS_VANTORVECTOR& r) {
    std::string code(r.code);
    for (char& c : code)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (!code.empty()) ++scanned[code];
  });
  EXPECT_EQ(vectors.CodeCounts().Counts(), scanned);
}

}  // namespace VantorLib::Testing
