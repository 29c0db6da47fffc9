/*
 * Runs a scrollable, zoomable window that shows a raster image with a drawing over it and feeds
 * mouse and key input to the drawing tools. Input enters through the event filter, is converted
 * from window pixels to zoomed, drawing and space coordinates, and goes to the tool owner as an
 * event record. Zoom changes pass through the zoomer, then the scroll ranges, then
 * AfterZoomChange, which rebuilds and repaints. Painting reads the same zoomer and scroll values,
 * so a window pixel is the zoomed pixel plus the scroll margin minus the scroll position. Snap
 * markers and labels are drawn last, straight onto the composed window image.
 */
#include "imagewindows/TBaseImageForm.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Contara/ITaggedValSetImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "Gestra/IToolManagerOwner.h"
#include "Gestra/ToolRecords.h"
#include "Trigal/TrxClipper2D.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pictal/IGfxZoomerImp.h"
#include "Pixora/IRasterImage.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "dialogs/OpenImageProgress.h"
#include "Toolra/CheckedFormat.h"
#include "imagewindows/ImageCmdCtx.h"
#include "imagewindows/ImageWindowSeams.h"
#include "imagewindows/TImageMagnifier.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/ExceptionBox.h"
#include "shell/SnapMarkers.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TProjectForm.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using namespace Fundal;

namespace {

// The tools know keys by their virtual-key codes: Qt's codes of letters, digits and space are those, its
// codes of Escape and Shift are not (with Qt's code an Escape never reached the tools' Escape).
uint32_t ToolKeyOf(uint32_t qtKey) {
  switch (qtKey) {
  case Qt::Key_Escape: return Gestra::kToolKeyEscape;
  case Qt::Key_Shift: return Gestra::kToolKeyShift;
  default: return qtKey;
  }
}

// The secondary lists are numbered from 1, so the preview paint loops from 1 to 7 inclusive.
constexpr uint32_t kSecondaryLists = 7;
constexpr uint32_t kHatchGrey = 0xFFC0C0C0u;
constexpr uint32_t kLongPressMs = 700;
// The two-point QRect includes both corners, which makes the magnifier 88 pixels wide and 73 high.
constexpr QRect kMagnifierBounds(QPoint(5, 5), QPoint(92, 77)); // (5, 5)-(93, 78), right and bottom outside
constexpr int32_t kMarkerHotSpot = 9;      // the sprite's top left corner from the snap point
constexpr int32_t kGuideReach = 4000;      // pixels to each side of the marker
constexpr GdiCanvas::COLORREF kGuideGrey = 0x808080;
constexpr GdiCanvas::COLORREF kLabelFrameGrey = 0xC0C0C0;
constexpr int32_t kLabelPoints = 8;
constexpr int32_t kLabelOffsetX = 4, kLabelOffsetY = 30, kLabelReach = 1000, kLabelMargin = 2;

uint32_t ButtonCode(Qt::MouseButton button) {
  // Further buttons, such as back and forward, are not dropped: their presses reach the tools with
  // the "none" code.
  switch (button) {
  case Qt::LeftButton: return Gestra::kToolButtonLeft;
  case Qt::MiddleButton: return Gestra::kToolButtonMiddle;
  case Qt::RightButton: return Gestra::kToolButtonRight;
  default: return Gestra::kToolButtonNone;
  }
}

// The buttons held during a move as one value: left, else middle, else right.
uint32_t HeldCode(Qt::MouseButtons buttons) {
  if (buttons & Qt::LeftButton) return Gestra::kToolButtonLeft;
  if (buttons & Qt::MiddleButton) return Gestra::kToolButtonMiddle;
  if (buttons & Qt::RightButton) return Gestra::kToolButtonRight;
  return Gestra::kToolButtonNone;
}

// The event records carry modifiers as separate 0 or 1 values rather than as a bit mask.
void SetModifiers(Qt::KeyboardModifiers shift, uint32_t& s, uint32_t& a, uint32_t& c) {
  s = (shift & Qt::ShiftModifier) ? 1 : 0;
  a = (shift & Qt::AltModifier) ? 1 : 0;
  c = (shift & Qt::ControlModifier) ? 1 : 0;
}

// A window pixel of a coordinate: truncated, NaN as 0, and far enough inside the integers that the
// guides' reach cannot overflow.
int32_t WindowPixel(double at) {
  // NaN has to be caught first: clamp would hand it through, and converting it to an integer is
  // undefined. A value of 1e12 becomes 100000000, which leaves ample room for adding the guides'
  // few thousand pixels.
  if (std::isnan(at)) return 0;
  return static_cast<int32_t>(std::clamp(at, -1e8, 1e8));
}

// The part of the segment a-b inside `r` (Liang and Barsky); false when nothing is, or an end is not
// finite. An end inside stays exactly as it was.
bool ClipSegment(T_POINT2D& a, T_POINT2D& b, const T_RECT2D& r) {
  // The clipper would have no meaningful crossing for an infinite or NaN end. Both ends are passed
  // as input and output, so the caller's points are overwritten with the clipped ones.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
  return Trigal::T_CLIPPER2D{Trigal::T_CLIPPER2D::kLiangBarsky, r}.ClipLine(a, b, a, b);
}

// The offset is added before the cast, and the cast cuts toward zero: -3.5 becomes -3, not -4.
T_IRECT2D Truncated(const T_RECT2D& r, double dx = 0, double dy = 0) {
  return {static_cast<int32_t>(r.xMin + dx), static_cast<int32_t>(r.yMin + dy), static_cast<int32_t>(r.xMax + dx),
          static_cast<int32_t>(r.yMax + dy)};
}

} // namespace

// The image is stored without AddRef but released in the destructor, so the window takes over the
// reference it is handed. A null image is allowed; showing and painting test for it.
TBaseImageForm::TBaseImageForm(Pixora::IRasterImage* image, QWidget* parent)
    : TDKGUIMDIChildForm(parent), image_(image), documentSettings_(new Contara::ITaggedValSetImp()),
      screen_(&SystemScreen()), clock_(&SystemClock()) {
  documentSettings_->SetSetName("DocumentSettings");
  snapTable_.size = sizeof snapTable_;
  // The entry pointer refers to the table's own store, so a plain copy of the table would still
  // point into this window.
  snapTable_.Entries = snapTable_.EntryStore;
  gripParms_.size = sizeof gripParms_;
  zoomer_ = new Pictal::IGfxZoomerImp();
  paintBox_ = new TScrollPaintBox(this, nullptr);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(paintBox_);
  // With the bars always visible the viewport keeps its size when a range changes, so a width read
  // before setting the ranges still holds afterwards.
  paintBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  paintBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  paintBox_->viewport()->setAutoFillBackground(false);
  paintBox_->OnPaint = [this](TScrollPaintBox&, QPainter& canvas) {
    RunGuarded(ClassName(), "PaintBoxPaint", [&] { PaintBoxPaint(canvas); });
  };
  paintBox_->OnEraseBackground = [this](TScrollPaintBox&, QPainter& canvas) {
    RunGuarded(ClassName(), "PaintBoxEraseBkgnd", [&] { PaintBoxEraseBkgnd(canvas); });
  };
  // Two objects are watched: the viewport delivers the mouse and resize events, the paint box the
  // keys.
  paintBox_->viewport()->installEventFilter(this);
  paintBox_->installEventFilter(this); // keys end a long-press watch
  // Without tracking, Qt reports moves only while a button is held, and the read-out, the snaps
  // and the magnifier would not follow a bare move.
  paintBox_->viewport()->setMouseTracking(true);
}

