// The base of both image windows: an MDI child showing one raster image through a scrolling paint box,
// with a zoomer, a history of the last 200 views, the paint sequence that composes raster, recorded
// drawing and the tools' preview in the display list's back buffer, and the translation of mouse input
// on the paint box into tool events for the window's tool owner.
//
// Frames: window (paint-box viewport pixels); scroll (window plus the scroll bars' values: the zoomed
// image's top left corner lies at (8212, 8212)); zoomed (scroll less 8212: what the display list
// records and what tool events carry as device point); drawing (image pixels, y up); space (drawing
// through the window's image-to-world transform, or drawing itself).
//
// A scroll bar's range is the zoomed extent + 16424, the content extent of the system the windows come
// from: the QScrollBar maximum is that range less the page (the viewport's size).
//
// The window also keeps the object-snap switches with the snap-mode table built from them, shows the
// snap search's result (marker, guide lines, label) and owns the magnifier. The snap marker is drawn
// at the end of every paint; the label straight onto the window after the paint, so the next paint
// takes it away.
//
// Every handler Qt calls runs guarded: an exception shows the program's exception box naming
// ClassName() and the handler, and the window stays usable.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Gestra/ToolRecords.h"
#include "Planora/CADSnapRecords.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/SnapFeedback.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/TDKGUIMDIChildForm.h"

class QPainter;
class QPoint;

namespace Contara {
class ITaggedValSet;
class ITaggedValSetImp;
} // namespace Contara
namespace GdiCanvas {
class TGdiCanvas;
}
namespace Gestra {
class IToolManagerOwner;
}
namespace Pictal {
class IGfxRotoTrans;
class IGfxZoomer;
struct TGfxPointMap;
} // namespace Pictal
namespace Pixora {
class IRasterImage;
}
namespace Planora {
class ICADDrawing;
class ICADDrawTarget;
class ICADEntity;
} // namespace Planora
namespace VantorLib {
class IVantorImage;
struct TFileOwnership;
struct VantorVectorGFx;
}

namespace Vantor {

class IClock;
class IScreenInfo;
class TImageMagnifier;
class TScrollPaintBox;
enum class TImageWindowKind : uint8_t; // shell/TMainForm.h

inline constexpr int32_t kRangeExtra = 16424;   // 2 x 8192 + 40
inline constexpr int32_t kFitMargin = 40;
inline constexpr uint32_t kViewHistorySize = 200;
inline constexpr double kMaxZoomedExtent = 500000;
inline constexpr double kZoomInStep = 1.2; // the factor of one zoom-in or zoom-out command
inline constexpr double kZoomOutStep = 0.8;
// Tags of the document settings.
inline constexpr uint32_t kDocSettingDefaultZ = 1; // double: the z of new input

struct TViewSettings {
  double zoom;
  int32_t h;
  int32_t v;
};

// Set by the tool owners; points in zoomed coordinates.
struct TToolPreviewParms {
  double offsetX, offsetY; // multiplied by the zoom at paint time
  int32_t mode;            // 0 move, kPreview... otherwise
  Fundal::T_POINT2D a, b, c, d;
};

// A grip is taken where its square is drawn, nine pixels a side: within the circle through the
// square's corners, at every zoom. A wider reach would take the clicks meant for the entities around a
// selected one.
inline constexpr double kGripPickPixels = 6.5;
// The snap tool's pick distance in device pixels, in both image windows.
inline constexpr double kSnapPickPixels = 32;

class TBaseImageForm : public TDKGUIMDIChildForm {
public:
  // Takes over the caller's reference to `image` (may be null).
  explicit TBaseImageForm(Pixora::IRasterImage* image, QWidget* parent = nullptr);
  ~TBaseImageForm() override;

  // The class named by the exception box; each derived window names its own.
  virtual const char* ClassName() const { return "TBaseImageForm"; }
  Pixora::IRasterImage* ImageRaster() const override { return image_; }
  // A command the window offers only with a selection (CmdNeedsSelection), with nothing selected:
  // select objects first.
  std::string CmdRefusal(uint16_t cmdId, const std::string& name) const override;
  // Whether the window enables `cmdId` only while something is selected (the base: Properties, 701).
  virtual bool CmdNeedsSelection(uint16_t cmdId) const;

  // -- The magnifier --
  // Makes the magnifier at (5, 5)-(93, 78) over the image when there is none, and marks the command
  // states dirty.
  virtual void ShowMagnifier();
  // Frees the magnifier (if any) and marks the command states dirty.
  virtual void HideMagnifier();
  virtual void ToggleMagnifier();
  TImageMagnifier* Magnifier() const { return magnifier_; }

