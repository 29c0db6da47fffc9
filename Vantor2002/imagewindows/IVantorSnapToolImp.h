// The object-snap tool of an image window: a friend of the window's drawing and editing tools that,
// on every mouse move, asks the drawing for the best snap point near the cursor under the window's
// snap modes, has the window show it, and moves the point of every press, release and double click
// onto it (Ctrl held keeps the mouse's point).
//
// The grip mover (IVantorHandleMoverToolImp) is this same search restricted to grips of selected
// entities; the two rules in which it differs are the virtual SearchesInPhaseZeroOnly and
// SelectedOnly. The window variants (..._RctfImg) know their window: its display list gives the
// candidate entities, its marker shows the result and its transform turns a snapped drawing point into
// the world point.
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

private:
  void MoveOntoSnapPoint(Gestra::ToolEventCoords& point);
  bool SameAsHeld(const TSnapResults& found) const;
  Contara::IPtrList* CandidatesAt(const Fundal::T_POINT2D& device);

  Planora::ICADDrawing* drawing_;
  Planora::ICADDrawTarget* target_;
  Planora::CADSnapEnableParms* modes_;
  TSnapResults result_{};
  bool unchanged_ = false;
};

// What both rectified-window friends share.
namespace RctfdSnap {
// Fills `out` for the search at `event`: the cursor, the candidates and, unless "_select" is active,
// the first point of the active drawing tool as a reference point (rectangle and square give their two
// open corners instead). The snap tool also takes the construction line's and the offset's first
// point (`withConstructionTools`).
int32_t BuildKnownElems(TRectifiedImageForm& window, Gestra::ITool* tool, Gestra::ToolEventHdr* event,
                        Contara::IPtrList* candidates, bool withConstructionTools, Planora::CADSnapKnownElems* out);
// The snapped drawing point through the window's transform; without one `saved` stays.
void UpdateSpacePoint(TRectifiedImageForm& window, Gestra::ToolEventCoords& point, const Fundal::T_POINT3D& saved);
void Show(TRectifiedImageForm& window, const Planora::CADSnapResultList* result);
IVantorDisplayList* DisplayListOf(TRectifiedImageForm& window);
Planora::ICADDrawTarget* DrawTargetOf(TRectifiedImageForm& window);
} // namespace RctfdSnap

// A friend of the rectified-image window: `Base` (the snap tool or the grip mover) with the window's
// display list, marker and transform.
template <class Base>
class TRctfdSnapFriend : public Base {
public:
  TRctfdSnapFriend(TRectifiedImageForm& window, Planora::ICADDrawing* drawing, Planora::CADSnapEnableParms* modes)
      : Base(drawing, RctfdSnap::DrawTargetOf(window), modes), window_(window) {}

  int32_t ShowSnapResult(const Planora::CADSnapResultList* result) override {
    RctfdSnap::Show(window_, result);
    return 0;
  }
  int32_t BuildKnownElems(Gestra::ITool* tool, Gestra::ToolEventHdr* event, Contara::IPtrList* candidates,
                          Planora::CADSnapKnownElems* out) override {
    return RctfdSnap::BuildKnownElems(window_, tool, event, candidates, Base::SelectedOnly() == 0, out);
  }
  void UpdateEventSpacePoint(Gestra::ToolEventCoords& point, const Fundal::T_POINT3D& saved) override {
    RctfdSnap::UpdateSpacePoint(window_, point, saved);
  }

protected:
  IVantorDisplayList* DisplayList() const override { return RctfdSnap::DisplayListOf(window_); }
  TRectifiedImageForm& Window() const { return window_; }

private:
  TRectifiedImageForm& window_;
};

// The rectified-image window's snap tool: off while the window's snap switch is off; a snapped press
// of "_setz" or "_setzdef" takes the snapped entity's z.
class IVantorSnapToolImp_RctfImg : public TRctfdSnapFriend<IVantorSnapToolImp> {
public:
  using TRctfdSnapFriend::TRctfdSnapFriend;

  int32_t PreviewEvent(Gestra::ITool* tool, int32_t pass, Gestra::ToolEventHdr* event, int32_t* answer) override;
};

} // namespace Vantor