// The paint box is a child and outlives this body: it stops speaking to the tool owner first.
std::string TBaseImageForm::CmdRefusal(uint16_t cmdId, const std::string& /*name*/) const {
  // An empty text means no refusal. A missing drawing, a failed count and a count of 0 are treated
  // alike, as nothing selected.
  uint32_t selected = 0;
  const bool someSelected = drawing_ != nullptr && drawing_->GetSelectedCount(&selected) == kOk && selected != 0;
  if (!CmdNeedsSelection(cmdId) || someSelected) return {};
  return GetAppMessage(kMsgSelectObjectsFirst);
}

std::string TBaseImageForm::OfferedElsewhereRefusal(uint16_t cmdId, const std::string& name, TImageWindowKind elsewhere,
                                                    uint32_t messageId) const {
  // Refuses only when the command belongs to the given other kind of window; the message then
  // takes the command's name and this window's title.
  if (OfferingImageWindow(cmdId) != elsewhere) return {};
  return Toolra::FormatChecked(GetAppMessage(messageId), {name, windowTitle().toStdString()});
}

bool TBaseImageForm::CmdNeedsSelection(uint16_t cmdId) const {
  constexpr uint16_t kCmdProperties = 701;
  return cmdId == kCmdProperties;
}

TBaseImageForm::~TBaseImageForm() {
  // Set before anything is torn down: from here on eventFilter hands events straight to the base
  // class and touches none of the members released below.
  destroying_ = true;
  CancelLongPress();
  delete magnifier_; // it paints from the image released below
  paintBox_->removeEventFilter(this);
  paintBox_->OwnerDestroying();
  paintBox_->SetEventSink(nullptr);
  // Both callbacks capture this window, while the paint box is deleted later, by the base
  // destructor. They are cleared so that a late paint cannot call into members that are gone.
  paintBox_->OnPaint = nullptr;
  paintBox_->OnEraseBackground = nullptr;
  paintBox_->viewport()->removeEventFilter(this);
  if (image_ != nullptr) image_->Release();
  StdClassFree(zoomer_);
  if (transform_ != nullptr) transform_->Release();
  Fundal::StdClassFree(documentSettings_);
}

void TBaseImageForm::LeaveProjectAndLinker() {
  RunGuarded(ClassName(), "FormDestroy", [&] {
    // Without a project window, or with one of another type, the cast gives null and the window
    // only leaves the linker.
    if (auto* projectWindow = dynamic_cast<TProjectForm*>(ProjectForm.data()); projectWindow != nullptr)
      projectWindow->RemoveImgForm(this);
    MainFormDataLinker().RemoveForm(this);
  });
}

Contara::ITaggedValSet* TBaseImageForm::DocumentSettings() const { return documentSettings_; }

double TBaseImageForm::DefaultZ() const {
  // The lookup's result is not tested; z starts at 0 so that there is a defined height when the
  // setting is not delivered. CoordsOf puts this value into the real point of each event.
  double z = 0;
  documentSettings_->EasyGetFloatValue(nullptr, kDocSettingDefaultZ, &z);
  return z;
}

// Null brings back the system screen, so screen_ can be used without a test.
void TBaseImageForm::SetScreen(IScreenInfo* screen) { screen_ = screen != nullptr ? screen : &SystemScreen(); }

int32_t TBaseImageForm::ScreenDpi() const { return screen_->PixelsPerInch(); }

void TBaseImageForm::SetToolOwner(Gestra::IToolManagerOwner* owner) {
  // The owner is borrowed, not released here or in the destructor. Null detaches it, and the input
  // handlers then send nothing.
  toolOwner_ = owner;
  paintBox_->SetEventSink(owner);
}

void TBaseImageForm::SetTransform(Pictal::IGfxRotoTrans* transform) {
  // The new reference is taken before the old one is dropped; setting the same transform again
  // would otherwise release what may be its last reference.
  if (transform != nullptr) transform->AddRef();
  if (transform_ != nullptr) transform_->Release();
  transform_ = transform;
}

int32_t TBaseImageForm::ScrollH() const { return paintBox_->horizontalScrollBar()->value(); }
int32_t TBaseImageForm::ScrollV() const { return paintBox_->verticalScrollBar()->value(); }

double TBaseImageForm::ZoomFactor() const {
  double f = 1;
  zoomer_->GetZoomFactor(&f);
  return f;
}

// -- Showing and scrolling ------------------------------------------------------------------------------

void TBaseImageForm::showEvent(QShowEvent* event) {
  TDKGUIMDIChildForm::showEvent(event);
  // Only the first show fits the image. Hiding and showing the window again keeps the user's zoom
  // and scroll position.
  if (shown_) return;
  shown_ = true;
  RunGuarded(ClassName(), "DoShow", [&] {
    uint32_t w = 0, h = 0;
    if (image_ != nullptr && image_->GetDimensions(&w, &h) == kOk) {
      zoomer_->SetBaseExts(w, h);
      zoomer_->SetMaxZoomedExts(kMaxZoomedExtent, kMaxZoomedExtent);
    }
    UpdateScrollRanges();
    // UpdateScrollRanges has just recorded the state before the first fit; emptying the history
    // keeps ZoomPrevious from going back to it.
    numViews_ = 0;
  });
}

void TBaseImageForm::ApplyRanges() {
  QWidget* view = paintBox_->viewport();
  QScrollBar* hBar = paintBox_->horizontalScrollBar();
  QScrollBar* vBar = paintBox_->verticalScrollBar();
  hBar->setPageStep(view->width());
  vBar->setPageStep(view->height());
  // The bar's maximum is the extent minus the visible part: an extent of 1200 in a view of 800
  // scrolls from 0 to 400. A view larger than the extent gives 0 rather than a negative maximum.
  hBar->setRange(0, std::max(0, rangeH_ - view->width()));
  vBar->setRange(0, std::max(0, rangeV_ - view->height()));
}

