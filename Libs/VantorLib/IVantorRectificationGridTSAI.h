// The Tsai mapping grid: a mapping grid whose model is the Tsai camera (Platform/Tsai) over the world
// plane Zw = 0. The source centre is the camera parameters' image centre (Cx, Cy): the centre's getter
// and setter read and write it there. The record setters keep the grid prepared, with the frame of
// the last Prepare; the mappings use the new records from then on. A point the camera cannot map
// answers kInvalidArg from the single-point mappings, with nothing written; a corner it cannot map
// makes Prepare answer kFailed.
#pragma once

#include "VantorLib/IVantorRectificationGrid.h"
#include "VantorLib/TVantorTsaiOperations.h"

namespace VantorLib {

class IVantorRectificationGridTSAI : public TVantorTsaiOperations<IVantorRectificationGrid> {};

}  // namespace VantorLib
