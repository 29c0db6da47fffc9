// The tool registry. Owners construct it with `new IToolRegistryImp()` and free it through the base
// object model; its destructor unlinks and releases every tool it still lists.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolRegistry.h"

#include <vector>

namespace Gestra {

class IToolRegistryImp : public IToolRegistry, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IToolRegistryImp() = default;
  ~IToolRegistryImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t AddTool(ITool* tool, int32_t index) override;
  int32_t GetToolCount(uint32_t* out) override;
  int32_t RemoveTool(ITool* tool) override;
  int32_t GetToolAt(uint32_t index, ITool** out) override;
  int32_t FindToolByID(uint32_t id, ITool** out) override;
  int32_t SetToolManager(IToolManager* manager) override;
  int32_t FindTool(const char* name, ITool** out) override;

private:
  void Link(ITool* tool);
  void Unlink(ITool* tool);

  std::vector<Fundal::TRefPtr<ITool>> tools_;
  IToolManager* manager_ = nullptr;
  uint32_t nextID_ = 1;
};

}  // namespace Gestra
