/*
 * Drives a rectified-image window in tests without a mouse. The rig's constructor builds the
 * project, raster and form, takes the form's tool owner and shows the form. From then on tests
 * call Move, Press and Release, which turn a drawing point into a tool event and pass it to the
 * owner's RouteEvent, so Qt's mouse handling is bypassed. The effects are read back through the
 * owner's manager and registry, the drawing's entities and the form's labels. The shift flag is
 * shared state: tests set it on the rig before sending an event.
 */
#include "RctfdToolFixtures.h"

#include "DrawTargetFixtures.h"
#include "RctfdFormRig.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Gestra/IToolRegistry.h"
#include "Penvale/CADToolRecords.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawTarget.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "imagewindows/RctfdToolCompletion.h"
#include "shell/TScrollPaintBox.h"

namespace VantorTesting {

using Fundal::kOk;
using Fundal::T_POINT2D;

// Commands are recorded instead of executed: the base class is not called, and true is answered
// for any id. Unselecting is still carried out, so the drawing's selection changes as tests
// expect.
bool TToolTestForm::ExecuteCmd(uint16_t cmdId) {
  commands.push_back(cmdId);
  if (cmdId == Vantor::kCmdUnselectAll) DoCmd_UnselectAll(true);
  return true;
}

// The axes swap: pixel (300, 0) gives (3000, 7006) and pixel (0, 200) gives (2996, 7000).
T_POINT2D WorldOfPixel(const T_POINT2D& p) { return {3000 - 0.02 * p.y, 7000 + 0.02 * p.x}; }

// The temporary that owns the transform lives until the delegated constructor has returned, so the
// raw pointer stays valid throughout it.
TRctfdToolRig::TRctfdToolRig(bool georeferenced)
    : TRctfdToolRig(georeferenced ? Vantor::Testing::MakeImageToWorld({{0, 0}, {300, 0}, {0, 200}}, WorldOfPixel).get()
                                  : nullptr) {}

// The georeference is set on the project before the form is created from that project.
TRctfdToolRig::TRctfdToolRig(Pictal::IGfxRotoTrans* georeference) {
  if (georeference != nullptr) {
    EXPECT_EQ(project.rectified->SetRotoTrans(georeference), kOk);
  }
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  EXPECT_EQ(raster->CreateNew(400, 300, 24, nullptr), kOk);
  uint32_t id = 0;
  project.computed->GetID(&id);
  form = new TToolTestForm(raster, id, project.source.get(), project.project.get());
  owner = dynamic_cast<Vantor::IRctfdImgFormToolsImp*>(form->ToolOwner());
  EXPECT_NE(owner, nullptr) << "the program's owner is the default";
  // The probe captures this and reads shift at each call, so a change takes effect at once; the
  // rig must stay at its address while the window lives.
  owner->SetShiftProbe([this] { return shift; });
  area = Vantor::Testing::ShowInMdiArea(form);
}

// Defined here because the header only forward-declares QMdiArea, and deleting it needs the
// complete type. The area goes first, while the project is still alive.
TRctfdToolRig::~TRctfdToolRig() { area.reset(); }

// Adopt takes over the reference GetToolManager handed out, without adding another.
Fundal::TRefPtr<Gestra::IToolManager> HeldManager(Gestra::IToolManagerOwner& owner) {
  Gestra::IToolManager* out = nullptr;
  EXPECT_EQ(owner.GetToolManager(&out), kOk);
  return Fundal::TRefPtr<Gestra::IToolManager>::Adopt(out);
}

// A failed ASSERT leaves this function but not the calling test. Comparing the counts first keeps
// names[i] in range.
void ExpectToolsInOrder(Gestra::IToolManagerOwner& owner, std::span<const char* const> names) {
  const auto manager = HeldManager(owner);
  Gestra::IToolRegistry* registry = nullptr;
  ASSERT_EQ(manager->GetToolRegistry(&registry), kOk);
  auto heldRegistry = Fundal::TRefPtr<Gestra::IToolRegistry>::Adopt(registry);
  uint32_t count = 0;
  registry->GetToolCount(&count);
  ASSERT_EQ(count, names.size());
  for (uint32_t i = 0; i < count; ++i) {
    Gestra::ITool* tool = nullptr;
    ASSERT_EQ(registry->GetToolAt(i, &tool), kOk);
    EXPECT_EQ(tool->CheckName(names[i]), kOk) << i;
    tool->Release();
  }
}

// Answers a borrowed pointer, which the caller must not release. Failed lookups give null without
// a test failure, so a test can check that a tool is absent.
Gestra::ITool* OwnedTool(Gestra::IToolManagerOwner& owner, const char* name) {
  Gestra::IToolManager* manager = nullptr;
  if (owner.GetToolManager(&manager) != kOk) return nullptr;
  auto heldManager = Fundal::TRefPtr<Gestra::IToolManager>::Adopt(manager);
  Gestra::IToolRegistry* registry = nullptr;
  if (manager->GetToolRegistry(&registry) != kOk || registry == nullptr) return nullptr;
  auto heldRegistry = Fundal::TRefPtr<Gestra::IToolRegistry>::Adopt(registry);
  Gestra::ITool* tool = nullptr;
  if (registry->FindTool(name, &tool) != kOk) return nullptr;
  tool->Release(); // the registry keeps it
  return tool;
}

// Taking the getter as a member pointer lets the active and suspended tools share one path.
std::string OwnedToolName(Gestra::IToolManagerOwner& owner, int32_t (Gestra::IToolManager::*which)(Gestra::ITool**)) {
  Gestra::IToolManager* manager = nullptr;
  owner.GetToolManager(&manager);
  auto held = Fundal::TRefPtr<Gestra::IToolManager>::Adopt(manager);
  Gestra::ITool* tool = nullptr;
  (manager->*which)(&tool);
  if (tool == nullptr) return "";
  auto heldTool = Fundal::TRefPtr<Gestra::ITool>::Adopt(tool);
  const char* name = nullptr;
  tool->GetName(&name);
  // The text is copied into the string before heldTool gives up its reference.
  return name != nullptr ? name : "";
}

Gestra::ITool* TRctfdToolRig::Tool(const char* name) const { return OwnedTool(*owner, name); }

std::string TRctfdToolRig::ActiveName() const { return OwnedToolName(*owner, &Gestra::IToolManager::GetActiveTool); }
std::string TRctfdToolRig::SuspendedName() const {
  return OwnedToolName(*owner, &Gestra::IToolManager::GetSuspendedTool);
}

// The named tool must be registered, as its pointer is used directly. The phase stays -1 if
// GetPhase writes nothing.
int32_t TRctfdToolRig::Phase(const char* name) const {
  int32_t phase = -1;
  Tool(name)->GetPhase(&phase);
  return phase;
}

// Selection comes before Redraw so that the rebuilt list is made with it in place.
Planora::CADEntityRuntimeID_Dummy* TRctfdToolRig::AddLine(const T_POINT2D& a, const T_POINT2D& b, bool select) {
  Planora::ICADDrawing* drawing = form->Drawing();
  Planora::ICADEntity* entity = nullptr;
  EXPECT_EQ(drawing->NewEntity(Planora::kCADKindLine, 5003, &entity, 0), kOk);
  entity->SetPoint(0, &a);
  entity->SetPoint(1, &b);
  if (select) entity->Select(0);
  Planora::CADEntityRuntimeID_Dummy* id = nullptr;
  entity->GetID(&id);
  entity->Release();
  Redraw();
  return id;
}

void TRctfdToolRig::Redraw() {
  form->RebuildDisplayList(0);
  form->PaintBox()->UpdateNow();
}

std::vector<Planora::CADEntityRuntimeID_Dummy*> TRctfdToolRig::EntityIds() const {
  std::vector<Planora::CADEntityRuntimeID_Dummy*> out;
  uint32_t n = 0;
  form->Drawing()->GetEntityCount(&n);
  for (uint32_t i = 0; i < n; ++i) {
    Planora::ICADEntity* entity = nullptr;
    EXPECT_EQ(form->Drawing()->GetEntityAt(i, &entity), kOk);
    const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    Planora::CADEntityRuntimeID_Dummy* id = nullptr;
    entity->GetID(&id);
    out.push_back(id);
  }
  return out;
}

// Sends no mouse events: it hands the window the finished-drag record directly. A grip at (100,
// 50) with travel (10, -5) is reported at (110, 45), an absolute position. The two handle
// references carry the entity's id and the grip's index.
void TRctfdToolRig::DragGrip(Planora::CADEntityRuntimeID_Dummy* id, uint32_t grip, const T_POINT2D& travel) {
  Planora::ICADEntity* entity = nullptr;
  ASSERT_EQ(form->Drawing()->GetEntityByID(id, &entity), kOk);
  const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
  Planora::CADEntityHandleInfo info{};
  info.size = sizeof info;
  ASSERT_EQ(entity->GetHandleInfo(grip, &info), kOk);
  Penvale::ToolNotifyHandleDrag record{};
  record.hdr.size = sizeof record;
  record.hdr.code = Gestra::kToolNotifyActionDone;
  record.point = CoordsAt({info.position.x + travel.x, info.position.y + travel.y});
  record.handleRef1 = reinterpret_cast<uintptr_t>(id);
  record.handleRef2 = grip;
  ASSERT_EQ(Vantor::RctfdToolActionDone(*form, Tool("_handlemover"), &record.hdr), kOk);
}

// The device point is truncated toward zero, so 12.7 becomes 12, while the logic point keeps its
// fractions. Without a transform the world point equals the drawing point.
Gestra::ToolEventCoords TRctfdToolRig::CoordsAt(const T_POINT2D& p, double z) const {
  Gestra::ToolEventCoords coords{};
  T_POINT2D device{};
  form->CADDrawTarget()->CvtDrawing2Device(&p, &device);
  coords.device = {static_cast<int32_t>(device.x), static_cast<int32_t>(device.y)};
  coords.logic = p;
  T_POINT2D world = p;
  if (form->Transform() != nullptr) form->Transform()->ApplyRotoTrans(&p, &world);
  coords.real = {world.x, world.y, z};
  return coords;
}

int32_t TRctfdToolRig::Move(const T_POINT2D& p, bool ctrl, double z) {
  Gestra::ToolEventMouseMove event{};
  event.hdr = {sizeof event, Gestra::kToolEventMouseMove};
  event.pt = CoordsAt(p, z);
  event.ctrl = ctrl ? 1 : 0;
  return owner->RouteEvent(&event.hdr);
}

namespace {
// Shift comes from the rig, so the event agrees with what the owner's probe answers.
int32_t Click(TRctfdToolRig& rig, uint32_t type, const T_POINT2D& p, bool ctrl, double z) {
  Gestra::ToolEventMouseClick event{};
  event.hdr = {sizeof event, type};
  event.pt = rig.CoordsAt(p, z);
  event.button = Gestra::kToolButtonLeft;
  event.ctrl = ctrl ? 1 : 0;
  event.shift = rig.shift ? 1 : 0;
  return rig.owner->RouteEvent(&event.hdr);
}
} // namespace

int32_t TRctfdToolRig::Press(const T_POINT2D& p, bool ctrl, double z) {
  return Click(*this, Gestra::kToolEventMouseDown, p, ctrl, z);
}
int32_t TRctfdToolRig::Release(const T_POINT2D& p, bool ctrl, double z) {
  return Click(*this, Gestra::kToolEventMouseUp, p, ctrl, z);
}

std::string TRctfdToolRig::Label(const char* name) const { return form->Label(name)->text().toStdString(); }

} // namespace VantorTesting
