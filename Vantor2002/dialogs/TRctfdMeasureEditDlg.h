// The two dialogs of a rectified image's linear measures: a known measure (a segment whose real
// length the user gives, used by the scaling computations unless excluded) and a computed measure (a
// segment whose length the program measures, in metres through the image's roto-translation, else
// in pixels). Both edit the caller's copy of the record in place; the caller writes it back into
// the image only after result 1 (2: Cancel, Escape or the close box). OK checks the code (not empty,
// not another measure's of the same kind) and the end points, and for a known measure the length, all
// before the record changes; a computed measure's length is always that of the ends OK stores.
// Controls carry their names as object names.
#pragma once

#include <cstdint>

#include "VantorLib/VantorModelRecords.h"
#include "dialogs/DlgShared.h"

class QLabel;
class QLineEdit;

namespace VantorLib {
class IVantorRectifiedImage;
}

namespace Vantor {

struct TMeasureDlgIds;

// The shared part; `known` chooses the kind.
class TRctfdMeasureEditDlg : public TVantorDialog {
protected:
  // Keeps `image` (no reference added) and `record`: both must outlive the dialog.
  TRctfdMeasureEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image, VantorLib::VantorRctfdMeasure& record,
                       bool known);

  void showEvent(QShowEvent* event) override;
  // The computed measure's recalculation (see TRctfdCMeasureEditDlg::ReCalcButtonClick).
  void RecalculateLength();
  // The length of `measure`'s ends, through the image's roto-translation (RecalcComputedMeasure); false,
  // nothing changed, when the image does not answer for it.
  bool MeasureEnds(VantorLib::VantorRctfdMeasure& measure) const;
  // The four end point edits into `measure`; false at the first refused one, its refusal shown.
  bool ReadEnds(VantorLib::VantorRctfdMeasure& measure);
  // Whether the measure's ends (in pixels and, through the image's georeference, in the world) and its
  // length are numbers a project holds (VantorUsableNumbers.h): ends typed within the fields' range can
  // still lie past it in the world.
  bool EndsWithinLimit(const VantorLib::VantorRctfdMeasure& measure) const;

  VantorLib::IVantorRectifiedImage* image_;
  VantorLib::VantorRctfdMeasure& record_;

private:
  void BuildControls();
  void SetCaptions();
  void OkBtnClick();
  // True when `code` belongs to a measure of this kind other than the record.
  bool CodeOfAnother(const std::string& code) const;
  // Reads a coordinate edit into `value`; false with the refusal shown otherwise.
  bool ReadCoordinate(QLineEdit* edit, uint32_t firstMsg, double& value);
  void Refuse(QWidget* focus, uint32_t firstMsg, uint32_t secondMsg);
  // The computed length and its unit.
  void ShowComputedLength();

  const bool known_;
  const TMeasureDlgIds& ids_;
  QLineEdit* codeEdit_ = nullptr;
  QLineEdit* pointEdits_[4] = {};
};

class TRctfdKMeasureEditDlg : public TRctfdMeasureEditDlg {
public:
  TRctfdKMeasureEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image,
                        VantorLib::VantorRctfdKnownMeasure& record);
};

class TRctfdCMeasureEditDlg : public TRctfdMeasureEditDlg {
public:
  TRctfdCMeasureEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image,
                        VantorLib::VantorRctfdComputedMeasure& record);

  // Measures the end points the edits hold: in metres through the image's roto-translation (flag
  // kMeasureInMetres set), else in pixels (flag clear, also for a roto-translation not computed); the
  // record takes the ends and their length at once. An edit that is not a coordinate is refused with
  // its reason (as by OK) and changes nothing; so does a failing query of the roto-translation.
  void ReCalcButtonClick();
};

// The lengths in metres a known measure from `p1` to `p2` (pixels, not the same point) takes: at least
// 0.00001, giving a normal scale in metres per pixel, and giving no coordinate of the image (of up to
// 65535 pixels a side, or out to the end points) beyond 1e15.
TNumberRange KnownLengthRange(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2);

// Runs the known-measure dialog through the dialog service and answers its result (1 OK, 2 Cancel).
int ShowRctfdKMeasureEditDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image,
                             VantorLib::VantorRctfdKnownMeasure& record);

} // namespace Vantor
