#include "Gestra/IToolRegistryImp.h"

#include "Fundal/ResultCodes.h"
#include "Gestra/IToolManager.h"
#include "Gestra/TOutParams.h"

#include <algorithm>
#include <new>

namespace Gestra {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::TRefPtr;

const char* const IToolRegistryImp::ClassID = "IToolRegistryImp";

namespace {

// *out gets the tool with a reference added; null answers kNo.
int32_t HandOutFound(ITool* tool, ITool** out) {
  const int32_t code = HandOut(tool, out);
  return code == kOk && tool == nullptr ? kNo : code;
}

}  // namespace

IToolRegistryImp::~IToolRegistryImp() {
  for (auto& tool : tools_) Unlink(tool.get());
}

void* IToolRegistryImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IToolRegistry*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

void IToolRegistryImp::Link(ITool* tool) {
  tool->SetToolRegistry(this);
  tool->SetToolManager(manager_);
}

void IToolRegistryImp::Unlink(ITool* tool) {
  tool->SetToolRegistry(nullptr);
  tool->SetToolManager(nullptr);
}

// -- Listing ---------------------------------------------------------------------

int32_t IToolRegistryImp::AddTool(ITool* tool, int32_t index) {
  if (tool == nullptr || index < -1 || (index >= 0 && static_cast<size_t>(index) > tools_.size())) {
    return kInvalidArg;
  }
  IToolRegistry* current = nullptr;
  tool->GetToolRegistry(&current);
  if (current != nullptr) {
    current->Release();
    return kFailed;
  }
  const size_t at = index < 0 ? tools_.size() : static_cast<size_t>(index);
  try {
    tools_.insert(tools_.begin() + static_cast<std::ptrdiff_t>(at), TRefPtr<ITool>(tool));
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  tool->SetID(nextID_++);
  Link(tool);
  return kOk;
}

int32_t IToolRegistryImp::GetToolCount(uint32_t* out) {
  return CopyOut(static_cast<uint32_t>(tools_.size()), out);
}

int32_t IToolRegistryImp::RemoveTool(ITool* tool) {
  if (tool == nullptr) return kInvalidArg;
  auto it = std::find_if(tools_.begin(), tools_.end(), [tool](const auto& t) { return t.get() == tool; });
  if (it == tools_.end()) return kNo;
  // The tool stays held while the manager deactivates it, which may call back into this registry.
  TRefPtr<ITool> held = *it;
  if (manager_ != nullptr) manager_->DetachTool(tool);
  it = std::find_if(tools_.begin(), tools_.end(), [tool](const auto& t) { return t.get() == tool; });
  if (it != tools_.end()) tools_.erase(it);
  Unlink(tool);
  return kOk;
}

int32_t IToolRegistryImp::GetToolAt(uint32_t index, ITool** out) {
  if (out == nullptr) return kInvalidArg;
  return HandOutFound(index < tools_.size() ? tools_[index].get() : nullptr, out);
}

int32_t IToolRegistryImp::FindToolByID(uint32_t id, ITool** out) {
  if (out == nullptr) return kInvalidArg;
  auto it = std::find_if(tools_.begin(), tools_.end(), [id](const auto& t) {
    uint32_t toolID = 0;
    return t->GetID(&toolID) == kOk && toolID == id;
  });
  return HandOutFound(it != tools_.end() ? it->get() : nullptr, out);
}

// -- The manager ------------------------------------------------------------------------

int32_t IToolRegistryImp::SetToolManager(IToolManager* manager) {
  if (manager != nullptr && manager_ != nullptr && manager != manager_) return kFailed;
  manager_ = manager;
  for (auto& tool : tools_) tool->SetToolManager(manager_);
  return kOk;
}

// -- Lookup -------------------------------------------------------------------------------

int32_t IToolRegistryImp::FindTool(const char* name, ITool** out) {
  if (name == nullptr || out == nullptr) return kInvalidArg;
  auto it =
      std::find_if(tools_.begin(), tools_.end(), [name](const auto& t) { return t->CheckName(name) == kOk; });
  return HandOutFound(it != tools_.end() ? it->get() : nullptr, out);
}

}  // namespace Gestra