// Programmatic: QScrollBar::setValue triggers no action, so the tools hear nothing of it.
void TBaseImageForm::SetScroll(int32_t rangeH, int32_t rangeV, int32_t h, int32_t v) {
  // The ranges go in before the values, because a scroll bar clamps to its current range: with an
  // old maximum of 400, a new position of 900 would be cut to 400.
  rangeH_ = rangeH;
  rangeV_ = rangeV;
  ApplyRanges();
  paintBox_->horizontalScrollBar()->setValue(h);
  paintBox_->verticalScrollBar()->setValue(v);
}

// -- Views ----------------------------------------------------------------------------------------------

void TBaseImageForm::ChangeView(int32_t h, int32_t v, double zoom) {
  // A zoom of 0 and a negative scroll value stand for the current ones. Negative is free for this,
  // since the bars' ranges start at 0.
  const TViewSettings view{zoom == 0 ? ZoomFactor() : zoom, h < 0 ? ScrollH() : h, v < 0 ? ScrollV() : v};
  // A full history loses its oldest view: the others move down one slot and the last slot takes
  // the new one.
  if (numViews_ == kViewHistorySize) {
    std::move(views_.begin() + 1, views_.end(), views_.begin());
    --numViews_;
  }
  views_[numViews_++] = view;
}

void TBaseImageForm::AfterZoomChange() {
  // DisplayDrawing is still walking the entities, and a rebuild now would change the list under
  // that walk. The change is noted, and DisplayDrawing calls this method again when it has
  // finished.
  if (displaying_) {
    zoomedMeanwhile_ = true;
    return;
  }
  if (displayList_ != nullptr) RebuildDisplayList(0);
  paintBox_->Invalidate();
  InvalidateCmdStates(false);
  AfterZoomUpdate();
}

void TBaseImageForm::ZoomAt(int32_t, bool push, const T_POINT2D* centre, double zoom) {
  // Tested before anything is touched, so a refused factor leaves history, zoom and scroll as they
  // were.
  if (zoomer_->CheckCanZoom(0, zoom) != kOk) return;
  // The view has to be recorded before the new factor is set, because ChangeView reads the current
  // zoom and scroll position.
  if (push) ChangeView(-1, -1, 0);
  zoomer_->SetZoomFactor(0, zoom);
  double zw = 0, zh = 0;
  zoomer_->GetZoomedExts(&zw, &zh);
  if (displayList_ != nullptr) paintBox_->Invalidate();
  const QWidget* view = paintBox_->viewport();
  const double cw = view->width(), ch = view->height();
  // A centre far off the image (a zoom window typed far out) scrolls to the end of the range: the
  // scroll bars keep their values within it.
  int32_t h = 0, v = 0;
  // Without a centre the middle of the whole image is shown, not the middle of the current view. A
  // zoomed width of 2000 in a view of 800 scrolls to 600 plus the margin.
  if (centre == nullptr) {
    h = WindowPixel((zw - cw) * 0.5 + kScrollMargin);
    v = WindowPixel((zh - ch) * 0.5 + kScrollMargin);
  } else {
    // Drawing y runs upward and scrolling runs downward, so y is taken from the zoomed height.
    // With y 100, zoom 2, a zoomed height of 1000 and a view 600 high, the point lies 800 from the
    // top and the scroll is 500 plus the margin.
    const double px = centre->x * zoom, py = centre->y * zoom;
    h = WindowPixel(std::trunc(px - cw * 0.5) + kScrollMargin);
    v = WindowPixel(std::trunc((zh - py) - ch * 0.5) + kScrollMargin);
  }
  SetScroll(static_cast<int32_t>(zw) + kRangeExtra, static_cast<int32_t>(zh) + kRangeExtra, h, v);
  AfterZoomChange();
}

void TBaseImageForm::ZoomPrevious() {
  ORTIVEX_ASSERT(numViews_ != 0);
  if (numViews_ == 0) return;
  // The view is taken off the history and ZoomAt is told not to push, otherwise going back would
  // record itself. The scroll values are set after ZoomAt, which has centred the image and would
  // overwrite them.
  const TViewSettings view = views_[--numViews_];
  ZoomAt(0, false, nullptr, view.zoom);
  paintBox_->horizontalScrollBar()->setValue(view.h);
  paintBox_->verticalScrollBar()->setValue(view.v);
  InvalidateCmdStates(true);
  paintBox_->UpdateNow();
}

void TBaseImageForm::UpdateScrollRanges() {
  // Recorded before the fit changes the zoomer. If the fit fails, ZoomPrevious takes this same
  // view off again and restores its zoom and scroll position.
  ChangeView(-1, -1, 0);
  const QWidget* view = paintBox_->viewport();
  const int32_t cw = view->width(), ch = view->height();
  if (zoomer_->CalcZoomFit(cw - kFitMargin, ch - kFitMargin) != kOk) {
    ZoomPrevious();
    return;
  }
  double zw = 0, zh = 0;
  zoomer_->GetZoomedExts(&zw, &zh);
  const int32_t rangeH = static_cast<int32_t>(zw) + kRangeExtra, rangeV = static_cast<int32_t>(zh) + kRangeExtra;
  // Centres the range: an extent of 1000 in a view of 800 gives 100, the middle of 0 to 200. A
  // negative result for a small extent is clamped to 0 by the scroll bar.
  SetScroll(rangeH, rangeV, (rangeH - cw) / 2, (rangeV - ch) / 2);
  AfterZoomChange();
}

void TBaseImageForm::ZoomToRect(double x1, double y1, double x2, double y2) {
  // The factor is worked out on a separate zoomer, so the window's own stays as it is if the fit
  // fails and ZoomAt can still record the old view.
  auto fitter = TOwnedPtr<Pictal::IGfxZoomerImp>(new (std::nothrow) Pictal::IGfxZoomerImp());
  if (!fitter) return;
  // The corners may come in either order: (10, 40) and (110, 20) give extents of 100 by 20 and a
  // centre of (60, 30).
  fitter->SetBaseExts(std::abs(x2 - x1), std::abs(y2 - y1));
  fitter->SetMaxZoomedExts(kMaxZoomedExtent, kMaxZoomedExtent);
  const QWidget* view = paintBox_->viewport();
  if (fitter->CalcZoomFit(view->width() - kFitMargin, view->height() - kFitMargin) != kOk) return;
  double factor = 1;
  fitter->GetZoomFactor(&factor);
  const T_POINT2D centre{(x1 + x2) / 2, (y1 + y2) / 2};
  ZoomAt(0, true, &centre, factor);
}

