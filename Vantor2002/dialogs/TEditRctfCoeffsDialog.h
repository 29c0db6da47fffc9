// The 3D framing coefficients dialog: the orientation angles and the focal distance a user types for a
// photograph instead of having them computed. It edits the caller's record in place, and only when
// every value passes: a refused value leaves the record as it was.
#pragma once

#include "dialogs/TVantorDialog.h"

namespace Vantor {

// Omega, phi and kappa in radians, the focal distance in metres.
struct TRctfCoeffs3D {
  double omega;
  double phi;
  double kappa;
  double focalDist;
};

class TEditRctfCoeffsDialog : public TVantorDialog {
  Q_OBJECT
public:
  // Reads the largest focal distance accepted from the settings ("Fixes" / "MaxDFoc", millimetres),
  // never below kFocalDistReachMm; this dialog never writes the setting.
  TEditRctfCoeffsDialog(QWidget* owner, TRctfCoeffs3D& coeffs);

private:
  void FormShow() override;
  void OkButtonClick();

  TRctfCoeffs3D& coeffs_;
  double maxFocalDistM_;
};

} // namespace Vantor
