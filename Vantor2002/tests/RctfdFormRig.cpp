/*
 * Builds a rectified-image window over a small project and records what the window does. The rig's
 * constructor fills the project, installs the step tracer and the tool owner factory, and then
 * creates the window, so steps announced while it is being constructed reach the log.
 * TRecordingTools notes the window's tool requests and passes them on when it has real tools;
 * TTestRectifiedForm notes display updates and then lets the base class do them. The tracer finds
 * the log through one pointer shared by the file, so only one rig can log at a time.
 */
#include "RctfdFormRig.h"

#include <cstring>

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Gestra/IToolManager.h"
#include "Handrex/testing/TFakeToolOwner.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "shell/StepTrace.h"

namespace Vantor::Testing {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

// Points at the log of the living rig and is null otherwise; LogStep then drops the step, so a
// tool owner made without a rig works too.
std::vector<std::string>* gLog = nullptr;
void LogStep(const char* step, void*) {
  if (gLog != nullptr) gLog->push_back(step);
}

} // namespace

// The visitor travels through the enumeration's untyped user pointer. The const_cast only makes it
// fit that parameter; the callback casts it back to const before calling it.
void ForEachEntity(Planora::ICADDrawing* drawing, const std::function<void(Planora::ICADEntity&)>& visit) {
  drawing->EnumEntities(
      0,
      [](Planora::ICADEntity* entity, uint32_t, void* user) -> int32_t {
        (*static_cast<const std::function<void(Planora::ICADEntity&)>*>(user))(*entity);
        return 1;
      },
      const_cast<std::function<void(Planora::ICADEntity&)>*>(&visit));
}

std::vector<TEntityTag> EntityTagsOf(Planora::ICADDrawing* drawing) {
  std::vector<TEntityTag> tags;
  ForEachEntity(drawing, [&](Planora::ICADEntity& entity) { tags.push_back(TagOf(entity)); });
  return tags;
}

void SelectWhere(Planora::ICADDrawing* drawing, const std::function<bool(const TEntityTag&)>& pick) {
  ForEachEntity(drawing, [&](Planora::ICADEntity& entity) {
    if (pick(TagOf(entity))) entity.Select(0);
  });
}

// The entity's state is read before the base class runs, so the record shows what it was when the
// request came, its selection included.
void TTestRectifiedForm::UpdateEntityDisplay(Planora::ICADEntity* entity, int32_t mode) {
  TDisplayUpdate update{};
  entity->GetIntfID(&update.kind);
  entity->GetAppID(&update.appId);
  entity->GetAppData(0, &update.data);
  update.mode = mode;
  update.selected = entity->CheckSelected() == kOk;
  displayUpdates.push_back(update);
  TRectifiedImageForm::UpdateEntityDisplay(entity, mode);
}

// Pixel (100, 50) gives (1001, 5000.5).
T_POINT2D CentimetreWorldOf(const T_POINT2D& p) { return {1000 + 0.01 * p.x, 5000 + 0.01 * p.y}; }

Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeTransform(std::initializer_list<T_POINT2D> points) {
  return MakeImageToWorld(points, CentimetreWorldOf);
}

std::unique_ptr<QMdiArea> ShowInMdiArea(QWidget* form, QMdiSubWindow** sub) {
  auto area = std::make_unique<QMdiArea>();
  area->resize(900, 700);
  QMdiSubWindow* frame = area->addSubWindow(form);
  frame->resize(620, 520);
  area->show();
  frame->show();
  // Delivers the pending show and resize events, so the caller gets a window that has already
  // handled them.
  QApplication::processEvents();
  if (sub != nullptr) *sub = frame;
  return area;
}

TRecordingTools::TRecordingTools(bool withRealTools) {
  if (withRealTools)
    real = std::make_unique<HandrexTesting::TFakeToolOwner>(HandrexTesting::TWindowKind::kRectifiedImage, nullptr,
                                                            nullptr);
}

TRecordingTools::~TRecordingTools() { LogStep("tool owner freed", nullptr); }

int32_t TRecordingTools::InitTools() {
  LogStep("InitTools", nullptr);
  return real != nullptr ? real->InitTools() : 0;
}

int32_t TRecordingTools::DoneTools() {
  LogStep("DoneTools", nullptr);
  // Runs before the real tools are done, so the callback still finds them as the window left them.
  if (onDoneTools) onDoneTools();
  return real != nullptr ? real->DoneTools() : 0;
}

int32_t TRecordingTools::SelectToolByName(const char* name) {
  // A std::string cannot be made from a null pointer, so a null name is kept as "(none)".
  selected.push_back(name != nullptr ? name : "(none)");
  return real != nullptr ? real->SelectToolByName(name) : 0;
}

