// The colour selection dialog: a drawing colour as an AutoCAD colour index 1 to 255, or by layer
// ("L") and by block ("B") where the caller's record offers them. The colour text in ColorEdit is the
// choice; swatches and the palette only write it, and applying the text (leaving the edit, OK, a
// double-click, the two logical buttons) validates it and writes the caller's record in place. The
// caller reads the record only after result 1 with kColorSelNoColor clear. Results: 1 OK, 2 Cancel
// (also Escape and closing the window). Controls carry their names as object names.
#pragma once

#include "shell/DialogService.h"
#include "dialogs/TVantorDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Vantor {

// A rectangle as the class library gives it: right and bottom are the first pixels outside.
struct TVclRect {
  int left, top, right, bottom;
  bool operator==(const TVclRect&) const = default;
};

// The palette of indices 10 to 249 in a paint box of `width` x `height`: 24 columns of ten indices,
// even indices in an upper block of five rows (10 lowest), odd ones in a lower block (11 highest).
// The cell of `index` (right and bottom one past the cell, which leaves a one-pixel gap between
// cells); an empty rectangle for an index outside 10..249.
TVclRect PaletteCell(int width, int height, int index);
// The first index in index order whose cell holds (x, y), else -1.
int PaletteIndexAt(int width, int height, int x, int y);

class TColorSelDialog : public TVantorDialog {
public:
  // Keeps `choice` (it must outlive the dialog) and shows its colour.
  TColorSelDialog(QWidget* owner, TColorSelRec& choice);

  // Validates ColorEdit's text and writes the record: true for a colour that may be chosen. A refused
  // text is reported in a stop box (none for an empty text, which sets kColorSelNoColor) and the focus
  // returns to the edit.
  bool ApplyColorText();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void SetCaptions();
  // ColorEdit shows `index` in decimal with its preview.
  void ShowIndex(int index);
  // The preview of `index`: 7 the two-tone picture, 1..255 a filled panel, anything else none.
  void ShowPreview(int index);
  void PickAndConfirm(); // a double-click on a swatch or a cell
  void ChooseLogical(const char* text);
  void OkButtonClick();
  void RefuseWith(uint32_t firstId, uint32_t lastId);

  TColorSelRec& choice_;
  QLineEdit* colorEdit_ = nullptr;
  QWidget* selColorPanel_ = nullptr;
  QLabel* selColorPanelBW_ = nullptr;
  QWidget* palette_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* byLayerButton_ = nullptr;
  QPushButton* byBlockButton_ = nullptr;
};

// Runs the colour dialog over `choice` through the dialog service (the active window owns it) and
// answers its result: what the program installs as the colour dialog runner.
int ExecColorSelDialog(TColorSelRec& choice);

} // namespace Vantor
