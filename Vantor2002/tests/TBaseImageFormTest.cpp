#include "imagewindows/TBaseImageForm.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ToolRecords.h"
#include "Pictal/IGfxZoomer.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "imagewindows/IVantorDisplayList.h"
#include "shell/TScrollPaintBox.h"
#include "TQuietToolOwner.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

// Keeps every event the window sends, as bytes.
class TEventRecorder : public TQuietToolOwner {
public:
  std::vector<std::vector<uint8_t>> events;
  int32_t answer = 1;

  int32_t RouteEvent(Gestra::ToolEventHdr* event) override {
    const auto* bytes = reinterpret_cast<const uint8_t*>(event);
    events.emplace_back(bytes, bytes + event->size);
    return answer;
  }
  template <class Record>
  Record At(std::size_t i) const {
    Record record{};
    EXPECT_EQ(events.at(i).size(), sizeof record);
    std::memcpy(&record, events.at(i).data(), std::min(sizeof record, events.at(i).size()));
    return record;
  }
  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> types;
    for (const auto& e : events) types.push_back(reinterpret_cast<const Gestra::ToolEventHdr*>(e.data())->type);
    return types;
  }
  std::vector<uint32_t> DisplayCodes() const {
    std::vector<uint32_t> codes;
    for (const auto& e : events)
      if (reinterpret_cast<const Gestra::ToolEventHdr*>(e.data())->type == Gestra::kToolEventDocDisplay)
        codes.push_back(reinterpret_cast<const Gestra::ToolEventDocDisplay*>(e.data())->code);
    return codes;
  }
};

// A base window whose middle-button answer and rebuilds the tests set and count.
class TTestForm : public TBaseImageForm {
public:
  using TBaseImageForm::TBaseImageForm;
  bool longPressAnswer = true;
  int rebuilds = 0;
  bool OnLongPress(uint32_t, Qt::KeyboardModifiers, int32_t, int32_t) override { return longPressAnswer; }
  void RebuildDisplayList(int32_t) override { ++rebuilds; }
};

// A 400 x 300 red image in a window of an offscreen MDI area.
struct TFormRig {
  QMdiArea area;
  TTestForm* form;
  QMdiSubWindow* sub;

  TFormRig() {
    auto* raster = new Pixora::ILTRasterImageImp(nullptr);
    EXPECT_EQ(raster->CreateNew(400, 300, 24, nullptr), kOk);
    raster->InitWithColor(0x0000FF);
    form = new TTestForm(raster);
    area.resize(900, 700);
    sub = area.addSubWindow(form);
    sub->resize(520, 420);
    area.show();
    sub->show();
    QApplication::processEvents();
  }
  QWidget* View() const { return form->PaintBox()->viewport(); }
  double Cw() const { return View()->width(); }
  double Ch() const { return View()->height(); }
};

TEST(BaseImageFormShow, FitsTheImageCentredWithAnEmptyHistory) {
  TFormRig rig;
  const double fit = std::min((rig.Cw() - 40) / 400, (rig.Ch() - 40) / 300);
  EXPECT_NEAR(rig.form->ZoomFactor(), fit, 1e-9);
  EXPECT_EQ(rig.form->NumLastViewSettings(), 0u);
  double zw = 0, zh = 0;
  rig.form->Zoomer()->GetZoomedExts(&zw, &zh);
  const int32_t rangeH = static_cast<int32_t>(zw) + 16424;
  EXPECT_EQ(rig.form->ScrollH(), (rangeH - static_cast<int32_t>(rig.Cw())) / 2);
  EXPECT_EQ(rig.form->PaintBox()->horizontalScrollBar()->maximum(), rangeH - static_cast<int32_t>(rig.Cw()));
  // The image's corner lands where the centring puts it: the middle of the client shows the middle of
  // the image.
  T_POINT2D middle{};
  rig.form->ClientToImage(static_cast<int32_t>(rig.Cw() / 2), static_cast<int32_t>(rig.Ch() / 2), &middle);
  EXPECT_NEAR(middle.x, 200, 1.5 / fit);
  EXPECT_NEAR(middle.y, 150, 1.5 / fit);
}

