// A polyline or polygon of 3D vertices that carry an identifier and flags, kept in a record list,
// with cached limits, duplicate handling and the insertion of crossings with a horizontal plane.
//
// The twin of T_V2DLIST (same ownership rules and limits cache); its planar tests work on the
// vertices' x and y, and its OrderCheck follows the signed area with the opposite sign convention.
#pragma once

#include <cstdint>

#include "Trigal/TrxVList2D.h"
#include "Trigal/TrxVect3D.h"

namespace Trigal {

class T_PLANE;

// The record of one vertex. The position comes first, so a record pointer is a T_VECTOR3D pointer.
struct T_V3DVERTEX {
  static constexpr uint32_t kNoID = 0xFFFFFFFFu;

  T_VECTOR3D pt;
  uint32_t id;
  uint32_t flags;
};

// Sort procedure over the vertex positions: greater than 0 when `a` belongs after `b`.
using TV3DListSortProc = int (*)(const T_VECTOR3D* a, const T_VECTOR3D* b, void* user);

class T_V3DLIST {
public:
  static constexpr uint8_t kClosed = 1;
  static constexpr uint8_t kLimitsOK = 2;

  Contara::IRecList* list = nullptr;
  uint8_t flags = 0;
  T_VECTOR3D minPt;
  T_VECTOR3D maxPt;

  T_V3DLIST() = default;
  T_V3DLIST(const T_V3DLIST&) = delete;
  T_V3DLIST& operator=(const T_V3DLIST&) = delete;
  virtual ~T_V3DLIST();

  // -- Contents ----------------------------------------------------------------
  // The operations without a comment behave as in T_V2DLIST.
  void Clear();
  // Clear, then each vertex of src as (x, y, z) without identifier and with flags 0; closed as src's.
  void Assign(const T_V2DLIST* src, double z);
  // Clear, then copies of src's records (identifiers and flags included), limits and closed flag.
  void Assign(const T_V3DLIST* src);
  T_V3DLIST* Clone() const;

  unsigned GetCount() const;
  bool IsClosed() const { return (flags & kClosed) != 0; }
  void SetClosed(int c) { flags = static_cast<uint8_t>((flags & ~kClosed) | (c & 1)); }
  // The position of vertex i, or null.
  T_VECTOR3D* GetVertex(unsigned i) const;
  // Overwrites the position only.
  void SetVertex(unsigned i, const T_VECTOR3D* v);
  // Appends a vertex without identifier (0xFFFFFFFF) and with flags 0; answers its index, or -1.
  int Add(const T_VECTOR3D* v);
  int Add(double x, double y, double z);
  // Appends other's positions only.
  int Add(T_V3DLIST* other);
  void DeleteAt(unsigned i);
  int DeleteByProx(const T_VECTOR3D* p, double tol);
  void Swap(unsigned i, unsigned j);

  // -- Identifiers and flags -------------------------------------------------------
  // An index out of range changes nothing; GetID then answers 0xFFFFFFFF and GetFlags 0.
  void ChangeID(unsigned i, unsigned id);
  unsigned GetID(unsigned i) const;
  void ChangeFlags(unsigned i, unsigned vertexFlags);
  unsigned GetFlags(unsigned i) const;
  // Numbers the identifiers 0, 1, 2 ... in list order.
  void AutoIDs();

  // -- Duplicates and plane crossings ------------------------------------------------
  // Pairs of vertices closer than 1e-6 in space: with `consecutive` non-zero the neighbours j, j + 1
  // (not the closing pair), otherwise all pairs i < j.
  int CountDupedPts(int consecutive) const;
  // Removes vertices closer than tol to a kept one: with `consecutive` non-zero a vertex close to its
  // kept predecessor, otherwise every later vertex close to an earlier kept one. Answers how many
  // were removed; the limits are dropped when any was.
  int RemoveDupedPts(int consecutive, double tol);
  // Inserts, between the ends of every side that z crosses strictly (their heights more than 1e-6
  // apart), the point of the side at height z, without identifier and with flags 0; the closing
  // side's point goes to the head. Each side of the list as it was is examined once.
  void AddHorzPlaneIntersections(double z);
  // Does nothing.
  void AddPlaneIntersections(T_PLANE* plane, const T_V3DLIST* other);

  // -- Limits ------------------------------------------------------------------
  bool UpdateLimits();
  bool GetLimits(T_VECTOR3D* min, T_VECTOR3D* max);

  // -- Planar tests on x and y -------------------------------------------------------
  T_V2DLIST* FindIntersectionsWithLine(const T_VECTOR2D* p1, const T_VECTOR2D* p2, int isDir) const;
  bool CheckHasIntersectionsWithLine(const T_VECTOR2D* p1, const T_VECTOR2D* p2, int isDir) const;
  T_VECTOR3D CalcBarycentre() const;
  // S = twice the signed area in the xy plane: −1 when S > 1e-6 (counter-clockwise with y up), 1 when
  // S < −1e-6, 0 otherwise or with fewer than 3 vertices.
  int OrderCheck() const;
  int FormCheck() const;
  void InvertOrder();
  bool SelfIntCheck2D() const;
  Contara::IRecList* SelfIntGetSidesList(int closed) const;
  void FreeSelfIntSidesList(Contara::IRecList* sides) const;
  bool PtInsideCheck(const T_VECTOR2D* p) const;
  bool IntersectsOther2D(T_V3DLIST* other) const;

  // -- Transformations -----------------------------------------------------------
  void OffsetBy(double dx, double dy, double dz);
  void ScaleBy(double f);
  // The procedure receives pointers to the vertex records (their positions).
  int Sort(TV3DListSortProc cmp, void* user);
};

} // namespace Trigal
