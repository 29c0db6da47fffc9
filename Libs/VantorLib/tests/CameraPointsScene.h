// Control points of a plane's view as the camera by control points takes them: photo points at
// fractions of the frame's half sides (x right, y up from its centre), clicked with a seeded noise,
// their object points from the true camera (OrientationScene.h's ControlPointsAt) moved by a survey
// offset, with every pair for the scale fit.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "OrientationScene.h"
#include "VantorLib/VantorCameraLayoutJudge.h"

namespace VantorLib::Testing {

struct TCameraScene {
  std::vector<Fundal::T_POINT2D> photo, object;
  std::vector<TIndexPair> pairs;
  TCameraPoints points;

  TCameraScene(const TPlaneView& view, const std::vector<Fundal::T_POINT2D>& at, double noise = 0,
               const Fundal::T_POINT2D& offset = {0, 0}, uint32_t seed = 1) {
    const double hw = view.width * view.PixelSize() / 2, hh = view.height * view.PixelSize() / 2;
    for (const Fundal::T_POINT2D& a : at) photo.push_back({a.x * hw, a.y * hh});
    for (const TControlPoint& p : ControlPointsAt(view, photo, 0.3, false))
      object.push_back({p.object.x + offset.x, p.object.y + offset.y});
    if (noise > 0) {
      std::mt19937 random(seed);
      std::normal_distribution<double> click(0.0, noise * view.PixelSize());
      for (Fundal::T_POINT2D& p : photo) p.x += click(random), p.y += click(random);
    }
    for (size_t i = 0; i < at.size(); ++i)
      for (size_t j = i + 1; j < at.size(); ++j) pairs.emplace_back(i, j);
    points = {photo, object, view.PixelSize(), {{-hw, -hh}, {hw, hh}}, pairs};
  }
  // The points refer to the scene's own vectors.
  TCameraScene(const TCameraScene&) = delete;
  TCameraScene& operator=(const TCameraScene&) = delete;
};

} // namespace VantorLib::Testing
