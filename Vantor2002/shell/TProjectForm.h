// The project window as the rest of the shell sees it: it owns the open project, is the process-wide
// ProjectForm while it lives and puts the project's file back into the recent-project list when it
// goes. The window itself (tree, thumbnails, the project commands) lives in the dialogs library, which
// links the shell and not the other way round: the program installs its maker in NewAppProjectForm
// and the main window makes the window through CreateProjectForm.
#pragma once

#include <cstdint>
#include <string>

#include <QPointer>

#include "shell/TDKGUIMDIChildForm.h"

namespace VantorLib {
class IVantorProject;
}

namespace Vantor {

class TProjectForm : public TDKGUIMDIChildForm {
public:
  ~TProjectForm() override;

  // 1 when saved, 0 when not (cancelled or failed): asks for the name when the project has none or
  // `saveAs` is set.
  virtual int SavePrj(bool saveAs) = 0;
  // Adds an image file to the project as a source image (empty: asks for files).
  virtual void DoCmd_AddSrcImage(const std::string& path) = 0;
  // Closes the project's image windows; true when none is left.
  virtual bool CloseAllImgForms() = 0;
  // Forgets an image window that is going (its list holds no window that is being destroyed).
  virtual void RemoveImgForm(QWidget* window) = 0;
  // Whether the window may close: a modified project asks Yes (save), No, Cancel.
  virtual bool FormCloseQuery() = 0;
  // Takes every text again from the messages of the current language.
  virtual void LocalizeTexts() = 0;
  // The print command of an image window: the print dialog for the image (cmpId -1: the source image
  // itself), then the print when the user confirms.
  virtual void DoCmd_Print(int64_t srcId, int64_t cmpId) = 0;

  // The project's file name (empty when the project has none).
  std::string GetPrjFileName() const;
  // The panel the main window moves into its project dock; null once it is gone (the dock may take it
  // with it).
  QWidget* BottomPanel() const { return bottomPanel_; }
  VantorLib::IVantorProject* Project() const { return project_; }

protected:
  // A window over `project` (the window owns it from now on) in the owner's MDI area.
  TProjectForm(QWidget* owner, VantorLib::IVantorProject* project);

private:
  VantorLib::IVantorProject* project_;
  QPointer<QWidget> bottomPanel_;
};

// The recent-project list keeps at most this many entries.
inline constexpr uint32_t kMaxRecentProjects = 10;

// The maker of the program's project window, installed by the program (and the tests); null: none.
extern TProjectForm* (*NewAppProjectForm)(QWidget* owner, VantorLib::IVantorProject* project);
// A project window over `project` through NewAppProjectForm; without a maker the project is freed
// and the answer is null.
TProjectForm* CreateProjectForm(QWidget* owner, VantorLib::IVantorProject* project);

} // namespace Vantor