TEST(BaseImageFormZoom, StepsHistoryAndRefusals) {
  TFormRig rig;
  rig.form->ZoomAt(0, false, nullptr, 1.0);
  rig.form->DoCmd_ZoomInAt(nullptr);
  EXPECT_NEAR(rig.form->ZoomFactor(), 1.2, 1e-12);
  rig.form->DoCmd_ZoomInAt(nullptr);
  EXPECT_NEAR(rig.form->ZoomFactor(), 1.44, 1e-12);
  EXPECT_EQ(rig.form->NumLastViewSettings(), 2u);
  rig.form->ZoomPrevious();
  EXPECT_NEAR(rig.form->ZoomFactor(), 1.2, 1e-12);
  rig.form->ZoomPrevious();
  EXPECT_NEAR(rig.form->ZoomFactor(), 1.0, 1e-12);
  rig.form->DoCmd_ZoomOutAt(nullptr);
  EXPECT_NEAR(rig.form->ZoomFactor(), 0.8, 1e-12);
  const uint32_t before = rig.form->NumLastViewSettings();
  rig.form->ZoomAt(0, true, nullptr, 5000); // 2,000,000 pixels wide: beyond the zoomer's limit
  EXPECT_EQ(rig.form->NumLastViewSettings(), before);
  EXPECT_NEAR(rig.form->ZoomFactor(), 0.8, 1e-12);
  EXPECT_EQ(rig.form->rebuilds, 0) << "no display list, nothing to record again";
  auto list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, nullptr));
  rig.form->SetDisplayList(list.get());
  rig.form->DoCmd_ZoomInAt(nullptr);
  EXPECT_EQ(rig.form->rebuilds, 1);
  rig.form->SetDisplayList(nullptr);
}

TEST(BaseImageFormZoom, HistoryKeepsTheLast200Views) {
  TFormRig rig;
  for (int i = 1; i <= 201; ++i) rig.form->ChangeView(i, i, 1.0 + i / 1000.0);
  EXPECT_EQ(rig.form->NumLastViewSettings(), 200u);
  EXPECT_EQ(rig.form->ViewAt(0).h, 2);
  EXPECT_EQ(rig.form->ViewAt(199).h, 201);
  rig.form->ChangeView(-1, -1, 0);
  EXPECT_EQ(rig.form->ViewAt(199).h, rig.form->ScrollH());
  EXPECT_EQ(rig.form->ViewAt(199).zoom, rig.form->ZoomFactor());
}

TEST(BaseImageFormZoom, ZoomAtPutsTheCentreMidClient) {
  TFormRig rig;
  const T_POINT2D centre{200, 150};
  rig.form->ZoomAt(0, true, &centre, 2.0);
  T_POINT2D middle{};
  rig.form->ClientToImage(static_cast<int32_t>(rig.Cw() * 0.5), static_cast<int32_t>(rig.Ch() * 0.5), &middle);
  EXPECT_NEAR(middle.x, 200, 1.0);
  EXPECT_NEAR(middle.y, 150, 1.0);
  rig.form->ZoomToRect(100, 100, 140, 130);
  rig.form->ClientToImage(static_cast<int32_t>(rig.Cw() * 0.5), static_cast<int32_t>(rig.Ch() * 0.5), &middle);
  EXPECT_NEAR(middle.x, 120, 0.5);
  EXPECT_NEAR(middle.y, 115, 0.5);
}

