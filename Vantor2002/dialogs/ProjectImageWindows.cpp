#include "dialogs/ProjectImageWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "Pixora/IRasterImage.h"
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

} // namespace

TImageWindowMaker NewProjectImageWindow = &NewPlainImageWindow;

QWidget* NewPlainImageWindow(QWidget* /*owner*/, const TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  auto* window = new TPlainImageWindow(raster, nullptr);
  window->setObjectName(subject.cmpId < 0 ? "SourceImageForm" : "RectifiedImageForm");
  UpdateImageWindowCaption(*window, subject.fileName);
  if (MainForm != nullptr && MainForm->MDIClient() != nullptr) {
    QMdiSubWindow* sub = MainForm->MDIClient()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
  return window;
}

void UpdateImageWindowCaption(QWidget& window, const std::string& fileName) {
  window.setWindowTitle(QString::fromStdString(fileName));
}

} // namespace Vantor
