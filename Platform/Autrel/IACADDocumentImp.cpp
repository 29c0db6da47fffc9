#include "Autrel/IACADDocumentImp.h"

#include <new>

#include "Autrel/IACADModelSpace.h"
#include "Autrel/IACADTables.h"
#include "Autrel/TACADObjects.h"
#include "Autrel/TDwgWriter.h"
#include "Autrel/TDxfWriter.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/HeldReference.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Win32/TReplacingFile.h"

namespace Autrel {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

template <class T, class... Args>
T* NewGuarded(Args&&... args) {
  if (Fundal::AllocationShouldFail()) return nullptr;
  return new (std::nothrow) T(std::forward<Args>(args)...);
}

template <class Obj>
void Drop(Obj*& object) {
  if (object == nullptr) return;
  object->Detach();
  object->Release();
  object = nullptr;
}

// The standard empty drawing: line types BYBLOCK, BYLAYER and CONTINUOUS, layer "0", text style
// "Standard". Throws std::bad_alloc.
void FillNewDrawing(TACADDrawing& drawing) {
  drawing.lineTypes = {{"BYBLOCK", "", {}}, {"BYLAYER", "", {}}, {"CONTINUOUS", "Solid line", {}}};
  drawing.layers = {{"0", 7, 0, true, 2}};
  drawing.styles = {{"Standard", "txt.shx"}};
}

} // namespace

const char* const IACADDocumentImp::ClassID = "IACADDocumentImp";

IACADDocumentImp::IACADDocumentImp() = default;

IACADDocumentImp::~IACADDocumentImp() { DropObjects(); }

void IACADDocumentImp::DropObjects() {
  Drop(layerTable_);
  Drop(styleTable_);
  Drop(modelSpace_);
  state_.reset(); // its pools detach and release the entries' and entities' objects
}

void* IACADDocumentImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IACADDocument*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IACADDocumentImp::InitNew(int32_t kind) {
  if (kind != kACADNewDrawing) return kInvalidArg;
  if (state_ != nullptr) return kFailed;
  state_.reset(NewGuarded<TACADDocState>());
  layerTable_ = NewGuarded<TACADLayerTableObj>();
  styleTable_ = NewGuarded<TACADTextStyleTableObj>();
  modelSpace_ = NewGuarded<TACADModelSpaceObj>();
  const bool made = state_ != nullptr && layerTable_ != nullptr && styleTable_ != nullptr && modelSpace_ != nullptr;
  if (!made || Fundal::AllocationShouldFail() ||
      !Fundal::AnswerOnOutOfMemory(false, [&] {
        FillNewDrawing(state_->drawing);
        return true;
      })) {
    DropObjects();
    return kOutOfMemory;
  }
  layerTable_->Attach(state_.get(), {});
  styleTable_->Attach(state_.get(), {});
  modelSpace_->Attach(state_.get(), {});
  return kOk;
}

int32_t IACADDocumentImp::SaveAs(const char* fileName, int32_t format, int32_t version) {
  if (fileName == nullptr || fileName[0] == '\0') return kInvalidArg;
  if (format != kACADSaveDWG && format != kACADSaveDXF) return kInvalidArg;
  if (version != kACADRelease14 && version != kACADRelease2000) return kInvalidArg;
  if (state_ == nullptr) return kFailed;
  const char* release = version == kACADRelease14 ? "AC1014" : "AC1015";
  // Through a replacement: a file already there stays as it was unless the new one is complete.
  Win32::TReplacingFile file;
  if (!file.Open(fileName)) return kFailed;
  if (Fundal::AllocationShouldFail()) return kOutOfMemory;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    const bool written = format == kACADSaveDWG ? WriteDwg(state_->drawing, file, release)
                                                : WriteDxf(state_->drawing, file, release);
    return written && file.Commit() ? kOk : kFailed;
  });
}

int32_t IACADDocumentImp::GetLayerTable(IACADLayerTable** table) {
  if (table == nullptr) return kInvalidArg;
  *table = nullptr;
  if (state_ == nullptr) return kFailed;
  return Fundal::HandOutHeld<IACADLayerTable>(layerTable_, table);
}

int32_t IACADDocumentImp::GetModelSpace(IACADModelSpace** modelSpace) {
  if (modelSpace == nullptr) return kInvalidArg;
  *modelSpace = nullptr;
  if (state_ == nullptr) return kFailed;
  return Fundal::HandOutHeld<IACADModelSpace>(modelSpace_, modelSpace);
}

int32_t IACADDocumentImp::GetTextStyleTable(IACADTextStyleTable** table) {
  if (table == nullptr) return kInvalidArg;
  *table = nullptr;
  if (state_ == nullptr) return kFailed;
  return Fundal::HandOutHeld<IACADTextStyleTable>(styleTable_, table);
}

const TACADDrawing* IACADDocumentImp::Drawing() const { return state_ == nullptr ? nullptr : &state_->drawing; }

} // namespace Autrel
