#include "endtoend/ChessboardPhoto.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace VantorTesting {

namespace {

constexpr double kOmega = 22, kPhi = -18, kKappa = 4; // degrees
constexpr double kFocalPixels = 1500;
constexpr double kDistance = 0.5; // metres from the board's middle along the optical axis
// A small camera's lens (the focal length its EXIF block names); the program is not told the sensor.
constexpr double kLensMillimetres = 4.3;
constexpr int kDotsPerMetre72Dpi = 2835;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

using TMatrix = std::array<double, 9>;

TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
  TMatrix product{};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      for (int k = 0; k < 3; ++k) product[row * 3 + column] += a[row * 3 + k] * b[k * 3 + column];
  return product;
}

// Camera to object: omega about x, then phi about y, then kappa about z.
TMatrix CameraRotation() {
  const double o = Radians(kOmega), p = Radians(kPhi), k = Radians(kKappa);
  const TMatrix aboutX = {1, 0, 0, 0, std::cos(o), -std::sin(o), 0, std::sin(o), std::cos(o)};
  const TMatrix aboutY = {std::cos(p), 0, std::sin(p), 0, 1, 0, -std::sin(p), 0, std::cos(p)};
  const TMatrix aboutZ = {std::cos(k), -std::sin(k), 0, std::sin(k), std::cos(k), 0, 0, 0, 1};
  return Multiply(Multiply(aboutX, aboutY), aboutZ);
}

} // namespace

TChessboardView::TChessboardView() : rotation_(CameraRotation()) {
  const double middle[3] = {kBoardWidth / 2, kBoardHeight / 2, 0};
  for (int i = 0; i < 3; ++i) centre_[i] = middle[i] + kDistance * rotation_[i * 3 + 2];
  const QPolygonF board({QPointF(0, 0), QPointF(kBoardWidth, 0), QPointF(kBoardWidth, kBoardHeight),
                         QPointF(0, kBoardHeight)});
  const QPolygonF photo({Project(0, 0), Project(kBoardWidth, 0), Project(kBoardWidth, kBoardHeight),
                         Project(0, kBoardHeight)});
  QTransform::quadToQuad(board, photo, objectToPhoto_);
}

QPointF TChessboardView::Project(double x, double y) const {
  const double d[3] = {x - centre_[0], y - centre_[1], -centre_[2]};
  double camera[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) camera[i] += rotation_[k * 3 + i] * d[k]; // the transpose: object to camera
  const double depth = -camera[2];
  return {kBoardPhotoWidth / 2.0 + kFocalPixels * camera[0] / depth,
          kBoardPhotoHeight / 2.0 - kFocalPixels * camera[1] / depth};
}

bool TChessboardView::WriteJpeg(const std::string& path) const {
  QImage photo(kBoardPhotoWidth, kBoardPhotoHeight, QImage::Format_RGB32);
  photo.setDotsPerMeterX(kDotsPerMetre72Dpi);
  photo.setDotsPerMeterY(kDotsPerMetre72Dpi);
  photo.fill(QColor(128, 122, 116));
  {
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(objectToPhoto_);
    painter.fillRect(QRectF(0, 0, kBoardWidth, kBoardHeight), QColor(236, 236, 228));
    for (int row = 0; row < kBoardRows; ++row)
      for (int column = 0; column < kBoardColumns; ++column)
        if ((row + column) % 2 == 0)
          painter.fillRect(QRectF(column * kBoardSquare, row * kBoardSquare, kBoardSquare, kBoardSquare),
                           QColor(24, 24, 24));
  }
  if (!photo.save(QString::fromStdString(path), "JPEG", 92)) return false;
  const std::string command =
      "exiftool -q -overwrite_original -FocalLength=" + std::to_string(kLensMillimetres) + " '" + path + "'";
  return std::system(command.c_str()) == 0;
}

} // namespace VantorTesting
