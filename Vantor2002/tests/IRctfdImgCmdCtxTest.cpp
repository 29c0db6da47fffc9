/*
 * Checks the command context of a rectified image window: the objects it hands out by name, the
 * click records it builds from typed points, the commands it registers, and how it becomes active
 * and passes menu codes on. Apart from the table check, a test first sets up a main form over a
 * test install and then a rig holding the window, so the rig is destroyed before the form. Input
 * enters through the context, the command processor or the tool owner. Results are read from the
 * rig's recorded clicks and tool selections, the form's log and the command editor's history,
 * which a test clears or measures where earlier steps may have filled them.
 */
#include "imagewindows/IRctfdImgCmdCtx.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <QApplication>
#include <gtest/gtest.h>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Gestra/IToolManager.h"
#include "Handrex/testing/TFakeToolOwner.h"
#include "ImageCmdTableChecks.h"
#include "Ordonna/ICmdProcessor.h"
#include "Ordonna/IRootCmdContext.h"
#include "Parlex/IMessageLoader.h"
#include "Planora/ICADDrawing.h"
#include "RctfdFormRig.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "TMainFormFixtures.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVectors.h"
#include "shell/AppMenuCmdHandlers.h"
#include "shell/AppMessages.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Testing::TRctfdFormRig;
using VantorTesting::ExpectRowsOfWindowTable;
using VantorTesting::FirstName;
using VantorTesting::TFormOverInstall;
using VantorTesting::TRecordingMainForm;

// The registration of a typed name in the window's context: kOk and the entry, or kNo.
int32_t Find(IRctfdImgCmdCtx& ctx, const std::string& name, Ordonna::TCmdCtxRegEntry& entry) {
  // The owning context is received but dropped, as the tests look only at the answer and the
  // entry. Callers reuse one entry for several lookups, so after kNo its fields say nothing about
  // the name just asked for.
  Ordonna::ICmdContext* owner = nullptr;
  return ctx.FindCmd(name.c_str(), &owner, &entry);
}