int32_t TRecordingTools::RouteEvent(Gestra::ToolEventHdr* event) {
  if (event->type == Gestra::kToolEventKeyDown) lastKey = reinterpret_cast<Gestra::ToolEventKeyDown*>(event)->key;
  if (event->type == Gestra::kToolEventMouseClick) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(event);
    // Copies `size` bytes from the header on, which keeps the click's own fields and stays valid
    // after the event is gone.
    clicks.emplace_back(bytes, bytes + event->size);
  }
  if (real != nullptr) return real->RouteEvent(event);
  return 1; // not used: the window handles the key
}

int32_t TRecordingTools::GetToolManager(Gestra::IToolManager** out) {
  *out = real != nullptr ? real->manager.get() : nullptr;
  // The caller gets a reference of its own and must release it. Without real tools it gets null,
  // and the answer is still 0.
  if (*out != nullptr) (*out)->AddRef();
  return 0;
}

TRctfdFormRig::TRctfdFormRig(bool georeferenced, bool realTools) {
  auto* rectified = project.rectified;
  if (georeferenced) {
    auto transform = MakeTransform({{0, 0}, {100, 0}, {0, 100}, {100, 100}});
    EXPECT_EQ(rectified->SetRotoTrans(transform.get()), kOk);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF; // the image numbers its records
    // The photo points are (50, 60) and (150, 70), with heights 1.5 and 2.5.
    point.photoPt = {50.0 + 100 * i, 60.0 + 10 * i};
    point.objPt = {0, 0, 1.5 + i};
    EXPECT_EQ(rectified->AddGCPoint(&point, nullptr), kOk);
  }
  VantorLib::VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  measure.id = 0xFFFFFFFF;
  measure.p1 = {10, 10};
  measure.p2 = {110, 10};
  EXPECT_EQ(rectified->AddKnownMeasure(&measure, nullptr), kOk);
  // The known measure runs 100 pixels across; the computed one reuses the record with its end
  // moved, 200 pixels along y.
  measure.p2 = {10, 210};
  EXPECT_EQ(rectified->AddComputedMeasure(&measure, nullptr), kOk);
  VantorLib::IVantorVectors* vectors = nullptr;
  EXPECT_EQ(rectified->GetVectors(&vectors), kOk);
  for (const int32_t kind : {VantorLib::kVectorPoint, VantorLib::kVectorLine, VantorLib::kVectorPolyline}) {
    const VantorLib::VantorVectorKind k{kind, 0};
    VantorLib::IVantorVector* made = nullptr;
    EXPECT_EQ(vectors->NewVector(&k, &made, nullptr, nullptr), kOk);
    // The point gets one vertex, the line and the polyline three: (20, 40), (50, 41) and (80, 42).
    for (uint32_t i = 0; i < (kind == VantorLib::kVectorPoint ? 1u : 3u); ++i) {
      const T_POINT2D p{20.0 + 30 * i, 40.0 + i};
      const VantorLib::VantorVectorVertex v{sizeof v, p, {p.x, p.y, 0}};
      EXPECT_EQ(made->AddVtx(&v, nullptr), kOk);
    }
    made->Release();
  }
  vectors->Release();

  gLog = &log;
  SetStepTracer(LogStep, nullptr);
  // The window takes its tool owner while it is being constructed, so the factory is removed right
  // after. It captures this rig and must not serve a later window. `tools` is only a borrowed
  // pointer.
  SetRctfdToolOwnerFactory([this, realTools](TRectifiedImageForm&) { return tools = new TRecordingTools(realTools); });
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  EXPECT_EQ(raster->CreateNew(400, 300, 24, nullptr), kOk);
  raster->SetHorzDPI(300);
  raster->SetVertDPI(300);
  form = new TTestRectifiedForm(raster, ComputedId(), project.source.get(), project.project.get());
  SetRctfdToolOwnerFactory(nullptr);
  area = ShowInMdiArea(form, &sub);
}
TRctfdFormRig::~TRctfdFormRig() {
  // The window goes first, while the tracer and the log are still connected, so its closing steps
  // are logged. It also ends before the project it was built on.
  area.reset();
  SetStepTracer(nullptr, nullptr);
  gLog = nullptr;
}

uint32_t TRctfdFormRig::ComputedId() const {
  uint32_t id = 0;
  project.computed->GetID(&id);
  return id;
}

std::string TRctfdFormRig::Text(const char* label) const { return form->Label(label)->text().toStdString(); }

} // namespace Vantor::Testing
