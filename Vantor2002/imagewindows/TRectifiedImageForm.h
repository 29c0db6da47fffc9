// The window of one rectified image of the project: the raster with its CAD drawing rebuilt from the
// image's control points, known and computed measures and vectors, the read-outs a user reports
// (zoom, nominal and true scale, cursor coordinates, two-point measures), the keyboard and wheel
// navigation, and the bridge from the drawing's selection to the window data linker.
//
// The project records are the truth and the drawing a view of them: LoadDrawingEntities makes one
// entity per record, RebuildDisplayList records the drawing into the display list.
//
// Construction and teardown run in a fixed order, each step announced through TraceStep, because the
// command-line editor, the linker and the tools hold pointers to the window: freeing in another order
// leaves them speaking to a dead window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <QEvent>
#include <QString>

#include "Fundal/FundalTypes.h"
#include "Planora/CADSnapRecords.h"
#include "imagewindows/IImageToolOwner.h"
#include "imagewindows/IRctfdImgDrawTargetImp.h"
#include "imagewindows/ImageWindowInput.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/TRectifiedImageFormCmds.h"

class QLabel;
class QMenu;
class QAction;

namespace Penvale {
class ICADToolText;
}
namespace Planora {
struct CADSelectionInfos;
}
namespace VantorLib {
class IVantorLayers;
class IVantorProject;
class IVantorRectifiedImage;
class IVantorSrcImage;
class IVantorVector;
class IVantorVectors;
} // namespace VantorLib

namespace Vantor {

struct TMnFormLinkData;
class IRctfdImgCmdCtx;

class TRectifiedImageForm;
// Makes the window's tool owner (the window frees it); tests install a recording one. Null restores
// the program's owner (IRctfdImgFormToolsImp).
using TRctfdToolOwnerFactory = std::function<IImageToolOwner*(TRectifiedImageForm& window)>;
void SetRctfdToolOwnerFactory(TRctfdToolOwnerFactory factory);

// The custom event a language switch posts to every image window.
QEvent::Type LanguageChangedEventType();

// Values the read-outs are computed from, apart from the window (the scale depends on the screen).
struct TScaleReadout {
  double scale;     // 0: none
  double trueScale; // 0: none
};
// The nominal and true scale of an image with `transform` on a screen of dpiX x dpiY (below 60
// counts as 60) for a raster of hDpi x vDpi.
TScaleReadout ScaleOf(Pictal::IGfxRotoTrans* transform, int32_t dpiX, int32_t dpiY, uint32_t hDpi, uint32_t vDpi);

class TRectifiedImageForm : public TBaseImageForm, private ISelectionRecords {
public:
  // Takes over the caller's reference to `raster`; the images and the project get their own.
  TRectifiedImageForm(Pixora::IRasterImage* raster, uint32_t imageId, VantorLib::IVantorSrcImage* source,
                      VantorLib::IVantorProject* project, QWidget* parent = nullptr);
  ~TRectifiedImageForm() override;

  const char* ClassName() const override { return "TRectifiedImageForm"; }

