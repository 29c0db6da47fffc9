// The tool owner protocol both image windows share: a window's named tools made from a table with
// their registry and manager, the object-snap tool and the grip mover as friends, tools selected by
// name (the unselect command before a tool that does not work on the selection, zoom and pan over the
// running tool), the window's input events fed to the manager (a press on a grip under "_select"
// starts "_handlemover"; a move by the mouse waits for the platform's drag distance), the paint box's cursor following the active tool and its phase, the pan
// tool's scrolling, the queries of the minimum track, the screen pixel and the stretch's figures, and the
// selection box's blink.
//
// What a window's owner supplies: its tool table (TToolRow, creation order; "_select" and
// "_handlemover" must be rows, "_handlemover" the last), its snap tool and grip mover (BuildSnapTools),
// what selecting a tool clears first (BeforeToolChange), its completions (ActionDone), the selection
// tool's pick feedback (SelectFeedback), the rubber bands it draws (DrawRequest) and, when the window
// has one, its two-point read-out (ClearReadout, ShowReadout).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Planora/CADSnapRecords.h"
#include "Toolra/TMakeAllocSafe.h"
#include "imagewindows/IImageToolOwner.h"
#include "imagewindows/RubberBands.h"

namespace Gestra {
class IToolManagerImp;
class IToolRegistryImp;
struct ToolEventCoords;
struct ToolFigureSizeQuery;
} // namespace Gestra

namespace Vantor {

class IVantorSnapToolImp;
class TBaseImageForm;

// The grip mover's one mode and its priority.
inline constexpr uint32_t kGripSnapMode = 0x200;
inline constexpr int32_t kGripSnapPriority = 100;
// The unselect-all command run before a tool that does not work on the selection.
inline constexpr uint16_t kCmdUnselectAll = 209;

// The tool library's classes the windows make their tools of.
enum class TToolClass : uint8_t {
  Point, Zoom, HandPan, Select, Line, XLine, Polyline, Rectangle, Square, Circle2P, Circle3P, Arc3P, Spline, Text,
  FreeHand, Drag2P, Mirror, Rotate, Scale, Stretch, Align, Offset, HandleDrag
};

// The call made between naming a tool and the next one.
enum class TToolSetup : uint8_t { None, ZoomByClick, ZoomByWindow, ThreePoints, DefaultText, NotCyclic };

// What a feedback notification of the tool does.
enum class TToolFeedback : uint8_t {
  Unknown,      // not a tool of this window's feedback: answered 1
  Nothing,      // answered 0
  FirstCurrent, // the read-out shows the first and the current point
  InPhase1,     // the same, only while the tool is in phase 1
  Text,         // the snapped or the plain pair
  Align,        // points 1, 2 in phase 1, points 3, 4 in phase 3
  Pan,
  Select
};

inline constexpr uint32_t kEveryPhase = 0xFFFFFFFF;

// One tool of a window. The select tool's cursors are its own (adding, removing with Shift, none over
// a grip) and its row names none.
struct TToolRow {
  const char* name;
  TToolClass cls;
  TToolSetup setup;
  bool view;           // a zoom or pan tool: runs over the active tool, never clears the selection
  bool keepsSelection; // activated without clearing the selection
  bool snapFriend;     // the object-snap tool sees its events
  uint8_t cursorCount; // cursors[phase]; one cursor holds for every phase, another phase keeps the cursor
  int8_t cursors[4];
  uint32_t readoutPhases; // bit p: the read-out is cleared on entering phase p
  bool editPreview;       // every phase change clears the edit preview and repaints
  bool forgetsBox;        // a phase change drops the stored selection box
  bool fineTrack;         // drags of any length count
  TToolFeedback feedback;
  bool editsSelection = false; // works on the selected entities: refused while none is selected
};

// The row's index in `table`; -1 for none.
constexpr int32_t ToolIndexNamed(std::span<const TToolRow> table, std::string_view name) {
  for (size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name) return static_cast<int32_t>(i);
  return -1;
}

// What selecting a tool or a phase change does to the stored selection box: forget it with its
// colour phase, or drop the box and keep the phase, so the next box may start inverted.
enum class TBoxRelease : uint8_t { ResetsColours, KeepsColours };

class IImageFormToolsImp : public IImageToolOwner, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // Makes the registry and the manager, owned by this owner; the tools come with InitTools.
  IImageFormToolsImp(TBaseImageForm& window, std::span<const TToolRow> table, TBoxRelease boxRelease);
  // Frees what DoneTools has not, then the registry and the manager.
  ~IImageFormToolsImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // -- The tool manager's owner --
  // The table's tools in order, the snap tool and grip mover made just before "_handlemover"; the
  // snap tool a friend of every snap-friend row, the grip mover of "_select".
  int32_t InitTools() override;
  int32_t DoneTools() override;
  int32_t SelectToolByName(const char* name) override;
  int32_t RouteEvent(Gestra::ToolEventHdr* event) override;
  int32_t HandleMgrRequest(Gestra::IToolManager* manager, Gestra::ToolMgrRequestHdr* request) override;
  int32_t HandleToolNotification(Gestra::IToolManager* manager, Gestra::ITool* tool,
                                 Gestra::ToolNotificationHdr* notification) override;
  int32_t HandleDrawRequest(Gestra::IToolManager* manager, Gestra::ITool* tool,
                            Gestra::ToolDrawRequestHdr* request) override;
  int32_t HandleToolQuery(Gestra::IToolManager* manager, Gestra::ITool* tool, Gestra::ToolQueryHdr* query) override;
  int32_t GetToolManager(Gestra::IToolManager** out) override;
  int32_t GetOwnerFlag(int32_t* out) override;

