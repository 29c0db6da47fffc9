// The object-snap tool of an image window: a friend of the window's drawing and editing tools that,
// on every mouse move, asks the drawing for the best snap point near the cursor under the window's
// snap modes, has the window show it, and moves the point of every press, release and double click
// onto it (Ctrl held keeps the mouse's point).
//
// The grip mover (IVantorHandleMoverToolImp) is this same search restricted to grips of selected
// entities; the two rules in which it differs are the virtual SearchesInPhaseZeroOnly and
// SelectedOnly. The window variants (..._RctfImg, ..._SrcImg) know their window: its display list gives
// the candidate entities, its marker shows the result, its running tool gives reference points, and it
// turns a snapped drawing point into the space point as it turns the mouse's (SpacePointOf).
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Gestra/IFriendTool.h"
#include "Planora/CADSnapRecords.h"
#include "imagewindows/SnapFeedback.h"

namespace Contara {
class IPtrList;
}
namespace Planora {
class ICADDrawing;
class ICADDrawTarget;
} // namespace Planora

namespace Vantor {

class IVantorDisplayList;
class TRectifiedImageForm;
class TSourceImageForm;

// Device units around the cursor within which a recorded group's entity is a candidate.
inline constexpr int32_t kSnapCandidateReach = 400;
// Two snap points closer than this in x and in y are the same point (the marker stays).
inline constexpr double kSameSnapPoint = 0.00001;

class IVantorSnapToolImp : public Gestra::IFriendTool, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // No result held; `modes` is the window's table (it lives in the window).
  IVantorSnapToolImp(Planora::ICADDrawing* drawing, Planora::ICADDrawTarget* target,
                     Planora::CADSnapEnableParms* modes);
  ~IVantorSnapToolImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Never swallows the event (*answer 0). A missing event or answer, or an event below its header:
  // kInvalidArg.
  int32_t PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event, int32_t* answer) override;
  int32_t PreviewNotification(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) override;

  // Shows `result` (an empty one takes the marker away); the base shows nothing.
  virtual int32_t ShowSnapResult(const Planora::CADSnapResultList* result);
  // What the search knows besides the entities: the cursor, the running tool's reference points and
  // the candidates. kInvalidArg for a missing tool or event or an event below a mouse move's size.
  virtual int32_t BuildKnownElems(Gestra::ITool* tool, Gestra::ToolEventHdr* event, Contara::IPtrList* candidates,
                                  Planora::CADSnapKnownElems* out) = 0;
  // Searches at `device` (the event's drawing point on the device) and updates the held result; the
  // marker is taken away before a different result replaces it. Answers the search's code.
  virtual int32_t FindSnapAt(Gestra::ITool* tool, Gestra::ToolEventHdr* event, const Fundal::T_POINT2D& device,
                             int32_t* answer);
  // FindSnapAt at the event's own drawing point: a move's search, and a press's that must know what
  // lies under it whatever the moves before it found. False, nothing searched, for an event that is no
  // mouse event or whose point has no device point.
  bool SearchAt(Gestra::ITool* tool, Gestra::ToolEventHdr* event);
  // kOk when a result is held, kNo when not.
  virtual int32_t HasSnapResult();
  virtual int32_t GetSnapResult(TSnapResults* out);
  // Drops the held result and takes its marker away. kOk.
  virtual int32_t ResetSnapResult();
  // Called after the event's drawing point was moved onto the snap point; `saved` is the event's
  // world point before. The base keeps the world point.
  virtual void UpdateEventSpacePoint(Gestra::ToolEventCoords& point, const Fundal::T_POINT3D& saved);

  // Set when the last search found the result already held.
  bool Unchanged() const { return unchanged_; }

protected:
  // The grip mover's rules.
  virtual bool SearchesInPhaseZeroOnly() const { return false; }
  virtual uint32_t SelectedOnly() const { return 0; }
  // The window's display list (none in the base: no candidates, nothing found).
  virtual IVantorDisplayList* DisplayList() const { return nullptr; }

  const TSnapResults& Held() const { return result_; }
  // A new list (free it through the base object model) of the entities of the display list's groups
  // within kSnapCandidateReach of `device`; null when there are none, no display list or memory ran out.
  Contara::IPtrList* CandidatesAt(const Fundal::T_POINT2D& device);

