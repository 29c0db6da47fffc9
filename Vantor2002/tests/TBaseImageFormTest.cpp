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

#include "Contara/ITaggedValSet.h"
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
  rig.form->DocumentSettings()->AddFloatValue(kDocSettingDefaultZ, 3.5);
  const int32_t H = rig.form->ScrollH(), V = rig.form->ScrollV();
  QTest::mousePress(rig.View(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
  QTest::mouseMove(rig.View(), QPoint(31, 42));
  QTest::mouseRelease(rig.View(), Qt::LeftButton, Qt::NoModifier, QPoint(31, 42));
  // QTest's double click on a widget is the second press alone: the user's second release follows it.
  QTest::mouseDClick(rig.View(), Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
  QTest::mouseRelease(rig.View(), Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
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

#include "TManualClock.h"

namespace Vantor {
namespace {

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

// -- Snap switches, snap feedback, magnifier, document settings, exception box, screen ----------------

#include <stdexcept>
#include <string>

#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "Win32/MessageBox.h"
#include "imagewindows/ImageWindowSeams.h"
#include "imagewindows/TImageMagnifier.h"
#include "shell/SnapMarkers.h"

namespace Vantor {
namespace {

// Records what a snap command calls and the table's count when the command states are marked dirty.
class TSnapForm : public TBaseImageForm {
public:
  using TBaseImageForm::TBaseImageForm;
  std::vector<std::string> calls;
  void ResetSnapAndGrips() override { calls.push_back("reset"); }
  void InvalidateCmdStates(bool now) override {
    calls.push_back("invalidate " + std::to_string(now) + " count " + std::to_string(SnapTable().Count));
  }
};

struct TSnapModeEntry {
  uint32_t mode;
  int32_t priority;
  uint8_t flags;
};

TEST(DoCmd_SnapMode, SwitchesBecomeTheSnapModeTable) {
  struct TRow {
    const char* name;
    std::vector<uint16_t> ids;
    std::vector<TSnapModeEntry> entries;
    bool snapOn;
  };
  const TRow rows[] = {
      {"IntersectionAndExtensionShareOneEntry", {814, 815}, {{0x900, 0, 1}}, true},
      {"ExtensionFirstStillShares", {815, 814}, {{0x900, 0, 1}}, true},
      {"ExtensionAlone", {815}, {{0x900, -500, 1}}, true},
      {"IntersectionAlone", {814}, {{0x900, 0, 0}}, true},
      {"InFlagOrder", {822, 812, 821, 813}, {{0x300, 0, 0}, {0x400, 0, 0}, {0x100, 0, 0}, {0x600, -1000, 0}}, true},
      {"EveryPlainMode",
       {812, 813, 816, 817, 818, 819, 820},
       {{0x300, 0, 0}, {0x400, 0, 0}, {0xB00, 0, 0}, {0x500, 0, 0}, {0x800, 0, 0}, {0x700, 0, 0}, {0xA00, 0, 0}},
       true},
      {"NodeModeZero", {811}, {{0, 0, 0}}, true},
      {"ToggledTwiceIsOff", {812, 812}, {}, true},
      {"OrthoTurnsTheOtherOff", {826, 824}, {{0xC01, -1000, 0}}, true},
      {"OrthoOffAgainLeavesNone", {826, 824, 824}, {}, true},
      {"EachOrthoMode", {823}, {{0xC00, -1000, 0}}, true},
      {"VerticalOrtho", {825}, {{0xC02, -1000, 0}}, true},
      {"FiveDegrees", {827}, {{0xC08, -1000, 0}}, true},
      {"OrthoKeepsOtherModes", {812, 827, 823}, {{0x300, 0, 0}, {0xC00, -1000, 0}}, true},
      {"AllOff", {812, 816, 827, 802}, {}, true},
      {"SnapOff", {801}, {}, false},
      {"AllOffKeepsSnapOff", {801, 812, 802}, {}, false},
      {"SnapOnAgain", {801, 801}, {}, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TSnapForm form(nullptr);
    for (uint16_t id : row.ids) form.DoCmd_SnapMode(id);
    const Planora::CADSnapEnableParms& table = form.SnapTable();
    EXPECT_EQ(table.size, sizeof table);
    ASSERT_EQ(table.Entries, table.EntryStore);
    ASSERT_EQ(table.Count, row.entries.size());
    for (std::size_t i = 0; i < row.entries.size(); ++i) {
      EXPECT_EQ(table.Entries[i].Mode, row.entries[i].mode) << i;
      EXPECT_EQ(table.Entries[i].Priority, row.entries[i].priority) << i;
      EXPECT_EQ(table.Entries[i].Flags, row.entries[i].flags) << i;
    }
    EXPECT_EQ(form.SnapOn(), row.snapOn);
  }
}

TEST(DoCmd_SnapMode, OneOrthoSwitchAtATime) {
  TSnapForm form(nullptr);
  for (uint16_t id : {812, 826, 824}) form.DoCmd_SnapMode(id);
  for (uint16_t id = 811; id <= 827; ++id) EXPECT_EQ(form.SnapModeOn(id), id == 812 || id == 824) << id;
  form.DoCmd_SnapMode(824);
  for (uint16_t id = 823; id <= 827; ++id) EXPECT_FALSE(form.SnapModeOn(id)) << id;
  EXPECT_FALSE(form.SnapModeOn(801));
}

TEST(DoCmd_SnapMode, ResetsFirstAndMarksTheStatesLast) {
  TSnapForm form(nullptr);
  form.DoCmd_SnapMode(812);
  form.DoCmd_SnapMode(813);
  form.DoCmd_SnapMode(802);
  const std::vector<std::string> expected = {"reset", "invalidate 0 count 1", "reset", "invalidate 0 count 2", "reset",
                                             "invalidate 0 count 0"};
  EXPECT_EQ(form.calls, expected);
  EXPECT_EQ(form.SnapTable().EntryStore[0].Mode, 0x300u) << "802 leaves the entries";
  EXPECT_FALSE(form.SnapModeOn(812));
  form.calls.clear();
  for (uint16_t id : {0, 800, 803, 810, 828, 0xFFFF}) form.DoCmd_SnapMode(id);
  EXPECT_TRUE(form.calls.empty()) << "not a snap command";
}

// A rig on a white back buffer (raster hidden) at zoom 1, with the marker sprites loaded.
struct TSnapRig : TFormRig {
  Fundal::TRefPtr<IVantorDisplayList> list =
      Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, nullptr));
  TSnapRig() {
    LoadSnapMarkerBitmaps();
    form->SetDisplayList(list.get());
    form->SetRasterHidden(true);
    form->ZoomAt(0, false, nullptr, 1.0);
    form->PaintBox()->UpdateNow();
  }
  ~TSnapRig() { form->SetDisplayList(nullptr); }
  const QImage& Front() const { return form->PaintBox()->FrontImage(); }
  // A drawing point in window pixels at zoom 1.
  QPoint At(const T_POINT2D& p) const {
    return {static_cast<int>(p.x) + 8212 - form->ScrollH(), static_cast<int>(300 - p.y) + 8212 - form->ScrollV()};
  }
  void Show(std::initializer_list<Planora::CADSnapResult> results) {
    TSnapResults list{};
    for (const auto& r : results) list.Results[list.Head.Count++] = r;
    form->ShowSnapFeedback(&list.Head);
  }
};

constexpr QRgb kWhiteRgb = 0xFFFFFFFFu;
constexpr QRgb kGuideRgb = 0xFF808080u;

Planora::CADSnapResult SnapAt(uint32_t mode, T_POINT2D p, int32_t subIndex = 0) {
  Planora::CADSnapResult result{};
  result.Mode = mode;
  result.Pt = p;
  result.SubIndex = subIndex;
  return result;
}

bool InSprite(const QPoint& pixel, const QPoint& at) {
  return QRect(at.x() - 9, at.y() - 9, 20, 20).contains(pixel);
}

// Dotted one-pixel lines: three pixels on, three off, from the line's start.
TEST(DrawSnapMarker, SpriteAndDottedCrossOfGuides) {
  TSnapRig rig;
  const T_POINT2D p{120, 100};
  rig.Show({SnapAt(0x300, p)});
  const QPoint at = rig.At(p);
  const QImage& front = rig.Front();
  // The sprite on white: the image where the mask is black, off the guides.
  const QImage& mask = SnapMarkerMask(0);
  const QImage& image = SnapMarkerImage(0);
  int spritePixels = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const QPoint pixel(at.x() - 9 + x, at.y() - 9 + y);
      if (pixel.x() == at.x() || pixel.y() == at.y()) continue;
      const bool marker = (mask.pixel(x, y) & 0xFFFFFF) == 0;
      spritePixels += marker ? 1 : 0;
      ASSERT_EQ(front.pixel(pixel), marker ? image.pixel(x, y) : kWhiteRgb) << x << "," << y;
    }
  EXPECT_GT(spritePixels, 10);
  // The guides, outside the sprite, 4000 pixels to each side of the marker.
  for (int x = 0; x < front.width(); ++x) {
    if (InSprite({x, at.y()}, at)) continue;
    const bool on = (x - (at.x() - 4000)) % 6 < 3;
    ASSERT_EQ(front.pixel(x, at.y()), on ? kGuideRgb : kWhiteRgb) << "row at x " << x;
  }
  for (int y = 0; y < front.height(); ++y) {
    if (InSprite({at.x(), y}, at) || (y > at.y() + 20 && y < at.y() + 80)) continue; // the label's place
    const bool on = (y - (at.y() - 4000)) % 6 < 3;
    ASSERT_EQ(front.pixel(at.x(), y), on ? kGuideRgb : kWhiteRgb) << "column at y " << y;
  }
  // An empty result: the next paint takes the marker away.
  TEventRecorder recorder;
  rig.form->SetToolOwner(&recorder);
  rig.form->ShowSnapFeedback(nullptr);
  EXPECT_TRUE(recorder.DisplayCodes().empty()) << "nothing is painted at once";
  rig.form->PaintBox()->UpdateNow();
  EXPECT_EQ(front.pixel(at), kWhiteRgb);
  EXPECT_EQ(front.pixel(at.x() + 30, at.y()), kWhiteRgb);
  rig.form->SetToolOwner(nullptr);
}

TEST(DrawSnapMarker, OrthoShowsTheSecondWithALineToTheOrthoPoint) {
  TSnapRig rig;
  const T_POINT2D p{120, 100}, ortho{170, 100};
  TEventRecorder recorder;
  rig.form->SetToolOwner(&recorder);
  rig.Show({SnapAt(0xC00, ortho)});
  EXPECT_TRUE(recorder.DisplayCodes().empty()) << "an ortho result alone shows nothing";
  rig.Show({SnapAt(0xC00, ortho), SnapAt(0x300, p)});
  EXPECT_FALSE(recorder.DisplayCodes().empty()) << "painted at once";
  rig.form->SetToolOwner(nullptr);
  const QPoint at = rig.At(p), end = rig.At(ortho);
  const QImage& front = rig.Front();
  EXPECT_EQ(front.pixel(at.x() - 12, at.y() - 3), kWhiteRgb);
  for (int x = 0; x < front.width(); ++x) {
    if (InSprite({x, at.y()}, at)) continue;
    const bool on = x > at.x() && x < end.x() && (x - at.x()) % 6 < 3;
    ASSERT_EQ(front.pixel(x, at.y()), on ? kGuideRgb : kWhiteRgb) << "x " << x;
  }
  for (int y = 0; y < at.y() - 9; ++y) ASSERT_EQ(front.pixel(at.x(), y), kWhiteRgb) << "no cross, y " << y;
}

// An ortho point far outside the window: the line is cut at the guides' reach, its dots keep their
// places from the marker; a point that is not a number draws no line.
TEST(DrawSnapMarker, FarOrthoPointLineKeepsItsDots) {
  TSnapRig rig;
  const T_POINT2D p{120, 100};
  rig.Show({SnapAt(0xC00, {1e12, 100}), SnapAt(0x300, p)});
  const QPoint at = rig.At(p);
  const QImage& front = rig.Front();
  for (int x = at.x() + 11; x < front.width(); ++x)
    ASSERT_EQ(front.pixel(x, at.y()), (x - at.x()) % 6 < 3 ? kGuideRgb : kWhiteRgb) << "x " << x;
  rig.Show({SnapAt(0xC00, {std::nan(""), 100}), SnapAt(0x300, p)});
  for (int x = at.x() + 11; x < front.width(); ++x) ASSERT_EQ(front.pixel(x, at.y()), kWhiteRgb) << "x " << x;
}

TEST(DrawSnapMarker, GripShowsTheHandleWithoutGuides) {
  TSnapRig rig;
  const T_POINT2D p{120, 100};
  rig.Show({SnapAt(0x200, p, 3)});
  const QPoint at = rig.At(p);
  const QImage& front = rig.Front();
  int markerPixels = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool marker = (SnapMarkerMask(12).pixel(x, y) & 0xFFFFFF) == 0;
      markerPixels += marker ? 1 : 0;
      ASSERT_EQ(front.pixel(at.x() - 9 + x, at.y() - 9 + y), marker ? SnapMarkerImage(12).pixel(x, y) : kWhiteRgb);
    }
  EXPECT_GT(markerPixels, 10);
  for (int x = 0; x < front.width(); ++x) {
    if (!InSprite({x, at.y()}, at)) {
      ASSERT_EQ(front.pixel(x, at.y()), kWhiteRgb) << x;
    }
  }
}

// The extension of an arc: chords over the lower half of the circle the upper half is the arc of.
TEST(DrawSnapMarker, ExtensionChordsCoverTheRestOfTheArcsCircle) {
  TSnapRig rig;
  Planora::CADSnapResult result = SnapAt(0x900, {320, 40}, 1);
  result.ExtKind = 1;
  result.ExtPts[0] = {240, 150};
  result.ExtPts[1] = {200, 190};
  result.ExtPts[2] = {160, 150};
  rig.Show({result});
  const QImage& front = rig.Front();
  const QPoint centre = rig.At({200, 150});
  int lower = 0, upper = 0;
  for (int y = centre.y() - 45; y <= centre.y() + 45; ++y)
    for (int x = centre.x() - 45; x <= centre.x() + 45; ++x) {
      if (front.pixel(x, y) != kGuideRgb) continue;
      EXPECT_NEAR(std::hypot(x - centre.x(), y - centre.y()), 40, 1.5) << x << "," << y;
      if (y != centre.y()) (y > centre.y() ? lower : upper) += 1; // the arc's ends lie on the centre's row
    }
  EXPECT_GT(lower, 40);
  EXPECT_EQ(upper, 0);
}

TEST(DrawSnapMarker, SegmentExtensionRunsToTheNearerEnd) {
  TSnapRig rig;
  Planora::CADSnapResult result = SnapAt(0x900, {160, 160}, 1);
  result.ExtKind = 0;
  result.ExtPts[0] = {100, 100};
  result.ExtPts[1] = {130, 130};
  rig.Show({result});
  const QImage& front = rig.Front();
  const QPoint from = rig.At({160, 160});
  int grey = 0;
  for (int i = 10; i < 30; ++i) grey += front.pixel(from.x() - i, from.y() + i) == kGuideRgb ? 1 : 0;
  EXPECT_GE(grey, 9);
  for (int i = 31; i < 60; ++i) ASSERT_EQ(front.pixel(from.x() - i, from.y() + i), kWhiteRgb) << i;
}

// The label's box: white with a light grey frame, from (x + 2, y + 28), two lines high (the name and
// the first result's coordinates), its height following the screen's resolution.
TEST(ShowSnapFeedback, LabelBoxBelowTheSnapPoint) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  struct TScreen : IScreenInfo {
    int32_t dpi = 96;
    int32_t PixelsPerInch() override { return dpi; }
  } screen;
  int heights[2] = {};
  for (int pass = 0; pass < 2; ++pass) {
    screen.dpi = pass == 0 ? 96 : 192;
    TSnapRig rig;
    rig.form->SetScreen(&screen);
    const T_POINT2D p{120, 100};
    rig.Show({SnapAt(0xC00, p), SnapAt(0x300, {140, 100})});
    const QPoint at = rig.At(p);
    const QImage& front = rig.Front();
    const QPoint corner(at.x() + 2, at.y() + 28);
    EXPECT_EQ(front.pixel(corner), 0xFFC0C0C0u);
    EXPECT_EQ(front.pixel(corner.x() - 1, corner.y() + 3), kWhiteRgb);
    int height = 0;
    while (front.pixel(corner.x(), corner.y() + height) == 0xFFC0C0C0u) ++height;
    int width = 0;
    while (front.pixel(corner.x() + width, corner.y()) == 0xFFC0C0C0u) ++width;
    QFont font("MS Sans Serif");
    font.setPixelSize(FontPixelHeight(8, screen.dpi));
    const QFontMetrics metrics(font);
    EXPECT_GE(height - 4, 2 * metrics.height() - metrics.leading()) << "two lines";
    EXPECT_LT(height - 4, 3 * metrics.height()) << "not three";
    EXPECT_GE(width, metrics.horizontalAdvance("120.0000,100.0000,0.0000") + 4);
    heights[pass] = height;
  }
  EXPECT_GT(heights[1], heights[0] * 3 / 2);
}

TEST(ShowSnapFeedback, NoLabelWithoutAName) {
  TSnapRig rig; // no message files: every name is empty
  const T_POINT2D p{120, 100};
  rig.Show({SnapAt(0x300, p)});
  const QPoint at = rig.At(p);
  EXPECT_EQ(rig.Front().pixel(at.x() + 2, at.y() + 28), kWhiteRgb);
  int shown = 0;
  for (int y = -9; y < 11; ++y)
    for (int x = -9; x < 11; ++x) shown += rig.Front().pixel(at.x() + x, at.y() + y) != kWhiteRgb ? 1 : 0;
  EXPECT_GT(shown, 10) << "the marker is shown";
}

TEST(ShowSnapFeedback, KeepsAtMostTenResults) {
  TSnapRig rig;
  Planora::TCADSnapResultList<12> many{};
  many.Head.Count = 12;
  for (auto& r : many.Results) r = SnapAt(0x600, {10, 10});
  rig.form->ShowSnapFeedback(&many.Head);
  EXPECT_EQ(rig.form->SnapResult().Head.Count, 10u);
  many.Head.Capacity = 2; // the count cannot exceed the caller's room
  rig.form->ShowSnapFeedback(&many.Head);
  EXPECT_EQ(rig.form->SnapResult().Head.Count, 2u);
}

TEST(ShowMagnifier, ToggleMakesAndFreesTheChildAtItsBounds) {
  TFormRig rig;
  EXPECT_EQ(rig.form->Magnifier(), nullptr);
  rig.form->ToggleMagnifier();
  TImageMagnifier* magnifier = rig.form->Magnifier();
  ASSERT_NE(magnifier, nullptr);
  EXPECT_EQ(magnifier->geometry(), QRect(5, 5, 88, 73));
  EXPECT_EQ(magnifier->parentWidget(), rig.View());
  EXPECT_EQ(magnifier->Centre().x, 200);
  EXPECT_EQ(magnifier->Centre().y, 150);
  EXPECT_EQ(magnifier->Side(), 21u);
  rig.form->ShowMagnifier();
  EXPECT_EQ(rig.form->Magnifier(), magnifier) << "one magnifier";
  // The cursor's drawing point becomes its centre.
  QTest::mouseMove(rig.View(), QPoint(200, 150));
  T_POINT2D under{};
  rig.form->ClientToImage(200, 150, &under);
  EXPECT_EQ(magnifier->Centre().x, under.x);
  EXPECT_EQ(magnifier->Centre().y, under.y);
  rig.form->ToggleMagnifier();
  EXPECT_EQ(rig.form->Magnifier(), nullptr);
  rig.form->ShowMagnifier(); // freed with the window
}

// Below the title strip the mouse reaches the image window; the strip drags the magnifier.
TEST(ShowMagnifier, TitleStripDragsTheRestPassesTheMouseOn) {
  TFormRig rig;
  TEventRecorder recorder;
  rig.form->SetToolOwner(&recorder);
  rig.form->ShowMagnifier();
  TImageMagnifier* magnifier = rig.form->Magnifier();
  QApplication::processEvents();
  QTest::mousePress(magnifier, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  QTest::mouseRelease(magnifier, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  std::vector<Gestra::ToolEventMouseClick> clicks;
  for (std::size_t i = 0; i < recorder.events.size(); ++i)
    if (recorder.Types()[i] == Gestra::kToolEventMouseDown || recorder.Types()[i] == Gestra::kToolEventMouseUp)
      clicks.push_back(recorder.At<Gestra::ToolEventMouseClick>(i));
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].pt.device.x, 5 + 30 + rig.form->ScrollH() - 8212) << "at the same place of the window";
  EXPECT_EQ(clicks[0].pt.device.y, 5 + 40 + rig.form->ScrollV() - 8212);
  recorder.events.clear();
  QTest::mousePress(magnifier, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
  QTest::mouseMove(magnifier, QPoint(50, 20));
  QTest::mouseRelease(magnifier, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
  EXPECT_EQ(magnifier->pos(), QPoint(25, 17));
  for (uint32_t type : recorder.Types())
    EXPECT_TRUE(type != Gestra::kToolEventMouseDown && type != Gestra::kToolEventMouseUp) << "the strip keeps them";
  rig.form->SetToolOwner(nullptr);
}

TEST(DocumentSettings, NamedSetWhoseDefaultZEveryEventCarries) {
  TFormRig rig;
  char name[32] = {};
  uint32_t length = sizeof name;
  ASSERT_EQ(rig.form->DocumentSettings()->GetSetName(name, &length), kOk);
  EXPECT_STREQ(name, "DocumentSettings");
  TEventRecorder recorder;
  rig.form->SetToolOwner(&recorder);
  QTest::mousePress(rig.View(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  rig.form->DocumentSettings()->AddFloatValue(kDocSettingDefaultZ, -2.25);
  QTest::mouseRelease(rig.View(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  std::vector<double> zs;
  for (std::size_t i = 0; i < recorder.events.size(); ++i)
    if (recorder.Types()[i] == Gestra::kToolEventMouseDown || recorder.Types()[i] == Gestra::kToolEventMouseUp)
      zs.push_back(recorder.At<Gestra::ToolEventMouseClick>(i).pt.real.z);
  EXPECT_EQ(zs, (std::vector<double>{0.0, -2.25})) << "no value yet counts as 0";
  rig.form->SetToolOwner(nullptr);
}

// A handler's exception: the program's box names the class and the handler; the window goes on.
TEST(ExceptionBox, HandlersShowTheBoxAndTheWindowStaysUsable) {
  struct TThrowingForm : TBaseImageForm {
    using TBaseImageForm::TBaseImageForm;
    void PaintBoxMouseDown(uint32_t, Qt::KeyboardModifiers, bool, int32_t, int32_t) override {
      throw std::runtime_error("no more room");
    }
  };
  VantorTesting::TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  QMdiArea area;
  auto* form = new TThrowingForm(nullptr);
  area.addSubWindow(form)->resize(300, 200);
  area.show();
  QApplication::processEvents();
  TEventRecorder recorder;
  form->SetToolOwner(&recorder);
  QTest::mousePress(form->PaintBox()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "[TBaseImageForm::PaintBoxMouseDown()]\n\nException: no more room");
  QTest::mouseRelease(form->PaintBox()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(recorder.Types().back(), Gestra::kToolEventMouseUp);
  form->SetToolOwner(nullptr);
}

TEST(FontPixelHeight, PointsAtTheScreensResolution) {
  const int32_t rows[][3] = {{8, 96, 11}, {7, 96, 9}, {8, 120, 13}, {8, 192, 21}, {8, 72, 8}, {0, 96, 0}};
  for (const auto& row : rows) EXPECT_EQ(FontPixelHeight(row[0], row[1]), row[2]) << row[0] << " at " << row[1];
}

} // namespace
} // namespace Vantor
