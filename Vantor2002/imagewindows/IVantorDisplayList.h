// The display list of one image window: the kernel's list, which also renders its own replay onto a
// back buffer (an RGB32 image at device pixel ratio 1) that the window's paint copies to the screen.
//
// Recorded coordinates are zoomed-image pixels (image pixels times the zoom, origin at the image's top
// left corner); a replay adds the scroll origin, so scrolling only repaints while a zoom change
// records the list again. Every recorded group holds a reference to its entity (the group's first
// application reference, an ICADEntity), so a drawn entity outlives its removal from the drawing
// until its group leaves the list.
//
// On top of the recorded drawing a replay draws the labels of control-point markers (point entities
// of application id 5000) and the grip squares of selected entities.
#pragma once

#include <cstdint>
#include <memory>

#include "Fundal/FundalTypes.h"
// The kernel's block record has a member named like Qt's "slots" keyword macro.
#pragma push_macro("slots")
#undef slots
#include "Vistara/IDisplayListImp.h"
#include "Vistara/IDisplayListRender.h"
#pragma pop_macro("slots")

#include <QImage>

class QPainter;

namespace GdiCanvas {
class TGdiCanvas;
}
namespace Pictal {
class IGfxDrawTarget;
class IGfxZoomer;
} // namespace Pictal
namespace Pixora {
class IRasterImage;
}

namespace Vantor {

class IClock;
class IInputProbe;

struct TDisplayListInitParms {
  Fundal::IStdInterface* image;       // IVantorSrcImage or IVantorRectifiedImage; labels; no reference
  Pictal::IGfxZoomer* zoomer;         // the label size
  Fundal::IStdInterface* transform;   // kept, not used here
  Pictal::IGfxDrawTarget* drawTarget; // places the grips
  void* window;                       // the paint box showing the image
  int32_t useDirectDraw;              // taken from the settings; there is no DirectDraw here
};

inline constexpr int32_t kPreviewNone = 0;
inline constexpr int32_t kPreviewMirror = 1;
inline constexpr int32_t kPreviewRotate = 2;
inline constexpr int32_t kPreviewScale = 3;
inline constexpr int32_t kPreviewStretch = 4;

struct TDisplayListRenderParms {
  double offsetX, offsetY; // added to recorded points before the preview transform
  double originX, originY; // added after it: the window position of the zoomed image's corner
  Fundal::T_RECT2D clip;   // applied after offset and preview transform
  double zoom;             // hatch scale
  int32_t interruptible;   // non-zero: CheckBreak may stop the replay
  uint32_t selectedOnly;   // bit 0
  int32_t previewMode;     // kPreview...
  Fundal::T_POINT2D a, b, c, d;
};

class IVantorDisplayList : public Vistara::IDisplayListImp, public Vistara::IDisplayListRender {
public:
  static const char* const ClassID;

  IVantorDisplayList(Stripel::IHatchRegistry* hatchRegistry, const TDisplayListInitParms* init);
  ~IVantorDisplayList() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Tests and the program's platform set-up replace the machine's clock and input probe.
  void SetInputSeams(IClock* clock, IInputProbe* probe);

  int32_t OnHoldGroup(const Vistara::TVistaraOpInfo* info) override;
  int32_t OnReleaseGroup(const Vistara::TVistaraOpInfo* info) override;

  // -- The render side --
  int32_t CheckBreak() override;
  int32_t BeginRender() override;
  int32_t EndRender() override;
  int32_t BeginGroup(const Vistara::TVistaraOpInfo* info, uint32_t flags,
                     const Vistara::TVistaraExecuteParms* parms) override;
  int32_t EndGroup(const Vistara::TVistaraOpInfo* info, const Vistara::TVistaraExecuteParms* parms) override;
  int32_t GetPenColor(uint32_t* color) override;
  int32_t SetPenColor(uint32_t color) override;
  int32_t GetPenWidth(int32_t* width) override;
  int32_t SetPenWidth(int32_t width) override;
  int32_t GetPenStyle(uint32_t* style) override;
  int32_t SetPenStyle(uint32_t style) override;
  int32_t GetCurPos(int32_t* x, int32_t* y) override;
  int32_t SetCurPos(int32_t x, int32_t y) override;
  int32_t Point(int32_t x, int32_t y) override;
  int32_t Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int32_t* unclipped) override;
  int32_t Text2P(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text,
                 const Vistara::DLFontDef* font) override;
  int32_t CvtPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) override;

  // -- Own operations --
  // A back buffer of at least width x height, all white afterwards; it only grows. kOutOfMemory when
  // the image cannot be made.
  virtual int32_t CreateBackBuffer(uint32_t width, uint32_t height);
  // kInvalidArg when both outputs are null; 0 x 0 without a buffer.
  virtual int32_t GetBackBufferSize(uint32_t* width, uint32_t* height);
  // Paints the source rectangle (image pixels) of the raster onto the destination rectangle.
  virtual int32_t DrawRasterToBackBuffer(Pixora::IRasterImage* raster, const Fundal::T_IRECT2D* source,
                                         const Fundal::T_IRECT2D* destination);
  // Keeps the record and replays the current list with it; the kernel's answer.
  virtual int32_t SetRenderParms(const TDisplayListRenderParms* parms);
  // Copies the whole buffer onto the window's painter at `at`.
  virtual int32_t PresentBackBuffer(QPainter* target, const Fundal::T_IPOINT2D* at);
  virtual int32_t FreeBackBuffer();

  const QImage& BackBuffer() const { return backBuffer_; }
  int32_t UsesDirectDraw() const { return init_.useDirectDraw; }

private:
  void DrawPointLabel(const Vistara::TVistaraOpInfo& info);
  void DrawGrips(const Vistara::TVistaraOpInfo& info, const Vistara::TVistaraExecuteParms& parms);
  void DrawSelectionBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text, int32_t align,
                        double angle);

  TDisplayListInitParms init_;
  QImage backBuffer_;
  std::unique_ptr<GdiCanvas::TGdiCanvas> canvas_; // only between BeginRender and EndRender
  uint32_t penColor_ = 0;
  int32_t penWidth_ = 0;
  uint32_t penStyle_ = 0;
  int32_t curX_ = 0;
  int32_t curY_ = 0;
  bool selected_ = false;
  TDisplayListRenderParms render_{};
  uint32_t lastTick_ = ~0u;
  IClock* clock_;
  IInputProbe* probe_;
};

} // namespace Vantor
