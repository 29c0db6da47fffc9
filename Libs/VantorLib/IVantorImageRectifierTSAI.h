// The Tsai rectifier: a rectifier over the Tsai camera (Platform/Tsai), mapping the photograph onto the
// world plane Zw = 0. Its principal point is the camera parameters' image centre: GetImageCenter and
// SetImageCenter read and write (Cx, Cy) there. There are no known measures: the scaling factors
// change only through SetScalingFactors. Destination pixels whose source position the camera cannot
// compute get the background colour.
#pragma once

#include "VantorLib/IVantorImageRectifierBase.h"
#include "VantorLib/TVantorTsaiOperations.h"

namespace VantorLib {

class IVantorImageRectifierTSAI : public TVantorTsaiOperations<IVantorImageRectifierBase> {};

}  // namespace VantorLib
