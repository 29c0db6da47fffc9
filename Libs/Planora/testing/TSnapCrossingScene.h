// Seeded drawings of many lines around a cursor, searched as the image window searches on every mouse
// move: every line a candidate and a partner (one list), the window's three modes or the intersection
// alone, ten results. The families are the dense layouts users make: lines crossing in the aperture (fans
// through it, short pieces beside long lines, lines drawn twice, rays from one point, parallel hatching
// crossed by two lines) and short lines scattered over the window's reach (400 apertures' worth of a
// vectorised facade). Shared by the tests, their check program and the benchmarks.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADSnapRecords.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Planora::Testing {

enum class TCrossingFamily {
  Fan,             // long lines (4 to 20 apertures each way) through points of the aperture
  ShortBesideLong, // every other line a piece of 0.05 to 1 aperture inside it
  DrawnTwice,      // a fan in which every third line is drawn again, ends swapped
  Star,            // rays of 4 to 20 apertures from one point inside the aperture
  Hatching,        // parallel lines across the aperture, two lines crossing them
  ScatteredShort,  // pieces of up to 10/32 aperture over a square of 25 apertures around the cursor
};
inline constexpr TCrossingFamily kCrossingFamilies[] = {
    TCrossingFamily::Fan, TCrossingFamily::ShortBesideLong, TCrossingFamily::DrawnTwice,
    TCrossingFamily::Star, TCrossingFamily::Hatching};
const char* NameOf(TCrossingFamily family);

struct TSnapCrossingScene {
  using TSegment = std::array<Fundal::T_POINT2D, 2>;

  TCrossingFamily family = TCrossingFamily::Fan;
  Fundal::T_POINT2D cursor{};
  double aperture = 1.0;          // the snap aperture (not squared)
  std::vector<TSegment> segments; // line i's ends, in drawing order
  Fundal::TOwnedPtr<ICADDrawingImp> drawing{new ICADDrawingImp()};
  std::vector<Fundal::TRefPtr<ICADEntity>> lines; // line i's entity
  std::vector<CADEntityRuntimeID_Dummy*> ids;     // line i's runtime id
  Fundal::TOwnedPtr<Contara::IPtrList> list;      // the lines, the candidates and partners

  // The line with this runtime id; -1 for none.
  int IndexOf(const CADEntityRuntimeID_Dummy* id) const;
};

// `count` lines of the family around `cursor`, the aperture `aperture`; the same seed gives the same figure
// in aperture units at every cursor and aperture.
TSnapCrossingScene MakeSnapCrossingScene(TCrossingFamily family, uint32_t count, uint32_t seed,
                                         Fundal::T_POINT2D cursor, double aperture);
// The lines `segments` (drawing coordinates) around `cursor`, the aperture `aperture`.
TSnapCrossingScene MakeSnapCrossingScene(const std::vector<TSnapCrossingScene::TSegment>& segments,
                                         Fundal::T_POINT2D cursor, double aperture);

// A search of the scene: the window's end point, midpoint and intersection (all of priority 0), or the
// intersection alone; ten places.
class TSnapCrossingSearch {
public:
  TSnapCrossingSearch(TSnapCrossingScene& scene, bool intersectionOnly);
  // Runs FindSnap; answers its code.
  int32_t Find();
  uint32_t Count() const { return list_.Head.Count; }
  const CADSnapResult& At(uint32_t i) const { return list_.Results[i]; }

private:
  TSnapCrossingScene& scene_;
  CADSnapEnableParms table_{};
  CADSnapKnownElems known_{};
  TCADSnapResultList<10> list_;
  CADFindSnapParms parms_{};
};

} // namespace Planora::Testing
