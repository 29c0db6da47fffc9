// The hatch set-up dialog: the pattern (by category, each with a preview hatched by the program's
// hatch registry), its angle and scale, associativity and how several figures combine. It reads
// HatchSetupChoices when it opens and writes them on OK; Cancel (also Escape and closing the window)
// keeps only the compact-view choice. Results: 1 OK, 2 Cancel. Controls carry their names as object
// names; the pattern list's items hold their definition's identifier as data.
#pragma once

#include <cstdint>

#include "dialogs/TVantorDialog.h"

class QButtonGroup;
class QComboBox;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPainter;
class QPalette;
class QPushButton;
class QRadioButton;
class QRect;

namespace Stripel {
class IHatchRegistry;
struct HatchID_Dummy;
}

namespace Vantor {

// The last hatch choices, for the whole run and never saved.
struct THatchSetupChoices {
  Stripel::HatchID_Dummy* HatchID = nullptr; // none: the registry's first definition
  double Angle = 0.0;                        // radians
  double HatchScale = 1.0;
  int32_t Associative = 1;
  // How the selected figures combine: 0 normal (alternating), 1 exclusion, 2 intersection, 3 inclusion
  // (two or more), 4 union, 5 perimeter and holes.
  uint8_t FillMode = 0;
  int32_t CompactView = 0;
};
extern THatchSetupChoices HatchSetupChoices;

// Paints the list item of definition `id` into `item` (list coordinates): its background, and unless
// the registry lacks the definition, its description (normal view), a framed preview hatched by the
// registry (the solid pattern filled) and its name.
void PaintHatchItem(QPainter& painter, const QRect& item, Stripel::IHatchRegistry& registry, Stripel::HatchID_Dummy* id,
                    bool selected, bool compact, const QPalette& palette);

class THatchSetupDlg : public TVantorDialog {
public:
  // Over AppHatchRegistry (none: an empty list, and OK stays disabled).
  explicit THatchSetupDlg(QWidget* owner);

  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void SetCaptions();
  void FormCreate();
  void CategoryComboBoxClick();
  void CompactViewCBClick();
  void LayOutPatternList();
  void UpdateOkButton();
  void SelectPattern(Stripel::HatchID_Dummy* id);
  void NegateAngle();
  void OkButtonClick();

  Stripel::IHatchRegistry* registry_;
  bool updating_ = false;
  QComboBox* categories_ = nullptr;
  QListWidget* patterns_ = nullptr;
  QCheckBox* compactView_ = nullptr;
  QLineEdit* angleEdit_ = nullptr;
  QLineEdit* scaleEdit_ = nullptr;
  QMenu* anglesMenu_ = nullptr;
  QRadioButton* associative_ = nullptr;
  QRadioButton* notAssociative_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

} // namespace Vantor
