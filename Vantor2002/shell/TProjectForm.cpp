#include "shell/TProjectForm.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "Fundal/ResultCodes.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorProject.h"
#include "Win32/MessageBox.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TDKGUIMainForm.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace Vantor {

namespace {

constexpr char kClassName[] = "TProjectForm";
constexpr uint16_t kCmdSave = 113;
constexpr uint16_t kCmdSaveAs = 114;
constexpr uint16_t kCmdClose = 115;
constexpr uint32_t kMsgModified = 4463;
constexpr uint32_t kMsgSaveChanges = 4464;

} // namespace

TProjectForm::TProjectForm(QWidget* owner, VantorLib::IVantorProject* project)
    : project_(project), bottomPanel_(new QWidget(this)) {
  bottomPanel_->setObjectName("BottomPanel");
  setObjectName("ProjectForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(GetAppMessage(7090)));
  if (auto* frame = qobject_cast<TDKGUIMainForm*>(owner); frame != nullptr && frame->MDIClient() != nullptr) {
    QMdiSubWindow* sub = frame->MDIClient()->addSubWindow(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
  }
  ProjectForm = this;
}

TProjectForm::~TProjectForm() {
  RunGuarded(kClassName, "~TProjectForm", [&] {
    if (const std::string file = GetPrjFileName(); !file.empty() && AppGlobals != nullptr)
      AppGlobals->MRUFileList.Add(file.c_str());
    UpdateMRUFileListMenu();
  });
  Fundal::StdClassFree(project_);
  // Hidden MDI areas keep a subwindow frame: it goes with the window.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->deleteLater();
}

std::string TProjectForm::GetPrjFileName() const {
  char name[256] = {};
  if (project_ == nullptr || project_->GetFileName(name, nullptr) != Fundal::kOk) return {};
  return name;
}

int TProjectForm::SavePrj(bool saveAs) {
  int saved = 0;
  RunGuarded(kClassName, "SavePrj", [&] {
    std::string file = GetPrjFileName();
    if (file.empty() || saveAs) {
      TFileDialogRequest request;
      request.filter = savePrjFilter;
      request.defaultExt = savePrjDefExt;
      request.fileName = file;
      TFileDialogAnswer answer;
      if (!Dialogs().GetSaveFileName(request, answer)) return;
      file = answer.fileName;
    }
    // The project file's writer answers whether the file was written.
    if (project_->SaveToFile(file.c_str(), 0) != Fundal::kOk) return;
    project_->SetModified(0);
    saved = 1;
  });
  return saved;
}

void TProjectForm::DoCmd_AddSrcImage(const std::string& path) { sourceImages_.push_back(path); }

bool TProjectForm::CloseAllImgForms() { return true; }

bool TProjectForm::FormCloseQuery() {
  if (project_ == nullptr || project_->CheckModified() != Fundal::kOk) return true;
  const std::string caption = windowTitle().toStdString();
  const std::string text = caption + "\n\n" + GetAppMessage(kMsgModified) + "\n" + GetAppMessage(kMsgSaveChanges);
  switch (Win32::MessageBoxA(text.c_str(), caption.c_str(), Win32::MB_YESNOCANCEL | Win32::MB_ICONQUESTION)) {
  case Win32::IDYES: return SavePrj(false) == 1;
  case Win32::IDNO: return true;
  default: return false;
  }
}

void TProjectForm::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  RunGuarded(kClassName, "FormCloseQuery", [&] { mayClose = FormCloseQuery(); });
  if (!mayClose) return event->ignore();
  event->accept();
}

void TProjectForm::UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& /*checked*/) {
  for (uint16_t id : {kCmdSave, kCmdSaveAs, kCmdClose}) enabled.Add(id);
}

bool TProjectForm::ProcessOnClick(uint16_t cmdId) {
  switch (cmdId) {
  case kCmdSave: SavePrj(false); return true;
  case kCmdSaveAs: SavePrj(true); return true;
  case kCmdClose: close(); return true;
  default: return false;
  }
}

} // namespace Vantor
