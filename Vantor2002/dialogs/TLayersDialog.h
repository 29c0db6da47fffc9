// The layer manager of a rectified-image window: the image's layer table in a grid (name, visible,
// locked, line style, colour, printable), the details of the selected layer, new, delete and make
// current. Every change is written into the image's layer table at once and stays whatever the
// result (there is nothing to undo); the drawing's layer table is held for the run and not changed.
// Results: 1 from CloseBtn, 2 when the window is closed otherwise. Grid row r shows layer r; controls
// carry their names as object names.
#pragma once

#include <cstdint>
#include <string>

#include "Fundal/TRefPtr.h"
#include "dialogs/TVantorDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRect;
class QTableWidget;

namespace Planora {
class ICADDrawing;
class ICADLayers;
}
namespace VantorLib {
class IVantorLayers;
class IVantorVectors;
struct VantorLayerSettings;
}

namespace Vantor {

// Layer flag: the user may delete the layer (the table's own first layer lacks it).
inline constexpr uint32_t kLayerDeletable = 1u << 4;

// Fills `rect` with the Windows colour `colorRef`; pure black and pure white, which vanish on one
// background or the other, as a black left half and a white right half.
void FillLayerColor(QPainter& painter, const QRect& rect, uint32_t colorRef);

class TLayersDialog : public TVantorDialog {
public:
  // Either may be null: the dialog then shows what it has (no layers without `vectors`).
  TLayersDialog(QWidget* owner, Planora::ICADDrawing* drawing, VantorLib::IVantorVectors* vectors);
  ~TLayersDialog() override;

  // The layer `index` into `layer` (its size set); false when it cannot be read. For the grid painter.
  bool ReadLayer(int index, VantorLib::VantorLayerSettings& layer) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void SetCaptions();
  void FillLayers();
  // The line-type and name columns, and the grid, as wide as the layers' texts need.
  void FitColumns();
  // The current-layer label: the name of the table's current layer, read afresh (every change of the
  // current layer or of a name passes here).
  void ShowCurrentLayer();
  void ShowLayerDetails(int index);
  void UpdateDetailControls();
  void InvalidateLayerRow(int index);
  int SelectedLayer() const;
  // The row is now the selected one: the name it has is what a refused rename goes back to.
  void RememberSelectedName();
  void WriteLayer(int index, const VantorLib::VantorLayerSettings& layer);
  // Another layer than `except` whose name equals `name` without regard to case, else -1.
  int OtherLayerNamed(const std::string& name, int except) const;
  QString LayerName(int index) const;

  void LayersGridSelectCell(int row, int column, bool toggleState);
  void NewLayerBtnClick();
  void DelLayerBtnClick();
  void MakeCurrLayerBtnClick();
  void LayerNameEditChange();
  void LayerNameEditExit();
  void LayerColorCBClick(int item);
  void LTypeCBClick(int item);
  void StateCheckBoxClick(uint32_t flag, bool on);
  void ShowColorsDlgBtnClick();

  Fundal::TRefPtr<VantorLib::IVantorVectors> vectors_;
  Fundal::TRefPtr<VantorLib::IVantorLayers> layers_;
  Fundal::TRefPtr<Planora::ICADLayers> drawingLayers_;
  bool updating_ = false;
  std::string nameAtSelection_;

  QTableWidget* grid_ = nullptr;
  QLabel* currentName_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QLabel* shownLabel_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QComboBox* colorList_ = nullptr;
  QComboBox* lineTypeList_ = nullptr;
  QCheckBox* visibleBox_ = nullptr;
  QCheckBox* lockedBox_ = nullptr;
  QCheckBox* printableBox_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* makeCurrentButton_ = nullptr;
  QPushButton* colorsButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
};

} // namespace Vantor
