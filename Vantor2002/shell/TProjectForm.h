// The project window, so far what the main window needs of it: it owns the open project, is the
// process-wide ProjectForm while it lives, saves the project (asking for a name when it has none or
// a new name is wanted), closes it with command 115 after asking to save a modified project, and puts
// the project's file back into the recent-project list when it goes. Its image windows, tree and the
// other project commands come with the project window's own code.
#pragma once

#include <string>

#include "shell/TDKGUIMDIChildForm.h"

namespace VantorLib {
class IVantorProject;
}

namespace Vantor {

class TProjectForm : public TDKGUIMDIChildForm {
public:
  // A window over `project` (the window owns it from now on) in the main window's MDI area.
  TProjectForm(QWidget* owner, VantorLib::IVantorProject* project);
  ~TProjectForm() override;

  // 1 when saved, 0 when not (cancelled or failed): asks for the name when the project has none or
  // `saveAs` is set.
  int SavePrj(bool saveAs);
  std::string GetPrjFileName() const;
  // Adds an image file to the project as a source image; the paths given so far (SourceImagePaths).
  void DoCmd_AddSrcImage(const std::string& path);
  const std::vector<std::string>& SourceImagePaths() const { return sourceImages_; }
  // Closes the project's image windows; true when none is left.
  bool CloseAllImgForms();
  // The panel the main window moves into its project dock.
  QWidget* BottomPanel() const { return bottomPanel_; }
  VantorLib::IVantorProject* Project() const { return project_; }
  // Whether the window may close: a modified project asks Yes (save), No, Cancel.
  bool FormCloseQuery();

  void UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) override;
  bool ProcessOnClick(uint16_t cmdId) override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  VantorLib::IVantorProject* project_;
  QWidget* bottomPanel_;
  std::vector<std::string> sourceImages_;
};

} // namespace Vantor
