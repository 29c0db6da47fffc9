// The tool-driven handler base on its own: which notifications it takes, the records it sends to its
// tool, the click record a window builds from a typed point, the coordinate modes, input that is not
// finite, settings read by their stored type, and handlers without a tool.
#include "Contara/ITaggedValSetImp.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Gestra/IToolManagerImp.h"
#include "Gestra/IToolRegistryImp.h"
#include "Gestra/TypedPoints.h"
#include "Gestra/testing/TRecordingFriend.h"
#include "Handrex/DrawingCmdHandlers.h"
#include "Handrex/ViewCmdHandlers.h"
#include "HandrexFixtures.h"
#include "Penvale/ICADToolZoomImp.h"
#include "Win32/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Handrex {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using HandrexTesting::TFakeImageWindow;
using HandrexTesting::THandrexRig;

// The kept-alive handler of a window's command.
ICADToolCmdHandler* Handler(TFakeImageWindow& window, const char* name) {
  Ordonna::ICmdContext* ctx = nullptr;
  Ordonna::TCmdCtxRegEntry entry{};
  if (window.ctx->FindCmd(name, &ctx, &entry) != kOk || entry.keptAliveHandler == nullptr) return nullptr;
  return Fundal::CastTo<ICADToolCmdHandler>(entry.keptAliveHandler);
}

Gestra::ToolNotificationHdr Notification(uint32_t size, uint32_t code) { return {size, code, 0}; }

struct TNotificationCase {
  const char* name;
  bool ownTool;
  bool running;
  uint32_t size;
  uint32_t code;
  int32_t answer;
  Journal journal;
};

TEST(ICADToolCmdHandlerPreviewNotification, TakesItsOwnToolsWholeRecordsOnly) {
  const TNotificationCase cases[] = {
      {"PhaseChangeReprompts", true, true, sizeof(Gestra::ToolNotificationHdr), 2, kOk, {"P1001"}},
      {"TwelveBytesAreEnough", true, true, 12, 2, kOk, {"P1001"}},
      {"ElevenBytesRefused", true, true, 11, 2, kInvalidArg, {}},
      {"EightBytesRefused", true, true, 8, 2, kInvalidArg, {}},
      {"OtherToolIgnored", false, true, 16, 1, kOk, {}},
      {"ActivationWhileRunningIgnored", true, true, 16, 0, kOk, {}},
      {"ActivationWhileEndedStarts", true, false, 16, 0, kOk, {"ShowPrompt()", "L(line)"}},
      {"PhaseChangeWhileEndedIgnored", true, false, 16, 2, kOk, {}},
      {"DeactivationEnds", true, true, 16, 1, kOk, {"Idle", "Select(_select)"}},
      {"HigherCodeIgnored", true, true, 16, 7, kOk, {}},
  };
  for (const TNotificationCase& c : cases) {
    SCOPED_TRACE(c.name);
    THandrexRig rig(kCmdsDir, "ENG");
    TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
    if (c.running) rig.Type("_line");
    ICADToolCmdHandler* handler = Handler(*window, "_line");
    ASSERT_NE(handler, nullptr);
    Gestra::ITool* tool = window->owner.Tool(c.ownTool ? "_v_line" : "_v_point");
    Gestra::ToolNotificationHdr record = Notification(c.size, c.code);
    rig.Journal();
    EXPECT_EQ(handler->PreviewNotification(tool, &record), c.answer);
    EXPECT_EQ(rig.Journal(), c.journal);
  }
}

TEST(ICADToolCmdHandlerPreviewNotification, NullRecordRefused) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  EXPECT_EQ(Handler(*window, "_line")->PreviewNotification(window->owner.Tool("_v_line"), nullptr),
            kInvalidArg);
  Gestra::ToolNotificationHdr shortPhase = Notification(8, 2);
  EXPECT_EQ(Handler(*window, "_line")->HandlePhaseChange(&shortPhase), kInvalidArg);
  EXPECT_EQ(Handler(*window, "_line")->HandlePhaseChange(nullptr), kInvalidArg);
}

