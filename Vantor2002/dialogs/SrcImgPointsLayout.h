// Whether the control points of a source image fix the camera of a rectification by control points,
// judged by their layout before the orientation search (VantorLib's PlaneMapClickRatio): three of four
// points on one line, all near one line, or crowded into part of the photo are refused naming the
// points and what to add, rather than searched into a plane out of proportion.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "VantorLib/VantorModelRecords.h"

namespace Vantor {

// The refusal box's text for the used control points `points` of a photo `width` x `height` pixels
// (the image's file name `fileName` in its heading): the points on or near one line, or all of them,
// how far a pixel of clicking moves the plane's view, and the remedy; empty when they fix the view.
// Throws std::bad_alloc.
std::string GCPointLayoutRefusal(std::span<const VantorLib::VantorSrcGCPoint> points, uint32_t width, uint32_t height,
                                 const std::string& fileName);

} // namespace Vantor
