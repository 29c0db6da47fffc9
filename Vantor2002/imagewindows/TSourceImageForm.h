// The window of one source photograph of the project: the raster with its control geometry (the
// optical axis, the vanishing lines, the control points) and its own vectors as a CAD drawing rebuilt
// from the source image's records, the commands that draw and edit that geometry, and the command that
// starts the orientation and rectification run.
//
// The records are the truth and the drawing a view of them: LoadDrawingEntities makes one entity per
// record (SrcControlGeometry.h), RebuildDisplayList records the drawing and the optical-axis marker
// into the display list.
//
// Construction and teardown run in a fixed order, each step announced through TraceStep, because the
// command-line editor, the linker and the tools hold pointers to the window: freeing in another order
// leaves them speaking to a dead window.
//
// The parts the program plugs in (SrcImgWindowParts.cpp): the tool owner, the command context with
// its table, and the rectification run with its busy flag. Until they are installed the window works
// without them: no tools, no typed commands, command 902 does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QEvent>
#include <QString>

#include "Fundal/FundalTypes.h"
#include "Planora/CADSnapRecords.h"
#include "imagewindows/IImageToolOwner.h"
#include "imagewindows/ImageWindowInput.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/TBaseImageForm.h"

class QLabel;
class QMenu;
class QAction;

namespace Ordonna {
class ICmdProcessor;
}
namespace Planora {
class ICADEntity;
}
namespace VantorLib {
class IVantorProject;
class IVantorSrcImage;
class IVantorVectors;
} // namespace VantorLib

namespace Vantor {

class IImageCmdCtx;
class ISrcImgDrawTargetImp;
class TDKGUICmdSet;
class TSourceImageForm;

// Limits of one source image that the window enforces by disabling the tools that would pass them.
inline constexpr uint32_t kMaxSrcCadenti = 2000;
inline constexpr uint32_t kMaxSrcGCPoints = 16000;
inline constexpr uint32_t kMaxSrcVectors = 5000000;

// Makes the window's tool owner (the window frees it); tests install a recording one. Null restores
// the program's owner.
using TSrcToolOwnerFactory = std::function<IImageToolOwner*(TSourceImageForm& window)>;
void SetSrcToolOwnerFactory(TSrcToolOwnerFactory factory);

// The program's parts of the window. Each may answer null / do nothing while it is not built.
namespace SrcWindowParts {
// The tool owner with the window's tools (not yet created: the window calls InitTools).
IImageToolOwner* NewToolOwner(TSourceImageForm& window);
// The window's command context with its table (freed by the window with StdClassFree).
IImageCmdCtx* NewCmdCtx(Ordonna::ICmdProcessor* processor, TSourceImageForm& window);
} // namespace SrcWindowParts

// The orientation and rectification run (command 902) and whether one is running. While a run lasts
// the window refuses to close: the run holds its image, raster and drawing.
struct TSrcImgRunHooks {
  std::function<void(TSourceImageForm& window)> run;
  std::function<bool()> busy;
};
// Installs the run; empty members restore "no run".
void SetSrcImgRunHooks(TSrcImgRunHooks hooks);

class TSourceImageForm : public TBaseImageForm, private ISelectionRecords {
public:
  // Takes over the caller's reference to `raster`; the project and the source image get their own.
  TSourceImageForm(Pixora::IRasterImage* raster, uint32_t srcId, VantorLib::IVantorProject* project,
                   QWidget* parent = nullptr);
  ~TSourceImageForm() override;

  const char* ClassName() const override { return "TSourceImageForm"; }

  // -- Command states and clicks --
  void UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) override;
  bool ProcessOnClick(uint16_t cmdId) override;
  void AppIsIdle(bool& done) override;
  // The known measure (506) is the rectified image's: the photo's known lengths are its vanishing
  // lines' real lengths, and the answer says how to give one. Another command only a rectified image's
  // window offers says so; the base's word for the others.
  std::string CmdRefusal(uint16_t cmdId, const std::string& name) const override;
  bool CmdNeedsSelection(uint16_t cmdId) const override;

