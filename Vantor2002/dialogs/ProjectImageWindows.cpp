#include "dialogs/ProjectImageWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "Pixora/IRasterImage.h"
#include "imagewindows/TSourceImageForm.h"
#include "shell/TDKGUIMDIChildForm.h"
#include "shell/TMainForm.h"

namespace Vantor {

namespace {

class TPlainImageWindow : public TDKGUIMDIChildForm {
public:
  TPlainImageWindow(Pixora::IRasterImage* raster, QWidget* parent) : TDKGUIMDIChildForm(parent), raster_(raster) {
    setAttribute(Qt::WA_DeleteOnClose);
  }
  ~TPlainImageWindow() override {
    if (raster_ != nullptr) raster_->Release();
    // The MDI frame goes with the window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->deleteLater();
  }
  Pixora::IRasterImage* ImageRaster() const override { return raster_; }

private:
  Pixora::IRasterImage* raster_;
};

// Places a new image window in the main window's MDI area (when there is one) and shows it.
void ShowInMDIArea(QWidget* window) {
  if (MainForm != nullptr && MainForm->MDIClient() != nullptr) {
    QMdiSubWindow* sub = MainForm->MDIClient()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
}

QWidget* NewSourceImageWindow(const TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  auto* window = new TSourceImageForm(raster, subject.srcId, subject.project);
  window->setObjectName("SourceImageForm");
  ShowInMDIArea(window);
  return window;
}

// The window of each kind of subject.
QWidget* NewImageWindowOfSubject(QWidget* owner, const TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  if (subject.cmpId < 0) return NewSourceImageWindow(subject, raster);
  return NewPlainImageWindow(owner, subject, raster);
}

} // namespace

TImageWindowMaker NewProjectImageWindow = &NewImageWindowOfSubject;

QWidget* NewPlainImageWindow(QWidget* /*owner*/, const TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  auto* window = new TPlainImageWindow(raster, nullptr);
  window->setObjectName(subject.cmpId < 0 ? "SourceImageForm" : "RectifiedImageForm");
  UpdateImageWindowCaption(*window, subject.fileName);
  ShowInMDIArea(window);
  return window;
}

void UpdateImageWindowCaption(QWidget& window, const std::string& fileName) {
  window.setWindowTitle(QString::fromStdString(fileName));
}

} // namespace Vantor