// Tool events carry the zoomed device point (window + scroll - 8212) and the drawing point (y up,
// divided by the zoom).
TEST(BaseImageFormEvents, MouseRecordsEqualTheirClosedForms) {
  TFormRig rig;
  TEventRecorder recorder;
  rig.form->SetToolOwner(&recorder);
  rig.form->ZoomAt(0, false, nullptr, 2.0);
  rig.form->SetDefaultZ(3.5);
  const int32_t H = rig.form->ScrollH(), V = rig.form->ScrollV();
  QTest::mousePress(rig.View(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
  QTest::mouseMove(rig.View(), QPoint(31, 42));
  QTest::mouseRelease(rig.View(), Qt::LeftButton, Qt::NoModifier, QPoint(31, 42));
  QTest::mouseDClick(rig.View(), Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
  std::vector<uint32_t> mouseTypes;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < recorder.events.size(); ++i)
    if (recorder.Types()[i] != Gestra::kToolEventDocDisplay) mouseTypes.push_back(recorder.Types()[i]), at.push_back(i);
  ASSERT_GE(mouseTypes.size(), 4u);
  EXPECT_EQ(mouseTypes[0], Gestra::kToolEventMouseDown);
  const auto press = recorder.At<Gestra::ToolEventMouseClick>(at[0]);
  EXPECT_EQ(press.pt.device.x, 30 + H - 8212);
  EXPECT_EQ(press.pt.device.y, 40 + V - 8212);
  EXPECT_NEAR(press.pt.logic.x, press.pt.device.x / 2.0, 1e-9);
  EXPECT_NEAR(press.pt.logic.y, 300 - press.pt.device.y / 2.0, 1e-9);
  EXPECT_EQ(press.pt.real.z, 3.5);
  EXPECT_EQ(press.button, 1u);
  EXPECT_EQ(press.shift, 1u);
  EXPECT_EQ(press.dblClick, 0u);
  const auto move = recorder.At<Gestra::ToolEventMouseMove>(at[1]);
  EXPECT_EQ(move.hdr.type, Gestra::kToolEventMouseMove);
  EXPECT_EQ(move.pt.device.y, 42 + V - 8212);
  EXPECT_EQ(move.buttons, 1u);
  EXPECT_EQ(recorder.At<Gestra::ToolEventMouseClick>(at[2]).hdr.type, Gestra::kToolEventMouseUp);
  // A double click: press, release, then the double-click record.
  bool sawDouble = false;
  for (std::size_t i : at) {
    const auto* hdr = reinterpret_cast<const Gestra::ToolEventHdr*>(recorder.events[i].data());
    if (hdr->type != Gestra::kToolEventMouseClick) continue;
    const auto click = recorder.At<Gestra::ToolEventMouseClick>(i);
    EXPECT_EQ(click.button, 3u);
    EXPECT_EQ(click.dblClick, 1u);
    sawDouble = true;
  }
  EXPECT_TRUE(sawDouble);
}

TEST(BaseImageFormEvents, MiddlePressAsksOnLongPress) {
  for (const bool answer : {true, false}) {
    TFormRig rig;
    TEventRecorder recorder;
    rig.form->SetToolOwner(&recorder);
    rig.form->longPressAnswer = answer;
    QTest::mousePress(rig.View(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    std::size_t presses = 0;
    for (uint32_t type : recorder.Types()) presses += type == Gestra::kToolEventMouseDown ? 1 : 0;
    EXPECT_EQ(presses, answer ? 1u : 0u);
    QTest::mouseRelease(rig.View(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
  }
}

TEST(BaseImageFormEvents, PaintsAreBracketedAndProgrammaticScrollsSendNothing) {
  TFormRig rig;
  TEventRecorder recorder;
  rig.form->SetToolOwner(&recorder);
  rig.form->PaintBox()->UpdateNow();
  const std::vector<uint32_t> codes = recorder.DisplayCodes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), Gestra::kToolDocBeforePaint);
  EXPECT_EQ(codes.back(), Gestra::kToolDocAfterPaint);
  recorder.events.clear();
  rig.form->PaintBox()->horizontalScrollBar()->setValue(rig.form->ScrollH() + 5);
  for (uint32_t code : recorder.DisplayCodes()) EXPECT_GE(code, Gestra::kToolDocBeforePaint);
}

// The paint sequence composes the raster at the scroll position in the back buffer.
TEST(BaseImageFormPaint, RasterLandsAtTheScrolledCorner) {
  TFormRig rig;
  auto list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, nullptr));
  rig.form->SetDisplayList(list.get());
  rig.form->ZoomAt(0, false, nullptr, 1.0);
  rig.form->PaintBox()->UpdateNow();
  const QImage& buffer = list->BackBuffer();
  const int32_t left = 8212 - rig.form->ScrollH(), top = 8212 - rig.form->ScrollV();
  ASSERT_GT(left, 0);
  ASSERT_GT(top, 0);
  EXPECT_EQ(buffer.pixel(left, top), 0xFFFF0000u);
  EXPECT_EQ(buffer.pixel(left + 399, top + 299), 0xFFFF0000u);
  EXPECT_EQ(buffer.pixel(left - 1, top), 0xFFFFFFFFu);
  EXPECT_EQ(buffer.pixel(left + 400, top + 299), 0xFFFFFFFFu);
  rig.form->SetRasterHidden(true);
  rig.form->PaintBox()->UpdateNow();
  EXPECT_EQ(buffer.pixel(left, top), 0xFFFFFFFFu);
  rig.form->SetDisplayList(nullptr);
}

TEST(BaseImageFormPreview, ClearingKeepsTheRecord) {
  TFormRig rig;
  TToolPreviewParms parms{};
  parms.offsetX = 7;
  parms.mode = kPreviewScale;
  rig.form->SetToolPreview(&parms);
  EXPECT_TRUE(rig.form->ToolPreviewActive());
  rig.form->ClearToolPreview();
  EXPECT_FALSE(rig.form->ToolPreviewActive());
  EXPECT_EQ(rig.form->ToolPreview().offsetX, 7);
  rig.form->SetToolPreview(nullptr);
  EXPECT_EQ(rig.form->ToolPreview().offsetX, 0);
}

} // namespace
} // namespace Vantor

#include "Fundal/TOwnedPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawTargetImp.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"

