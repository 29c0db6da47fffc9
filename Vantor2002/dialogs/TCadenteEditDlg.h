// The vanishing-line dialog: code, end points, kind and angle, real length and weight of one
// vanishing line of a source image, edited in the caller's copy of the record (see TRecordEditDlg).
#pragma once

#include <string>

#include "VantorLib/VantorModelRecords.h"
#include "dialogs/TRecordEditDlg.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace VantorLib {
class IVantorSrcImage;
}

namespace Vantor {

// How a user gives a vanishing line its real length, in the words of the menus and of this dialog
// in the current language: select the line, the Properties item of the Modify menu with its
// shortcut, and the dialog's "use this length" choice under "Real length".
std::string RealLengthHowText();

class TCadenteEditDlg : public TRecordEditDlg {
  Q_OBJECT
public:
  // The image is not held: it must outlive the dialog; it is only asked for the codes of its lines.
  TCadenteEditDlg(QWidget* owner, VantorLib::IVantorSrcImage& image, VantorLib::VantorSrcCadente& cadente);

private:
  void FormShow() override;
  void OkBtnClick();
  void KindVertRBClick();
  void LengthUseRBClick();

  VantorLib::IVantorSrcImage& image_;
  VantorLib::VantorSrcCadente& cadente_;
  QLineEdit* p1U_;
  QLineEdit* p1V_;
  QLineEdit* p2U_;
  QLineEdit* p2V_;
  QRadioButton* kindIgnore_;
  QRadioButton* kindVert_;
  QRadioButton* kindHorz_;
  QRadioButton* kindGen_;
  QLineEdit* angleEdit_;
  QRadioButton* lengthIgnore_;
  QRadioButton* lengthUse_;
  QLineEdit* lengthEdit_;
  QSlider* weightTrackBar_;
  QLabel* weightLabel_;
};

} // namespace Vantor
