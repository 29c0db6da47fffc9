// The mosaic set-up wizard: the user picks two to 64 rectified images of the project that share
// homologous control points, orders them, and chooses the result's colour depth, resampling, borders
// and transparency. Confirming the last page creates the mosaicking component, loaded with every
// chosen image's raster (the image's window is opened for it), and hands it to the caller in the
// parameter record; the caller frees it. Choices accepted with result 1 are offered again by the next
// run of the wizard in this run of the program, and only those.
//
// Results: kModalOk with the component in the record; kModalCancel (Cancel, Escape, the close box)
// with no component. Pages are the children of the stacked widget "MainNotebook"; controls carry
// their names as object names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QRect>

#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "VantorLib/IVantorMosaicator.h"
#include "dialogs/TVantorDialog.h"

class QCheckBox;
class QComboBox;
class QFontMetrics;
class QImage;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

namespace Pictal {
class IGfxZoomer;
}
namespace Pixora {
class IBaseImage;
}
namespace VantorLib {
class IVantorCmpImage;
class IVantorMosaicator;
class IVantorProject;
} // namespace VantorLib

namespace Vantor {

class TProjectFormImp;

inline constexpr int32_t kMosaicRegistered = 0;    // placed by homologous points
inline constexpr int32_t kMosaicGeoReferenced = 1; // offered, never selectable
inline constexpr uint32_t kMaxMosaicImages = 64;

// The wizard's choices, filled in the caller's memory.
struct TMosaicSetupParms {
  int32_t mosaicType;     // kMosaicRegistered or kMosaicGeoReferenced
  int32_t colorDepth;     // bits per pixel of the result: 8, 16 or 24
  int32_t resampling;     // 0 nearest neighbour, 1 bilinear
  int32_t scaleMode;      // 1 one scale, 2 separate scales for x and y
  int32_t rotation;       // 0 none, 1 allowed
  int32_t cutBorder;      // pixels cut from every source's border, 0 to 300
  int32_t overlayBorder;  // width of the blending band in pixels, 0 to 100
  bool transparency;      // `transpColor` of the sources is transparent
  uint32_t transpColor;   // 0x00BBGGRR
  VantorLib::IVantorMosaicator* mosaicator; // made by a confirmed run; the caller frees it
};

// Red 255, green 0, blue 255.
inline constexpr uint32_t kMosaicDefaultTranspColor = 0x00FF00FF;
TMosaicSetupParms DefaultMosaicSetupParms();

// The last choices accepted with result 1 in this run of the program (never written to a file).
struct TMosaicSetupMemory {
  TMosaicSetupParms parms;
  bool held = false;
};
extern TMosaicSetupMemory MosaicSetupDlgLP;

// The placement flags of the mosaicking component for a scale mode and rotation: scaling always,
// separate scales for mode 2, rotation when allowed.
int32_t MosaicPlacementFlags(int32_t scaleMode, int32_t rotation);

// Where an item of the image lists draws its thumbnail and its text. The thumbnail (`thumbWidth` x
// `thumbHeight`, no picture when a side is 0) is fitted by `zoomer` into the square at the left of the
// item's left half, 2 pixels in, and centred in it; the text fills the right half, 2 pixels in,
// centred vertically by its word-wrapped height.
struct TMosaicItemGeometry {
  QRect picture; // empty when there is none
  QRect text;
};
TMosaicItemGeometry MosaicItemGeometry(Pictal::IGfxZoomer& zoomer, const QRect& item, uint32_t thumbWidth,
                                       uint32_t thumbHeight, const QFontMetrics& metrics, const QString& text);

// Why the mosaicking component cannot join `images` (in the mosaic's order) by homologous points under
// its placement option `placement` (kMosaicTwoScales), as the boxes say it under their heading: the
// codes an image is placed by (VantorLib's kMosaicLinkPoints), every image that no chain of such links
// joins to the first with the most codes it shares with an image that is joined and that image (file
// names without folder), and the remedy. Shared codes that fix not even one scale (laid out too close
// together), that disagree, or that fix the placement only near them (a click as scattered as their
// residuals could move it further than VantorLib's kMosaicReach) link nothing (VantorLib's
// PlaceMosaicPair, as the component places the pair); an image left unjoined so is named with them,
// those that disagree with their residuals on either image, the code that fits worst of loose ones
// with its residuals and how far the placement could be off; the two images of such a pair (and each
// code's residuals on them) in the mosaic's order, whichever is placed on the other. Empty when every
// image is joined. Throws std::bad_alloc.
std::string MosaicLinkRefusal(std::span<VantorLib::IVantorCmpImage* const> images, int32_t placement);
// How the component places each of `images` after the first under its placement option (kMosaicTwoScales),
// by the links PlaceMosaicPair makes and the chain FindLeastReachChain picks: by two scales where
// every link of its chain has them, else by one; none where it is not joined. One line an image, as the
// set-up's page says it: the image it is placed on (the last of its chain); how far it may lie off at
// its far corners for clicks as scattered as its codes' residuals (each link's reach where the chain
// carries its corners, added up; pixels and a share of its size), almost unchecked where a link leaves
// two checks or fewer; placed by one scale, how far it would lie off were its tiles' scales 2 % unequal;
// fallen back to one scale, where the shared codes lie so as to fix two, the code that fits two scales
// worst with its residual on either image, else whether spreading the shared codes over the overlap
// would fix two or the overlap is too narrow for that. Throws std::bad_alloc.
std::string MosaicPlacementText(std::span<VantorLib::IVantorCmpImage* const> images, int32_t placement);

// The messages of a mosaic not made: the boxes' heading, and the reasons the set-up and the command share.
inline constexpr uint32_t kMsgNoMosaic = 8320, kMsgMosaicNoMemory = 8326, kMsgMosaicNotComputed = 8327;
// The error box of a mosaic not made: its heading, an empty line, then `why`.
void ShowNoMosaic(const std::string& why);

class TMosaicSetupDlg : public TVantorDialog {
  Q_OBJECT
public:
  // Keeps `project`, `projectForm` and `parms` without references; they must outlive the wizard. The
  // record gets the last accepted choices (without their component), or the defaults.
  TMosaicSetupDlg(QWidget* owner, VantorLib::IVantorProject* project, TProjectFormImp* projectForm,
                  TMosaicSetupParms* parms);
  ~TMosaicSetupDlg() override;

