#include "endtoend/FacadePhoto.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace VantorTesting {

namespace {

constexpr double kOmega = 8, kPhi = 25, kKappa = 3; // degrees
// How far the projection centre is from the facade's middle, along the optical axis (metres).
constexpr double kDistance = 8;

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

TFacadeView::TFacadeView() : rotation_(CameraRotation()) {
  // The optical axis (the camera's -z) passes through the facade's middle.
  const double middle[3] = {kFacadeWidth / 2, kFacadeHeight / 2, 0};
  for (int i = 0; i < 3; ++i) centre_[i] = middle[i] + kDistance * rotation_[i * 3 + 2];
  corners_ = {Project(0, 0), Project(kFacadeWidth, 0), Project(kFacadeWidth, kFacadeHeight), Project(0, kFacadeHeight)};
  const QPolygonF facade({QPointF(0, 0), QPointF(kFacadeWidth, 0), QPointF(kFacadeWidth, kFacadeHeight),
                          QPointF(0, kFacadeHeight)});
  const QPolygonF photo({corners_[0], corners_[1], corners_[2], corners_[3]});
  QTransform::quadToQuad(facade, photo, objectToPhoto_);
}

QPointF TFacadeView::Project(double x, double y) const {
  const double d[3] = {x - centre_[0], y - centre_[1], -centre_[2]};
  double camera[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) camera[i] += rotation_[k * 3 + i] * d[k]; // the transpose: object to camera
  const double depth = -camera[2];
  return {kPhotoWidth / 2.0 + kFocalPixels * camera[0] / depth, kPhotoHeight / 2.0 - kFocalPixels * camera[1] / depth};
}

bool TFacadeView::WriteJpeg(const std::string& path) const {
  QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
  photo.fill(QColor(112, 120, 128));
  {
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(objectToPhoto_);
    painter.fillRect(QRectF(0, 0, kFacadeWidth, kFacadeHeight), QColor(232, 224, 208));
    painter.setPen(QPen(QColor(32, 32, 32), 0.04, Qt::SolidLine, Qt::FlatCap));
    for (double x = 0; x <= kFacadeWidth + 1e-9; x += kGridStep) painter.drawLine(QPointF(x, 0), QPointF(x, kFacadeHeight));
    for (double y = 0; y <= kFacadeHeight + 1e-9; y += kGridStep) painter.drawLine(QPointF(0, y), QPointF(kFacadeWidth, y));
    painter.fillRect(QRectF(kBlueLeft, kBlueBottom, kBlueSide, kBlueSide), QColor(0, 0, 255));
  }
  if (!photo.save(QString::fromStdString(path), "JPEG", 95)) return false;
  const std::string command =
      "exiftool -q -overwrite_original -FocalLength=" + std::to_string(kFocalMillimetres) + " '" + path + "'";
  return std::system(command.c_str()) == 0;
}

} // namespace VantorTesting
