// A rectified-image window with its real tool owner, for the tests of the owner and its snap tools:
// a 400 x 300 raster whose world is 0.02 m a pixel turned a quarter (x east = 3000 - 0.02 y, y north
// = 7000 + 0.02 x), shown in an offscreen MDI area. Tool events are built here from drawing points
// the way the window builds them from the mouse, so that tests place points exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ToolRecords.h"
#include "VantorProjectFixtures.h"
#include "imagewindows/IRctfdImgFormToolsImp.h"
#include "imagewindows/TRectifiedImageForm.h"

class QMdiArea;

namespace Gestra {
class ITool;
class IToolManager;
class IToolManagerOwner;
} // namespace Gestra
namespace Pictal {
class IGfxRotoTrans;
}
namespace Planora {
struct CADEntityRuntimeID_Dummy;
}

namespace VantorTesting {

// The window with its command execution recorded; 209 unselects as the command does.
class TToolTestForm : public Vantor::TRectifiedImageForm {
public:
  using TRectifiedImageForm::TRectifiedImageForm;
  std::vector<uint16_t> commands;
  bool ExecuteCmd(uint16_t cmdId) override;
};

Fundal::T_POINT2D WorldOfPixel(const Fundal::T_POINT2D& p);

// The registry's tool of that name in `owner`'s manager (the registry keeps it alive); null for none.
Gestra::ITool* OwnedTool(Gestra::IToolManagerOwner& owner, const char* name);
// The name of the tool `owner`'s manager answers through `which` (GetActiveTool, GetSuspendedTool); ""
// for none.
std::string OwnedToolName(Gestra::IToolManagerOwner& owner, int32_t (Gestra::IToolManager::*which)(Gestra::ITool**));

// `owner`'s tool manager, held for the caller.
Fundal::TRefPtr<Gestra::IToolManager> HeldManager(Gestra::IToolManagerOwner& owner);
// Expects `owner`'s registry to hold exactly the tools `names`, in that order.
void ExpectToolsInOrder(Gestra::IToolManagerOwner& owner, std::span<const char* const> names);

struct TRctfdToolRig {
  VantorLib::Testing::TRectifiedRig project;
  std::unique_ptr<QMdiArea> area;
  TToolTestForm* form = nullptr;
  Vantor::IRctfdImgFormToolsImp* owner = nullptr;
  bool shift = false;

  explicit TRctfdToolRig(bool georeferenced = true);
  // With `georeference` (null: none) as the image's georeference, in place of WorldOfPixel's.
  explicit TRctfdToolRig(Pictal::IGfxRotoTrans* georeference);
  ~TRctfdToolRig();

  // The registry's tool of that name (the registry keeps it alive); null for none.
  Gestra::ITool* Tool(const char* name) const;
  // The active tool's name, "" for none.
  std::string ActiveName() const;
  std::string SuspendedName() const;
  int32_t Phase(const char* name) const;
  // A line entity from a to b (drawing points), selected when asked; answers its runtime id. Records
  // the list again.
  Planora::CADEntityRuntimeID_Dummy* AddLine(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, bool select = false);
  // Records the drawing into the display list and replays it, as a paint does.
  void Redraw();
  // The runtime ids of the drawing's entities, in the drawing's order.
  std::vector<Planora::CADEntityRuntimeID_Dummy*> EntityIds() const;
  // Grip `grip` of the entity `id` dragged by `travel` (drawing units) and dropped, as the grip mover
  // reports it to the window.
  void DragGrip(Planora::CADEntityRuntimeID_Dummy* id, uint32_t grip, const Fundal::T_POINT2D& travel);
  // The point of an event at drawing point `p` with world z `z`.
  Gestra::ToolEventCoords CoordsAt(const Fundal::T_POINT2D& p, double z = 0) const;
  int32_t Move(const Fundal::T_POINT2D& p, bool ctrl = false, double z = 0);
  int32_t Press(const Fundal::T_POINT2D& p, bool ctrl = false, double z = 0);
  int32_t Release(const Fundal::T_POINT2D& p, bool ctrl = false, double z = 0);
  std::string Label(const char* name) const;
};

} // namespace VantorTesting
