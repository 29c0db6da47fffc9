// The tool manager. Owners construct it with `new IToolManagerImp()`, set themselves as its owner and
// free it through the base object model. Its destructor unlinks the registry's tools and lets go of
// its references without deactivating anything: by then the owner is gone.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IFriendTool.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Gestra/IToolRegistry.h"

#include <vector>

namespace Gestra {

class IToolManagerImp : public IToolManager, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IToolManagerImp() = default;
  ~IToolManagerImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOwner(IToolManagerOwner** out) override;
  int32_t SetOwner(IToolManagerOwner* owner) override;
  int32_t GetToolRegistry(IToolRegistry** out) override;
  int32_t SetToolRegistry(IToolRegistry* registry) override;
  int32_t GetActiveTool(ITool** out) override;
  int32_t GetSuspendedTool(ITool** out) override;
  int32_t ActivateTool(ITool* tool, int32_t suspend) override;
  int32_t IsSuspendedTool(ITool* tool) override;
  int32_t DeactivateTool() override;
  int32_t ResumeSuspendedTool() override;
  int32_t HasSuspendedTool() override;
  int32_t IsActiveTool(ITool* tool) override;
  int32_t IsActiveToolByName(const char* name) override;
  int32_t QueryAfterCommand() override;
  int32_t DetachTool(ITool* tool) override;
  int32_t PreviewToolEvent(ITool* tool, int32_t pass, ToolEventHdr* event, int32_t* answer) override;
  int32_t PostMgrRequest(ToolMgrRequestHdr* request) override;
  int32_t HandleEvent(ToolEventHdr* event) override;
  int32_t ToolNotify(ITool* tool, ToolNotificationHdr* notification) override;
  int32_t ToolDrawRequest(ITool* tool, ToolDrawRequestHdr* request) override;
  int32_t ToolQuery(ITool* tool, ToolQueryHdr* query) override;
  int32_t AddFriendTool(ITool* tool, IFriendTool* friendTool, int32_t reserved) override;
  int32_t RemoveFriendTool(ITool* tool, IFriendTool* friendTool) override;

private:
  struct TFriendLink {
    Fundal::TRefPtr<ITool> tool;
    IFriendTool* friendTool;
  };
  using TFriendWalk = std::vector<Fundal::TRefPtr<IFriendTool>>;

  // Marks a switch of tools for QueryAfterCommand for the lifetime of the guard.
  class TSwitchGuard {
  public:
    explicit TSwitchGuard(uint32_t& depth) : depth_(depth) { ++depth_; }
    ~TSwitchGuard() { --depth_; }
    TSwitchGuard(const TSwitchGuard&) = delete;
    TSwitchGuard& operator=(const TSwitchGuard&) = delete;

  private:
    uint32_t& depth_;
  };

  bool IsLinked(ITool* tool);
  bool IsAttached(ITool* tool, IFriendTool* friendTool) const;
  // The friends of `tool` in order, each held for the walk; false when the copy cannot be made.
  bool CopyFriends(ITool* tool, TFriendWalk& walk) const;
  int32_t DeactivateHeld(Fundal::TRefPtr<ITool>& slot);
  static void SendDocDisplay(ITool* tool, uint32_t code);

  IToolManagerOwner* owner_ = nullptr;
  Fundal::TRefPtr<IToolRegistry> registry_;
  Fundal::TRefPtr<ITool> active_;
  Fundal::TRefPtr<ITool> suspended_;
  std::vector<TFriendLink> friends_;
  uint32_t switching_ = 0;
};

}  // namespace Gestra
