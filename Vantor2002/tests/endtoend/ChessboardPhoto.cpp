/*
 * Paints the board in metres through a transform taken from the same pinhole camera that answers
 * Project, then saves the picture and has exiftool tag the saved file.
 */
#include "endtoend/ChessboardPhoto.h"

#include <cstdlib>

#include <QImage>
#include <QPainter>

namespace VantorTesting {

namespace {

constexpr double kBoardOmega = 22, kBoardPhi = -18, kBoardKappa = 4; // degrees
constexpr double kBoardFocalPixels = 1500;
constexpr double kBoardDistance = 0.5; // metres from the board's middle along the optical axis
// A small camera's lens (the focal length its EXIF block names); the program is not told the sensor.
constexpr double kLensMillimetres = 4.3;
// 72 dots per inch / 0.0254 m = 2834.6, rounded because QImage takes whole dots per metre.
constexpr int kDotsPerMetre72Dpi = 2835;

} // namespace

// camera_ must stay declared before objectToPhoto_: members are initialised in that order, and the
// transform is computed from the camera.
TChessboardView::TChessboardView()
    : camera_(kBoardOmega, kBoardPhi, kBoardKappa, QPointF(kBoardWidth / 2, kBoardHeight / 2), kBoardDistance, kBoardFocalPixels,
              kBoardPhotoWidth, kBoardPhotoHeight),
      objectToPhoto_(camera_.ObjectToPhoto(kBoardWidth, kBoardHeight)) {}

QPointF TChessboardView::Project(double x, double y) const { return camera_.Project(x, y); }

bool TChessboardView::WriteJpeg(const std::string& path) const {
  QImage photo(kBoardPhotoWidth, kBoardPhotoHeight, QImage::Format_RGB32);
  photo.setDotsPerMeterX(kDotsPerMetre72Dpi);
  photo.setDotsPerMeterY(kDotsPerMetre72Dpi);
  photo.fill(QColor(128, 122, 116));
  {
    // The block ends the painter before the photo is saved.
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(objectToPhoto_);
    painter.fillRect(QRectF(0, 0, kBoardWidth, kBoardHeight), QColor(236, 236, 228));
    // Only the dark squares are painted, over the light board: (0, 0) is dark, (0, 1) stays light.
    for (int row = 0; row < kBoardRows; ++row)
      for (int column = 0; column < kBoardColumns; ++column)
        if ((row + column) % 2 == 0)
          painter.fillRect(QRectF(column * kBoardSquare, row * kBoardSquare, kBoardSquare, kBoardSquare),
                           QColor(24, 24, 24));
  }
  if (!photo.save(QString::fromStdString(path), "JPEG", 92)) return false;
  const std::string command =
      "exiftool -q -overwrite_original -FocalLength=" + std::to_string(kLensMillimetres) + " '" + path + "'";
  // On failure here the JPEG has already been written to the path.
  return std::system(command.c_str()) == 0;
}

} // namespace VantorTesting
