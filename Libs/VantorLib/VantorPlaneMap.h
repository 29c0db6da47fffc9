// The projective map from a plane's object points to the photo, fitted to control points by itself
// (eight unknowns, the photo's camera not assumed), and the cameras it leads to. It is the second
// witness of a camera fitted to the same points: where the points fix it well, a camera whose image
// departs from it beyond the clicks' noise is not the photo's. Its camera (the rotation and, where not
// given, the focal distance the map calls for, with the principal point on the optical axis) is a start
// for the camera's own fit that owes nothing to where a search ended, and the plane's other pose (its
// normal mirrored about the line of sight) is the start of the second camera a plane seen nearly
// square-on fits as well.
//
// Photo points are metres on the image plane from the optical axis (x right, y up) as VantorMath.h
// has them; object points are the points' X, Y (any offset: the map is fitted about their mean).
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorMath.h"

#include <span>

namespace VantorLib {

struct TPlaneMap {
  // Homogeneous photo point = h (X - origin.x, Y - origin.y, 1).
  double h[3][3] = {};
  Fundal::T_POINT2D origin{};
  bool valid = false;
};

// The map that carries the object points onto their photo points, least squares of the direct linear
// transform on centred and scaled coordinates (exact for four points in general position). Not valid
// for fewer than four points, spans of two sizes, numbers that are not finite, or points that fix no
// map (three of four on one line, coinciding).
TPlaneMap FitPlaneMap(std::span<const Fundal::T_POINT2D> photo, std::span<const Fundal::T_POINT2D> object);

// The photo point of an object point, and the object point of a photo point; false where the map takes
// the point to infinity (or is not valid).
bool PhotoOfObject(const TPlaneMap& map, const Fundal::T_POINT2D& object, Fundal::T_POINT2D& photo);
bool ObjectOfPhoto(const TPlaneMap& map, const Fundal::T_POINT2D& photo, Fundal::T_POINT2D& object);

// The focal distance (metres) of the camera whose view of the plane the map is: the plane's two axes
// at right angles and of one scale as the camera sees them, by least squares of the two conditions.
// 0 where the map calls for none (a view square to the plane leaves it open, or it comes out imaginary).
double FocalOfPlaneMap(const TPlaneMap& map);

// The camera (angles, matrix, `focal`) that sees the plane as the map does, its rotation made exact
// from the map's axes; valid 0 where the map or the focal distance is not usable.
TVantorMathCameraCalibration CameraOfPlaneMap(const TPlaneMap& map, double focal);

// The camera seeing the plane in its other pose from the same place: the plane's axes mirrored through
// the plane at right angles to the line of sight to the photo point `towards`, which mirrors the
// plane's normal about that line (the pose a view of little perspective cannot tell from the first).
// The focal distance is kept; valid 0 where `camera` is not valid.
TVantorMathCameraCalibration OtherPose(const TVantorMathCameraCalibration& camera, const Fundal::T_POINT2D& towards);

}  // namespace VantorLib
