// The base of the dialogs that edit one coded record of an image (vanishing line, control point): the
// code edit with its uniqueness check, numbers read into the record one by one, and the weight track
// bar. The dialogs edit the caller's copy of the record, and change it only when OK takes every field;
// the caller writes it back into the image only when the run answers kModalOk.
#pragma once

#include "Fundal/ResultCodes.h"
#include "dialogs/DlgShared.h"

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

class QLabel;
class QLineEdit;
class QSlider;

namespace Vantor {

// The identifier of the record of `image` that carries `code` (compared as the image compares codes,
// without regard to case); empty when none does.
template <class Record, class Image>
std::optional<uint32_t> IdOfCode(Image& image, const char* code,
                                 int32_t (Image::*indexOf)(const char*, uint32_t*),
                                 int32_t (Image::*get)(uint32_t, Record*)) {
  uint32_t index = 0;
  if ((image.*indexOf)(code, &index) != Fundal::kOk) return std::nullopt;
  Record record{};
  record.size = sizeof record;
  if ((image.*get)(index, &record) != Fundal::kOk) return std::nullopt;
  return record.id;
}

// The refusals of a code: empty, carried by another record; each shown with the common second text.
struct TCodeMessages {
  uint32_t empty;
  uint32_t taken;
  uint32_t second;
};

class TRecordEditDlg : public TVantorDialog {
  Q_OBJECT
protected:
  using TIdOfCode = std::function<std::optional<uint32_t>(const char* code)>;

  explicit TRecordEditDlg(QWidget* owner);

  QLineEdit* CodeEdit() const { return codeEdit_; }
  // Shows `code` (a zero-terminated field) in the code edit.
  void ShowCode(const char* code);
  // The edit's code, trimmed of blanks and control characters and cut to fit a `fieldSize`-byte field
  // on a character boundary, goes into `field` unless it is empty (the edit gets `field`'s code back)
  // or `idOfCode` finds it on a record other than `ownId`; then the refusal is shown, the code edit
  // takes the focus and the answer is false.
  bool TakeCode(char* field, size_t fieldSize, uint32_t ownId, const TIdOfCode& idOfCode,
                const TCodeMessages& messages);
  // The number at the start of `edit` into `field` when `range` takes it (`field` kept while the edit
  // holds the text shown: KeepsShown); otherwise the refusal `first` + line feed + `second` + the range
  // is shown (the edit takes the focus when `focus` is set) and the answer is false.
  bool ReadNumber(QLineEdit& edit, const TNumberRange& range, double& field, uint32_t first, uint32_t second,
                  bool focus);
  // Shows the refusal of two messages joined by a line feed.
  static void Refuse(uint32_t first, uint32_t second);

  // The track bar of a weight from 0 to 1 in hundredths; `label` shows message `captionId` and the
  // position as the position changes.
  void SetUpWeight(QSlider& trackBar, QLabel& label, uint32_t captionId);
  // Puts the track bar at `weight`, shows its caption and remembers the position (Remember).
  void ShowWeight(QSlider& trackBar, QLabel& label, uint32_t captionId, double weight);
  // Message `captionId` followed by the position.
  static QString WeightCaption(uint32_t captionId, int position);
  // The position of `weight`: weight x 100 limited to 0...100, truncated toward zero.
  static int WeightPosition(double weight);
  // The weight the track bar gives: `stored` while it stands where ShowWeight put it and `stored` lies
  // from 0 to 1 (a weight of 0.375 shows as 37), else the weight of its position.
  double ReadWeight(const QSlider& trackBar, double stored) const;

private:
  QLineEdit* codeEdit_;
};

} // namespace Vantor