  // -- Object snaps --
  // 801 toggles snap on; 802 and 811 to 827 change the switches (SnapFeedback.h) and rebuild the
  // snap-mode table. The snap tools' results are dropped first; the command states are marked dirty
  // last. Other ids do nothing.
  virtual void DoCmd_SnapMode(uint16_t cmdId);
  // Each window resets its snap tool and grip finder here; the base has none.
  virtual void ResetSnapAndGrips();
  // Draws the marker of the held result onto the window: the sprite centred on the snap point, dotted
  // grey guides (none for a grip) and the extension of an extension intersection.
  virtual void DrawSnapMarker();
  // Takes a new result (up to ten entries are kept; null is an empty result): a marker shown so far is
  // taken away by the next paint; a result to show is painted at once and labelled with its name and
  // the first entry's space point.
  virtual void ShowSnapFeedback(const Planora::CADSnapResultList* results);
  bool SnapOn() const { return snapOn_ != 0; }
  // Whether a click snaps: the switch on and a mode in the table. The snap button shows this, so that it
  // never looks pressed while nothing snaps.
  bool Snapping() const { return SnapOn() && snapTable_.Count != 0; }
  // Whether the switch of command 811 to 827 is on.
  bool SnapModeOn(uint16_t cmdId) const;
  // The table the snap tool searches with; the tool owner sets its aperture.
  Planora::CADSnapEnableParms& SnapTable() { return snapTable_; }
  const TSnapResults& SnapResult() const { return snapResult_; }
  // The snap tool searches with the table the snap commands fill; the grip mover with its own.
  Planora::CADSnapEnableParms& SnapToolParms() { return snapTable_; }
  Planora::CADSnapEnableParms& GripMoverParms() { return gripParms_; }
  // The pick distances in drawing units (the records keep their squares).
  double SnapAperture() const { return snapAperture_; }
  double GripAperture() const { return gripAperture_; }

