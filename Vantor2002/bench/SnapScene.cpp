#include "SnapScene.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "Contara/IPtrList.h"
#include "Fundal/ResultCodes.h"
#include "Penvale/ICADToolPointImp.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"

namespace VantorBench {

using Fundal::kOk;
using Fundal::T_POINT2D;

TSnapScene::~TSnapScene() {
  list = {};
  Fundal::StdClassFree(drawing);
}

std::unique_ptr<TSnapScene> MakeSnapScene(uint32_t count, bool dense, unsigned seed) {
  auto scene = std::make_unique<TSnapScene>();
  scene->side = dense ? 2000 : std::sqrt(static_cast<double>(count)) * 100;
  scene->drawing = new Planora::ICADDrawingImp();
  scene->list = Fundal::TRefPtr<Vantor::IVantorDisplayList>::Adopt(new Vantor::IVantorDisplayList(nullptr, nullptr));
  scene->modes.size = sizeof scene->modes;
  scene->modes.Aperture2 = 32 * 32;
  scene->modes.Entries = scene->modes.EntryStore;
  for (const uint32_t mode : {Planora::CADSNAP_ENDPOINT, Planora::CADSNAP_MIDPOINT, Planora::CADSNAP_INTERSECTION})
    scene->modes.EntryStore[scene->modes.Count++] = {mode, 0, 0};
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> place(0, scene->side), step(-7, 7);
  scene->boxes.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const T_POINT2D a{place(random), place(random)};
    const T_POINT2D b{a.x + step(random), a.y + step(random)};
    Planora::ICADEntity* entity = nullptr;
    if (scene->drawing->NewEntity(Planora::kCADKindLine, 5003, &entity, 0) != kOk) break;
    entity->SetPoint(0, &a);
    entity->SetPoint(1, &b);
    Vistara::TVistaraOpInfo info{};
    info.size = sizeof info;
    info.refs = Vistara::GroupRefsOf(entity);
    Vantor::IVantorDisplayList& list = *scene->list.get();
    list.IDisplayListImp::BeginGroup(&info, 0);
    list.PenUp();
    list.MoveTo(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y));
    list.PenDown();
    list.MoveTo(static_cast<int32_t>(b.x), static_cast<int32_t>(b.y));
    list.IDisplayListImp::EndGroup(&info);
    entity->Release(); // the group holds it
    scene->boxes.push_back({static_cast<int32_t>(std::min(a.x, b.x)), static_cast<int32_t>(std::min(a.y, b.y)),
                            static_cast<int32_t>(std::max(a.x, b.x)), static_cast<int32_t>(std::max(a.y, b.y))});
  }
  return scene;
}

TBenchSnapTool::TBenchSnapTool(TSnapScene& scene)
    : IVantorSnapToolImp(scene.drawing, nullptr, &scene.modes), scene_(scene) {}

int32_t TBenchSnapTool::BuildKnownElems(Gestra::ITool*, Gestra::ToolEventHdr* event, Contara::IPtrList* candidates,
                                        Planora::CADSnapKnownElems* out) {
  out->CursorPt = reinterpret_cast<Gestra::ToolEventMouseMove*>(event)->pt.logic;
  out->Count = 0;
  out->Elems[out->Count++].Key = Planora::CADSNAP_KEY_CURSOR;
  if (candidates != nullptr) {
    out->Elems[out->Count].Key = Planora::CADSNAP_KEY_PARTNERS;
    out->Elems[out->Count++].Value.Partners = candidates;
  }
  return kOk;
}

bool TBenchSnapTool::MoveTo(const T_POINT2D& at) {
  // Any tool will do: the search only asks it to exist.
  static Penvale::ICADToolPointImp tool;
  Gestra::ToolEventMouseMove move{};
  move.hdr = {sizeof move, Gestra::kToolEventMouseMove};
  move.pt.logic = at;
  int32_t answer = 0;
  FindSnapAt(&tool, &move.hdr, at, &answer);
  return HasSnapResult() == kOk;
}

uint32_t TBenchSnapTool::CandidateCount(const T_POINT2D& at) {
  Contara::IPtrList* candidates = CandidatesAt(at);
  if (candidates == nullptr) return 0;
  uint32_t count = 0;
  candidates->GetCount(&count);
  Fundal::StdClassFree(candidates);
  return count;
}

} // namespace VantorBench