  // -- What the window asks --
  void UpdateToolCursor() override;
  void ResetSnapResults() override;
  bool SelectToolActive() override;
  bool SelectToolSuspended() override;
  bool HasSuspendedTool() override;
  bool ResumeSuspendedTool() override;
  bool HasSelectionBox() override;
  void BlinkSelectionBox() override;
  // RouteEvent with the snap results dropped first and the minimum track size 0 while the click is
  // handled.
  int32_t RouteTypedClick(Gestra::ToolEventHdr* event) override;
  void NoteTypedPoint(const Gestra::ToolEventCoords& point, bool inWorld) override;
  TPointFrame FrameOf(const Gestra::ToolEventCoords& point) override;
  bool SelectionMissingFor(const char* toolName) override;
  // A grip drag moves the grip by the mouse's travel from the press, never onto the cursor: the press
  // lands anywhere on the grip's square.
  int32_t StartMouseDrag(const char* toolName, Gestra::ToolEventMouseClick& press) override;

  // -- Tool reports --
  // Code 2: the cursor, the stored selection box, the read-out and the edit preview follow the phase;
  // answers GetPhase's code.
  int32_t OnToolPhaseChanged(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification);
  // The feedback codes the window takes (FeedbackCodes) by the tool's feedback column; 1 for a tool
  // without feedback here; 10 for another code.
  int32_t OnToolFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification);

  // -- Read access --
  // The paint box's cursor id as last set (ScreenCursors.h).
  int32_t CursorId() const { return cursorId_; }
  IVantorSnapToolImp* SnapTool() const { return snapTool_; }
  IVantorSnapToolImp* GripMover() const { return gripMover_; }
  const TSelectionBoxState& SelectionBox() const { return box_; }
  // Tests replace the asynchronous Shift key probe (null: the keyboard's).
  void SetShiftProbe(std::function<bool()> probe);