// Both steps multiply the current factor and record the view for ZoomPrevious; a null point
// centres the image.
void TBaseImageForm::DoCmd_ZoomInAt(const T_POINT2D* at) { ZoomAt(0, true, at, ZoomFactor() * kZoomInStep); }
void TBaseImageForm::DoCmd_ZoomOutAt(const T_POINT2D* at) { ZoomAt(0, true, at, ZoomFactor() * kZoomOutStep); }

void TBaseImageForm::SetToolPreview(const TToolPreviewParms* parms) {
  // The parameters are copied, so the caller's record need not outlive the call. Neither this nor
  // ClearToolPreview repaints; the change shows with the next paint.
  previewActive_ = parms != nullptr;
  preview_ = parms != nullptr ? *parms : TToolPreviewParms{};
}

void TBaseImageForm::ClearToolPreview() { previewActive_ = false; }

// A hook with an empty default; AfterZoomChange calls it only when there is a display list.
void TBaseImageForm::RebuildDisplayList(int32_t) {}

void TBaseImageForm::DisplayDrawing() {
  if (drawing_ == nullptr || drawTarget_ == nullptr) return;
  // Outside an opening the drawing displays itself in one call. During an opening it goes entity
  // by entity, so that progress can be reported and the display can be broken off in between.
  if (!OpeningDisplays(*this)) {
    drawing_->DisplayTo(drawTarget_);
    return;
  }
  // The enumeration takes a plain function and a void pointer, so the callback cannot capture
  // anything; this record carries the window and the total to it.
  struct TWalk {
    TBaseImageForm& form;
    uint32_t count = 0;
  } walk{*this};
  // A failed count leaves a total of 0 for the progress report; the entities are still displayed.
  if (drawing_->GetEntityCount(&walk.count) != kOk) walk.count = 0;
  displaying_ = true;
  drawing_->EnumEntities(
      0,
      [](Planora::ICADEntity* entity, uint32_t index, void* user) -> int32_t {
        auto& w = *static_cast<TWalk*>(user);
        w.form.drawing_->DisplayEntityTo(entity, w.form.drawTarget_);
        // The index starts at 0, so index + 1 is the number of entities displayed so far.
        return OpeningDisplayGoesOn(w.form, index + 1, w.count) ? 1 : 0;
      },
      &walk);
  displaying_ = false;
  // displaying_ must already be false, or AfterZoomChange would merely postpone itself again. The
  // flag is cleared before the call, so several zoom changes during the walk cost one rebuild, and
  // a rebuild that walks again starts with a clear flag.
  if (std::exchange(zoomedMeanwhile_, false)) AfterZoomChange();
}

// The group of an entity is found by the block and op index the draw target wrote into the entity's
// application data 1 and 2 when it recorded the group.
void TBaseImageForm::UpdateEntityDisplay(Planora::ICADEntity* entity, int32_t mode) {
  if (entity == nullptr || drawing_ == nullptr || drawTarget_ == nullptr || displayList_ == nullptr) return;
  auto deleteGroup = [&] {
    // Both values start at 0 in case the entity has no application data; the handle is kept there
    // as a plain integer and cast back below.
    uintptr_t block = 0, index = 0;
    entity->GetAppData(1, &block);
    entity->GetAppData(2, &index);
    Vistara::TVistaraOpInfo info{};
    info.size = sizeof info;
    info.refs = Vistara::GroupRefsOf(entity);
    info.block = reinterpret_cast<Vistara::DLBlockHandle>(block);
    info.opIndex = static_cast<uint32_t>(index);
    displayList_->DeleteGroup(&info);
  };
  // Modes 0 and 3 record the entity, 1 replaces its group, 2 and 4 remove it; other values do
  // nothing.
  switch (mode) {
  case 0:
  case 3: drawing_->DisplayEntityTo(entity, drawTarget_); break;
  case 1:
    entity->AddRef(); // the group may hold the last reference
    // The old group goes first: displaying the entity writes the new group's position over
    // application data 1 and 2, and a later delete would hit the new group.
    deleteGroup();
    drawing_->DisplayEntityTo(entity, drawTarget_);
    entity->Release();
    break;
  case 2:
  // No reference is held here, so the entity may be gone after the call; nothing may use it
  // afterwards.
  case 4: deleteGroup(); break;
  default: break;
  }
}
void TBaseImageForm::AfterZoomUpdate() {}
void TBaseImageForm::LiveMouseCoordsTracking(int32_t, int32_t, const T_POINT3D&, const T_POINT2D&) {}
// An override that does not call this one or DrawSnapMarker loses the marker at the next paint.
void TBaseImageForm::OverlayedDisplay(const T_RECT2D&, const T_RECT2D&) { DrawSnapMarker(); }
void TBaseImageForm::SetClock(IClock* clock) {
  // A running timer's id belongs to the old clock, so it has to be cancelled before the clock is
  // exchanged.
  CancelLongPress();
  clock_ = clock != nullptr ? clock : &SystemClock();
}

void TBaseImageForm::IsLongPress(std::function<void()> onLongPress) {
  // Arms a watch rather than answering a question, and there is one at a time: a new call drops
  // the one before it.
  CancelLongPress();
  onLongPress_ = std::move(onLongPress);
  longPressTimer_ = clock_->StartTimer(kLongPressMs, [this] {
    // The timer has already fired, so its id is cleared first; otherwise a cancel from within the
    // callback would go to the clock with a spent id.
    longPressTimer_ = 0;
    // Taken out first: the call may arm a new watch.
    if (auto fire = std::exchange(onLongPress_, nullptr)) RunGuarded(ClassName(), "IsLongPress", fire);
  });
}

void TBaseImageForm::CancelLongPress() {
  // An id of 0 means that no timer runs, which makes repeated calls harmless.
  if (longPressTimer_ != 0) clock_->CancelTimer(std::exchange(longPressTimer_, 0));
  onLongPress_ = nullptr;
}

// True lets the middle press go to the tools at once. An override that answers false holds it
// back, for instance after arming IsLongPress.
bool TBaseImageForm::OnLongPress(uint32_t, Qt::KeyboardModifiers, int32_t, int32_t) { return true; }

// -- The magnifier --------------------------------------------------------------------------------------

void TBaseImageForm::ShowMagnifier() {
  if (magnifier_ != nullptr) return;
  magnifier_ = new TImageMagnifier(paintBox_->viewport(), image_, ScreenDpi());
  magnifier_->setGeometry(kMagnifierBounds);
  magnifier_->show();
  InvalidateCmdStates(false);
}

