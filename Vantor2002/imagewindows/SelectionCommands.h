// The selection commands both image windows share: the edit walk over the selected entities, each
// with the dialog of the project record behind it, and the deletion of the selection together with
// the records and vectors behind it. The project records are the data: a command changes the record
// first and then the entity and its recorded group in the display list.
//
// What a window supplies (ISelectionRecords, usually the window itself):
// - EditEntityRecord: the dialog of the record behind one selected entity; on OK it writes the record
//   back, moves the entity with it and shows it (ShowEditedEntity, or a rebuild where the window needs
//   one); answers false when the user cancelled, which ends the walk. An entity that stands for no
//   record of the window's is left alone (true).
// - DeleteEntityRecord: deletes the record behind one selected entity, or its vector (DeleteEntityVector);
//   an identifier the project does not know changes nothing there.
// - HandleSelectionChange: the linker's blocks follow the new selection.
// - SelectTool: the tool owner selects a tool by name ("_select" before both commands).
// The window itself (TBaseImageForm) gives the drawing, the display list and the paint box.
//
// A callback that meets an exception shows it under "<window class>::EditEntityCB()" or
// "::DeleteEntityCB()" and ends the walk; the command shows one under its own name.
#pragma once

#include <cstdint>

#include "Fundal/TRefPtr.h"

namespace Planora {
class ICADEntity;
}
namespace VantorLib {
class IVantorVector;
class IVantorVectors;
} // namespace VantorLib

namespace Vantor {

class TBaseImageForm;

class ISelectionRecords {
public:
  virtual bool EditEntityRecord(Planora::ICADEntity& entity) = 0;
  virtual void DeleteEntityRecord(Planora::ICADEntity& entity) = 0;
  virtual void HandleSelectionChange() = 0;
  virtual void SelectTool(const char* name) = 0;

protected:
  ~ISelectionRecords() = default;
};

// What an entity stands for: its interface kind, application id and application data 0 (the
// record's identifier, or the run-time identifier of its vector).
struct TEntityTag {
  uint16_t kind = 0;
  uint32_t appId = 0;
  uintptr_t data = 0;
};
TEntityTag TagOf(Planora::ICADEntity& entity);
// The entity's application data 0 alone (0 when it has none).
uintptr_t EntityData0(Planora::ICADEntity& entity);

// The vector behind the entity, held for the caller; empty without vectors or when it is gone.
Fundal::TRefPtr<VantorLib::IVantorVector> EntityVector(Planora::ICADEntity& entity,
                                                       VantorLib::IVantorVectors* vectors);
// Deletes the vector behind the entity; nothing without vectors or when it is gone.
void DeleteEntityVector(Planora::ICADEntity& entity, VantorLib::IVantorVectors* vectors);

// After a record was edited: the entity's group recorded again (when the window has a display list),
// the paint box invalidated and the selection handed on.
void ShowEditedEntity(TBaseImageForm& window, ISelectionRecords& records, Planora::ICADEntity& entity);

// Command 701: "_select", then the selected entities in drawing order through EditEntityRecord until
// one answers false; the command states are marked dirty.
void EditSelectedEntities(TBaseImageForm& window, ISelectionRecords& records);

// Command 206/207: with `reselect` "_select" first; every selected entity's record or vector deleted.
// When the whole drawing is selected the display list is cleared and recorded again once; otherwise
// each entity's group is removed. The entities leave the drawing, the command states are invalidated
// (`statesNow` as InvalidateCmdStates takes it), the paint box invalidated, the selection handed on.
void DeleteSelectedEntities(TBaseImageForm& window, ISelectionRecords& records, bool reselect, bool statesNow);

// Commands 208-210: with `reselect` "_select" first; the drawing's whole selection set, cleared or
// inverted. The grips and selection colours are recorded in the display list, so it is recorded again;
// then the paint box is invalidated, the command states marked dirty and the selection handed on.
enum class TSelectionChange { kSelectAll, kUnselectAll, kInvert };
void ChangeSelection(TBaseImageForm& window, ISelectionRecords& records, TSelectionChange change, bool reselect);

} // namespace Vantor
