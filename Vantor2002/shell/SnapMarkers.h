// The snap-marker sprites: for each snap kind a 20 x 20 image and mask compiled into the program as
// "SNAP_" + kind and "SNAP_M_" + kind. A marker is drawn by ANDing the mask onto the target and then
// XORing the image: the mask is white where the background stays and black under the marker, the
// image black where the background stays, so the marker shows in its own colours on any background.
// The tables hold 64 entries; rows 0 to 12 (kSnapMarkerKinds) are filled at start-up and kept for
// the whole run.
#pragma once

#include <QImage>

class QPainter;
class QPoint;

namespace Vantor {

inline constexpr int kSnapMarkerTableSize = 64;
inline constexpr int kSnapMarkerCount = 13;
inline constexpr int kSnapMarkerPixels = 20;

// Row k's snap kind: ENDPOINT, NEAREST, CENTER, TANGENT, PERPENDICULAR, MIDPOINT, NODE, QUADRANT,
// INTERS_PROPER, INTERS_EXTENSION, INTERS_APPARENT, INTERS_PARALLEL, HANDLE.
extern const char* const kSnapMarkerKinds[kSnapMarkerCount];

// Entry k of each table (RGB32 images); a null image outside 0..12 or before loading.
const QImage& SnapMarkerImage(int k);
const QImage& SnapMarkerMask(int k);

// Clears both tables, then fills rows 0 to 12 from the compiled-in pictures. Throws
// std::runtime_error when the program lacks one (a build fault).
void LoadSnapMarkerBitmaps();

// Draws marker k with its top left corner at `topLeft`: the mask with AND, then the image with XOR.
// Needs a raster painter (an image, a pixmap or a widget); nothing happens for an empty row.
void DrawSnapMarker(QPainter& painter, int k, const QPoint& topLeft);

} // namespace Vantor
