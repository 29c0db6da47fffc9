// The rectification set-up dialog: how a photograph's orientation is obtained, how the result is
// resampled and where the focal distance comes from. The choices live in RectificationSetupDlgLP for
// the whole run (never in a file), so the next set-up opens with the last resampling and focal
// option used; the method is each photograph's own (the last one OK took for its file), and a
// photograph never set up opens with its control points where its vanishing lines do not suffice and
// its points do, else with its vanishing lines. OK (kModalOk) stores the three choices; the parameters
// button edits the project's search parameters or the framing coefficients, which keep what was
// stored there whatever the set-up's own result.
#pragma once

#include "dialogs/TEditRctfCoeffsDialog.h"
#include "dialogs/TVantorDialog.h"

#include <cstdint>
#include <map>
#include <string>

class QComboBox;
class QGroupBox;

namespace VantorLib {
class IVantorProject;
class IVantorSrcImage;
} // namespace VantorLib

namespace Vantor {

// Calculation modes, the items of CalcModeCB in this order.
inline constexpr int32_t RSDLG_RMODE_CADENTI = 0;            // from the vanishing lines
inline constexpr int32_t RSDLG_RMODE_PUNTI_ITER = 1;         // iterative, from the control points
inline constexpr int32_t RSDLG_RMODE_PARMS3D = 2;            // the framing coefficients typed
inline constexpr int32_t RSDLG_RMODE_PROMOTETORECTIFIED = 3; // no calculation: promoted as it is

struct TRectificationSetupLP {
  int32_t calcMode;
  int32_t resampling;      // 0 nearest neighbour, 1 bilinear
  int32_t focalDistOption; // 0 computed; 1 EXIF focal length, else computed; 2 typed, else computed
  TRctfCoeffs3D coeffs;    // the orientation of modes 2 and 3
};

// Mode 0, nearest neighbour, computed focal distance, angles 0 and no focal distance (0) when the
// program starts.
extern TRectificationSetupLP RectificationSetupDlgLP;
// The method each photograph (by its file's path) was last set up with, for the run of the program
// (never in a file): its set-up opens with it.
extern std::map<std::string, int32_t> RectificationMethodOfPhoto;

class TRectificationSetupDlg : public TVantorDialog {
  Q_OBJECT
public:
  // Neither the project nor the image is held: both must outlive the dialog.
  TRectificationSetupDlg(QWidget* owner, VantorLib::IVantorProject& project,
                         VantorLib::IVantorSrcImage& image);

private:
  void FormCreate();
  void CalcModeCBChange();
  void ParamsButtonClick();
  void OkBtnClick();

  VantorLib::IVantorProject& project_;
  VantorLib::IVantorSrcImage& image_;
  QComboBox* calcModeCB_;
  QGroupBox* digitalAlgoRG_;
  QGroupBox* focDistOptsRG_;
};

} // namespace Vantor