void TBaseImageForm::HideMagnifier() {
  // The member is null before the deletion starts, so an event arriving meanwhile does not find a
  // half-deleted magnifier. Without a magnifier this deletes null, which does nothing.
  delete std::exchange(magnifier_, nullptr);
  InvalidateCmdStates(false);
}

void TBaseImageForm::ToggleMagnifier() {
  if (magnifier_ != nullptr)
    HideMagnifier();
  else
    ShowMagnifier();
}

// -- Object snaps ---------------------------------------------------------------------------------------

bool TBaseImageForm::SnapModeOn(uint16_t cmdId) const {
  // The range test comes first because it guards the index: the first mode's command maps to slot
  // 0.
  return cmdId >= kCmdSnapFirstMode && cmdId <= kCmdSnapLastMode && snapSwitches_[cmdId - kCmdSnapFirstMode] != 0;
}

void TBaseImageForm::DoCmd_SnapMode(uint16_t cmdId) {
  if (!IsSnapCommand(cmdId)) return;
  ResetSnapAndGrips();
  // The master switch is separate from the switches of the single modes, so turning snapping off
  // and on again brings back the same modes.
  if (cmdId == kCmdSnapOnOff)
    snapOn_ = snapOn_ != 0 ? 0 : 1;
  else
    ApplySnapSwitch(snapSwitches_, cmdId);
  BuildSnapTable(snapSwitches_, snapTable_);
  InvalidateCmdStates(false);
}

void TBaseImageForm::ResetSnapAndGrips() {}

void TBaseImageForm::SetPickApertures() {
  // Pick sizes are fixed in pixels, so they shrink in drawing units as the zoom grows: 8 pixels at
  // zoom 4 are 2 units, stored squared as 4. The values hold for the current zoom and must be set
  // again after it changes.
  const double zoom = ZoomFactor();
  snapAperture_ = kSnapPickPixels / zoom;
  gripAperture_ = kGripPickPixels / zoom;
  snapTable_.Aperture2 = snapAperture_ * snapAperture_;
  gripParms_.Aperture2 = gripAperture_ * gripAperture_;
}

T_POINT2D TBaseImageForm::WindowPointAt(const T_POINT2D& drawing) const {
  // The result stays in floating point, so points far outside the window survive for clipping;
  // WindowPointOf is the variant that cuts to whole pixels.
  T_POINT2D zoomed{};
  DrawingToZoomed(*zoomer_, drawing, &zoomed);
  const T_POINT2D origin = ZoomedOrigin(*paintBox_);
  return {zoomed.x + origin.x, zoomed.y + origin.y};
}

// A transform that fails hands the point back unchanged.
T_POINT2D TBaseImageForm::SpacePointOf(const T_POINT2D& drawing) const {
  T_POINT2D space = drawing;
  if (transform_ != nullptr) transform_->ApplyRotoTrans(&drawing, &space);
  return space;
}

bool TBaseImageForm::DrawingPointOf(const T_POINT2D& space, T_POINT2D& drawing) const {
  if (transform_ == nullptr) {
    drawing = space;
    return true;
  }
  // The inverse goes into a local first, so a failing transform leaves the caller's point
  // untouched. Without a transform, drawing and space coordinates are the same.
  T_POINT2D out{};
  if (transform_->ApplyRotoTransInv(&space, &out) != Fundal::kOk) return false;
  drawing = out;
  return true;
}

bool TBaseImageForm::PointMap(Pictal::TGfxPointMap& map) const {
  if (transform_ == nullptr) {
    map = Pictal::TGfxPointMap{};
    return true;
  }
  // The class answers its own identifier with its IGfxRotoTrans base.
  Pictal::IGfxRotoTrans* own = Fundal::CastTo<Pictal::IGfxRotoTrans, Pictal::IGfxRotoTransImp>(transform_);
  // The static cast is valid only because the identifier query has confirmed the class; a
  // transform of another class yields false and no map.
  return own != nullptr && static_cast<const Pictal::IGfxRotoTransImp*>(own)->PointMap(map);
}

QPoint TBaseImageForm::WindowPointOf(const T_POINT2D& drawing) const {
  const T_POINT2D at = WindowPointAt(drawing);
  return {WindowPixel(at.x), WindowPixel(at.y)};
}

// The compose painter holds the front image while a paint runs, and a QImage takes one painter at a
// time: the canvas paints the same pixels through a second image over the front image's buffer.
void TBaseImageForm::DrawOnWindow(const std::function<void(GdiCanvas::TGdiCanvas&)>& draw) {
  QImage& front = paintBox_->FrontImage();
  if (front.isNull()) return;
  // This image wraps the front image's memory without copying, so what is drawn lands there
  // directly. It takes the pixels as 32-bit RGB and must not outlive the front image's buffer.
  QImage pixels(front.bits(), front.width(), front.height(), front.bytesPerLine(), QImage::Format_RGB32);
  {
    // The inner scope ends the canvas, and with it its painter, before an update is asked for.
    GdiCanvas::TGdiCanvas canvas(pixels);
    draw(canvas);
  }
  // During a paint the front image is on its way to the screen already, and an update would ask
  // for another paint from within each paint. Outside one, nothing else would bring the drawing to
  // the screen.
  if (!composing_) paintBox_->viewport()->update();
}

