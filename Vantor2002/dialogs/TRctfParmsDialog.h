// The search-parameters dialog: the limits the project keeps for the iterative search of a camera
// orientation. It edits a copy of the project's record and stores it into the project only on OK with
// every value accepted; Cancel leaves the project as it was.
#pragma once

#include "VantorLib/VantorProjectRecords.h"
#include "dialogs/TVantorDialog.h"

class QComboBox;
class QLineEdit;

namespace VantorLib {
class IVantorProject;
}

namespace Vantor {

class TRctfParmsDialog : public TVantorDialog {
  Q_OBJECT
public:
  // Copies the project's record (the project is not held: it must outlive the dialog) and reads the
  // largest focal distance from the settings ("Fixes" / "MaxDFoc"); a setting missing or below
  // kFocalDistReachMm is raised to it and written back at once.
  TRctfParmsDialog(QWidget* owner, VantorLib::IVantorProject& project);

  // The largest focal distance the dialog accepts, metres.
  double MaxFocalDistM() const { return maxFocalDistM_; }

private:
  void FormShow() override;
  void FillControls();
  // Reads and checks the controls in order; at the first refused value shows its box and answers
  // false with the dialog's record untouched.
  bool ReadControls();
  void OkButtonClick();
  void RestoreDefsButtonClick();

  VantorLib::IVantorProject& project_;
  VantorLib::VantorRctfISearchParms parms_{};
  double maxFocalDistM_;
  QComboBox* maxCyclesCombo_;
};

} // namespace Vantor