// Reads one value out of a raw click record. There is no range check: offset plus sizeof(T) must
// stay within the bytes. The click test ensures this by asserting a size of 84 first; its last
// read is four bytes at offset 80.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T value;
  // Copied rather than read through a cast pointer, because the buffer holds plain bytes and no T
  // object, and the language does not allow reading it as one.
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Equal, NaN equal to NaN, within a relative 1e-9 (the transform is fitted from points).
bool Same(double a, double b) {
  // NaN compares unequal to itself, so without this line a row that expects NaN could not pass.
  // One NaN against a number is still a mismatch.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // The tolerance follows the expected value b but never drops below 1e-9: for 5002.004 it is
  // about 5e-6, for -0.5 it is 1e-9, and for 1e12 it is 1000.
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// Needs neither a form nor a rig, since the table is compared as plain data with the rows known
// for this kind of window.
TEST(RctfdImgCmdTable, RowsAreTheWindowTableTheHandlersAreCheckedWith) {
  ExpectRowsOfWindowTable(RctfdImgCmdTable(), HandrexTesting::TWindowKind::kRectifiedImage);
}

// Uses two windows, because a known name can still have no object: the first has a transform and a
// real tool manager, the second has neither. That keeps kNo (known, nothing to give) apart from
// kNotImplemented (a name the window does not know).
TEST(IRctfdImgCmdCtxQueryInterfaceByName, NamesAreCaseSensitiveAndTheRestGoesToTheRoot) {
  TFormOverInstall<TRecordingMainForm> over;
  TRctfdFormRig rig(/*georeferenced=*/true, /*realTools=*/true);
  TRctfdFormRig plain(/*georeferenced=*/false);
  IRctfdImgCmdCtx* ctx = rig.form->CmdCtx();
  ASSERT_NE(ctx, nullptr);
  Pictal::IGfxRotoTrans* transform = nullptr;
  // This reference and the one on the vectors belong to the test. They keep the expected objects
  // alive through the comparisons and are released at the end.
  ASSERT_EQ(rig.project.rectified->GetRotoTrans(&transform), kOk);
  VantorLib::IVantorVectors* vectors = nullptr;
  ASSERT_EQ(rig.project.rectified->GetVectors(&vectors), kOk);
  const struct {
    const char* name;
    IRctfdImgCmdCtx* ctx;
    int32_t answer;
    Fundal::IStdInterface* object; // expected, when the answer is kOk and it is the window's
  } cases[] = {
      {"ToolManager", ctx, kOk, rig.tools->real->manager.get()},
      {"RotoTranslation", ctx, kOk, transform},
      {"Drawing", ctx, kOk, rig.form->Drawing()},
      {"Vectors", ctx, kOk, vectors},
      {"DocumentSettings", ctx, kOk, rig.form->DocumentSettings()},
      {"RotoTranslation", plain.form->CmdCtx(), kNo, nullptr}, // known, but the image has none
      {"ToolManager", plain.form->CmdCtx(), kNo, nullptr},     // an owner without a manager
      {"rototranslation", ctx, kNotImplemented, nullptr},      // not ours: the root's answer
      {"ImageWidth", ctx, kNotImplemented, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts out as a non-null address that is no valid answer, so a refused query passes only if
    // it really sets the output to null.
    Fundal::IStdInterface* out = reinterpret_cast<Fundal::IStdInterface*>(&over);
    EXPECT_EQ(c.ctx->QueryInterfaceByName(c.name, &out), c.answer);
    EXPECT_EQ(out, c.object);
    if (out != nullptr) out->Release(); // too many releases would free the window's objects
  }
  // The root's message lists are reached through the window's context.
  Fundal::IStdInterface* list = nullptr;
  // This name is answered by the root, while "ImageWidth" above is unknown to both, so passing a
  // query on does not mean that it succeeds.
  EXPECT_EQ(ctx->QueryInterfaceByName("*VER.ENG", &list), kOk);
  ASSERT_NE(list, nullptr);
  Fundal::StdClassFree(list);
  Fundal::IStdInterface* out = reinterpret_cast<Fundal::IStdInterface*>(&over);
  // A null name is refused, but the output is still cleared. With a null output there is nothing
  // to clear and only the answer counts.
  EXPECT_EQ(ctx->QueryInterfaceByName(nullptr, &out), kInvalidArg);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ctx->QueryInterfaceByName("Drawing", nullptr), kInvalidArg);
  // Asked twice, the manager is handed out twice with a reference each.
  Fundal::IStdInterface* first = nullptr;
  Fundal::IStdInterface* second = nullptr;
  ASSERT_EQ(ctx->QueryInterfaceByName("ToolManager", &first), kOk);
  ASSERT_EQ(ctx->QueryInterfaceByName("ToolManager", &second), kOk);
  // The same object must come back both times, and the two releases below match the two
  // references. A query that handed out the pointer without adding a reference would make them one
  // too many.
  EXPECT_EQ(first, second);
  first->Release();
  second->Release();
  transform->Release();
  vectors->Release();
}

TEST(IRctfdImgCmdCtxSimulateClick, ClickRecordBytesAtTheirOffsets) {
  TFormOverInstall<TRecordingMainForm> over;
  TRctfdFormRig georeferenced(/*georeferenced=*/true);
  TRctfdFormRig plain(/*georeferenced=*/false);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // World = (1000 + 0.01 x, 5000 + 0.01 y) for image point (x, y).
  const struct {
    const char* what;
    TRctfdFormRig* rig;
    // With a transform, 0 means the point was typed in world coordinates and 1 in image
    // coordinates. Without one, both leave the point as typed.
    int32_t flag;
    T_POINT3D typed;
    // Image coordinates cut toward zero, not rounded down: -1.5 gives -1 where rounding down would
    // give -2. Values beyond 32 bits stop at the integer limits, and NaN gives 0.
    int32_t deviceX, deviceY;
    T_POINT2D image;
    T_POINT3D world;
    uint32_t view1; // 1: typed in world coordinates, the frame the figure is kept in
  } cases[] = {
      {"world point, image by the inverse", &georeferenced, 0, {1001.004, 5002.004, 5}, 100, 200,
       {100.4, 200.4}, {1001.004, 5002.004, 5}, 1},
      {"truncated toward zero", &georeferenced, 0, {999.995, 4999.985, 0}, 0, -1, {-0.5, -1.5},
       {999.995, 4999.985, 0}, 1},
      {"image point, world by the transform", &georeferenced, 1, {12.7, -3.2, 7}, 12, -3, {12.7, -3.2},
       {1000.127, 4999.968, 7}, 0},
      // A typed value's point (a factor of 1e10) is no place: it goes as far as the value takes it.
      {"1e12 kept to the integers, doubles as typed", &georeferenced, Ordonna::kClickValue,
       {1e10 + 1000, -1e10 + 5000, 0}, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
       {1e12, -1e12}, {1e10 + 1000, -1e10 + 5000, 0}, 1},
      {"no transform: both as typed", &plain, 0, {10.9, -20.9, 5}, 10, -20, {10.9, -20.9}, {10.9, -20.9, 5}, 0},
      {"NaN gives device 0", &plain, 1, {kNaN, 3.5, 0}, 0, 3, {kNaN, 3.5}, {kNaN, 3.5, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The two rigs serve several rows each, so clicks of an earlier row would spoil the count of
    // one below.
    c.rig->tools->clicks.clear();
    EXPECT_EQ(c.rig->form->CmdCtx()->SimulateClick(&c.typed, c.flag), 1) << "the owner's answer";
    ASSERT_EQ(c.rig->tools->clicks.size(), 1u);
    const std::vector<uint8_t>& bytes = c.rig->tools->clicks[0];
    // Stops the test on a wrong size, since the reads below go up to the last byte.
    ASSERT_EQ(bytes.size(), 84u);
    // The record opens with its own size in bytes.
    EXPECT_EQ(At<uint32_t>(bytes, 0), 84u);
    EXPECT_EQ(At<uint32_t>(bytes, 4), 3u);
    EXPECT_EQ(At<int32_t>(bytes, 8), c.deviceX);
    EXPECT_EQ(At<int32_t>(bytes, 12), c.deviceY);
    // The image point takes the doubles at 16 and 24 and the world point those at 32, 40 and 48.
    // The typed z appears only in the world point and is not transformed.
    EXPECT_TRUE(Same(At<double>(bytes, 16), c.image.x)) << At<double>(bytes, 16);
    EXPECT_TRUE(Same(At<double>(bytes, 24), c.image.y)) << At<double>(bytes, 24);
    EXPECT_TRUE(Same(At<double>(bytes, 32), c.world.x)) << At<double>(bytes, 32);
    EXPECT_TRUE(Same(At<double>(bytes, 40), c.world.y)) << At<double>(bytes, 40);
    EXPECT_TRUE(Same(At<double>(bytes, 48), c.world.z)) << At<double>(bytes, 48);
    EXPECT_EQ(At<uint32_t>(bytes, 56), c.view1);
    EXPECT_EQ(At<uint32_t>(bytes, 64), 1u);
    // Together with the reads above, these words cover all 84 bytes, so a stray value in an
    // otherwise unused word is noticed too.
    for (size_t offset : {60u, 68u, 72u, 76u, 80u}) EXPECT_EQ(At<uint32_t>(bytes, offset), 0u) << offset;
  }
  EXPECT_EQ(plain.form->CmdCtx()->SimulateClick(nullptr, 1), kInvalidArg);
  // A point given in pixels, or in world coordinates, whose pixel lies farther off the image than its own
  // size reaches no tool: the window says so.
  const struct {
    TRctfdFormRig* rig;
    int32_t flag;
    T_POINT3D far;
  } refused[] = {{&georeferenced, 1, {1e12, -1e12, 0}},
                 {&plain, 1, {1e12, -1e12, 0}},
                 {&plain, 0, {1e12, -1e12, 0}},
                 {&georeferenced, 0, {1002.5, 50003.5, 0}}, // a northing a digit too long
                 {&georeferenced, 0, {1e10, 5000, 0}}};
  // The northing 50003.5 shows the distance: (50003.5 - 5000) / 0.01 = 4,500,350 pixels. A point
  // equally far away was accepted above only because it carried kClickValue, so the limit depends
  // on the flag and not on the point alone.
  for (const auto& r : refused) {
    r.rig->tools->clicks.clear();
    // The refusal has its own answer, distinct from the kInvalidArg of a missing point, and the
    // empty click list proves that the tool owner was not called.
    EXPECT_EQ(r.rig->form->CmdCtx()->SimulateClick(&r.far, r.flag), Ordonna::kClickRefused);
    EXPECT_TRUE(r.rig->tools->clicks.empty());
  }
}

// Follows registration through a change of language: the names come from the tables in use, and a
// row counts only if those tables define it.
TEST(IRctfdImgCmdCtxRegisterFormCmds, RowsOfTheCurrentTablesAndAgainAfterALanguageChange) {
  TFormOverInstall<TRecordingMainForm> over;
  TRctfdFormRig rig(/*georeferenced=*/true, /*realTools=*/true);
  IRctfdImgCmdCtx& ctx = *rig.form->CmdCtx();
  Ordonna::TCmdCtxRegEntry entry{};
  // Asserted, because the lines below read the pointers in the entry, which are meaningful only
  // after a successful lookup.
  ASSERT_EQ(Find(ctx, "line", entry), kOk);
  EXPECT_STREQ(static_cast<const char*>(entry.userPointer), "_v_line");
  EXPECT_EQ(entry.userValue, 5502u);
  EXPECT_NE(entry.keptAliveHandler, nullptr);
  ASSERT_EQ(Find(ctx, "setpn", entry), kOk);
  EXPECT_STREQ(static_cast<const char*>(entry.userPointer), "*dummy*");
  EXPECT_EQ(entry.keptAliveHandler, nullptr) << "made for each run";
  // Italian command tables without the definition of the line: the window registers again.
  const std::string italian = over.tree.Read("Support/Cmds/CMDTABLES.ITA");
  std::string without;
  // Copies the table line by line and leaves out those that begin with 5502 and a tab; the tab
  // keeps a longer number with the same digits from matching. If the last line has no newline,
  // find gives npos, the minimum picks the last character, and the loop ends after copying it.
  for (size_t at = 0; at < italian.size();) {
    const size_t end = std::min(italian.find('\n', at), italian.size() - 1);
    if (italian.compare(at, 5, "5502\t") != 0) without += italian.substr(at, end - at + 1);
    at = end + 1;
  }
  over.tree.Write("Support/Cmds/CMDTABLES.ITA", without);
  // The edited table and the language must be in place before the loaders restart, and the window
  // is told last, so that it registers from the new tables.
  AppGlobals->IniFile.WriteInteger("StartUp", "Language", 2);
  StopMessageLoaders();
  StartMessageLoaders();
  // The event queue takes ownership of the posted event, so the test must not delete it.
  // processEvents then delivers it before the lookups.
  QApplication::postEvent(rig.form, new QEvent(LanguageChangedEventType()));
  QApplication::processEvents();
  EXPECT_EQ(Find(ctx, "ingrandisci", entry), kOk);
  EXPECT_EQ(entry.userValue, 5300u);
  EXPECT_EQ(Find(ctx, "zoomin", entry), kNo) << "the English names are gone";
  EXPECT_EQ(Find(ctx, "linea", entry), kNo) << "a row without a definition stays out";
  // The spelling with an underscore is missing as well, so the whole row stayed out and not just
  // its translated name.
  EXPECT_EQ(Find(ctx, "_line", entry), kNo);
}

// Covers both directions between commands and tools: starting a command selects its tool, and the
// end of the command gives the window its select tool back.
TEST(IRctfdImgCmdCtxCommands, ATypedCommandSelectsItsToolAndItsEndSelectsTheSelectTool) {
  TFormOverInstall<TRecordingMainForm> over;
  TRctfdFormRig rig(/*georeferenced=*/true, /*realTools=*/true);
  // Typed input runs in the active context, so the window has to be active before anything is
  // typed.
  rig.area->setActiveSubWindow(rig.sub);
  QApplication::processEvents();
  IRctfdImgCmdCtx& ctx = *rig.form->CmdCtx();
  ASSERT_EQ(ctx.IsActive(), kOk) << "the active window's context is the root's active child";
  // Drops whatever was selected during set-up, so the comparison below sees exactly the one
  // selection the command makes.
  rig.tools->selected.clear();
  EXPECT_EQ(AppCmdProcessor->HandleUserInput(FirstName(5502).c_str()), kOk);
  EXPECT_EQ(rig.tools->selected, std::vector<std::string>{"_v_line"});
  EXPECT_EQ(rig.tools->real->ActiveToolName(), "_v_line");
  // The command ends on its own while its tool is still active: the window goes back to "_select".
  Ordonna::TCmdCtxRegEntry entry{};
  ASSERT_EQ(Find(ctx, FirstName(5502), entry), kOk);
  rig.tools->selected.clear();
  // Ends the command through the handler kept in its registration, as if it had finished by
  // itself, without cancelling through the processor.
  entry.keptAliveHandler->Terminate();
  EXPECT_EQ(rig.tools->selected, std::vector<std::string>{"_select"});
  EXPECT_EQ(rig.tools->real->ActiveToolName(), "_select");
  // Ended while another handler runs again, or with "_select" active: nothing is selected.
  rig.tools->selected.clear();
  EXPECT_EQ(ctx.CmdHandlerTerminated(&entry, 1), kOk);
  EXPECT_EQ(ctx.CmdHandlerTerminated(&entry, 0), kOk);
  EXPECT_TRUE(rig.tools->selected.empty());
}

// A zoom typed with an apostrophe, or taken from the toolbar alone or over a running line, starts under
// the name the user knows it by in the language in use, never its internal name ("_zoomin"), in both
// languages.
TEST(IRctfdImgCmdCtxCommands, ATransparentCommandStartsUnderItsNameInTheLanguageInUse) {
  TFormOverInstall<TRecordingMainForm> over;
  TRctfdFormRig rig(/*georeferenced=*/true, /*realTools=*/true);
  rig.area->setActiveSubWindow(rig.sub);
  QApplication::processEvents();
  const struct {
    int language;
    const char *line, *zoom, *name, *overLine;
  } cases[] = {{1, "line", "'zi", "zoomin", "zoomin (transparent)"},
               {2, "linea", "'ing", "ingrandisci", "ingrandisci (trasparente)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    AppGlobals->IniFile.WriteInteger("StartUp", "Language", c.language);
    StopMessageLoaders();
    StartMessageLoaders();
    QApplication::postEvent(rig.form, new QEvent(LanguageChangedEventType()));
    QApplication::processEvents();
    // Marks where this language's lines begin, so the final check covers the typed start and both
    // toolbar starts, but nothing from the previous language.
    const qsizetype from = AppCmdEditor->HistoryLines().size();
    ASSERT_EQ(AppCmdProcessor->HandleUserInput(c.zoom), kOk);
    EXPECT_EQ(rig.tools->real->ActiveToolName(), "_zoomin");
    AppCmdProcessor->DoCancel(0);
    // Puts the select tool back after the cancel, so that choosing the zoom below is a real change
    // of tool.
    ASSERT_EQ(rig.form->ToolOwner()->SelectToolByName("_select"), kOk);
    // From the toolbar, nothing running: its name is echoed.
    qsizetype at = AppCmdEditor->HistoryLines().size();
    ASSERT_EQ(rig.form->ToolOwner()->SelectToolByName("_zoomin"), kOk);
    // The list's contains compares whole lines, so the bare name must stand alone. The line with
    // the transparent suffix would not satisfy it.
    EXPECT_TRUE(AppCmdEditor->HistoryLines().mid(at).contains(QString::fromUtf8(c.name)));
    AppCmdProcessor->DoCancel(0);
    // Over a running line: it runs transparently.
    ASSERT_EQ(AppCmdProcessor->HandleUserInput(c.line), kOk);
    // Measured after the line command has started, so its own output is not searched.
    at = AppCmdEditor->HistoryLines().size();
    ASSERT_EQ(rig.form->ToolOwner()->SelectToolByName("_zoomin"), kOk);
    EXPECT_TRUE(AppCmdEditor->HistoryLines().mid(at).contains(QString::fromUtf8(c.overLine)));
    AppCmdProcessor->DoCancel(0);
    const QStringList shown = AppCmdEditor->HistoryLines().mid(from);
    // Here the lines are joined and searched for a part of the text, so the internal name is found
    // even inside a longer message.
    EXPECT_FALSE(shown.join("\n").contains("_zoomin")) << shown.join(" | ").toStdString();
  }
}

// The last argument of DispatchAppCmd gives the direction: 0 looks only at the window's own
// handlers, 1 passes the code up to the processor.
TEST(IRctfdImgCmdCtxDispatchAppCmd, OnlyARefusingMenuHandlerOfTheWindowIsRunDownwards) {
  TFormOverInstall<TRecordingMainForm> over;
  over.form->enabled = {401};
  // The states are refreshed at once, so 401 already counts as enabled when it is dispatched.
  over.form->InvalidateCmdStates(/*now=*/true);
  TRctfdFormRig rig;
  IRctfdImgCmdCtx& ctx = *rig.form->CmdCtx();
  EXPECT_EQ(ctx.DispatchAppCmd(401, nullptr, 0), kNo) << "the window's table holds no menu handler";
  over.form->log.clear();
  EXPECT_EQ(ctx.DispatchAppCmd(401, nullptr, 1), kOk) << "upwards: the processor runs it on the main window";
  EXPECT_EQ(over.form->log, std::vector<std::string>{"click:401"});
  const auto refusing = [](const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor)
      -> Ordonna::ICmdHandler* { return new ICHAppMenuCmd(entry, processor, 401, 1); };
  uint16_t id = 0;
  ASSERT_EQ(ctx.RegisterCmd("typed;ty;typed2;ty2;;", refusing, nullptr, 0, &id), kOk);
  // A registration alone gives DispatchAppCmd nothing to find; the handler object has to exist
  // first, which is why it is created here and kept.
  ASSERT_EQ(ctx.CreateAndKeepAlive(AppCmdProcessor, id), kOk);
  EXPECT_EQ(ctx.DispatchAppCmd(402, nullptr, 0), kNo) << "another code";
  // The answer is kOk although the command refuses to start: the code found its handler, and the
  // refusal shows only as a line in the history.
  EXPECT_EQ(ctx.DispatchAppCmd(401, nullptr, 0), kOk);
  const std::string refused = "The command \"typed2\" could not be started."; // its second name
  EXPECT_TRUE(AppCmdEditor->HistoryLines().contains(QString::fromStdString(refused)));
}

// The active window, the active context, the editor's form and the data linker must all name the
// same window after each switch.
TEST(IRctfdImgCmdCtxActivation, FollowsTheActiveSubWindow) {
  TFormOverInstall<TRecordingMainForm> over;
  TRctfdFormRig rig;
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  ASSERT_EQ(raster->CreateNew(40, 30, 24, nullptr), kOk);
  auto* second = new Testing::TTestRectifiedForm(raster, rig.ComputedId(), rig.project.source.get(),
                                                 rig.project.project.get());
  QMdiSubWindow* secondSub = rig.area->addSubWindow(second);
  secondSub->show();
  QApplication::processEvents();
  // The casts give both pairs the same type, which the braced list needs. The second window comes
  // last and so stays active for the checks after the loop.
  for (auto [window, sub] : {std::pair{static_cast<TRectifiedImageForm*>(rig.form), rig.sub},
                             std::pair{static_cast<TRectifiedImageForm*>(second), secondSub}}) {
    rig.area->setActiveSubWindow(sub);
    QApplication::processEvents();
    EXPECT_EQ(window->CmdCtx()->IsActive(), kOk);
    Ordonna::ICmdContext* active = nullptr;
    ASSERT_EQ(AppCmdProcessor->GetActiveCmdCtx(&active), kOk);
    EXPECT_EQ(active, window->CmdCtx());
    // The processor hands out the context with a reference, which is given back here.
    if (active != nullptr) active->Release();
    EXPECT_EQ(AppCmdEditor->CurrentForm(), window);
    QWidget* linked = nullptr;
    MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, &linked, nullptr);
    EXPECT_EQ(linked, window);
  }
  EXPECT_NE(rig.form->CmdCtx()->IsActive(), kOk);
  // Closing the active window leaves no context of it active.
  const auto gone = reinterpret_cast<uintptr_t>(static_cast<Ordonna::ICmdContext*>(second->CmdCtx()));
  // Deleting the subwindow deletes the form inside it too.
  delete secondSub;
  QApplication::processEvents();
  Ordonna::ICmdContext* active = nullptr;
  // The answer is not checked, since having no active context and having another one are both
  // acceptable here.
  AppCmdProcessor->GetActiveCmdCtx(&active);
  EXPECT_NE(reinterpret_cast<uintptr_t>(active), gone);
  if (active != nullptr) active->Release();
}

} // namespace
} // namespace Vantor