  // The name of the page shown.
  QString CurrentPageName() const;
  // Draws item `item` of either list into `target` (RGB32) within `rect`.
  void AllImgsListBoxDrawItem(QImage& target, const QRect& rect, const QListWidgetItem& item, bool selected);

  // An image offered for the mosaic, which list items name.
  struct TMosaicCandidate {
    uint32_t srcId;
    uint32_t cmpId;
    bool selected;
  };
  // The image of an item of either list; null for an item of no candidate.
  const TMosaicCandidate* ItemCandidate(const QListWidgetItem& item) const;

protected:
  void FormShow() override;

private:

  void BuildControls();
  void BuildSelectionPage(QWidget& page);
  void BuildParamsPage(QWidget& page);
  void BuildParams2Page(QWidget& page);
  void SetTexts();
  void ShowPage(const char* name);
  void MainNotebookPageChanged();
  void NextBtnClick();
  void PrevBtnClick();
  void UpdateButtons();
  void SetMosaicType(int32_t type);
  void BuildCandidateList();
  void FillImageLists();
  void AllImgsListBoxDblClick();
  void SelImgsListBoxDblClick();
  void AddAllImgsButtonClick();
  void RemoveAllImgsButtonClick();
  void CutBorderSzTBChange();
  void OverlayBorderSzTBChange();
  void TranspColorCheckBoxClick();
  void TranspColorPanelClick();
  void ShowTranspColor(uint32_t colorRef);
  // A box naming the chosen images the component could not join (MosaicLinkRefusal); false then.
  bool ChosenImagesLinked();
  // The chosen images, in the mosaic's order, with references held in `held`.
  std::vector<VantorLib::IVantorCmpImage*> ChosenImages(std::vector<Fundal::TRefPtr<VantorLib::IVantorCmpImage>>& held);
  // The choice of placement, from ImgPosMethodCB.
  int32_t ChosenPlacement() const;
  // Says under the choice of placement how each chosen image is placed by it (MosaicPlacementText).
  void ImgPosMethodCBChange();
  // Creates the component and loads it; false, with no component left, when a chosen image's
  // window or raster cannot be had (the window says why it did not open; a box says any other cause).
  bool BuildMosaicator();
  // kOk; kNo when the image's window did not open (it said why); else the failure's code.
  int32_t AddChosenImage(VantorLib::IVantorMosaicator& mosaicator, const TMosaicCandidate& candidate);
  // Moves `item` (of `from`) to the end of `to`, marking its candidate.
  void MoveItem(QListWidget& from, QListWidgetItem* item, QListWidget& to, bool selected);
  int SelectedCount() const;
  // The candidate's computed image (a reference held); empty when the project has it no more.
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> ComputedImageOf(const TMosaicCandidate& candidate) const;
  // The candidate's position in candidates_ (their count for none).
  size_t CandidateIndex(const QListWidgetItem* item) const;
  TMosaicCandidate* CandidateOf(const QListWidgetItem* item);

  VantorLib::IVantorProject* project_;
  TProjectFormImp* projectForm_;
  TMosaicSetupParms* parms_;
  int32_t listType_;
  bool listBuilt_ = false;
  std::vector<TMosaicCandidate> candidates_;
  Fundal::TOwnedPtr<Pictal::IGfxZoomer> zoomer_;
  uint32_t transpColor_ = kMosaicDefaultTranspColor;

  QStackedWidget* notebook_ = nullptr;
  QPushButton* prevBtn_ = nullptr;
  QPushButton* nextBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QRadioButton* registered_ = nullptr;
  QRadioButton* geoReferenced_ = nullptr;
  QListWidget* allImgs_ = nullptr;
  QListWidget* selImgs_ = nullptr;
  QPushButton* addAll_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* removeAll_ = nullptr;
  QComboBox* maxColors_ = nullptr;
  QComboBox* digitalMethod_ = nullptr;
  QComboBox* imgPosMethod_ = nullptr;
  QLabel* placedBy_ = nullptr;
  QSlider* cutBorder_ = nullptr;
  QSlider* overlayBorder_ = nullptr;
  QLabel* cutBorderLabel_ = nullptr;
  QLabel* overlayBorderLabel_ = nullptr;
  QCheckBox* transparency_ = nullptr;
  QLabel* transpLabel2_ = nullptr;
  QLabel* transpPanel_ = nullptr;
};

} // namespace Vantor