  // -- Own operations --
  virtual void UpdateCaption();
  // The two-point read-out; null points show "-".
  virtual void ShowMoreCoordsInfo(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, bool angleOff);
  // Binds the popup's items to their command ids with the window as owner / drops every binding.
  virtual void RegisterCommands();
  virtual void UnregisterCommands();
  virtual void DoCmd_ZoomIn();
  virtual void DoCmd_ZoomOut();
  virtual void DoCmd_ZoomFit();
  virtual void DoCmd_ZoomWindow();
  // Clears the selection; with `reselect` "_select" becomes the tool. The project window calls it
  // before printing.
  virtual void DoCmd_UnselectAll(bool reselect);
  // The other selection commands: "_select" becomes the tool; the list is recorded again.
  virtual void DoCmd_SelectAll();
  virtual void DoCmd_InvertSelection();
  // Selects the drawing or measuring tool of the id; without an image-to-world transform the user is
  // offered the georeferencing instead.
  virtual void DoCmd_DrawTool(uint16_t cmdId);
  // Mode 0 toggles the selected polylines and splines; 1 closes polylines and opens splines; 2 closes
  // splines. Answers whether a figure changed.
  virtual bool DoCmd_OpenCloseFig(int32_t mode);
  // The solid sign of the document settings (tag 5) onto the selection.
  virtual void DoCmd_SetSolidPosNeg();
  // The Z, elevation and solid dialog: its defaults into the document settings, its values onto the
  // selection.
  virtual void DoCmd_ZEPNParms();
  // The layer manager; afterwards new input goes to the current layer and the drawing is rebuilt.
  virtual void DoCmd_LayersSetup();
  // The georeferencing wizard; the transform is fetched again and every world value recomputed from it,
  // from the pixels when the wizard removed it (a wizard cancelled on an image without one changes
  // nothing). Control points keep their typed X, Y and Z.
  virtual void DoCmd_GeoRef();
  // Computed measures' lengths and the vectors' world points from the current transform (the pixels
  // without one).
  virtual void DoCmd_RecalcAll();
  // The object-property toolbar's choice (the window's current link-data block) onto the selection.
  void ApplyColorChange() { ApplyPropertyChange(5121); }
  void ApplyLineStyleChange() { ApplyPropertyChange(5131); }
  void ApplyLineWidthChange() { ApplyPropertyChange(5132); }
  void ApplyLayerChange() { ApplyPropertyChange(5102); }
  void ApplyFontChange();
  // The text tool takes the main window's text field.
  void TextForTextToolChanged();
  // What the enable and tick rules read, now.
  TRctfdCmdState ReadCmdState();
  // Tests put a recording project window in (null: the program's).
  void SetProjectWindow(IRctfdProjectWindow* window) { projectWindow_ = window; }
  void LoadDrawingEntities();
  void HandleSelectionChange() override;
  // A new entity of `kind` and application id `appId` for the record `id`: its n points, z (points
  // only) and colour. Answers NewEntity's failure, nothing made.
  int32_t AddEntity(uint32_t kind, uint32_t appId, uint32_t id, const Fundal::T_POINT2D* points, uint32_t n,
                    double z, uint32_t color);
  void LocalizeControls();
  // The window became the MDI area's active window: the linker's active window, the command line's
  // current window and its command context the active context.
  void FormActivate();
  // The step to take next in this window, an application message (0: none) and a text before it (what
  // the control points fixed of the image), which the main window's status line shows while the window
  // is the active one: a control-point rectification sets it, a Georeference that gives the image world
  // coordinates takes it away.
  void SetNextStep(uint32_t message, std::string detail = {});
  // Esc, PgUp ... as the paint box's key handler sees them; true when the key was consumed.
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift, bool fromKeyboard = true);
  // A wheel event's share: answers whether the wheel was handled.
  bool FormMouseWheel(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, const QPoint& at, int delta);

  // -- Selection commands (TRectifiedImageFormEdit.cpp) --
  // 701: the dialogs of the selected control points and measures, one after the other; Cancel ends.
  virtual void DoCmd_EditSelected();
  // 206/207: the selection with its records and vectors; `reselect` makes "_select" the tool first.
  virtual void DoCmd_DeleteSelected(bool reselect);
  // 664: the selected line vectors, polylines, rectangles and squares cut along the first selected
  // line into new vectors; figures the line misses are unselected and kept.
  virtual void DoCmd_SplitByRay();
  // 583: a hatch vector and entity bounded by the selected vectors, after the hatch set-up dialog.
  virtual void DoCmd_Hatch();

