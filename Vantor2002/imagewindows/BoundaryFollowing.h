// An associative hatch follows the vectors whose outlines gave its paths. The hatch never re-reads them
// itself, so every edit of the selection ends here: each associative hatch with a boundary vector among
// the selected entities' vectors has its paths made again from its boundaries, and its entity with them.
// A hatch edited on its own keeps its paths until one of its boundaries is edited.
#pragma once

#include <functional>

namespace Planora {
class ICADDrawing;
class ICADEntity;
} // namespace Planora
namespace VantorLib {
class IVantorVectors;
}

namespace Vantor {

// After an edit of `drawing`'s selection: the associative hatches of `vectors` that have a selected
// boundary vector rebuilt (IVantorVectorHatchImp::RebuildPaths: a boundary gone cuts the link and keeps
// the paths), and the entity of each refilled from its vector and handed to `show`. A hatch that cannot
// be rebuilt for want of memory stays as it was.
void FollowSelectedBoundaries(Planora::ICADDrawing& drawing, VantorLib::IVantorVectors& vectors,
                              const std::function<void(Planora::ICADEntity&)>& show);

} // namespace Vantor
