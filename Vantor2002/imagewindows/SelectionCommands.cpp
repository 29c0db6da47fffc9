/*
 * Carries out the edit, delete and selection-change commands on a window's drawing. The edit and
 * delete commands hand a TWalk on the stack to the drawing's enumeration as its untyped user
 * pointer, through which the callbacks reach the window and its records. A callback's 1 continues
 * the walk and 0 ends it. Project data changes through ISelectionRecords, while the display list,
 * paint box and command states are refreshed here.
 */
#include "imagewindows/SelectionCommands.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/ExceptionBox.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using Fundal::kOk;
using Planora::ICADEntity;

TEntityTag TagOf(ICADEntity& entity) {
  TEntityTag tag;
  entity.GetIntfID(&tag.kind);
  entity.GetAppID(&tag.appId);
  tag.data = EntityData0(entity);
  return tag;
}

uintptr_t EntityData0(ICADEntity& entity) {
  uintptr_t value = 0;
  entity.GetAppData(0, &value);
  return value;
}

Fundal::TRefPtr<VantorLib::IVantorVector> EntityVector(ICADEntity& entity, VantorLib::IVantorVectors* vectors) {
  VantorLib::IVantorVector* vector = nullptr;
  if (vectors == nullptr || vectors->GetVectorByRuntimeID(EntityData0(entity), &vector) != kOk) return {};
  // Adopt takes over the reference the lookup handed out, so the returned pointer releases it and
  // no extra release belongs here.
  return Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
}

void DeleteEntityVector(ICADEntity& entity, VantorLib::IVantorVectors* vectors) {
  if (vectors != nullptr) vectors->DeleteVectorByRuntimeID(EntityData0(entity));
}

void ShowEditedEntity(TBaseImageForm& window, ISelectionRecords& records, ICADEntity& entity) {
  if (window.DisplayList() != nullptr) window.UpdateEntityDisplay(&entity, 1);
  window.PaintBox()->Invalidate();
  records.HandleSelectionChange();
}

namespace {

struct TWalk {
  TBaseImageForm& window;
  ISelectionRecords& records;
  // Set when the selection covers the whole drawing; the edit walk leaves it false.
  bool all = false;
};

int32_t EditEntityCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TWalk*>(user);
  // Stays false when the dialog throws, so an exception ends the walk just as a cancel does.
  bool goOn = false;
  RunGuarded(walk.window.ClassName(), "EditEntityCB", [&] { goOn = walk.records.EditEntityRecord(*entity); });
  return goOn ? 1 : 0;
}

int32_t DeleteEntityCB(ICADEntity* entity, void* user) {
  auto& walk = *static_cast<TWalk*>(user);
  return RunGuarded(walk.window.ClassName(), "DeleteEntityCB", [&] {
           walk.records.DeleteEntityRecord(*entity);
           // Removing the groups one by one is wasted when the whole list is cleared afterwards.
           if (!walk.all) walk.window.UpdateEntityDisplay(entity, 2);
         })
             ? 1
             : 0;
}

} // namespace

void EditSelectedEntities(TBaseImageForm& window, ISelectionRecords& records) {
  RunGuarded(window.ClassName(), "DoCmd_EditSelected", [&] {
    records.SelectTool("_select");
    if (Planora::ICADDrawing* drawing = window.CADDrawing(); drawing != nullptr) {
      TWalk walk{window, records};
      drawing->EnumSelectedEntities(&EditEntityCB, &walk);
    }
    // Runs without a drawing too, since the tool may have changed.
    window.InvalidateCmdStates(false);
  });
}

void DeleteSelectedEntities(TBaseImageForm& window, ISelectionRecords& records, bool reselect, bool statesNow) {
  RunGuarded(window.ClassName(), "DoCmd_DeleteSelected", [&] {
    if (reselect) records.SelectTool("_select");
    Planora::ICADDrawing* drawing = window.CADDrawing();
    if (drawing == nullptr) return;
    uint32_t total = 0, selected = 0;
    drawing->GetEntityCount(&total);
    drawing->GetSelectedCount(&selected);
    // With 5 of 5 entities selected the list is cleared once; with 3 of 5 the callback removes
    // three groups. An empty drawing compares 0 with 0 and counts as whole.
    TWalk walk{window, records, total == selected};
    drawing->EnumSelectedEntities(&DeleteEntityCB, &walk);
    if (walk.all && window.DisplayList() != nullptr) window.DisplayList()->Clear();
    // Must follow the walk, whose callbacks need the entities to find the records and vectors
    // behind them.
    drawing->DeleteSelectedEntities();
    window.InvalidateCmdStates(statesNow);
    // Must follow the entities' removal, or the new list would record them again.
    if (walk.all) window.RebuildDisplayList(0);
    window.PaintBox()->Invalidate();
    records.HandleSelectionChange();
  });
}

void ChangeSelection(TBaseImageForm& window, ISelectionRecords& records, TSelectionChange change, bool reselect) {
  // Indexed by the enum's value: the names must keep the order of TSelectionChange, and a new
  // value needs its name here.
  constexpr const char* kMethods[] = {"DoCmd_SelectAll", "DoCmd_UnselectAll", "DoCmd_InvertSelection"};
  RunGuarded(window.ClassName(), kMethods[static_cast<int>(change)], [&] {
    if (reselect) records.SelectTool("_select");
    Planora::ICADDrawing* drawing = window.CADDrawing();
    // Without a drawing only the tool selection has taken effect; nothing is redrawn or handed on.
    if (drawing == nullptr) return;
    switch (change) {
    case TSelectionChange::kSelectAll:
      drawing->SelectAll([](ICADEntity*, void*) -> int32_t { return 1; }, nullptr);
      break;
    case TSelectionChange::kUnselectAll: drawing->UnselectAll(nullptr, nullptr); break;
    case TSelectionChange::kInvert: drawing->InvertSelection(nullptr, nullptr); break;
    }
    if (window.DisplayList() != nullptr) window.RebuildDisplayList(0);
    window.PaintBox()->Invalidate();
    window.InvalidateCmdStates(false);
    records.HandleSelectionChange();
  });
}

} // namespace Vantor
