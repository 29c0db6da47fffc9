// The tool owner of a rectified-image window: it makes the window's 36 named tools with their
// registry and manager, the object-snap tool and the grip mover, selects tools by name, feeds the
// window's input events to the manager (a press on a grip under "_select" starts the grip drag), keeps
// the paint box's cursor and the two-point read-out in step with the active tool and its phase, scrolls
// for the pan tool, answers the tools' queries, and hands rubber bands and finished cycles to their
// handlers (RubberBands.h, RctfdToolCompletion.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "Fundal/IStdInterfaceImp.h"
#include "imagewindows/RubberBands.h"
#include "imagewindows/TRectifiedImageForm.h"

namespace Gestra {
class IToolManagerImp;
class IToolRegistryImp;
} // namespace Gestra

namespace Vantor {

class IVantorSnapToolImp;

inline constexpr uint32_t kRctfdToolCount = 36;
// The grip mover's one mode and its priority.
inline constexpr uint32_t kGripSnapMode = 0x200;
inline constexpr int32_t kGripSnapPriority = 100;
// The unselect-all command run before a tool that does not work on the selection.
inline constexpr uint16_t kCmdUnselectAll = 209;

class IRctfdImgFormToolsImp : public IImageToolOwner, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // Makes the registry and the manager, owned by this owner; the tools come with InitTools.
  explicit IRctfdImgFormToolsImp(TRectifiedImageForm& window);
  // Frees what DoneTools has not, then the registry and the manager.
  ~IRctfdImgFormToolsImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // -- The tool manager's owner --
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

  // -- Tool reports --
  // Code 2: the cursor, the stored selection box, the read-out and the edit preview follow the phase;
  // answers GetPhase's code.
  int32_t OnToolPhaseChanged(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification);
  // Codes 4 and 5: the read-out follows the points, the pan tool scrolls; 1 for a tool without
  // feedback here.
  int32_t OnToolFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification);

  // -- Read access --
  // The paint box's cursor id as last set (ScreenCursors.h).
  int32_t CursorId() const { return cursorId_; }
  IVantorSnapToolImp* SnapTool() const { return snapTool_; }
  IVantorSnapToolImp* GripMover() const { return gripMover_; }
  const TSelectionBoxState& SelectionBox() const { return box_; }
  // Tests replace the asynchronous Shift key probe (null: the keyboard's).
  void SetShiftProbe(std::function<bool()> probe);

private:
  int32_t ActivateFound(Gestra::ITool* tool);
  int32_t IndexOf(Gestra::ITool* tool) const;
  bool GripUnderCursor() const;
  void ClearPreviews();
  void ShowPoints(const Gestra::ToolEventCoords& a, const Gestra::ToolEventCoords& b, bool angleOff = false);
  int32_t PanFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification);
  void BuildSnapTools();

  TRectifiedImageForm& window_;
  Gestra::IToolRegistryImp* registry_;
  Gestra::IToolManagerImp* manager_;
  std::array<Gestra::ITool*, kRctfdToolCount> tools_{};
  IVantorSnapToolImp* snapTool_ = nullptr;
  IVantorSnapToolImp* gripMover_ = nullptr;
  TSelectionBoxState box_;
  int32_t cursorId_ = 0;
  std::function<bool()> shiftHeld_;
};

} // namespace Vantor
