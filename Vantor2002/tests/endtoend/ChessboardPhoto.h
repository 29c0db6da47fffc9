// A photograph of a chessboard as a camera takes it: 8 x 5 squares of 25 mm (a 200 mm x 125 mm board on
// a grey table) seen by a pinhole camera of focal length 1500 px with the principal point in the middle of
// a 1600 x 1200 frame, tilted by omega 22, phi -18 and kappa 4 degrees from 0.5 m, written as a JPEG
// at a camera's 72 dots per inch with a camera's EXIF focal length. The board is painted through the
// plane-to-plane map of its four corners, so its squares' corners in the photo are exactly the images of
// the board's corners.
//
// Object frame: metres on the board, x to the right from its lower left corner, y up. Photo frame:
// pixels, x to the right, y down, origin at the top left corner of the top left pixel.
#pragma once

#include <string>

#include <QPointF>
#include <QTransform>

#include "endtoend/PinholeView.h"

namespace VantorTesting {

inline constexpr int kBoardPhotoWidth = 1600;
inline constexpr int kBoardPhotoHeight = 1200;
inline constexpr double kBoardSquare = 0.025; // metres
inline constexpr int kBoardColumns = 8, kBoardRows = 5;
inline constexpr double kBoardWidth = kBoardColumns * kBoardSquare;  // 0.2 m
inline constexpr double kBoardHeight = kBoardRows * kBoardSquare;    // 0.125 m

class TChessboardView {
public:
  TChessboardView();

  // Where the board point (x, y) in metres lands in the photo (pinhole projection).
  QPointF Project(double x, double y) const;
  // Object metres to photo pixels: the map the photo is painted through (equal to Project on the board).
  const QTransform& ObjectToPhoto() const { return objectToPhoto_; }

  // Writes the photo as a JPEG at `path` with 72 dots per inch and an EXIF focal length (exiftool).
  // False when either fails.
  bool WriteJpeg(const std::string& path) const;

private:
  TPinholeView camera_;
  QTransform objectToPhoto_;
};

} // namespace VantorTesting