  // -- Own operations --
  virtual void UpdateCaption();
  virtual void ApplyLanguage();
  // Binds the popup's items to their command ids with the window as owner / drops every binding.
  virtual void RegisterCommands();
  virtual void UnregisterCommands();
  virtual void DoCmd_ZoomIn();
  virtual void DoCmd_ZoomOut();
  virtual void DoCmd_ZoomWindow();
  virtual void DoCmd_SelectAll();
  // Clears the selection; the project window calls it before printing.
  virtual void DoCmd_UnselectAll();
  virtual void DoCmd_InvertSelection();
  // Edits each selected control-geometry entity in its record's dialog; Cancel ends the walk.
  virtual void DoCmd_EditSelected();
  // Deletes the records of the selected entities, then the entities.
  virtual void DoCmd_DeleteSelected();
  // The rectification run (command 902) when the program installed one.
  virtual void DoCmd_RectifyImage();
  void LoadDrawingEntities();
  void HandleSelectionChange() override;
  // The window became the MDI area's active window: the linker's active window, the command line's
  // current window and its command context the active context.
  void FormActivate();

  // -- Overrides --
  void ResetSnapAndGrips() override;
  void RebuildDisplayList(int32_t mode) override;
  void AfterZoomUpdate() override;
  void LiveMouseCoordsTracking(int32_t x, int32_t y, const Fundal::T_POINT3D& zoomed,
                               const Fundal::T_POINT2D& space) override;
  void PaintBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int32_t x, int32_t y) override;
  bool OnLongPress(uint32_t button, Qt::KeyboardModifiers shift, int32_t x, int32_t y) override;

  // -- Read access --
  VantorLib::IVantorProject* Project() const { return project_; }
  uint32_t SourceImageId() const { return srcId_; }
  VantorLib::IVantorSrcImage* SourceImage() const { return source_; }
  VantorLib::IVantorVectors* Vectors() const { return vectors_; }
  Planora::ICADDrawing* Drawing() const { return drawing_; }
  ISrcImgDrawTargetImp* DrawTarget() const { return drawTarget_; }
  IImageToolOwner* ToolOwner() const { return tools_; }
  IImageCmdCtx* CmdCtx() const { return cmdCtx_; }
  // The read-out labels by their form names ("ZoomLabel", "XCoordLabel" ...); null for another name.
  QLabel* Label(const char* name) const;
  QMenu* PopupMenu() const { return input_.PopupMenu(); }
  bool TearingDown() const { return tearingDown_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Quarter turns and crop (413-415, TBaseImageForm): the photo's axis, vanishing lines, control
  // points and vectors move with its raster; its file is the one replaced.
  int32_t MoveImageRecords(const VantorLib::VantorVectorGFx& fx) override;
  VantorLib::IVantorImage* TurnCropImage() const override;

private:
  void Loaded();
  void BuildPanel();
  void FormShow();
  // What the shared selection commands ask of the window.
  bool EditEntityRecord(Planora::ICADEntity& entity) override;
  void DeleteEntityRecord(Planora::ICADEntity& entity) override;
  void SelectTool(const char* name) override;
  void RecordOpticalAxis();

  VantorLib::IVantorProject* project_ = nullptr;
  uint32_t srcId_;
  VantorLib::IVantorSrcImage* source_ = nullptr;
  VantorLib::IVantorVectors* vectors_ = nullptr;
  ISrcImgDrawTargetImp* drawTarget_ = nullptr;
  IVantorDisplayList* displayList_ = nullptr;
  Planora::ICADDrawing* drawing_ = nullptr;
  IImageToolOwner* tools_ = nullptr;
  IImageCmdCtx* cmdCtx_ = nullptr;
  QWidget* panel_ = nullptr;
  TImageWindowInput input_;
  uint32_t lastBlinkMs_ = 0;
  bool linked_ = false;
  bool tearingDown_ = false;
};

} // namespace Vantor
