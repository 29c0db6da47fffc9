/*
 * Checks the snap marker sprites and their drawing pixel by pixel against the loaded images and
 * masks. Each test loads the bitmaps first, so none depends on another having run. Drawing goes to
 * small in-memory images, which are read back once the painter is gone.
 */
#include "shell/SnapMarkers.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

TEST(LoadSnapMarkerBitmaps, FillsRowsZeroToTwelveWithTwentyPixelSprites) {
  LoadSnapMarkerBitmaps();
  // Starts one below the table and ends one past it, where an empty image is expected.
  for (int k = -1; k <= kSnapMarkerTableSize; ++k) {
    SCOPED_TRACE(k);
    const bool filled = k >= 0 && k < kSnapMarkerCount;
    EXPECT_EQ(SnapMarkerImage(k).size(), filled ? QSize(20, 20) : QSize(0, 0));
    EXPECT_EQ(SnapMarkerMask(k).size(), filled ? QSize(20, 20) : QSize(0, 0));
  }
}

// The sprite on a plain background: the image's colour where the mask is black, the background
// everywhere else, to the bit.
TEST(DrawSnapMarker, ShowsTheMarkerAndKeepsWhiteAndBlackBackgrounds) {
  LoadSnapMarkerBitmaps();
  const QPoint at(7, 5);
  for (const QRgb background : {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(90, 160, 30)}) {
    for (int k = 0; k < kSnapMarkerCount; ++k) {
      SCOPED_TRACE(std::string(kSnapMarkerKinds[k]) + " on " + std::to_string(background));
      // Larger than the sprite on every side, so drawing outside its 20 x 20 pixels shows.
      QImage target(34, 30, QImage::Format_RGB32);
      target.fill(background);
      {
        QPainter painter(&target);
        DrawSnapMarker(painter, k, at);
      }
      int markerPixels = 0;
      for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
          const QPoint inSprite = QPoint(x, y) - at;
          const bool inside = QRect(0, 0, 20, 20).contains(inSprite);
          // The test for inside comes first, as the mask has no pixel elsewhere; the AND drops the
          // alpha byte.
          const bool marker = inside && (SnapMarkerMask(k).pixel(inSprite) & 0xFFFFFF) == 0;
          markerPixels += marker ? 1 : 0;
          const QRgb expected = marker ? SnapMarkerImage(k).pixel(inSprite) : background | 0xFF000000;
          ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
      }
      // An all-white mask would pass the comparison with nothing drawn.
      EXPECT_GT(markerPixels, 20);
    }
  }
}

TEST(DrawSnapMarker, AnEmptyRowDrawsNothing) {
  LoadSnapMarkerBitmaps();
  QImage target(20, 20, QImage::Format_RGB32);
  target.fill(Qt::white);
  const QImage before = target;
  {
    QPainter painter(&target);
    DrawSnapMarker(painter, kSnapMarkerCount, QPoint());
    // -1 is the row SnapMarkerRowOf gives a mode without a marker.
    DrawSnapMarker(painter, -1, QPoint());
  }
  EXPECT_EQ(target, before);
}

} // namespace
} // namespace Vantor
