// The Z, elevation and solid-type dialog of the rectified-image window: the defaults new entities get
// and the values to give the selected entities, for export to programs that extrude or build solids.
// OK changes the window's record only when it takes every field; the window uses the record only when
// the run answers kModalOk.
#pragma once

#include "dialogs/TVantorDialog.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace Vantor {

// Cleared whole by the caller before it fills it.
struct TZEPNSettings {
  uint8_t flags;        // kZEPN... below
  double defZ;          // metres above the XY plane
  double defElevation;  // extrusion along Z, metres
  int32_t defSolidType; // 1 positive, -1 negative (on entry any value above 0 is positive)
  double selZ;
  double selElevation;
  int32_t selSolidType; // 1 positive, -1 negative
};

inline constexpr uint8_t kZEPNNothingSelected = 1u << 0; // set by the caller: selection controls off
inline constexpr uint8_t kZEPNSelZGiven = 1u << 1;
inline constexpr uint8_t kZEPNSelElevationGiven = 1u << 2;
inline constexpr uint8_t kZEPNSelSolidTypeGiven = 1u << 3;
inline constexpr uint8_t kZEPNSelZRelative = 1u << 4; // selZ is added to each entity's Z

class TZEPNDialog : public TVantorDialog {
  Q_OBJECT
public:
  TZEPNDialog(QWidget* owner, TZEPNSettings& settings);

private:
  void FormShow() override;
  void OkButtonClick();

  TZEPNSettings& settings_;
  QLineEdit* zDefEdit_;
  QLineEdit* eDefEdit_;
  QLineEdit* zSelEdit_;
  QLineEdit* eSelEdit_;
  QComboBox* pnDefCB_;
  QComboBox* pnSelCB_;
};

} // namespace Vantor
