// The records of an object-snap query (ICADDrawing::FindSnap, ICADEntitySnapper): the table of snap modes
// the user switched on, what the query knows besides the entities (cursor, reference point, partners),
// and the results. Distances are squared world distances throughout. The query records begin with their
// size word (sizeof the record), and a record whose size word is below it is refused with kInvalidArg.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Planora/CADEntityData.h"

#include <cstddef>
#include <cstdint>

namespace Contara {
class IPtrList;
}

namespace Planora {

// -- Snap modes: the mode proper is the word with its low byte cleared --------------------------------
inline constexpr uint32_t CADSNAP_NODE = 0x100;   // defining point, SubIndex its index
inline constexpr uint32_t CADSNAP_HANDLE = 0x200; // grip handle, SubIndex its index
inline constexpr uint32_t CADSNAP_ENDPOINT = 0x300;
inline constexpr uint32_t CADSNAP_MIDPOINT = 0x400;
inline constexpr uint32_t CADSNAP_QUADRANT = 0x500; // SubIndex the quadrant
inline constexpr uint32_t CADSNAP_NEAREST = 0x600;
inline constexpr uint32_t CADSNAP_PERPENDICULAR = 0x700; // foot of the reference point
inline constexpr uint32_t CADSNAP_TANGENT = 0x800;       // found by no standard snap
inline constexpr uint32_t CADSNAP_INTERSECTION = 0x900;  // SubIndex 0 on both, 1 on an extension
inline constexpr uint32_t CADSNAP_PARALLEL = 0xA00;      // found by no standard snap
inline constexpr uint32_t CADSNAP_CENTER = 0xB00;
// The ortho constraints FindSnap adds itself, in its order of precedence: 5 deg, 45 deg, 90 deg,
// horizontal, vertical.
inline constexpr uint32_t CADSNAP_ORTHO = 0xC00;
inline constexpr uint32_t CADSNAP_ORTHO_H = 0xC01;
inline constexpr uint32_t CADSNAP_ORTHO_V = 0xC02;
inline constexpr uint32_t CADSNAP_ORTHO_45 = 0xC04;
inline constexpr uint32_t CADSNAP_ORTHO_5 = 0xC08;
inline constexpr uint32_t kCADSnapModeMask = 0xFFFFFF00;

// -- Known element keys --------------------------------------------------------------------------------
inline constexpr uint32_t CADSNAP_KEY_CURSOR = 1;   // its presence allows the simple snaps but perpendicular
inline constexpr uint32_t CADSNAP_KEY_REFPOINT = 2; // the running tool's reference point
inline constexpr uint32_t CADSNAP_KEY_PARTNERS = 4; // the partners of intersection snaps

// CADSnapEnableEntry::Flags: extension intersections are wanted (mode 0x900 only).
inline constexpr uint8_t kCADSnapWantExtensions = 0x1;
inline constexpr uint32_t kCADSnapEntryStore = 32;
inline constexpr uint32_t kCADSnapKnownElements = 16;
// The index answered when nothing was found.
inline constexpr uint32_t kCADSnapNoIndex = 0xFFFFFFFF;

// One entry of the mode table.
struct CADSnapEnableEntry {
  uint32_t Mode;
  int32_t Priority; // of two results equally near the cursor (TCADSnapKeeper), the greater comes first
  uint8_t Flags;    // kCADSnapWantExtensions
};

// The mode table.
struct CADSnapEnableParms {
  uint32_t size;
  double Aperture2;            // the aperture, squared; a 32nd of the aperture is the tolerance of equal distances
  uint32_t Count;              // entries
  CADSnapEnableEntry* Entries; // in the caller's order; normally EntryStore
  CADSnapEnableEntry EntryStore[kCADSnapEntryStore];
};

// One known element: a key and 16 bytes whose meaning the key gives.
struct CADSnapKnownElement {
  uint32_t Key;
  union {
    Fundal::T_POINT2D Point;     // CADSNAP_KEY_REFPOINT
    Contara::IPtrList* Partners; // CADSNAP_KEY_PARTNERS: ICADEntity pointers
  } Value;
};

struct CADSnapKnownElems {
  uint32_t size;
  Fundal::T_POINT2D CursorPt; // every result's distance is measured from it
  uint32_t Count;             // at most 16 are read
  CADSnapKnownElement Elems[kCADSnapKnownElements];
};

// One snap found.
struct CADSnapResult {
  CADEntityRuntimeID_Dummy* EntityID; // the snapped entity (FindSnap fills it); null for the ortho result
  uint32_t Mode;                      // the mode proper; 0: no result written
  uint32_t EnableIndex;               // the mode table entry (FindSnap fills it); 0 for the ortho result
  double Dist2;                       // from CursorPt to Pt, with the exceptions of the snap geometry
  Fundal::T_POINT2D Pt;
  double Z;
  double ZElevation;
  uint32_t KnownIndex;                 // the known element the snap used
  int32_t SubIndex;                    // mode-dependent (see the modes); the ortho result: 1 projected
                                       // from another result, -1 from the cursor
  CADEntityRuntimeID_Dummy* PartnerID; // 0x900: the other entity
  uint32_t ExtKind;                    // 0x900 on an extension: 0 a straight piece, 1 an arc
  Fundal::T_POINT2D ExtPts[3];         // the extended piece: its ends, or the arc's P1, P2, P3
};

// The caller's result list: the header, then Capacity results, best first. TCADSnapResultList<N> lays
// one out.
struct CADSnapResultList {
  uint32_t Capacity; // not 0
  uint32_t Count;    // set by FindSnap
};

// The result places that follow the list's header.
inline CADSnapResult* SnapResultsOf(CADSnapResultList* list) {
  return reinterpret_cast<CADSnapResult*>(list + 1);
}

template <uint32_t N>
struct TCADSnapResultList {
  CADSnapResultList Head{N, 0};
  CADSnapResult Results[N];

  CADSnapResultList* List() { return &Head; }
};
static_assert(offsetof(TCADSnapResultList<1>, Results) == sizeof(CADSnapResultList));

// The query.
struct CADFindSnapParms {
  uint32_t size;
  Contara::IPtrList* Entities; // ICADEntity pointers: the candidates when UseEntities is set
  CADSnapKnownElems* KnownElems;
  CADSnapEnableParms* EnableParms;
  uint32_t MaxResults; // the most results kept (the best of all found); not above the list's Capacity
  CADSnapResultList* Results;
  uint32_t OnlySelected; // non-zero: selected entities only
  uint32_t UseEntities;  // non-zero: the candidates of Entities (none when null); zero: every entity
};

// One question to the snapper: one mode table entry on one entity record.
struct CADSnapParms {
  uint32_t size;
  CADEntityDataHdr* Entity; // its EntityIntf must be set while the snapper works
  uint32_t EnableIndex;     // below the table's Count
  CADSnapEnableParms* EnableParms;
  CADSnapKnownElems* KnownElems;
  CADSnapResult* Result; // cleared whole by the snapper first
};

// One point of Snap2DPointsToXLines' list (no size word).
struct CADSnap2DPointRec {
  Fundal::T_POINT2D Pt;              // as given; never changed
  Fundal::T_POINT2D SnapPt;          // after snapping
  double Dist2;                      // of the construction line found so far
  CADEntityRuntimeID_Dummy* XLineID; // that construction line; null when none
};

} // namespace Planora
