// The command context of a rectified-image window, a child of the application's root context. It
// registers the window's tool-driven commands (each handler bound by name to one tool of the window),
// hands the running handlers the window's objects by name, selects tools, feeds typed points to the
// active tool as clicks, and brings the window back to "_select" when a command ends. While the
// window is active the context is the root's active child, so a typed name is looked up in the
// window's registrations before the root's.
//
// The window makes the context after its tools and drawing, activates it with itself, registers its
// table whenever it takes its texts, and unregisters and frees it first when it goes.
#pragma once

#include <cstdint>
#include <span>

#include "Ordonna/ICmdContextImp.h"

namespace Gestra {
class IToolManager;
}

namespace Vantor {

class TRectifiedImageForm;

// A row of a window's command table: the id of the command's definition in the command tables, the
// handler's factory, the name of the window's tool the handler drives ("*dummy*" for none), and
// whether the handler is made at registration and kept alive (1) or made for each run (0).
struct TWindowCmdRow {
  uint32_t messageId;
  Ordonna::TCmdHandlerFactory factory;
  const char* toolName;
  uint8_t keepAlive;
};

// The rectified-image window's table, in registration order.
std::span<const TWindowCmdRow> RctfdImgCmdTable();

class IRctfdImgCmdCtx : public Ordonna::ICmdContextImp {
public:
  static const char* const ClassID;

  // Holds a reference on the window's tool manager (taken from its tool owner; none without one).
  // The window outlives the context; the processor is the tree's and is not held.
  IRctfdImgCmdCtx(Ordonna::ICmdProcessor* processor, TRectifiedImageForm& window);
  ~IRctfdImgCmdCtx() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Names compared with regard to case: "ToolManager", "RotoTranslation", "Drawing", "Vectors" and
  // "DocumentSettings", each with a reference added (kOk), or kNo with a null interface when the
  // window lacks the object. Other names are the parent's (kInvalidArg without one). Null name or out
  // pointer: kInvalidArg, the out pointer cleared when given.
  int32_t QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) override;
  // The tool owner's SelectToolByName; kFailed without an owner.
  int32_t SelectTool(const char* toolName) override;
  // The point as an 84-byte click record (type 3, left button) to the tool owner's RouteEvent: flag
  // nonzero, x and y are image coordinates and the world point's x, y are their transform (z kept);
  // flag 0, the point is a world point and the image point its inverse transform. Without a transform
  // both stay as given. The device point is the image point truncated toward zero and kept to the
  // 32-bit range (NaN gives 0). Null point: kInvalidArg; without an owner kFailed.
  int32_t SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) override;
  // Downwards: a kept-alive menu handler of this context bound to `code` that may run is started
  // transparently by its first name (kOk); otherwise, like upwards, the base's routing.
  int32_t DispatchAppCmd(uint32_t code, void* data, int32_t direction) override;
  // With no other handler running again (flag 0), "_select" when the tool manager asks for it. kOk.
  int32_t CmdHandlerTerminated(Ordonna::TCmdCtxRegEntry* entry, int32_t flag) override;

  // Registers every row whose definition the current command tables hold; a kept-alive row's handler
  // is made at once when its registration succeeds. kOk.
  int32_t RegisterFormCmds();
  // Every registration of this context goes, with its kept-alive handler.
  int32_t UnregisterFormCmds();

private:
  Ordonna::ICmdProcessor* processor_;
  TRectifiedImageForm& window_;
  Gestra::IToolManager* toolManager_ = nullptr;
};

} // namespace Vantor
