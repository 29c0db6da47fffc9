// The control-point dialogs: code, image position and object coordinates of one control point, of a
// source image (TGCPointEditDlg, with weight and two options) or of a rectified image
// (TRctfdGCPointEditDlg, with one option), edited in the caller's copy of the record (see
// TRecordEditDlg). Unlike the other record dialogs, a refused number leaves the focus where it was.
#pragma once

#include "VantorLib/VantorModelRecords.h"
#include "dialogs/TRecordEditDlg.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;

namespace VantorLib {
class IVantorRectifiedImage;
class IVantorSrcImage;
} // namespace VantorLib

namespace Vantor {

// What differs between the two forms: control names and messages.
struct TGCPointForm {
  const char* photoGroupName;
  const char* optsGroupName;
  const char* coordLabels[5]; // u, v, X, Y, Z: the pair "<name>1" (caption) and "<name>2" (unit)
  uint32_t form, codeGroup, codeLabel, photoGroup, objGroup, optsGroup, dontUse;
  uint32_t coordCaptions[5];
  TCodeMessages code;
  uint32_t coordRefusals[5];
  uint32_t photoSecond, objSecond;
};

// The part the two dialogs share: the form, the code, the five coordinates and the first option.
class TGCPointDlgBase : public TRecordEditDlg {
  Q_OBJECT
protected:
  TGCPointDlgBase(QWidget* owner, const TGCPointForm& form);

  // The shared captions and the point's values, for the dialog's FormShow.
  void ShowPoint(const char* code, const Fundal::T_POINT2D& photo, const Fundal::T_POINT3D& object);
  // The code, then the five coordinates into the record one by one; false at the first refusal.
  bool ReadPoint(char (&code)[64], uint32_t ownId, const TIdOfCode& idOfCode, Fundal::T_POINT2D& photo,
                 Fundal::T_POINT3D& object);
  virtual void OkBtnClick() = 0;

  QCheckBox* DontUseInCalcCB() const { return dontUse_; }
  // Whether the object X or Y was typed since the dialog showed the point.
  bool ObjectXYTyped() const;
  // The object X edit takes the focus, its text selected.
  void FocusObjectX();
  // The options box, to which a dialog adds its own controls.
  QGroupBox* OptionsBox() const { return options_; }
  // Beside the coordinates, for a dialog's own group.
  QHBoxLayout* Columns() const { return columns_; }

private:
  const TGCPointForm& form_;
  QLineEdit* coordEdits_[5];
  QCheckBox* dontUse_;
  QGroupBox* options_;
  QHBoxLayout* columns_;
};

class TGCPointEditDlg : public TGCPointDlgBase {
  Q_OBJECT
public:
  // The image is not held: it must outlive the dialog; it is only asked for the codes of its points.
  TGCPointEditDlg(QWidget* owner, VantorLib::IVantorSrcImage& image, VantorLib::VantorSrcGCPoint& point);

private:
  void FormShow() override;
  void OkBtnClick() override;

  VantorLib::IVantorSrcImage& image_;
  VantorLib::VantorSrcGCPoint& point_;
  QSlider* weightTrackBar_;
  QLabel* weightLabel_;
  QCheckBox* dontTransfer_;
};

// On an image georeferenced by a framing (not scaled by known lengths, which leaves the control points'
// X and Y unmapped), an object X and Y typed farther from where the georeference puts the point's
// pixel than the image's size (VantorLib::ImageWorldSize: a coordinate a digit too long puts a board
// surveyed at 5e6 m 45,000 km off) are said with how far, and kept only when the user confirms them; they
// are survey data, taken as typed, and the dialog refuses nothing for them.
class TRctfdGCPointEditDlg : public TGCPointDlgBase {
  Q_OBJECT
public:
  TRctfdGCPointEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage& image,
                       VantorLib::VantorRctfdGCPoint& point);

private:
  void FormShow() override;
  void OkBtnClick() override;
  // Whether the point's object X and Y may be kept: near where the georeference puts its pixel, or far
  // and confirmed by the user (asked here).
  bool ObjectPointKept(const VantorLib::VantorRctfdGCPoint& point);

  VantorLib::IVantorRectifiedImage& image_;
  VantorLib::VantorRctfdGCPoint& point_;
};

} // namespace Vantor