private:
  void MoveOntoSnapPoint(Gestra::ToolEventCoords& point);
  bool SameAsHeld(const TSnapResults& found) const;

  Planora::ICADDrawing* drawing_;
  Planora::ICADDrawTarget* target_;
  Planora::CADSnapEnableParms* modes_;
  TSnapResults result_{};
  bool unchanged_ = false;
};

// What a window's friend variant asks of its window `W`: the draw target the search converts with,
// the display list of the candidates, the marker's show, the known elements (the cursor, the running
// tool's reference points, the candidates; `snapTool` is clear for the grip mover) and the space point
// of a snapped drawing point. Each window defines the five for itself.
template <class W>
struct TSnapWindowOps {
  using Window = W;
  static Planora::ICADDrawTarget* DrawTargetOf(W& window);
  static IVantorDisplayList* DisplayListOf(W& window);
  static void Show(W& window, const Planora::CADSnapResultList* result);
  static int32_t BuildKnownElems(W& window, Gestra::ITool* tool, Gestra::ToolEventHdr* event,
                                 Contara::IPtrList* candidates, bool snapTool, Planora::CADSnapKnownElems* out);
  static void UpdateSpacePoint(W& window, Gestra::ToolEventCoords& point, const Fundal::T_POINT3D& saved);
};
// The rectified window: the reference tools are the drawing tools, the snap tool's also the
// construction line and the offset.
using TRctfdSnapOps = TSnapWindowOps<TRectifiedImageForm>;
// The source window: the reference tools are the two vanishing-line tools.
using TSrcSnapOps = TSnapWindowOps<TSourceImageForm>;

// A friend of an image window: `Base` (the snap tool or the grip mover) with the window's display
// list, marker and reference points.
template <class Base, class Ops>
class TSnapFriend : public Base {
public:
  using W = typename Ops::Window;

  TSnapFriend(W& window, Planora::ICADDrawing* drawing, Planora::CADSnapEnableParms* modes)
      : Base(drawing, Ops::DrawTargetOf(window), modes), window_(window) {}

  int32_t ShowSnapResult(const Planora::CADSnapResultList* result) override {
    Ops::Show(window_, result);
    return 0;
  }
  int32_t BuildKnownElems(Gestra::ITool* tool, Gestra::ToolEventHdr* event, Contara::IPtrList* candidates,
                          Planora::CADSnapKnownElems* out) override {
    return Ops::BuildKnownElems(window_, tool, event, candidates, Base::SelectedOnly() == 0, out);
  }
  void UpdateEventSpacePoint(Gestra::ToolEventCoords& point, const Fundal::T_POINT3D& saved) override {
    Ops::UpdateSpacePoint(window_, point, saved);
  }

protected:
  IVantorDisplayList* DisplayList() const override { return Ops::DisplayListOf(window_); }
  W& Window() const { return window_; }

private:
  W& window_;
};

template <class Base>
using TRctfdSnapFriend = TSnapFriend<Base, TRctfdSnapOps>;
template <class Base>
using TSrcSnapFriend = TSnapFriend<Base, TSrcSnapOps>;

// The rectified-image window's snap tool: off while the window's snap switch is off; a snapped press
// of "_setz" or "_setzdef" takes the snapped entity's z.
class IVantorSnapToolImp_RctfImg : public TRctfdSnapFriend<IVantorSnapToolImp> {
public:
  using TSnapFriend::TSnapFriend;

  int32_t PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event, int32_t* answer) override;
};

// The source-image window's snap tool: off while the window's snap switch is off.
class IVantorSnapToolImp_SrcImg : public TSrcSnapFriend<IVantorSnapToolImp> {
public:
  using TSnapFriend::TSnapFriend;

  int32_t PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event, int32_t* answer) override;
};

} // namespace Vantor