protected:
  // Makes the window's snap tool and grip mover (SetSnapTools); their records through
  // PrepareSnapRecords.
  virtual void BuildSnapTools() = 0;
  // The first step of SelectToolByName.
  virtual void BeforeToolChange() = 0;
  // An action-done notification (code 3) of one of the window's tools.
  virtual int32_t ActionDone(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) = 0;
  // A feedback notification of "_select".
  virtual int32_t SelectFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) = 0;
  // A checked draw request; 1 for a kind the window does not draw.
  virtual int32_t DrawRequest(Gestra::ITool* tool, Gestra::ToolDrawRequestHdr* request) = 0;
  // Whether `code` is a feedback the window takes: 4 and 5 unless the window says otherwise.
  virtual bool TakesFeedback(uint32_t code) const;
  // The two-point read-out (none in a window without one).
  virtual void ClearReadout() {}
  virtual void ShowReadout(const Fundal::T_POINT2D& /*p1*/, const Fundal::T_POINT2D& /*p2*/, bool /*angleOff*/) {}

  // Both records begin cleared after their size with the pick aperture of one image unit (the window
  // sets it from the zoom); the grip record holds the one grip mode.
  static void PrepareSnapRecords(Planora::CADSnapEnableParms& snap, Planora::CADSnapEnableParms& grips);
  void SetSnapTools(IVantorSnapToolImp* snapTool, IVantorSnapToolImp* gripMover);
  // The window's snap tool and grip mover, each made (window, drawing, record) on its prepared record.
  template <class SnapTool, class GripMover, class Window>
  void MakeSnapTools(Window& window) {
    Planora::CADSnapEnableParms& grips = window.GripMoverParms();
    PrepareSnapRecords(window.SnapToolParms(), grips);
    SetSnapTools(Toolra::NewNoThrow<SnapTool>(window, window.Drawing(), &window.SnapToolParms()),
                 Toolra::NewNoThrow<GripMover>(window, window.Drawing(), &grips));
  }
  // Drops the stored box by the window's rule.
  void ReleaseBox();
  // Clears the window's tool preview, with secondary display lists 1 to 7 when asked, and marks the
  // command states dirty.
  void ClearPreviews(bool withSecondaries);
  int32_t IndexOf(Gestra::ITool* tool) const;
  std::span<const TToolRow> Table() const { return table_; }
  TSelectionBoxState& Box() { return box_; }

private:
  int32_t ActivateFound(Gestra::ITool* tool);
  // Query kind 2: the stretch's or the scale's figures judged for its next point; kNotImplemented for
  // another tool.
  int32_t FigureSizeQuery(Gestra::ITool* tool, Gestra::ToolFigureSizeQuery& query);
  // The rounding of the world coordinates at the drawing point `at`, in drawing units: the drawing's own
  // where the window's world is its drawing; 0 where the world has no size.
  double WorldRoundingAt(const Fundal::T_POINT2D& at) const;
  bool GripUnderCursor() const;
  // The grip a press (or the press of a double click) lands on while "_select" waits for its first
  // point: the grip mover's search at the press's own point.
  std::optional<Planora::CADSnapResult> GripPressed(Gestra::ToolEventHdr& event);
  // A move by the mouse under way: the press as the mouse gave it, and for a grip drag the grip's point,
  // which the events carry in place of the cursor's, moved by the cursor's travel.
  struct TMouseDrag {
    Gestra::ToolEventMouseClick press;
    std::optional<Fundal::T_POINT2D> grip;
    bool started = false;
  };
  int32_t BeginMouseDrag(const char* toolName, Gestra::ToolEventMouseClick& press,
                         std::optional<Fundal::T_POINT2D> grip);
  // A mouse event while a move by the mouse is under way; nothing for other events.
  std::optional<int32_t> RouteDragEvent(Gestra::ToolEventHdr& event);
  void FollowDrag(Gestra::ToolEventCoords& point) const;
  // Back to "_select", unless it is active already.
  void EndMouseDrag();
  // A press on a grip that ended as a click: "_select" takes it as the click it is (a click again at a
  // place takes the next figure there), but opens no selection window where no figure lies under it.
  void PickAtGrip(Gestra::ToolEventMouseClick& press);
  void ShowPoints(const Gestra::ToolEventCoords& a, const Gestra::ToolEventCoords& b);
  int32_t PanFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification);

  TBaseImageForm& window_;
  std::span<const TToolRow> table_;
  TBoxRelease boxRelease_;
  int32_t select_;
  int32_t handleMover_;
  Gestra::IToolRegistryImp* registry_;
  Gestra::IToolManagerImp* manager_;
  std::vector<Gestra::ITool*> tools_;
  IVantorSnapToolImp* snapTool_ = nullptr;
  IVantorSnapToolImp* gripMover_ = nullptr;
  TSelectionBoxState box_;
  int32_t cursorId_ = 0;
  std::function<bool()> shiftHeld_;
  bool routingTypedClick_ = false;
  // The last typed points, newest at typedCount_ - 1 (modulo the size): an edit's points all lie among
  // them (four at most), and a tool copies its points as they came.
  struct TTypedPoint {
    Fundal::T_POINT2D logic{}, real{};
    bool inWorld = false;
  };
  std::array<TTypedPoint, 8> typed_{};
  uint32_t typedCount_ = 0;
  bool pickingAtGrip_ = false;
  std::optional<TMouseDrag> drag_;
};

} // namespace Vantor