// Chosen from the toolbar, a tool named "*dummy*" (in any case) never starts its handler.
TEST(ICADToolCmdHandlerHandleActivation, DummyToolNeverStarts) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  ASSERT_NE(window->RegisterKeptAlive("_d1;;;;LINE.ENG;", ICHLine::CreateHandler, "*dummy*", rig.processor),
            0);
  ASSERT_NE(window->RegisterKeptAlive("_d2;;;;LINE.ENG;", ICHLine::CreateHandler, "*DUMMY*", rig.processor),
            0);
  rig.Journal();
  window->owner.SelectToolByName("*dummy*");
  Gestra::ToolNotificationHdr activated = Notification(16, 0);
  Handler(*window, "_d2")->HandleActivation(&activated);
  ExpectJournal(rig, {"Select(*dummy*)"});
  EXPECT_EQ(Handler(*window, "_d1")->IsTerminated(), kOk);
  EXPECT_EQ(Handler(*window, "_d2")->IsTerminated(), kOk);
}

// The records a handler sends straight to its tool, byte for byte: Escape and the finish action.
TEST(ICADToolCmdHandlerStepBack, SendsZeroFilledKeyAndFinishRecords) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  Fundal::TOwnedPtr<GestraTesting::TRecordingFriend> watch(new GestraTesting::TRecordingFriend());
  Gestra::ITool* pline = window->owner.Tool("_v_pline");
  window->owner.manager->AddFriendTool(pline, watch.get(), 0);
  rig.Type("_pline");
  rig.Type("0,0");
  rig.Type("I");
  rig.Type("0,0");
  rig.Type("C");
  std::vector<std::vector<uint8_t>> sent;
  for (const auto& call : watch->Calls()) {
    if (call.isEvent && call.pass == 1 && call.code >= Gestra::kToolEventKeyDown) sent.push_back(call.bytes);
  }
  ASSERT_EQ(sent.size(), 2u);
  std::vector<uint8_t> escape(28, 0);
  Fundal::PutLE<uint32_t>(&escape[0], 28);
  Fundal::PutLE<uint32_t>(&escape[4], 4);
  Fundal::PutLE<uint32_t>(&escape[8], 27);
  EXPECT_EQ(sent[0], escape);
  std::vector<uint8_t> close(76, 0);
  Fundal::PutLE<uint32_t>(&close[0], 76);
  Fundal::PutLE<uint32_t>(&close[4], 6);
  Fundal::PutLE<uint32_t>(&close[12], 1);
  EXPECT_EQ(sent[1], close);
  window->owner.manager->RemoveFriendTool(pline, watch.get());
}

// The click a window builds for a typed real point, against bytes written from the record's layout:
// the image point by the inverse roto-translation, device coordinates truncated toward zero.
TEST(FakeImgCmdCtxSimulateClick, BuildsThe84ByteClickRecord) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage, /*georeferenced=*/true);
  const Fundal::T_POINT3D world{11.0, 20.0, 5.0};
  window->ctx->SimulateClick(&world, 0);
  std::vector<uint8_t> expected(84, 0);
  Fundal::PutLE<uint32_t>(&expected[0], 84);
  Fundal::PutLE<uint32_t>(&expected[4], 3);
  Fundal::PutLE<int32_t>(&expected[8], -990);
  Fundal::PutLE<int32_t>(&expected[12], 494);
  Fundal::PutLE<double>(&expected[16], -990.0);
  Fundal::PutLE<double>(&expected[24], 494.5);
  Fundal::PutLE<double>(&expected[32], 11.0);
  Fundal::PutLE<double>(&expected[40], 20.0);
  Fundal::PutLE<double>(&expected[48], 5.0);
  Fundal::PutLE<uint32_t>(&expected[56], Gestra::kViewRealTyped); // typed in world coordinates
  Fundal::PutLE<uint32_t>(&expected[64], 1);
  ASSERT_FALSE(window->owner.Routed().empty());
  EXPECT_EQ(window->owner.Routed().back(), expected);
  EXPECT_EQ(window->ctx->SimulateClick(nullptr, 1), kInvalidArg);
}

TEST(FakeImgCmdCtxSimulateClick, DeviceCoordinatesKeepToThe32BitRange) {
  const struct {
    double value;
    int32_t device;
  } cases[] = {{2.9, 2}, {-2.9, -2}, {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {2147483647.5, INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(HandrexTesting::DeviceCoordinate(c.value), c.device) << c.value;
}

TEST(ICADToolCmdHandlerModes, RealModeOnlyWithARotoTranslation) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* plain = rig.Open(TWindowKind::kRectifiedImage);
  TFakeImageWindow* georeferenced = rig.Open(TWindowKind::kRectifiedImage, true);
  EXPECT_EQ(Handler(*plain, "_line")->CanUseRealCoords(), 0);
  EXPECT_EQ(Handler(*plain, "_line")->SwitchToRealMode(), 0);
  EXPECT_EQ(Handler(*georeferenced, "_line")->CanUseRealCoords(), 1);
  EXPECT_EQ(Handler(*georeferenced, "_line")->SwitchToLogicMode(), 1);
  EXPECT_EQ(Handler(*georeferenced, "_line")->SwitchToRealMode(), 1);
}

// A handler whose window lacks its tool is attached to nothing: records to the tool fail.
TEST(ICADToolCmdHandlerStepBack, WithoutToolAnswersFailed) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kSourceImage);
  window->RegisterKeptAlive("_noline;;;;LINE.ENG;", ICHLine::CreateHandler, "_v_line", rig.processor);
  EXPECT_EQ(Handler(*window, "_noline")->StepBack(), Fundal::kFailed);
}