void TBaseImageForm::DrawSnapMarker() {
  const int32_t shown = ShownSnapResult(snapResult_.Head);
  if (shown < 0) return;
  const Planora::CADSnapResult& result = snapResult_.Results[shown];
  const int32_t row = SnapMarkerRowOf(result);
  if (row < 0) return;
  const QPoint at = WindowPointOf(result.Pt);
  DrawOnWindow([&](GdiCanvas::TGdiCanvas& canvas) {
    if (!SnapMarkerMask(row).isNull() && !SnapMarkerImage(row).isNull())
      canvas.DrawSprite(at.x() - kMarkerHotSpot, at.y() - kMarkerHotSpot, SnapMarkerMask(row), SnapMarkerImage(row));
    // Handle snaps get the sprite alone, without guides or extension.
    if ((result.Mode & Planora::kCADSnapModeMask) == Planora::CADSNAP_HANDLE) return;
    canvas.SetPenColor(kGuideGrey);
    canvas.SetPenWidth(0);
    canvas.SetPenStyle(GdiCanvas::TPenStyle::Dot);
    canvas.SetPenMode(GdiCanvas::TPenMode::Copy);
    canvas.SetBrushStyle(GdiCanvas::TBrushStyle::Clear);
    canvas.SetBkMode(GdiCanvas::TBkMode::Transparent);
    // A line costs its length in pixels: what lies further than the guides' reach outside the window
    // is cut off (the dots' phase of such a line is not kept).
    const QRect client = paintBox_->viewport()->rect();
    // The bounds lie 8000 pixels outside the window, twice the guides' reach: a client area from 0
    // to 799 gives -8000 to 8799.
    const T_RECT2D reach{double(client.left() - 2 * kGuideReach), double(client.top() - 2 * kGuideReach),
                         double(client.right() + 2 * kGuideReach), double(client.bottom() + 2 * kGuideReach)};
    // The points are taken by value because ClipSegment moves them; the caller's polyline must
    // keep its own ends for the next segment.
    auto line = [&](T_POINT2D a, T_POINT2D b) {
      if (!ClipSegment(a, b, reach)) return;
      canvas.MoveTo(WindowPixel(a.x), WindowPixel(a.y));
      canvas.LineTo(WindowPixel(b.x), WindowPixel(b.y));
    };
    const T_POINT2D marker{double(at.x()), double(at.y())};
    const Planora::CADSnapResult& first = snapResult_.Results[0];
    if (shown == 1) { // an ortho result shown through the second: the guide runs to the ortho point
      line(marker, WindowPointAt(first.Pt));
    } else {
      line({marker.x - kGuideReach, marker.y}, {marker.x + kGuideReach, marker.y});
      line({marker.x, marker.y - kGuideReach}, {marker.x, marker.y + kGuideReach});
    }
    std::vector<T_POINT2D> extension = SnapExtensionPolyline(result, first.Pt);
    // A polyline wholly within the bounds is drawn in one call, so its dots run on across the
    // corners; otherwise each segment is clipped and drawn alone. A NaN coordinate fails the
    // comparisons, which also leads to the clipped path, where its segments are dropped.
    bool inside = true;
    for (T_POINT2D& point : extension) {
      point = WindowPointAt(point);
      inside = inside && point.x >= reach.xMin && point.x <= reach.xMax && point.y >= reach.yMin && point.y <= reach.yMax;
    }
    if (!inside) {
      for (std::size_t i = 1; i < extension.size(); ++i) line(extension[i - 1], extension[i]);
      return;
    }
    std::vector<int32_t> xy;
    xy.reserve(extension.size() * 2);
    for (const T_POINT2D& point : extension) {
      xy.push_back(WindowPixel(point.x));
      xy.push_back(WindowPixel(point.y));
    }
    if (!extension.empty()) canvas.Polyline(xy.data(), extension.size());
  });
}

void TBaseImageForm::ShowSnapFeedback(const Planora::CADSnapResultList* results) {
  // Tests the old results, before they are replaced: a marker now on screen must be painted away
  // even if the new list is empty or null.
  if (SnapResultsShowMarker(snapResult_.Head)) paintBox_->Invalidate();
  snapResult_ = TSnapResults{};
  if (results != nullptr) {
    // The count is held to the smallest of three limits, so a list that claims more than its
    // capacity or than this window's store is cut: count 9, capacity 6 and a larger store copy 6.
    const uint32_t count = std::min({results->Count, results->Capacity, kSnapResultCapacity});
    std::copy_n(SnapResultsIn(*results), count, snapResult_.Results);
    snapResult_.Head.Count = count;
  }
  if (!SnapResultsShowMarker(snapResult_.Head)) return;
  // The waiting paint has to run first: it composes the window anew, marker included, and would
  // wipe out a label drawn before it. The label is not part of a paint, so it lasts until the next
  // one.
  paintBox_->UpdateNow();
  DrawSnapLabel();
}

// The name of the shown result's mode, then the first result's space point; drawn onto the window.
void TBaseImageForm::DrawSnapLabel() {
  // The index is used untested, so this may be called only when SnapResultsShowMarker has said
  // yes, as ShowSnapFeedback ensures.
  const Planora::CADSnapResult& shown = snapResult_.Results[ShownSnapResult(snapResult_.Head)];
  const uint32_t name = SnapNameMessageOf(shown);
  std::string text = name != 0 ? GetAppMessage(name) : std::string();
  if (text.empty()) return;
  const Planora::CADSnapResult& first = snapResult_.Results[0];
  const T_POINT2D space = SpacePointOf(first.Pt);
  text += '\n' + SnapCoordsText(space.x, space.y, first.Z);
  const QPoint at = WindowPointOf(first.Pt);
  QFont font("MS Sans Serif");
  // Qt does not accept a pixel size of 0 or less, hence the floor of 1.
  font.setPixelSize(std::max(1, FontPixelHeight(kLabelPoints, ScreenDpi())));
  const QString label = QString::fromStdString(text);
  constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  // The text is measured in an area of 996 by 970 pixels, the reach less the offsets, and wraps
  // only beyond that width. The measured rectangle is also used for drawing, so the frame fits the
  // text.
  const QRect measured = QFontMetrics(font).boundingRect(
      QRect(at.x() + kLabelOffsetX, at.y() + kLabelOffsetY, kLabelReach - kLabelOffsetX, kLabelReach - kLabelOffsetY),
      kFlags, label);
  const QRect box = measured.adjusted(-kLabelMargin, -kLabelMargin, kLabelMargin, kLabelMargin);
  DrawOnWindow([&](GdiCanvas::TGdiCanvas& canvas) {
    canvas.SetBrushStyle(GdiCanvas::TBrushStyle::Solid);
    canvas.SetBrushColor(0xFFFFFF);
    canvas.SetPenColor(kLabelFrameGrey);
    canvas.SetPenStyle(GdiCanvas::TPenStyle::Solid);
    canvas.SetPenWidth(0);
    // The frame reaches one pixel past the grown text rectangle on the right.
    canvas.Rectangle(box.left(), box.top(), box.right() + 2, box.bottom() + 1);
    QPainter& painter = canvas.Painter();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(measured, kFlags, label);
  });
}

// -- Frames ---------------------------------------------------------------------------------------------

T_POINT2D TBaseImageForm::DrawingOfZoomed(double x, double y) const {
  T_POINT2D drawing{};
  ZoomedToDrawing(*zoomer_, {x, y}, &drawing);
  return drawing;
}

void TBaseImageForm::ClientToImage(int32_t x, int32_t y, T_POINT2D* out) {
  // Undoes the window offset: adding the scroll position and taking off the margin gives the
  // zoomed pixel, which is then turned into a drawing point.
  if (out == nullptr) return;
  *out = DrawingOfZoomed(static_cast<double>(x) + ScrollH() - kScrollMargin, static_cast<double>(y) + ScrollV() - kScrollMargin);
}

