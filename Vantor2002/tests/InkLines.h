// The direction of the straight lines drawn in an image, measured from its pixels alone: what the
// window, the printed page and the hatch preview show of a hatch's lines.
#pragma once

#include <QImage>
#include <QRect>

#include <functional>

namespace VantorTesting {

// The direction of the parallel lines that the `ink` pixels of `region` draw, in degrees
// counter-clockwise from +x as the eye sees the image (its rows run down), from 0 to 180. A projection
// across every candidate direction in quarter degrees (a Radon transform) finds the lines' rough
// direction and sorts the pixels into lines; a least-squares fit of every line of 20 pixels or more
// gives its direction, and the lines' directions are averaged weighted by their pixels. NaN when no
// such line is found.
double InkLinesDegrees(const QImage& image, const QRect& region, const std::function<bool(QRgb)>& ink);

// The colour most pixels of `region` have is the background; any other colour is ink.
std::function<bool(QRgb)> NotTheBackground(const QImage& image, const QRect& region);

// The angle between two undirected lines at `a` and `b` degrees: 0 to 90.
double DegreesApart(double a, double b);

} // namespace VantorTesting