  // -- Overrides --
  void ResetSnapAndGrips() override;
  void RebuildDisplayList(int32_t mode) override;
  void AfterZoomUpdate() override;
  void LiveMouseCoordsTracking(int32_t x, int32_t y, const Fundal::T_POINT3D& zoomed,
                               const Fundal::T_POINT2D& space) override;
  void PaintBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int32_t x, int32_t y) override;
  bool OnLongPress(uint32_t button, Qt::KeyboardModifiers shift, int32_t x, int32_t y) override;
  void AppIsIdle(bool& done) override;
  // Only while the window is its area's active child.
  void UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) override;
  bool CmdNeedsSelection(uint16_t cmdId) const override;
  // A command only the photograph's window offers says so; otherwise the base's refusal.
  std::string CmdRefusal(uint16_t cmdId, const std::string& name) const override;
  bool ProcessOnClick(uint16_t cmdId) override;
  // Quarter turns and crop: the rectified image's records move, its file is replaced; the draw
  // target reads the new raster's resolution.
  void ReplaceRaster(Pixora::IRasterImage* raster) override;

  // -- Read access --
  Planora::ICADDrawing* Drawing() const { return drawing_; }
  VantorLib::IVantorRectifiedImage* RectifiedImage() const { return rectified_; }
  // The image-to-world transform; null when the image has none.
  Pictal::IGfxRotoTrans* Transform() const { return transform_; }
  Planora::ICADDrawTarget* CADDrawTarget() const { return drawTarget_; }
  IImageToolOwner* ToolOwner() const { return tools_; }
  const TRctfdImgDrawTargetParms& DrawTargetParms() const { return targetParms_; }
  // The read-out labels by their form names ("ZoomLabel", "XCoordLabel" ...); null for another name.
  QLabel* Label(const char* name) const;
  QMenu* PopupMenu() const { return input_.PopupMenu(); }
  QAction* GoBackToToolCmd() const { return input_.GoBackToToolCmd(); }
  IRctfdImgCmdCtx* CmdCtx() const { return cmdCtx_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  int32_t MoveImageRecords(const VantorLib::VantorVectorGFx& fx) override;
  VantorLib::IVantorImage* TurnCropImage() const override;

private:
  // What the shared selection commands ask of the window.
  bool EditEntityRecord(Planora::ICADEntity& entity) override;
  void DeleteEntityRecord(Planora::ICADEntity& entity) override;
  struct TSplitWalk;
  static int32_t FindRayCB(Planora::ICADEntity* entity, void* user);
  static int32_t SplitEntityCB(Planora::ICADEntity* entity, void* user);
  bool SplitEntity(Planora::ICADEntity& entity, TSplitWalk& walk);

  void Loaded();
  void BuildPanel();
  void FormShow();
  void SelectTool(const char* name) override;
  std::string Unit() const;
  void SetCoordStyle(bool snapped);
  TMnFormLinkData DefaultLinkData() const;
  // The command table's work: true when the id was handled.
  bool RouteCmd(uint16_t cmdId);
  void ApplyPropertyChange(uint16_t cmdId);
  bool IsActiveChild() const;
  bool ToolActiveOrSuspended(const char* name);
  std::string ActiveToolName();
  Penvale::ICADToolText* TextTool();
  void FetchTransform();
  int64_t SourceId() const;
  IRctfdProjectWindow& ProjectWindow() const;

  VantorLib::IVantorProject* project_ = nullptr;
  VantorLib::IVantorSrcImage* source_ = nullptr;
  uint32_t imageId_;
  VantorLib::IVantorRectifiedImage* rectified_ = nullptr;
  VantorLib::IVantorVectors* vectors_ = nullptr;
  VantorLib::IVantorLayers* layers_ = nullptr;
  Pictal::IGfxRotoTrans* transform_ = nullptr;
  TRctfdImgDrawTargetParms targetParms_{};
  IRctfdImgDrawTargetImp* drawTarget_ = nullptr;
  IVantorDisplayList* displayList_ = nullptr;
  Planora::ICADDrawing* drawing_ = nullptr;
  IImageToolOwner* tools_ = nullptr;
  QWidget* panel_ = nullptr;
  TImageWindowInput input_{*this};
  uint32_t lastBlinkMs_ = 0;
  bool linked_ = false;
  uint32_t nextStep_ = 0;
  std::string nextStepDetail_;
  bool tearingDown_ = false;
  IRctfdImgCmdCtx* cmdCtx_ = nullptr;
  IRctfdProjectWindow* projectWindow_ = nullptr;
};

} // namespace Vantor