Gestra::ToolEventCoords TBaseImageForm::CoordsOf(int32_t x, int32_t y) const {
  // One position in three frames: device is the zoomed pixel counted from the image's corner, not
  // from the window's; logic is the drawing point; real is the space point with the default
  // height.
  Gestra::ToolEventCoords coords{};
  coords.device = {x + ScrollH() - kScrollMargin, y + ScrollV() - kScrollMargin};
  coords.logic = DrawingOfZoomed(coords.device.x, coords.device.y);
  const T_POINT2D space = SpacePointOf(coords.logic);
  coords.real = {space.x, space.y, DefaultZ()};
  return coords;
}

// -- Paint ----------------------------------------------------------------------------------------------

TDisplayListRenderParms TBaseImageForm::PlainRenderParms(int32_t w, int32_t h) const {
  const double H = ScrollH(), V = ScrollV();
  TDisplayListRenderParms parms{};
  parms.originX = kScrollMargin - H;
  parms.originY = kScrollMargin - V;
  // The clip is in zoomed pixels. The window's right edge lies at scroll + width - margin, and the
  // clip runs the fit margin beyond it; the same holds at the bottom.
  parms.clip = {H - kScrollMargin, V - kScrollMargin, H + w - (kScrollMargin - kFitMargin),
                V + h - (kScrollMargin - kFitMargin)};
  parms.zoom = ZoomFactor();
  return parms;
}

void TBaseImageForm::PaintBoxPaint(QPainter& canvas) {
  const int32_t H = ScrollH(), V = ScrollV();
  double bw = 0, bh = 0, zw = 0, zh = 0;
  zoomer_->GetBaseExts(&bw, &bh);
  zoomer_->GetZoomedExts(&zw, &zh);
  T_RECT2D drawing{0, 0, bw, bh}, zoomed{0, 0, zw, zh};
  const int32_t w = paintBox_->viewport()->width(), h = paintBox_->viewport()->height();
  if (w > 0 && h > 0) {
    // The visible part of the image in zoomed pixels: the window's rectangle cut to the image's,
    // less the margin. Scrolled 50 past the margin, the left edge is 50; scrolled to 0, it is 0
    // and not negative.
    const T_RECT2D window{std::max<double>(H, kScrollMargin) - kScrollMargin,
                          std::max<double>(V, kScrollMargin) - kScrollMargin,
                          std::min<double>(H + w, kScrollMargin + zw) - kScrollMargin,
                          std::min<double>(V + h, kScrollMargin + zh) - kScrollMargin};
    zoomer_->GetBaseAndZoomedRectWithClip(&window, &drawing, &zoomed);
  }
  if (displayList_ == nullptr) return;
  // A collapsed viewport still asks for a buffer of at least 1 by 1.
  if (displayList_->CreateBackBuffer(static_cast<uint32_t>(std::max(w, 1)), static_cast<uint32_t>(std::max(h, 1))) !=
      kOk)
    return;
  if (!rasterHidden_ && image_ != nullptr) {
    // The source is in raster pixels. The destination is moved by the margin minus the scroll
    // position, which turns zoomed pixels into window pixels.
    const T_IRECT2D source = Truncated(drawing);
    const T_IRECT2D destination = Truncated(zoomed, kScrollMargin - H, kScrollMargin - V);
    displayList_->DrawRasterToBackBuffer(image_, &source, &destination);
  }
  if (!drawingHidden_) {
    TDisplayListRenderParms parms = PlainRenderParms(w, h);
    displayList_->SelectPrimaryDList();
    displayList_->SetRenderParms(&parms);
    // The preview is a further pass over the primary list, limited to selected entities, after the
    // plain pass has shown them in their old place.
    if (previewActive_) {
      for (uint32_t n = 1; n <= kSecondaryLists; ++n) {
        if (displayList_->HasSecondaryDList(n) != kOk) continue;
        displayList_->SelectSecondaryDList(n);
        displayList_->SetRenderParms(&parms);
      }
      // The loop may have left a secondary list selected, and the preview parameters are meant for
      // the primary one.
      displayList_->SelectPrimaryDList();
      const double f = parms.zoom;
      // Preview offsets are in drawing units, render offsets in pixels: 10 units at zoom 2.5
      // become 25.
      parms.offsetX = preview_.offsetX * f;
      parms.offsetY = preview_.offsetY * f;
      parms.interruptible = 1;
      parms.selectedOnly = 1;
      parms.previewMode = preview_.mode;
      parms.a = preview_.a;
      if (preview_.mode == kPreviewMirror || preview_.mode == kPreviewStretch) parms.b = preview_.b;
      // The angle arrives in b.x in radians and is passed on as cosine and sine, so a quarter turn
      // becomes (0, 1). For a scale, b.x is the factor and the second value is set to 0.
      if (preview_.mode == kPreviewRotate) parms.b = {std::cos(preview_.b.x), std::sin(preview_.b.x)};
      if (preview_.mode == kPreviewScale) parms.b = {preview_.b.x, 0};
      if (preview_.mode == kPreviewStretch) parms.c = preview_.c, parms.d = preview_.d;
      displayList_->SetRenderParms(&parms);
    }
  }
  const T_IPOINT2D at{0, 0};
  displayList_->PresentBackBuffer(&canvas, &at);
  // The overlay comes after the back buffer, which would cover it. The flag tells DrawOnWindow
  // that a paint is running, so it asks for no update.
  composing_ = true;
  OverlayedDisplay(zoomed, drawing);
  composing_ = false;
}

// Only a window without a display list shows it: the list's white back buffer covers the rest.
void TBaseImageForm::PaintBoxEraseBkgnd(QPainter& canvas) {
  const QRect client = paintBox_->viewport()->rect();
  canvas.fillRect(client, Qt::white);
  if (displayList_ != nullptr) return;
  double zw = 0, zh = 0;
  zoomer_->GetZoomedExts(&zw, &zh);
  const int32_t H = ScrollH(), V = ScrollV();
  // The image rectangle in the window, grown by a pixel.
  const QRect image(QPoint(kScrollMargin - H - 1, kScrollMargin - V - 1),
                    QPoint(kScrollMargin + static_cast<int>(zw) - H, kScrollMargin + static_cast<int>(zh) - V));
  canvas.save();
  canvas.setBackgroundMode(Qt::OpaqueMode);
  canvas.setBackground(Qt::white);
  // Ties the 8-pixel hatch to the image, so it moves along when scrolling instead of standing
  // still: a scroll of 13 gives an origin of -5.
  canvas.setBrushOrigin(-(H % 8), -(V % 8));
  const QBrush hatch(QColor::fromRgb(kHatchGrey), Qt::DiagCrossPattern);
  // Left and right bands run the full height, top and bottom ones only between them, so they do
  // not overlap. Where the image reaches past a window edge, the band turns out invalid and is
  // skipped.
  const QRect bands[] = {QRect(QPoint(client.left(), client.top()), QPoint(image.left() - 1, client.bottom())),
                         QRect(QPoint(image.right() + 1, client.top()), QPoint(client.right(), client.bottom())),
                         QRect(QPoint(image.left(), client.top()), QPoint(image.right(), image.top() - 1)),
                         QRect(QPoint(image.left(), image.bottom() + 1), QPoint(image.right(), client.bottom()))};
  for (const QRect& band : bands)
    if (band.isValid()) canvas.fillRect(band.intersected(client), hatch);
  canvas.restore();
}

