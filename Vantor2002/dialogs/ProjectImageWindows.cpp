#include "dialogs/ProjectImageWindows.h"

#include <cstdint>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IRasterImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "shell/TMainForm.h"

namespace Vantor {

namespace {

// Puts the window into the main window's MDI area, which its frame fills from the top left corner;
// the frame goes when the window does.
void ShowInMDIArea(QWidget& window) {
  if (MainForm != nullptr && MainForm->MDIClient() != nullptr) {
    QMdiArea& area = *MainForm->MDIClient();
    QMdiSubWindow* sub = area.addSubWindow(&window);
    sub->setGeometry(area.viewport()->rect());
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(&window, &QObject::destroyed, sub, &QObject::deleteLater);
  }
  window.show();
}

QWidget* NewSourceImageWindow(QWidget* /*owner*/, const TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  auto* window = new TSourceImageForm(raster, subject.srcId, subject.project);
  window->setObjectName("SourceImageForm");
  ShowInMDIArea(*window);
  return window;
}

} // namespace

TImageWindowMaker NewProjectImageWindow = &NewSubjectImageWindow;

QWidget* NewSubjectImageWindow(QWidget* owner, const TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  return subject.cmpId >= 0 ? NewRectifiedImageWindow(owner, subject, raster)
                            : NewSourceImageWindow(owner, subject, raster);
}

QWidget* NewRectifiedImageWindow(QWidget* /*owner*/, const TImageWindowSubject& subject,
                                 Pixora::IRasterImage* raster) {
  VantorLib::IVantorSrcImage* held = nullptr;
  if (subject.project == nullptr || subject.cmpId < 0 || subject.cmpId > UINT32_MAX ||
      subject.project->GetSourceImageByID(subject.srcId, &held) != Fundal::kOk || held == nullptr) {
    if (raster != nullptr) raster->Release();
    return nullptr;
  }
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  auto* window = new TRectifiedImageForm(raster, static_cast<uint32_t>(subject.cmpId), source.get(), subject.project);
  ShowInMDIArea(*window);
  return window;
}

void MakeActiveSubWindow(QWidget& window) {
  auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
  if (sub != nullptr && sub->mdiArea() != nullptr) sub->mdiArea()->setActiveSubWindow(sub);
}

void UpdateImageWindowCaption(QWidget& window, const std::string& fileName) {
  window.setWindowTitle(QString::fromStdString(fileName));
}

} // namespace Vantor
