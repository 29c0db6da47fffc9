// The window data linker: for every open image window two blocks of shared settings (block 0 the
// defaults new vectors and entities receive, block 1 the common properties of the window's selection),
// which of the two is current, and which window is active. The main window's object-property and text
// toolbars, property panel and tables are refreshed from the active window's current block.
//
// Every operation taking a window takes null for the active window's record. Reads that find no
// record give a zeroed block, so callers may test the result or the fields alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Pictal/IGfxDrawTarget.h"
#include "Planora/ICADDrawing.h"
#include "shell/ObjPropsAggregate.h"

class QWidget;

namespace Planora {
class ICADEntity;
}
namespace VantorLib {
class IVantorLayers;
class IVantorRectifiedImage;
class IVantorSrcImage;
class IVantorVector;
class IVantorVectors;
} // namespace VantorLib

namespace Vantor {

class TDKGUIMainForm;

// Which properties a block carries (its flags); bit 6 and up travel unchanged.
inline constexpr uint32_t kLinkColor = 1u << 0;
inline constexpr uint32_t kLinkLineStyle = 1u << 1;
inline constexpr uint32_t kLinkLineWidth = 1u << 2;
inline constexpr uint32_t kLinkLayer = 1u << 3;
inline constexpr uint32_t kLinkTextStyle = 1u << 4;
inline constexpr uint32_t kLinkTextString = 1u << 5;

enum ObjPropsColorKind : int32_t {
  kColorByLayer = 1,
  kColorByBlock = 2,
  kColorIndex = 3,
  kColorTrue = 4,
  kColorDiffers = 5
};
enum ObjPropsLineStyleKind : int32_t { kLineStyleByLayer = 1, kLineStyleByBlock = 2, kLineStyleNamed = 3, kLineStyleDiffers = 4 };
enum ObjPropsWidthKind : int32_t {
  kWidthByLayer = 1,
  kWidthByBlock = 2,
  kWidthUnits = 3,
  kWidthPoints = 4,
  kWidthDiffers = 5
};
enum ObjPropsLayerKind : int32_t { kLayerIndexKind = 1, kLayerDiffers = 2 };
enum ObjPropsTextKind : int32_t { kTextSame = 1, kTextDiffers = 2 };

// One block. The image objects are the window's, not owned. A copy copies every field by value.
struct TMnFormLinkData {
  VantorLib::IVantorSrcImage* srcImage = nullptr;
  uint32_t imageId = 0;
  VantorLib::IVantorRectifiedImage* rectifiedImage = nullptr; // null in a source-image window
  VantorLib::IVantorVectors* vectors = nullptr;
  VantorLib::IVantorLayers* layers = nullptr; // null in a source-image window
  Planora::ICADDrawing* drawing = nullptr;
  uint32_t flags = 0;
  int32_t colorKind = 0;
  int32_t colorValue = 0; // AutoCAD index (kind 3) or RGB (kind 4)
  int32_t lineStyleKind = 0;
  char lineStyleName[256] = {};
  int32_t widthKind = 0;
  int32_t widthValue = 0;
  int32_t layerKind = 0;
  int32_t layerIndex = 0;
  int32_t textStyleKind = 0;
  Pictal::GfxDrawTargetText2PFontSettings textStyle = {};
  int32_t textStringKind = 0;
  std::string textString;
  Planora::CADSelectionInfos selection = {};
  TObjPropsAggregate props; // of the selection, in block 1
};

class TMainFormDataLinker {
public:
  // The window refreshed by UpdateMainForm; none: refreshes do nothing.
  void SetMainForm(TDKGUIMainForm* form) { mainForm_ = form; }

  // Appends a record (block 0 current, both blocks zeroed); a window already present is not looked for.
  bool AddForm(QWidget* window);
  // Deletes the window's first record; when it was the active one, none is active and the main window
  // is refreshed. False for a window without a record.
  bool RemoveForm(QWidget* window);
  // The window's record (none for a window without one) becomes the active one. True when it has one.
  bool SetActiveForm(QWidget* window, bool refresh);

  bool GetLinkData(QWidget* window, uint32_t blockIndex, TMnFormLinkData& block) const;
  // Any output may be null. No record: index -1, window null, block zeroed, false.
  bool GetCurrentLinkData(QWidget* window, int32_t* blockIndex, QWidget** recordWindow,
                          TMnFormLinkData* block) const;
  bool GetLinkDataEx(QWidget* window, uint32_t blockIndex, QWidget** recordWindow, TMnFormLinkData* block) const;
  bool SetLinkData(QWidget* window, uint32_t blockIndex, const TMnFormLinkData& block);
  bool SetCurrentLinkData(QWidget* window, const TMnFormLinkData& block, bool refresh);
  bool SetLinkDataEx(QWidget* window, uint32_t blockIndex, bool refresh, const TMnFormLinkData& block);
  bool SetCurrentBlock(QWidget* window, uint32_t blockIndex, bool refresh);

  // Writes the active window's current block into the main window's controls (busy meanwhile, so no
  // command runs); with no active window the property panel and the tables are hidden.
  void UpdateMainForm();

private:
  struct TMFDSetRec {
    QWidget* window = nullptr;
    uint32_t current = 0;
    TMnFormLinkData blocks[2];
  };

  // The window's first record, or the active one for null; null when there is none.
  TMFDSetRec* Find(QWidget* window);
  const TMFDSetRec* Find(QWidget* window) const;
  void Refresh(bool refresh) {
    if (refresh) UpdateMainForm();
  }

  std::vector<TMFDSetRec> records_;
  QWidget* active_ = nullptr;
  TDKGUIMainForm* mainForm_ = nullptr;
};

// The process-wide linker.
TMainFormDataLinker& MainFormDataLinker();

// Apply one property of `block` (null: a copy of the active window's current block; no active window:
// nothing) to `vector` and `entity`, either may be null. A property whose flag is clear or whose values
// differ among the selection is not applied.
void ApplyLinkDataColor(const TMnFormLinkData* block, VantorLib::IVantorVector* vector, Planora::ICADEntity* entity);
void ApplyLinkDataLineStyle(const TMnFormLinkData* block, VantorLib::IVantorVector* vector,
                            Planora::ICADEntity* entity);
void ApplyLinkDataLineWidth(const TMnFormLinkData* block, VantorLib::IVantorVector* vector,
                            Planora::ICADEntity* entity);
void ApplyLinkDataLayer(const TMnFormLinkData* block, VantorLib::IVantorVector* vector, Planora::ICADEntity* entity);

// The positions of the object-property combos for a block's values; -1 no entry, kKeepPosition leaves
// the combo as it is.
inline constexpr int kKeepPosition = -2;
int ColorComboPosition(int32_t kind, int32_t value);
int LineStyleComboPosition(int32_t kind, const char* name);
int LineWidthComboPosition(int32_t kind, int32_t value);

// The kind of a colour as vectors store it: -1 by layer, -2 by block, anything else a true colour.
int32_t StoredColorKind(int32_t color);
// The kind of a stored line-style name: "BYLAYER" and "BYBLOCK" in any case, anything else named.
int32_t StoredLineStyleKind(std::string_view name);

} // namespace Vantor
