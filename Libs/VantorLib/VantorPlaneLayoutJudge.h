// Whether control points fix the camera of a photograph of a plane. What they must fix is the map from
// the object plane to the photo, a projective one (eight parameters): the camera rectifies the plane
// only as right as that map is. The rule is the framings' (VantorLayoutJudge.h), by what a click does:
// the least-squares fit of the map carries a pixel of clicking on every point to the map's position
// over the whole photo, and the worst of it is a ratio free of the photo's size and of the residuals.
// Three of four points on one line leave the map free across that line (infinity); four points near one
// line, or crowded into a corner, magnify a click many times at the photo's far side.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorLayoutJudge.h"

#include <cstdint>
#include <span>
#include <vector>

namespace VantorLib {

// The most a pixel of clicking may move the plane-to-photo map anywhere on the photo (pixels per pixel,
// one standard deviation). Control points spread over the photo keep it at 1.2 to 1.6, two storeys
// across the photo at 10; the four corners of a board a quarter of the photo across give 24, a fifth
// 37, a tenth 150; four points within a fiftieth of their spread of one line and a cluster a twentieth
// of the photo across thousands, three of four on one line no bound. A limit of 30 let through boards a
// quarter across seen at angles that bring them under it, and 6 of the 53 came out of the search with
// 2 to 3 pixels of clicking 7 to 19 % out of proportion over the photo.
inline constexpr double kMaxPlaneMapClickRatio = 20.0;

// The worst uncertainty over `photo` (pixels, one standard deviation along the worst direction) of the
// plane-to-photo map fitted to the points (`objects[i]` the object X, Y of the point clicked at
// `pixels[i]`), per pixel of clicking on each coordinate; infinity where the points fix no projective
// map (fewer than four, three of four on one line, coinciding) or their numbers are not finite. The
// spans have one size.
double PlaneMapClickRatio(std::span<const Fundal::T_POINT2D> objects, std::span<const Fundal::T_POINT2D> pixels,
                          const TPhotoBox& photo);

// The most points PointsNearALine looks among (it tries every three).
inline constexpr uint32_t kMostPointsSearchedForALine = 16;
// The points a refusal names, by index: the three that lie nearest to one line, if within 5 % of their
// spread, with every other point as near that line; empty where no three lie so (the layout crowded
// rather than on a line) or past kMostPointsSearchedForALine points. Throws std::bad_alloc.
std::vector<uint32_t> PointsNearALine(std::span<const Fundal::T_POINT2D> objects);

}  // namespace VantorLib
