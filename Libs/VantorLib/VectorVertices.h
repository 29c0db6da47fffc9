// Access to a vector record's stored vertices for the operations that work on all of them.
#pragma once

#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "VantorLib/VantorVectorRecords.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace VantorLib {

using TVertexList = std::vector<VS_VANTORVECTORVERTEX>;

inline uint32_t VertexCount(const VS_VANTORVECTOR& record) { return Contara::RecordCount(record.vertices); }

// A copy of the vertices in order. Throws std::bad_alloc when memory runs out.
inline TVertexList VerticesOf(const VS_VANTORVECTOR& record) {
  return Contara::RecordsOf<VS_VANTORVECTORVERTEX>(record.vertices);
}

// Writes `vertices` back over the stored ones, which must be as many.
inline void StoreVertices(VS_VANTORVECTOR& record, const TVertexList& vertices) {
  size_t i = 0;
  Contara::ForEachRecord<VS_VANTORVECTORVERTEX>(record.vertices,
                                                [&](VS_VANTORVECTORVERTEX& v) { v = vertices[i++]; });
}

// fn(vertex) for every stored vertex in order; the vertex may be changed in place. The list's own walk:
// one call into it per vector instead of three per vertex.
template <class Fn>
void ForEachVertex(VS_VANTORVECTOR& record, Fn&& fn) {
  using TFn = std::remove_reference_t<Fn>;
  if (record.vertices == nullptr) return;
  record.vertices->ForEach(
      [](void* item, void* user, Contara::TRecListNodeType_Dummy*) -> int32_t {
        (*static_cast<TFn*>(user))(*static_cast<VS_VANTORVECTORVERTEX*>(item));
        return 1;
      },
      const_cast<void*>(static_cast<const void*>(&fn)));
}

inline Fundal::T_POINT2D WorldXY(const VS_VANTORVECTORVERTEX& v) { return {v.world.x, v.world.y}; }

inline void SetWorldXY(VS_VANTORVECTORVERTEX& v, const Fundal::T_POINT2D& p) {
  v.world.x = p.x;
  v.world.y = p.y;
}

}  // namespace VantorLib