// -- Input ----------------------------------------------------------------------------------------------

int32_t TBaseImageForm::Send(void* event) {
  // Callers must have checked that there is an owner. The cast relies on each event record
  // starting with its header.
  return toolOwner_->RouteEvent(static_cast<Gestra::ToolEventHdr*>(event));
}

void TBaseImageForm::PaintBoxMouseDown(uint32_t button, Qt::KeyboardModifiers shift, bool doubleClick, int32_t x,
                                       int32_t y) {
  // The press that activates the window also goes on to the tool, so no second click is needed.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    if (QMdiArea* area = sub->mdiArea(); area != nullptr && area->activeSubWindow() != sub) area->setActiveSubWindow(sub);
  }
  // Needed for the keyboard: PaintBoxKeyDown passes keys on only while the paint box has the
  // focus.
  if (!paintBox_->hasFocus()) paintBox_->setFocus(Qt::MouseFocusReason);
  if (toolOwner_ == nullptr) return;
  Gestra::ToolEventMouseClick event{};
  event.hdr = {sizeof event, doubleClick ? Gestra::kToolEventMouseClick : Gestra::kToolEventMouseDown};
  event.pt = CoordsOf(x, y);
  event.button = button;
  SetModifiers(shift, event.shift, event.alt, event.ctrl);
  event.dblClick = doubleClick ? 1 : 0;
  // Only a single middle press can be held back. Its release is still sent by PaintBoxMouseUp, so
  // a tool may see a release without a press.
  if (!doubleClick && button == Gestra::kToolButtonMiddle && !OnLongPress(button, shift, x, y)) return;
  Send(&event);
}

void TBaseImageForm::PaintBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
  // Moving over the image is enough to take the focus, without a click, as long as the
  // application's window is the active one.
  if (isActiveWindow() && !paintBox_->hasFocus()) paintBox_->setFocus(Qt::MouseFocusReason);
  Gestra::ToolEventMouseMove event{};
  event.hdr = {sizeof event, Gestra::kToolEventMouseMove};
  event.pt = CoordsOf(x, y);
  // Without an owner the read-out and the magnifier still follow the mouse, with the unsnapped
  // point.
  if (toolOwner_ != nullptr) {
    event.buttons = HeldCode(buttons);
    SetModifiers(shift, event.shift, event.alt, event.ctrl);
    Send(&event);
  }
  // After the snap search of this move, which may have moved the event onto the snap point: the
  // read-out shows the point a click here takes, not the snap of the move before.
  LiveMouseCoordsTracking(x, y, T_POINT3D{double(event.pt.device.x), double(event.pt.device.y), event.pt.real.z},
                          T_POINT2D{event.pt.real.x, event.pt.real.y});
  if (magnifier_ != nullptr && magnifier_->isVisible()) {
    magnifier_->SetCentre(event.pt.logic);
    magnifier_->update();
  }
}

void TBaseImageForm::PaintBoxMouseUp(uint32_t button, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
  if (toolOwner_ == nullptr) return;
  Gestra::ToolEventMouseClick event{};
  event.hdr = {sizeof event, Gestra::kToolEventMouseUp};
  event.pt = CoordsOf(x, y);
  event.button = button;
  SetModifiers(shift, event.shift, event.alt, event.ctrl);
  Send(&event);
}

bool TBaseImageForm::PaintBoxKeyDown(uint32_t key, Qt::KeyboardModifiers shift) {
  return paintBox_->hasFocus() && ToolKeyDown(key, shift);
}

bool TBaseImageForm::ToolKeyDown(uint32_t key, Qt::KeyboardModifiers shift) {
  // Unlike PaintBoxKeyDown this does not ask for the focus, so a caller can pass on a key that
  // arrived elsewhere. True means that the owner answered kOk; otherwise the key is still the
  // caller's to handle.
  if (toolOwner_ == nullptr) return false;
  Gestra::ToolEventKeyDown event{};
  event.hdr = {sizeof event, Gestra::kToolEventKeyDown};
  event.key = ToolKeyOf(key);
  SetModifiers(shift, event.shift, event.alt, event.ctrl);
  return Send(&event) == kOk;
}

bool TBaseImageForm::eventFilter(QObject* watched, QEvent* event) {
  if (destroying_) return TDKGUIMDIChildForm::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  // Ends the watch before the event is handled, so a middle press can arm a new one in OnLongPress
  // without losing it here. Any mouse move counts, however small.
  if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
      type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)
    CancelLongPress();
  if (watched != paintBox_->viewport()) return TDKGUIMDIChildForm::eventFilter(watched, event);
  switch (type) {
  case QEvent::MouseButtonPress:
  // Qt sends a double click in place of the second press, so both take the same path and differ
  // only in the flag.
  case QEvent::MouseButtonDblClick: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint p = mouse->position().toPoint();
    RunGuarded(ClassName(), "PaintBoxMouseDown", [&] {
      PaintBoxMouseDown(ButtonCode(mouse->button()), mouse->modifiers(), type == QEvent::MouseButtonDblClick, p.x(),
                        p.y());
    });
    // Mouse events stop here even without a tool owner; the viewport's own handlers do not see
    // them.
    return true;
  }
  case QEvent::MouseMove: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint p = mouse->position().toPoint();
    RunGuarded(ClassName(), "PaintBoxMouseMove",
               [&] { PaintBoxMouseMove(mouse->buttons(), mouse->modifiers(), p.x(), p.y()); });
    return true;
  }
  case QEvent::MouseButtonRelease: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint p = mouse->position().toPoint();
    RunGuarded(ClassName(), "PaintBoxMouseUp",
               [&] { PaintBoxMouseUp(ButtonCode(mouse->button()), mouse->modifiers(), p.x(), p.y()); });
    return true;
  }
  // The extents stay the same and only the limits follow the new viewport size. The event is
  // passed on afterwards, so the paint box can react to it too.
  case QEvent::Resize: RunGuarded(ClassName(), "PaintBoxResize", [&] { ApplyRanges(); }); break;
  default: break;
  }
  return TDKGUIMDIChildForm::eventFilter(watched, event);
}

} // namespace Vantor