// A typed real past the typed numbers' range (1e15 in size) matches no answer, whether a double holds
// it or not, and is refused with why (standard message 9, the number cut after 32 bytes): nothing is
// clicked, so no base point and displacement typed can add up to an overflow either.
TEST(PatternInput, NonFiniteValuesAreNeverClicked) {
  const std::string huge = "1" + std::string(308, '0');  // 1e308, finite
  const std::string why = "S9(" + std::string("1") + std::string(31, '0') + "...)";
  const struct {
    const char* what;
    std::vector<std::string> before;
    std::string line;
    Journal journal;
  } cases[] = {
      {"overflowing real", {"_line"}, "1" + std::string(400, '0') + ",0", {"M1004", why, "P1001"}},
      {"base point of 1e308", {"_move"}, huge + ",0", {"M2006", why, "P2001"}},
      {"displacement of 1e308", {"_move", "0,0", "D"}, huge + ",0", {"M2006", why, "P2005"}},
      {"factor of 1e308", {"_scale", "0,0"}, huge, {"M1004", why, "P1003"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THandrexRig rig(kCmdsDir, "ENG");
    TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
    for (const std::string& line : c.before) rig.Type(line.c_str());
    const size_t routed = window->owner.Routed().size();  // base points clamped to the device range
    rig.Journal();
    rig.Type(c.line.c_str());
    ExpectJournal(rig, c.journal);
    EXPECT_EQ(window->owner.Routed().size(), routed);
  }
}

// Settings are read by the type they are stored with; the PN written is a new signed value.
TEST(DocumentSettings, ReadByStoredTypeAndPNWrittenSigned) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  Contara::ITaggedValSet* settings = window->settings.get();
  const auto replace = [&](uint32_t tag, auto add) {
    uint32_t index = 0;
    settings->GetValueByTag(tag, nullptr, &index);
    Fundal::TOwnedPtr<Contara::ITaggedValSetImp> scratch(new Contara::ITaggedValSetImp());
    add(scratch.get());
    Contara::TaggedValSetValue value{};
    value.size = sizeof value;
    scratch->GetValue(0, &value);
    value.tag = tag;
    settings->ReplaceValue(index, &value);
  };
  replace(1, [](Contara::ITaggedValSetImp* s) { s->AddSIntValue(1, -3); });
  replace(2, [](Contara::ITaggedValSetImp* s) { s->AddStrValue(2, "7"); });
  replace(4, [](Contara::ITaggedValSetImp* s) { s->AddFloatValue(4, -1.0); });
  replace(5, [](Contara::ITaggedValSetImp* s) { s->AddFloatValue(5, 2.0); });
  rig.Journal();
  rig.Type("_setz");
  rig.Type("A");
  rig.Type("_setelev");
  rig.Type("A");
  rig.Type("_setpn");
  rig.Type("N");
  ExpectJournal(rig, {"Select(_setz)", "P1000<-3>", "Idle", "Select(_select)", "Select(_setelev)", "P1000<0>",
                      "Idle", "Select(_select)", "Select(*dummy*)", "P1000+1002", "AppCmd(706)",
                      "ApplyPN(-1)", "Idle", "Select(_select)"});
  Contara::TaggedValSetValue pn{};
  pn.size = sizeof pn;
  ASSERT_EQ(settings->GetValueByTag(5, &pn, nullptr), kOk);
  EXPECT_EQ(pn.type, Contara::kTaggedValSInt);
  EXPECT_EQ(pn.count, 1u);
  EXPECT_EQ(pn.data.asSInt, -1);
}

// Before its tool reports a phase (here the window only records the selection), the zoom out takes a
// typed point at its step 0 and clicks it; the zoom in, at step 0, ignores it. Both answer the prompt
// of their last run, which stays active.
TEST(PatternSteps, ZoomOutTakesPointsBeforeItsToolsFirstPhase) {
  OrdonnaTesting::TCallLog log;
  OrdonnaTesting::TCmdRig rig(kCmdsDir, &log);
  Fundal::TOwnedPtr<Gestra::IToolRegistryImp> registry(new Gestra::IToolRegistryImp());
  Fundal::TOwnedPtr<Gestra::IToolManagerImp> manager(new Gestra::IToolManagerImp());
  manager->SetToolRegistry(registry.get());
  std::vector<Gestra::ITool*> tools;
  for (const char* name : {"_zoomin", "_zoomout"}) {
    auto* tool = new Penvale::ICADToolZoomImp();
    tool->SetName(name);
    registry->AddTool(tool, -1);
    tools.push_back(tool);
  }
  rig.root->AddService("ToolManager", manager.get());
  OrdonnaTesting::TRecordingCmdContext* window = rig.AddWindow();
  window->RegisterCmd("_zoomin;;;;ZOOMIN.ENG;", ICHZoomIn::CreateHandler, const_cast<char*>("_zoomin"), 0,
                      nullptr);
  window->RegisterCmd("_zoomout;;;;ZOOMOUT.ENG;", ICHZoomOut::CreateHandler, const_cast<char*>("_zoomout"), 0,
                      nullptr);
  window->Activate();
  for (const char* name : {"_zoomin", "_zoomout"}) {
    SCOPED_TRACE(name);
    Ordonna::ICmdContext* ctx = nullptr;
    Ordonna::TCmdCtxRegEntry entry{};
    ASSERT_EQ(window->FindCmd(name, &ctx, &entry), kOk);
    window->CreateAndKeepAlive(rig.processor, entry.cmdID);
    window->FindCmd(name, &ctx, &entry);
    auto* handler = Fundal::CastTo<ICADToolCmdHandler>(entry.keptAliveHandler);
    rig.Type(name);
    Gestra::ToolNotificationHdr phase = Notification(16, 2);
    Gestra::ITool* tool = nullptr;
    registry->FindTool(name, &tool);
    handler->PreviewNotification(tool, &phase);  // shows the prompt of the tool's phase 0
    tool->Release();
    rig.processor->DoCancel(0);
    rig.Type(name);
    log.clear();
    rig.Type("100,200");
    const bool clicked = std::find(log.begin(), log.end(), "SimulateClick(100,200,0|1)") != log.end();
    EXPECT_EQ(clicked, std::string(name) == "_zoomout");
    rig.processor->DoCancel(0);
  }
  rig.CloseWindow(window);
  manager->SetToolRegistry(nullptr);
  for (Gestra::ITool* tool : tools) {
    registry->RemoveTool(tool);
    Fundal::StdClassFree(tool);
  }
}

// Made while allocations fail one after the other, every handler class answers null or a whole handler
// (here without list or tool: the context serves nothing); no exception leaves a factory.
TEST(CreateHandler, EveryClassSurvivesEachFailingAllocation) {
  const Win32::TMessageBoxSink previous = Win32::SetMessageBoxSink(
      {[](const char*, const char*, uint32_t, void*) { return Win32::IDOK; }, nullptr});
  Fundal::TOwnedPtr<Ordonna::ICmdProcessorImp> processor(new Ordonna::ICmdProcessorImp());
  Fundal::TOwnedPtr<Ordonna::ICmdContextImp> ctx(new Ordonna::ICmdContextImp());
  for (TWindowKind kind : {TWindowKind::kSourceImage, TWindowKind::kRectifiedImage}) {
    for (const HandrexTesting::TWindowCmdRow& row : HandrexTesting::WindowCmdTable(kind)) {
      SCOPED_TRACE(row.className);
      Ordonna::TCmdCtxRegEntry entry{};
      entry.ownerCtx = ctx.get();
      std::strcpy(entry.name1, "_cmd");
      std::strcpy(entry.msgListName, "ABSENT.TST");
      entry.userPointer = const_cast<char*>(row.toolName);
      Fundal::Testing::ForEveryNewFailure([&] { return row.factory(&entry, processor.get()); },
                                          [&](Ordonna::ICmdHandler* handler, uint32_t failing) {
                                            if (failing == 0) {
                                              EXPECT_NE(handler, nullptr);
                                            }
                                            Fundal::StdClassFree(handler);
                                          });
    }
  }
  Win32::SetMessageBoxSink(previous);
}

}  // namespace
}  // namespace Handrex
