// An associative hatch follows the vectors whose outlines gave its paths. The hatch never re-reads them
// itself, so every edit ends here with the vectors it changed: each associative hatch with a boundary
// among them has its paths made again from its boundaries, and its entity with them. A hatch moved off
// its outlines on its own (moved, turned, scaled, dragged by its grip without all of its boundaries)
// stays where the user put it: it stops being associative.
#pragma once

#include <functional>
#include <vector>

#include "VantorLib/VantorVectorTypes.h"

namespace Planora {
class ICADDrawing;
class ICADEntity;
struct CADEntityRuntimeID_Dummy;
} // namespace Planora
namespace VantorLib {
class IVantorVectors;
}

namespace Vantor {

using TVectorIds = std::vector<VantorLib::VantorVectorUniqueID_Dymmy>;

// The unique ids of the vectors of `vectors` that the selected entities of `drawing` show.
TVectorIds SelectedVectorIds(Planora::ICADDrawing& drawing, VantorLib::IVantorVectors& vectors);
// The unique id of the vector the entity `id` shows; empty when it shows none.
TVectorIds EntityVectorIds(Planora::ICADDrawing& drawing, VantorLib::IVantorVectors& vectors,
                           Planora::CADEntityRuntimeID_Dummy* id);

// After an edit: an associative hatch among the vectors `edited` gives, edited without all of its
// boundaries and no longer on their outlines, made non-associative (MakeNonAssociative: its paths
// stay); the other associative hatches of `vectors` with a boundary among them rebuilt (IVantorVectorHatchImp::RebuildPaths: a boundary gone cuts the link and keeps the paths), and
// the entity of each in `drawing` refilled from its vector and handed to `show`. `edited` is asked only
// when the image has an associative hatch. A hatch that cannot be rebuilt for want of memory stays as it
// was.
void FollowBoundaries(Planora::ICADDrawing& drawing, VantorLib::IVantorVectors& vectors,
                      const std::function<TVectorIds()>& edited,
                      const std::function<void(Planora::ICADEntity&)>& show);

} // namespace Vantor
