#include "shell/TProjectForm.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorProject.h"
#include "shell/AppMessages.h"
#include "shell/ExceptionBox.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

#include <string>

namespace Vantor {

TProjectForm* (*NewAppProjectForm)(QWidget* owner, VantorLib::IVantorProject* project) = nullptr;

TProjectForm* CreateProjectForm(QWidget* owner, VantorLib::IVantorProject* project) {
  if (NewAppProjectForm != nullptr) return NewAppProjectForm(owner, project);
  Fundal::StdClassFree(project);
  return nullptr;
}

TProjectForm::TProjectForm(QWidget* owner, VantorLib::IVantorProject* project)
    : project_(project), bottomPanel_(new QWidget(this)) {
  bottomPanel_->setObjectName("BottomPanel");
  setObjectName("ProjectForm");
  setAttribute(Qt::WA_DeleteOnClose);
  // The main window shows only the form's panel, in its project dock: the form itself stays hidden.
  // It is no subwindow of the MDI area, which would show its frame again when the last image window
  // closes and would count it among the image windows.
  if (owner != nullptr) {
    setParent(owner);
    hide();
  }
  ProjectForm = this;
}

TProjectForm::~TProjectForm() {
  RunGuarded("TProjectForm", "~TProjectForm", [&] {
    if (const std::string file = GetPrjFileName(); !file.empty() && AppGlobals != nullptr) {
      AppGlobals->MRUFileList.Add(file.c_str());
      while (AppGlobals->MRUFileList.Count() > kMaxRecentProjects)
        AppGlobals->MRUFileList.Remove(AppGlobals->MRUFileList.Count() - 1);
    }
    UpdateMRUFileListMenu();
  });
  Fundal::StdClassFree(project_);
}

std::string TProjectForm::GetPrjFileName() const {
  std::string name(VantorLib::kPrjFileNameRoom, '\0');
  uint32_t length = 0;
  if (project_ == nullptr || project_->GetFileName(name.data(), &length) != Fundal::kOk) return {};
  name.resize(length);
  return name;
}

} // namespace Vantor
