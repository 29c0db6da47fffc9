/*
 * Keeps the marker pictures in two tables, image and mask, in which one row number belongs to one
 * kind, and paints a marker from the pair. Look-ups work before loading too, giving null images
 * that the drawing skips.
 */
#include "shell/SnapMarkers.h"

#include "shell/ShellResources.h"

#include <array>
#include <string>

#include <QPainter>

namespace Vantor {

const char* const kSnapMarkerKinds[kSnapMarkerCount] = {
    "ENDPOINT",      "NEAREST",          "CENTER",          "TANGENT",         "PERPENDICULAR",
    "MIDPOINT",      "NODE",             "QUADRANT",        "INTERS_PROPER",   "INTERS_EXTENSION",
    "INTERS_APPARENT", "INTERS_PARALLEL", "HANDLE"};

namespace {

using TSnapMarkerTable = std::array<QImage, kSnapMarkerTableSize>;

// Built at first use, so it does not depend on the order in which static objects are made.
TSnapMarkerTable& Images() {
  static TSnapMarkerTable images;
  return images;
}

TSnapMarkerTable& Masks() {
  static TSnapMarkerTable masks;
  return masks;
}

const QImage& Entry(const TSnapMarkerTable& table, int k) {
  // One shared null image, so that a reference can be returned for every k.
  static const QImage none;
  return k >= 0 && k < kSnapMarkerTableSize ? table[static_cast<std::size_t>(k)] : none;
}

} // namespace

const QImage& SnapMarkerImage(int k) { return Entry(Images(), k); }

const QImage& SnapMarkerMask(int k) { return Entry(Masks(), k); }

void LoadSnapMarkerBitmaps() {
  // Emptying both tables first means that a picture missing halfway leaves later rows null rather
  // than stale.
  Images().fill(QImage());
  Masks().fill(QImage());
  for (int k = 0; k < kSnapMarkerCount; ++k) {
    const std::string kind = kSnapMarkerKinds[k];
    Images()[static_cast<std::size_t>(k)] =
        ShellPicture("snap", ("SNAP_" + kind).c_str()).convertToFormat(QImage::Format_RGB32);
    Masks()[static_cast<std::size_t>(k)] =
        ShellPicture("snap", ("SNAP_M_" + kind).c_str()).convertToFormat(QImage::Format_RGB32);
  }
}

void DrawSnapMarker(QPainter& painter, int k, const QPoint& topLeft) {
  const QImage& image = SnapMarkerImage(k);
  const QImage& mask = SnapMarkerMask(k);
  if (image.isNull() || mask.isNull()) return;
  // The painter gets its own mode back, or later drawing would go on with XOR.
  const QPainter::CompositionMode mode = painter.compositionMode();
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter.drawImage(topLeft, mask);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.drawImage(topLeft, image);
  painter.setCompositionMode(mode);
}

} // namespace Vantor