namespace Vantor {
namespace {

// A target that records each entity the drawing displays as one group keyed by the entity.
class TGroupTarget : public Planora::ICADDrawTargetImp {
public:
  IVantorDisplayList* list = nullptr;
  int32_t IsScreenTarget() override { return 1; }
  int32_t BeginVistaraGroup(void* object, uint32_t) override {
    Vistara::TVistaraOpInfo info{};
    info.size = sizeof info;
    info.refs = Vistara::GroupRefsOf(object);
    return list->IDisplayListImp::BeginGroup(&info, 0);
  }
  int32_t EndVistaraGroup(void* object) override {
    Vistara::TVistaraOpInfo info{};
    info.size = sizeof info;
    info.refs = Vistara::GroupRefsOf(object);
    return list->IDisplayListImp::EndGroup(&info);
  }
};

TEST(UpdateEntityDisplay, RecordsReplacesAndRemovesTheEntitysGroup) {
  TFormRig rig;
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing(new Planora::ICADDrawingImp());
  auto target = Fundal::TRefPtr<TGroupTarget>::Adopt(new TGroupTarget());
  auto list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, nullptr));
  target->list = list.get();
  rig.form->SetDisplayList(list.get());
  rig.form->SetDrawing(drawing.get(), target.get());
  Planora::ICADEntity* entity = nullptr;
  ASSERT_EQ(drawing->NewEntity(Planora::kCADKindPoint, 0, &entity, 0), kOk);
  auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
  const uint32_t base = entity->GetRefCount();
  struct TStep {
    int32_t mode;
    uint32_t groups;
  };
  const TStep steps[] = {{0, 1}, {3, 2}, {1, 2}, {7, 2}, {2, 1}, {4, 0}, {2, 0}};
  for (const TStep& step : steps) {
    rig.form->UpdateEntityDisplay(entity, step.mode);
    EXPECT_EQ(entity->GetRefCount(), base + step.groups) << "mode " << step.mode;
  }
  rig.form->SetDisplayList(nullptr);
  rig.form->SetDrawing(nullptr, nullptr);
  list = Fundal::TRefPtr<IVantorDisplayList>();
}

} // namespace
} // namespace Vantor

#include <map>

#include "imagewindows/ImageWindowSeams.h"

namespace Vantor {
namespace {

// Timers that fire only when the test says so.
class TManualClock : public IClock {
public:
  std::map<uint32_t, std::pair<uint32_t, std::function<void()>>> timers;
  uint32_t next = 0;
  uint32_t NowMs() override { return 0; }
  uint32_t StartTimer(uint32_t ms, std::function<void()> fire) override {
    timers[++next] = {ms, std::move(fire)};
    return next;
  }
  void CancelTimer(uint32_t id) override { timers.erase(id); }
  // Fires every pending timer once.
  void FireAll() {
    auto pending = std::exchange(timers, {});
    for (auto& [id, timer] : pending) timer.second();
  }
};

TEST(IsLongPress, FiresAfter700MsUnlessInputComesFirst) {
  struct TRow {
    const char* name;
    std::function<void(TFormRig&)> between;
    int expectedFires;
  };
  const TRow rows[] = {
      {"Quiet", [](TFormRig&) {}, 1},
      {"Move", [](TFormRig& rig) { QTest::mouseMove(rig.View(), QPoint(12, 12)); }, 0},
      {"Release", [](TFormRig& rig) { QTest::mouseRelease(rig.View(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)); }, 0},
      {"Key", [](TFormRig& rig) { QTest::keyClick(rig.form->PaintBox(), Qt::Key_A); }, 0},
      {"Cancelled", [](TFormRig& rig) { rig.form->CancelLongPress(); }, 0},
  };
  for (const TRow& row : rows) {
    TManualClock clock; // outlives the window
    TFormRig rig;
    rig.form->SetClock(&clock);
    QTest::mouseMove(rig.View(), QPoint(10, 10));
    int fires = 0;
    rig.form->IsLongPress([&fires] { ++fires; });
    ASSERT_EQ(clock.timers.size(), 1u);
    EXPECT_EQ(clock.timers.begin()->second.first, 700u);
    row.between(rig);
    clock.FireAll();
    EXPECT_EQ(fires, row.expectedFires) << row.name;
    EXPECT_FALSE(rig.form->LongPressArmed()) << row.name;
  }
}

TEST(IsLongPress, ArmingAgainReplacesTheWatch) {
  TManualClock clock;
  TFormRig rig;
  rig.form->SetClock(&clock);
  int first = 0, second = 0;
  rig.form->IsLongPress([&first] { ++first; });
  rig.form->IsLongPress([&second] { ++second; });
  EXPECT_EQ(clock.timers.size(), 1u);
  clock.FireAll();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

} // namespace
} // namespace Vantor