  // -- The view --
  virtual void ClientToImage(int32_t x, int32_t y, Fundal::T_POINT2D* out);
  virtual void SetToolPreview(const TToolPreviewParms* parms);
  virtual void ClearToolPreview();
  virtual void RebuildDisplayList(int32_t mode);
  virtual void AfterZoomUpdate();
  // Called on every mouse move once the tools have seen it: `space` is the point a click there takes
  // (the snap point while one is held).
  virtual void LiveMouseCoordsTracking(int32_t x, int32_t y, const Fundal::T_POINT3D& zoomed,
                                       const Fundal::T_POINT2D& space);
  // 0 and 3: the entity is drawn into the display list; 1: its group is replaced; 2 and 4: removed.
  virtual void UpdateEntityDisplay(Planora::ICADEntity* entity, int32_t mode);
  virtual void ZoomAt(int32_t flag, bool push, const Fundal::T_POINT2D* centre, double zoom);
  virtual void ChangeView(int32_t h, int32_t v, double zoom);
  virtual void PaintBoxEraseBkgnd(QPainter& canvas);
  virtual void PaintBoxPaint(QPainter& canvas);
  virtual void PaintBoxMouseDown(uint32_t button, Qt::KeyboardModifiers shift, bool doubleClick, int32_t x,
                                 int32_t y);
  virtual void PaintBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
  virtual void PaintBoxMouseUp(uint32_t button, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
  // Sends the key to the tools while the paint box has the focus; answers true when they used it (the
  // key is consumed).
  virtual bool PaintBoxKeyDown(uint32_t key, Qt::KeyboardModifiers shift);
  // Sends the key to the tools wherever the focus is (the command line's Escape); true when they used it.
  bool ToolKeyDown(uint32_t key, Qt::KeyboardModifiers shift);
  // Arms the long-press watcher: `onLongPress` runs once when 700 ms pass with no key or mouse event
  // on the paint box (a release included); arming again replaces the watch. The tool owners start a
  // drag move from it.
  virtual void IsLongPress(std::function<void()> onLongPress);
  void CancelLongPress();
  bool LongPressArmed() const { return longPressTimer_ != 0; }
  // Tests replace the machine's clock (null: the program's).
  void SetClock(IClock* clock);
  // Called while the middle button is held at a press; false keeps the press from the tools.
  virtual bool OnLongPress(uint32_t button, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
  virtual void OverlayedDisplay(const Fundal::T_RECT2D& zoomed, const Fundal::T_RECT2D& drawing);
  virtual void DoCmd_ZoomInAt(const Fundal::T_POINT2D* at);
  virtual void DoCmd_ZoomOutAt(const Fundal::T_POINT2D* at);
  // Zoom to fit the image with a 40-pixel margin, centred.
  virtual void UpdateScrollRanges();
  virtual void ZoomToRect(double x1, double y1, double x2, double y2);
  virtual void ZoomPrevious();

  // -- Quarter turns and crop (ImageTurnCrop.h: what each window supplies) --
  // "_select" becomes the tool; then 413 turns the raster a quarter counter-clockwise, 414 clockwise,
  // and 415 has "_selectcroprect" draw the rectangle, whose completion calls CropImage.
  void DoCmd_ImageRotateOrCrop(uint16_t cmdId);
  // Turns the raster by `angle` hundredths of a degree (positive clockwise) with the image's records,
  // asks, then saves the image file and the project or turns everything back.
  virtual void RotateImage(int32_t angle);
  // Cuts the raster down to columns x0..x1 and rows y0..y1 from the top (inclusive, any order; the
  // part on the raster is kept) with the image's records moved along, asks, then saves or undoes.
  virtual void CropImage(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Takes over the caller's reference to `raster` as the window's raster; the old one is released.
  virtual void ReplaceRaster(Pixora::IRasterImage* raster);

  // The drawing into the display list through the draw target, for RebuildDisplayList. While an opening
  // shows this window, figure by figure with the share displayed reported (so that the progress window
  // paints and its cancel is heard), the rest passed over once the opening is cancelled. A zoom change
  // meanwhile (the events the report lets run) rebuilds the list again after.
  void DisplayDrawing();

  // -- What the derived windows set --
  void SetDisplayList(IVantorDisplayList* list) { displayList_ = list; }
  void SetDrawing(Planora::ICADDrawing* drawing, Planora::ICADDrawTarget* target) {
    drawing_ = drawing;
    drawTarget_ = target;
  }
  void SetToolOwner(Gestra::IToolManagerOwner* owner);
  void SetTransform(Pictal::IGfxRotoTrans* transform);
  void SetRasterHidden(bool hidden) { rasterHidden_ = hidden; }
  void SetDrawingHidden(bool hidden) { drawingHidden_ = hidden; }
  bool RasterHidden() const { return rasterHidden_; }
  bool DrawingHidden() const { return drawingHidden_; }
  // The window's "DocumentSettings" (tag kDocSettingDefaultZ is read by every mouse event; a missing
  // value counts as 0). The window holds it; callers that keep it add a reference.
  Contara::ITaggedValSet* DocumentSettings() const;
  // Tests replace the screen (null: the program's).
  void SetScreen(IScreenInfo* screen);
  int32_t ScreenDpi() const;

  // -- Read access --
  TScrollPaintBox* PaintBox() const { return paintBox_; }
  IVantorDisplayList* DisplayList() const { return displayList_; }
  Pictal::IGfxZoomer* Zoomer() const { return zoomer_; }
  uint32_t NumLastViewSettings() const { return numViews_; }
  const TViewSettings& ViewAt(uint32_t index) const { return views_[index]; }
  bool ToolPreviewActive() const { return previewActive_; }
  const TToolPreviewParms& ToolPreview() const { return preview_; }
  // Runs `draw` on a canvas over the paint box's front image (nothing before the box's first paint),
  // then shows it unless a paint is composing the window.
  void DrawOnWindow(const std::function<void(GdiCanvas::TGdiCanvas&)>& draw);
  int32_t ScrollH() const;
  int32_t ScrollV() const;
  double ZoomFactor() const;
  Pixora::IRasterImage* Raster() const { return image_; }
  Planora::ICADDrawing* CADDrawing() const { return drawing_; }
  Planora::ICADDrawTarget* CADDrawTarget() const { return drawTarget_; }
  IClock& Clock() const { return *clock_; }
  // A drawing point in the window's frame (paint-box client pixels, not rounded).
  Fundal::T_POINT2D WindowPointAt(const Fundal::T_POINT2D& drawing) const;
  // A drawing point in space: through the window's transform, the drawing point itself without one.
  Fundal::T_POINT2D SpacePointOf(const Fundal::T_POINT2D& drawing) const;
  // Its inverse, the drawing point of a point in space: false where the transform has none (a
  // bilinear transform's fold), `drawing` then unchanged.
  bool DrawingPointOf(const Fundal::T_POINT2D& space, Fundal::T_POINT2D& drawing) const;
  // SpacePointOf and DrawingPointOf as plain numbers, for the walks over many points (the identity
  // without a transform); false for a transform that gives none (one not valid, another class).
  bool PointMap(Pictal::TGfxPointMap& map) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool Destroying() const { return destroying_; }
  // The first step of a window's end, in each window's destructor: the project window's list and the data
  // linker forget the window (the main window's panels follow the window left active) while the window,
  // its frame and the main window are whole. Every closing ends here: the frame frees its window first
  // (ShowInMDIArea), the project window frees its windows directly.
  void LeaveProjectAndLinker();
  // The image the window shows moves its records by `fx` (its ApplyGeometricFx): the answer is the
  // code. The base has no records: kNotImplemented.
  virtual int32_t MoveImageRecords(const VantorLib::VantorVectorGFx& fx);
  // The image the window shows, whose file a turn or crop rewrites; null in the base.
  virtual VantorLib::IVantorImage* TurnCropImage() const;
  // The name of that image's file; empty when it has none.
  std::string TurnCropFileName() const;
  // The window's image takes `file`, which the project made, as its file (a turn or crop written to a
  // new file): kNotImplemented without an image.
  int32_t RecordTurnCropFile(const std::string& file);
  // Whose that file is (VantorLib::FileOwnership, by the origin the image records), judged now: the
  // project's own where no project window is open.
  VantorLib::TFileOwnership TurnCropFileOwnership() const;
  // Where the file lies outside the project's folder: says so, naming it and whose it is (a project of
  // its own folder's, or the user's), and answers true. A file in the folder that is not the project's
  // to rewrite (the user's, named by another project, or not known) is not refused: the change goes to a
  // new file of this project.
  bool RefusedAsNotTheProjects();
  // The pick distances (kSnapPickPixels, kGripPickPixels) in drawing units at the present zoom.
  void SetPickApertures();
  // The refusal of a command only the other kind of image window (`elsewhere`) offers: `messageId`
  // filled with the command's `name` and this window's title, which says where the command works ("it
  // does not offer it" did not). Empty for any other command.
  std::string OfferedElsewhereRefusal(uint16_t cmdId, const std::string& name, TImageWindowKind elsewhere,
                                      uint32_t messageId) const;

private:
  void SetScroll(int32_t rangeH, int32_t rangeV, int32_t h, int32_t v);
  void ApplyRanges();
  void AfterZoomChange();
  Fundal::T_POINT2D DrawingOfZoomed(double x, double y) const;
  // A window point as tool events carry it: zoomed device point, drawing point, space point with z.
  Gestra::ToolEventCoords CoordsOf(int32_t x, int32_t y) const;
  int32_t Send(void* event);
  TDisplayListRenderParms PlainRenderParms(int32_t w, int32_t h) const;
  double DefaultZ() const;
  // A drawing point as a window pixel (truncated; far points are kept inside the integers).
  QPoint WindowPointOf(const Fundal::T_POINT2D& drawing) const;
  void DrawSnapLabel();
  // Turn and crop steps (ImageTurnCrop.cpp).
  void ShowResizedImage(uint32_t width, uint32_t height);
  int32_t MoveRecordsOrTakeBack(const std::vector<VantorLib::VantorVectorGFx>& moves);
  bool ConfirmAndSave(uint32_t question, uint32_t failureHead);
  // Writes the raster over `file` (through a new file renamed over it): the saver's code.
  int32_t SaveRasterTo(const std::string& file);
  void UndoTurnOrCrop(const std::vector<VantorLib::VantorVectorGFx>& moves, uint32_t width, uint32_t height);
  void ReloadRaster();

  Pixora::IRasterImage* image_;
  uint32_t numViews_ = 0;
  std::array<TViewSettings, kViewHistorySize> views_{};
  TScrollPaintBox* paintBox_ = nullptr;
  Pictal::IGfxZoomer* zoomer_ = nullptr;
  Pictal::IGfxRotoTrans* transform_ = nullptr;
  Gestra::IToolManagerOwner* toolOwner_ = nullptr;
  bool rasterHidden_ = false;
  bool drawingHidden_ = false;
  IVantorDisplayList* displayList_ = nullptr; // owned by the derived window
  Planora::ICADDrawing* drawing_ = nullptr;     // both set and owned by the derived window
  Planora::ICADDrawTarget* drawTarget_ = nullptr;
  bool previewActive_ = false;
  TToolPreviewParms preview_{};
  Contara::ITaggedValSetImp* documentSettings_;
  int32_t snapOn_ = 1;
  TSnapSwitches snapSwitches_{};
  Planora::CADSnapEnableParms snapTable_{};
  Planora::CADSnapEnableParms gripParms_{};
  double snapAperture_ = 0;
  double gripAperture_ = 0;
  TSnapResults snapResult_{};
  TImageMagnifier* magnifier_ = nullptr; // a child of the paint box's viewport
  IScreenInfo* screen_;
  bool composing_ = false;
  int32_t rangeH_ = 0;
  int32_t rangeV_ = 0;
  bool shown_ = false;
  bool displaying_ = false;      // in DisplayDrawing
  bool zoomedMeanwhile_ = false; // a zoom change came while displaying
  IClock* clock_;
  uint32_t longPressTimer_ = 0;
  std::function<void()> onLongPress_;
  bool destroying_ = false;
};

} // namespace Vantor
