#include "endtoend/FacadePhoto.h"

#include <cstdlib>

#include <QImage>
#include <QPainter>

namespace VantorTesting {

namespace {

constexpr double kOmega = 8, kPhi = 25, kKappa = 3; // degrees
// How far the projection centre is from the facade's middle, along the optical axis (metres).
constexpr double kDistance = 8;

} // namespace

TFacadeView::TFacadeView() : TFacadeView(kOmega, kPhi, kKappa) {}

TFacadeView::TFacadeView(double omegaDegrees, double phiDegrees, double kappaDegrees)
    : camera_(omegaDegrees, phiDegrees, kappaDegrees, QPointF(kFacadeWidth / 2, kFacadeHeight / 2), kDistance, kFocalPixels,
              kPhotoWidth, kPhotoHeight),
      corners_({Project(0, 0), Project(kFacadeWidth, 0), Project(kFacadeWidth, kFacadeHeight), Project(0, kFacadeHeight)}),
      objectToPhoto_(camera_.ObjectToPhoto(kFacadeWidth, kFacadeHeight)) {}

QPointF TFacadeView::Project(double x, double y) const { return camera_.Project(x, y); }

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
