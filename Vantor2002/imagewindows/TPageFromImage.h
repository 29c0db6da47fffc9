// The map of a print from an image's drawing frame (image pixels, y up from the image's lower edge) to
// the device pixels of a page (y down). The photo is laid square to the paper with each image axis at its
// own scale, so that where the image's pixel is not square in the world both axes still print true to the
// chosen scale. The raster and every figure drawn on it go through this one map: on paper a figure lies on
// the photo where the window shows it.
#pragma once

#include "Fundal/FundalTypes.h"

namespace Vantor {

struct TPageFromImage {
  double originX, originY; // the device point of the image's top left corner
  double scaleX, scaleY;   // device pixels an image pixel along each image axis, above 0
  double imageHeight;      // in pixels: the drawing frame's y runs up from the image's lower edge

  Fundal::T_POINT2D DeviceOf(const Fundal::T_POINT2D& drawing) const {
    return {originX + drawing.x * scaleX, originY + (imageHeight - drawing.y) * scaleY};
  }
  Fundal::T_POINT2D DrawingOf(const Fundal::T_POINT2D& device) const {
    return {(device.x - originX) / scaleX, imageHeight - (device.y - originY) / scaleY};
  }
  // The same map with the image's corner at (x, y): a further page of a print over several.
  TPageFromImage MovedTo(double x, double y) const { return {x, y, scaleX, scaleY, imageHeight}; }

  // Whether a circle of the image stays a circle on the page.
  bool KeepsCircles() const { return scaleX == scaleY; }
  // The device vector of a drawing vector, y up as the drawing's (an angle keeps its sense).
  Fundal::T_POINT2D VectorOf(const Fundal::T_POINT2D& drawing) const {
    return {drawing.x * scaleX, drawing.y * scaleY};
  }
  // Device pixels a drawing unit along `direction`; a null direction counts as up.
  double ScaleAlong(const Fundal::T_POINT2D& direction) const;
  // Device pixels a drawing unit across `direction` (the height on paper of a band one unit high along
  // it, such as a text's); a null direction counts as up.
  double ScaleAcross(const Fundal::T_POINT2D& direction) const;
  // The one size of what has no direction (a point's cross, the pieces of an arc): the mean of the two
  // axes' scales that keeps areas.
  double SymbolScale() const;
};

} // namespace Vantor
