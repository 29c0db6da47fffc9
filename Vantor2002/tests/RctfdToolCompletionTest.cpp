/*
 * Tests what a rectified image window does when one of its tools reports a result. The tests hand
 * RctfdToolActionDone a hand-built record and then read the outcome from the image, the drawing,
 * the settings, the dialogs and the command line. A second group sends mouse presses to
 * RctfdSelectPickFeedback and follows the selection and the long press that becomes a move. A
 * TWindowRig supplies the project, the shown form, a tool owner that only logs, and a clock fired
 * by hand. The record makers return closures that run against such a rig, so that a table row can
 * hold a tool, its input and the expected result.
 */
#include "imagewindows/RctfdToolCompletion.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "Contara/IPtrListImp.h"
#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADToolPointImp.h"
#include "Penvale/ICADToolSelectImp.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorProjectFixtures.h"
#include "DialogTestShell.h"
#include "TQuietRctfdToolOwner.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TVantorDialog.h"
#include "imagewindows/ImageWindowSeams.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/VectorEntities.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Gestra::ToolEventCoords;
using namespace Penvale;
using namespace VantorTesting;
using VantorTesting::Control;

// The window's transform: 0.01 m a pixel from (1000, 5000).
T_POINT2D TransformOf(const T_POINT2D& p) { return {1000 + 0.01 * p.x, 5000 + 0.01 * p.y}; }

// A picked point: image (x, y) and, as a snap may give it, a world point of its own that the window's
// transform would not give: (2000 + 2x, 6000 + 2y, z). Rows can so tell which of the two was used.
ToolEventCoords At(double x, double y, double z = 0) {
  ToolEventCoords c{};
  // The casts cut the fraction off: 20.6 gives device 20, while logic keeps 20.6.
  c.device = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  c.logic = {x, y};
  // For At(25, 30) this is (2050, 6060), while TransformOf gives (1000.25, 5000.3) for the same
  // pixel. The two ranges lie far enough apart that an expected value cannot match the wrong
  // source by chance.
  c.real = {2000 + 2 * x, 6000 + 2 * y, z};
  return c;
}

// -- The window ---------------------------------------------------------------------------------------

class TToolLog : public TQuietRctfdToolOwner {
public:
  // The names asked for, in order of the calls; a null name is kept as an empty string.
  std::vector<std::string> selected;
  // Copies of the events, so the log stays readable after the sender's event has gone out of
  // scope.
  std::vector<Gestra::ToolEventMouseClick> routed;
  // Does not call the base, so no tool starts; the caller is told that the switch succeeded.
  int32_t SelectToolByName(const char* name) override {
    selected.push_back(name != nullptr ? name : "");
    return kOk;
  }
  int32_t RouteEvent(Gestra::ToolEventHdr* event) override {
    // The header's size tells how much memory lies behind it. A shorter event is left out of the
    // log, since the cast would read past its end, but it still gets kOk.
    if (event->size >= sizeof(Gestra::ToolEventMouseClick))
      routed.push_back(*reinterpret_cast<Gestra::ToolEventMouseClick*>(event));
    return kOk;
  }
};

// The four arguments of one CropImage call. The defaulted comparison lets a whole vector of them
// be checked in one EXPECT_EQ.
struct TCropSeen {
  int32_t x0, y0, x1, y1;
  bool operator==(const TCropSeen&) const = default;
};

// The form under test with two virtual calls tapped: one is counted and passed on, the other is
// recorded and goes no further.
class TCompletionForm : public TRectifiedImageForm {
public:
  using TRectifiedImageForm::TRectifiedImageForm;
  // The rig and several tests set this back to 0 just before the step they measure, so read it as
  // a count since the last reset.
  int invalidations = 0;
  std::vector<TCropSeen> crops;
  void InvalidateCmdStates(bool now) override {
    ++invalidations;
    TRectifiedImageForm::InvalidateCmdStates(now);
  }
  // The base is not called, so the raster keeps its 400 x 300 size and the test sees the raw
  // arguments.
  void CropImage(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override { crops.push_back({x0, y0, x1, y1}); }
};

// The long-press watch fires when the test says so.
class TWatchClock : public IClock {
public:
  // There is room for one callback: starting a second timer replaces the first. Empty means that
  // no timer is running.
  std::function<void()> pending;
  // Time stands still, so nothing can come due by itself.
  uint32_t NowMs() override { return 0; }
  // The delay is ignored and the id is 1 for every timer; the callback waits until the test calls
  // it.
  uint32_t StartTimer(uint32_t, std::function<void()> fire) override {
    pending = std::move(fire);
    return 1;
  }
  // Any id clears the one callback, which matches StartTimer handing out a single id.
  void CancelTimer(uint32_t) override { pending = nullptr; }
};

// Two lines on the image, (10, 10)-(30, 10) and (100, 100)-(120, 100), for the selection.
void AddLines(VantorLib::IVantorRectifiedImage& image) {
  VantorLib::IVantorVectors* vectors = nullptr;
  // ASSERT_EQ leaves only this function on failure, and it needs a void return type; the caller
  // carries on afterwards.
  ASSERT_EQ(image.GetVectors(&vectors), kOk);
  // The value serves as the start x and as the y of both ends: 10 gives (10, 10)-(30, 10), 100
  // gives (100, 100)-(120, 100).
  for (const double at : {10.0, 100.0}) {
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    VantorLib::IVantorVector* line = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &line, nullptr, nullptr), kOk);
    for (const double x : {at, at + 20}) {
      // The world place repeats the pixel numbers and does not follow the window's transform; the
      // selection tests work with the image places.
      const VantorLib::VantorVectorVertex v{sizeof v, {x, at}, {x, at, 0}};
      EXPECT_EQ(line->AddVtx(&v, nullptr), kOk);
    }
    // NewVector handed out a reference of the caller's own, given back here once the vertices are
    // in; the image goes on holding the line.
    line->Release();
  }
  vectors->Release();
}

// A shown window on a 400 x 300 raster with the two lines, georeferenced or not; default Z 2.5,
// default elevation 0.5, solid sign -1.
// One started shell for every window alive at a time.
std::shared_ptr<TDialogShell> SharedShell() {
  // A weak pointer keeps no shell alive by itself. Rigs that overlap, as the two in
  // RefusalsMakeNothing, share one shell; it goes with the last of them, and the next rig starts a
  // new one.
  static std::weak_ptr<TDialogShell> current;
  std::shared_ptr<TDialogShell> shell = current.lock();
  // The assignment runs from the right, so the strong pointer holds the new shell before the weak
  // one starts to watch it.
  if (shell == nullptr) current = shell = std::make_shared<TDialogShell>();
  return shell;
}

// Members are destroyed in reverse order, so the shell, declared first, outlives the project, the
// clock and the window. Keep it first when adding members.
struct TWindowRig {
  std::shared_ptr<TDialogShell> shell = SharedShell();
  VantorLib::Testing::TRectifiedRig project;
  // Set by the factory in the constructor while the form is being built; the rig does not delete
  // it.
  TToolLog* tools = nullptr;
  TWatchClock clock;
  std::unique_ptr<QMdiArea> area;
  // Owned by the MDI area through its subwindow, so the pointer is dead once the area has been
  // reset.
  TCompletionForm* form = nullptr;

  explicit TWindowRig(bool georeferenced = true) {
    if (georeferenced) {
      auto transform = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
      transform->SetOption(0, 0);
      // Three points not on one line settle the transform: (0, 0) goes to (1000, 5000), (100, 0)
      // to (1001, 5000) and (0, 100) to (1000, 5001).
      for (const T_POINT2D p : {T_POINT2D{0, 0}, T_POINT2D{100, 0}, T_POINT2D{0, 100}}) {
        Pictal::GfxRotoTransPoint point{};
        point.size = sizeof point;
        point.first = p;
        point.second = TransformOf(p);
        EXPECT_EQ(transform->AddRefPoint(&point, nullptr), kOk);
      }
      EXPECT_EQ(transform->Compute(), kOk);
      EXPECT_EQ(project.rectified->SetRotoTrans(transform.get()), kOk);
    }
    // The lines go into the image before the form is built, so the form can find them when it
    // loads. A vector added later needs RebuildDisplayList, as one of the selection tests shows.
    AddLines(*project.rectified);
    // The factory is a global hook and captures this rig. It has to be in place before the form is
    // constructed, or tools would stay null.
    SetRctfdToolOwnerFactory([this](TRectifiedImageForm&) { return tools = new TToolLog(); });
    auto* raster = new Pixora::ILTRasterImageImp(nullptr);
    EXPECT_EQ(raster->CreateNew(400, 300, 24, nullptr), kOk);
    uint32_t id = 0;
    project.computed->GetID(&id);
    form = new TCompletionForm(raster, id, project.source.get(), project.project.get());
    // Taken away at once, so that a form built later does not call a lambda bound to this rig.
    SetRctfdToolOwnerFactory(nullptr);
    // The form gets a plain pointer to the rig's own clock, so the clock has to live as long as
    // the form does.
    form->SetClock(&clock);
    area = std::make_unique<QMdiArea>();
    area->resize(800, 600);
    area->addSubWindow(form)->resize(600, 500);
    area->show();
    QApplication::processEvents();
    Contara::ITaggedValSet* settings = form->DocumentSettings();
    // Tag 1 is the default Z and tag 2 the default elevation, the same tags that the _setzdef and
    // _setelevdef tools write; tag 4 holds the solid sign.
    settings->RepFloatValue(1, 2.5);
    settings->RepFloatValue(2, 0.5);
    settings->RepSIntValue(4, -1);
    // Building and showing the window may already have marked the command states, so counting
    // starts afresh here.
    form->invalidations = 0;
  }
  ~TWindowRig() {
    // The area takes the form with it while the clock, the project and the shell still exist,
    // whatever order the members are later put in.
    area.reset();
  }

  VantorLib::IVantorRectifiedImage& Image() const { return *project.rectified; }
  // GetVectors hands out a reference, so each call has to end in a Release.
  uint32_t VectorCount() const {
    VantorLib::IVantorVectors* vectors = nullptr;
    Image().GetVectors(&vectors);
    uint32_t n = 0;
    vectors->GetCount(&n);
    vectors->Release();
    return n;
  }
  uint32_t Selected() const {
    uint32_t n = 0;
    form->Drawing()->GetSelectedCount(&n);
    return n;
  }
};

// A named tool of the kind the window's owner makes for it.
struct TTool {
  Fundal::TRefPtr<Gestra::ITool> tool;
  // A tool passed in becomes this object's own, so callers write new and never release it. Without
  // one a point tool is made under the given name: the completion goes by the name, so the same
  // class can stand for _v_line as well as _zoomin.
  explicit TTool(const char* name, Gestra::ITool* made = nullptr)
      : tool(Fundal::TRefPtr<Gestra::ITool>::Adopt(made != nullptr ? made : new ICADToolPointImp())) {
    tool->SetName(name);
  }
  Gestra::ITool* get() const { return tool.get(); }
};

// Completes the record and sends it. The record comes by value and its header is filled in here,
// which is why the makers leave the header as {}. Tool and record live only for the length of the
// call, so the result has to be read from the window.
template <class Record>
int32_t Done(TWindowRig& rig, const char* name, Record record) {
  // The size of the concrete record type, known through the template; a handler compares it with
  // the size it needs.
  record.hdr.size = sizeof record;
  record.hdr.code = Gestra::kToolNotifyActionDone;
  const TTool tool(name);
  return RctfdToolActionDone(*rig.form, tool.get(), &record.hdr);
}

// A vertex list as the list tools keep it: a pointer list over their points.
struct TVertexList {
  // The list holds pointers to these elements, so the vector must not grow or be replaced once the
  // constructor has run. It is declared before the list and therefore outlives it.
  std::vector<ToolEventCoords> points;
  Fundal::TRefPtr<Contara::IPtrListImp> list = Fundal::TRefPtr<Contara::IPtrListImp>::Adopt(new Contara::IPtrListImp());
  explicit TVertexList(std::vector<ToolEventCoords> given) : points(std::move(given)) {
    // The loop variable has to be a reference: with a copy, every entry would point to a temporary
    // that is gone after its turn.
    for (const ToolEventCoords& p : points) EXPECT_EQ(list->Append(&p, nullptr), kOk);
  }
};

// -- What a vector tool makes ------------------------------------------------------------------------

struct TVertexSeen {
  // One vertex as the image stores it, pixel and world place side by side. They are checked apart,
  // because a tool may take the two from different sources.
  T_POINT2D image, world;
};

// What LastVector reads back, from the vector and from the drawing entity that shows it. The
// starting values stay where a lookup finds nothing: with no matching entity, entityKind and
// entityAppId remain 0.
struct TMadeVector {
  int32_t kind = -1;
  std::vector<TVertexSeen> vertices;
  double z = 0, elevation = 0;
  bool flag4 = false;
  std::string text;
  Pictal::GfxDrawTargetText2PFontSettings font{};
  uint16_t entityKind = 0;
  uint32_t entityAppId = 0;
};

// The image's last vector and its entity.
TMadeVector LastVector(TWindowRig& rig) {
  TMadeVector made;
  VantorLib::IVantorVectors* vectors = nullptr;
  rig.Image().GetVectors(&vectors);
  uint32_t n = 0;
  vectors->GetCount(&n);
  VantorLib::IVantorVector* vector = nullptr;
  // New vectors are appended, so the newest has the highest index. The rig's two lines make sure
  // that there is at least one, so n - 1 does not wrap below zero.
  EXPECT_EQ(vectors->GetVectorByIndex(n - 1, &vector), kOk);
  VantorLib::VantorVectorKind kind{};
  vector->GetKind(&kind);
  made.kind = kind.kind;
  uint32_t count = 0;
  vector->GetVtxCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::VantorVectorVertex v{};
    // The size has to be set before the call, as in the other records with a size field: it tells
    // the callee which layout the caller has.
    v.size = sizeof v;
    vector->GetVtx(i, &v);
    made.vertices.push_back({v.image, {v.world.x, v.world.y}});
  }
  vector->GetZ(&made.z);
  vector->GetElevation(&made.elevation);
  // The flag is answered as a result code, so it has to be compared with kOk; the bare number
  // would not serve as a truth value.
  made.flag4 = vector->CheckFlag(VantorLib::kVectorFlag4) == kOk;
  char text[64] = {};
  vector->GetText(text, nullptr);
  made.text = text;
  made.font.size = sizeof made.font;
  vector->GetFontSettings(&made.font);
  VantorLib::VantorVectorRuntimeID_Dymmy runtimeId = 0;
  // The runtime id ties the two halves together: the drawing's entity carries it as its
  // application data in slot 0.
  vector->GetRuntimeID(&runtimeId);
  vector->Release();
  vectors->Release();
  // The enumeration takes a plain function pointer and a user pointer, so the lambda may not
  // capture; what it needs travels in this struct.
  struct TFind {
    uintptr_t id;
    TMadeVector* made;
  } find{runtimeId, &made};
  rig.form->Drawing()->EnumEntities(
      0,
      [](Planora::ICADEntity* e, uint32_t, void* user) -> int32_t {
        auto* f = static_cast<TFind*>(user);
        uintptr_t data = 0;
        e->GetAppData(0, &data);
        // Returning 1 goes on to the next entity, and returning 0 ends the walk once the match has
        // been read.
        if (data != f->id) return 1;
        e->GetIntfID(&f->made->entityKind);
        e->GetAppID(&f->made->entityAppId);
        return 0;
      },
      &find);
  return made;
}

using TRecordMaker = std::function<int32_t(TWindowRig&)>;

// One tool run and what it has to leave behind: the vector's kind and vertices in stored order,
// then the entity's kind and application id.
struct TCompletedVectorRow {
  const char* name;
  TRecordMaker run;
  int32_t kind;
  std::vector<TVertexSeen> vertices;
  uint16_t entityKind;
  uint32_t entityAppId;
};

// The closure copies the points, so the row can run long after the table was built. The name is
// copied as a pointer only, so it has to be a string literal or something as long-lived.
TRecordMaker TwoPoints(const char* tool, ToolEventCoords p1, ToolEventCoords p2) {
  return [=](TWindowRig& rig) { return Done(rig, tool, ToolNotifyTwoPoints{{}, p1, p2}); };
}
TRecordMaker ThreePoints(const char* tool, ToolEventCoords p1, ToolEventCoords p2, ToolEventCoords p3) {
  return [=](TWindowRig& rig) { return Done(rig, tool, ToolNotifyThreePoints{{}, p1, p2, p3}); };
}
TRecordMaker Polyline(const char* tool, std::vector<ToolEventCoords> points, uint32_t flags) {
  return [=](TWindowRig& rig) {
    // The record carries a bare pointer to the list, so the list is built anew for each run and
    // lives until Done has returned.
    const TVertexList list(points);
    return Done(rig, tool, ToolNotifyPolyline{{}, list.list.get(), flags});
  };
}
// Like Polyline, for tools whose record has no flags.
TRecordMaker VertexList(const char* tool, std::vector<ToolEventCoords> points) {
  return [=](TWindowRig& rig) {
    const TVertexList list(points);
    return Done(rig, tool, ToolNotifyVertexList{{}, list.list.get()});
  };
}

// Image point and its tool world point (2000 + 2x, 6000 + 2y).
TVertexSeen Seen(double x, double y) { return {{x, y}, {2000 + 2 * x, 6000 + 2 * y}}; }

// Built once, on the first call. Rows with Seen expect the world points the tool brought along;
// rows with written-out pairs expect the window's transform. In the circle row, (0, 0), (20, 0)
// and (10, 10) give centre (10, 0) and radius 10, so the second vertex is (20, 0), and the
// centre's world place is (1000.1, 5000).
const std::vector<TCompletedVectorRow>& VectorRows() {
  using namespace Planora;
  // The first free-hand row, traced: (1, 1) is within 2 of (0, 0) and dropped, (3, 0) is kept,
  // (3.5, 0.5) is dropped, (6, 2) lies 3 further in x and is kept, and (6.5, 2.5) stays as the
  // last point. In the second row (2, -2) is exactly 2 away and still dropped, so the distance has
  // to be exceeded.
  static const std::vector<TCompletedVectorRow> rows = {
      {"_v_point", [](TWindowRig& rig) { return Done(rig, "_v_point", ToolNotifyOnePoint{{}, At(5, 6)}); },
       10, {Seen(5, 6)}, kCADKindPoint, kAppIdPointVector},
      {"_v_line", TwoPoints("_v_line", At(1, 2), At(30, 40)), 11, {Seen(1, 2), Seen(30, 40)}, kCADKindLine,
       kAppIdLineVector},
      {"_v_xline", TwoPoints("_v_xline", At(1, 2), At(30, 40)), 16, {Seen(1, 2), Seen(30, 40)}, kCADKindXLine,
       kAppIdVector},
      {"_v_circle2p", TwoPoints("_v_circle2p", At(50, 50), At(60, 50)), 5, {Seen(50, 50), Seen(60, 50)},
       kCADKindCircle, kAppIdVector},
      // Start, a point on the arc, end, as the prompts ask; kept as the arc entity keeps them: start, end,
      // the point between.
      {"_v_arc3p", ThreePoints("_v_arc3p", At(0, 0), At(10, 10), At(20, 0)), 6,
       {Seen(0, 0), Seen(20, 0), Seen(10, 10)}, kCADKindArc, kAppIdVector},
      // Clicked: corners (x1, y1), (x1, y2), (x2, y2), (x2, y1) in the image, the world ones through the
      // window's transform (they were once combined from the two clicks' world points, off the map of the
      // image corners under a turned georeference).
      {"_v_rect", TwoPoints("_v_rect", At(10, 20, 1), At(110, 70, 3)), 3,
       {{{10, 20}, {1000.1, 5000.2}},
        {{10, 70}, {1000.1, 5000.7}},
        {{110, 70}, {1001.1, 5000.7}},
        {{110, 20}, {1001.1, 5000.2}}},
       kCADKindRect, kAppIdVector},
      {"_v_square", TwoPoints("_v_square", At(10, 20, 1), At(110, 120, 3)), 2,
       {{{10, 20}, {1000.1, 5000.2}},
        {{10, 120}, {1000.1, 5001.2}},
        {{110, 120}, {1001.1, 5001.2}},
        {{110, 20}, {1001.1, 5000.2}}},
       kCADKindSquare, kAppIdVector},
      // Clicked: centre and centre + (r, 0) of the circle through the image points, the world ones
      // through the window's transform (they were once fitted apart through the clicks' world points).
      {"_v_circle3p", ThreePoints("_v_circle3p", At(0, 0), At(20, 0), At(10, 10)), 5,
       {{{10, 0}, {1000.1, 5000}}, {{20, 0}, {1000.2, 5000}}}, kCADKindCircle, kAppIdVector},
      {"_v_pgon", Polyline("_v_pgon", {At(0, 0), At(40, 0), At(40, 30)}, 0), 4,
       {Seen(0, 0), Seen(40, 0), Seen(40, 30)}, kCADKindPolyline, kAppIdClosedPolygon},
      {"_v_pline open", Polyline("_v_pline", {At(0, 0), At(40, 0)}, 0), 7, {Seen(0, 0), Seen(40, 0)},
       kCADKindPolyline, kAppIdOpenPolyline},
      {"_v_pline closed", Polyline("_v_pline", {At(0, 0), At(40, 0), At(40, 30)}, kToolFlagClosed), 4,
       {Seen(0, 0), Seen(40, 0), Seen(40, 30)}, kCADKindPolyline, kAppIdClosedPolygon},
      {"_v_spline", VertexList("_v_spline", {At(0, 0), At(1, 1), At(40, 30)}), 12,
       {Seen(0, 0), Seen(1, 1), Seen(40, 30)}, kCADKindSpline, kAppIdVector},
      // Kept: moved more than 2 in x or y from the last kept point, and the last point.
      {"_v_freehand", VertexList("_v_freehand", {At(0, 0), At(1, 1), At(3, 0), At(3.5, 0.5), At(6, 2), At(6.5, 2.5)}),
       12, {Seen(0, 0), Seen(3, 0), Seen(6, 2), Seen(6.5, 2.5)}, kCADKindSpline, kAppIdVector},
      {"_v_freehand within 2", VertexList("_v_freehand", {At(0, 0), At(1, 1), At(2, -2), At(1.5, 0.5)}), 12,
       {Seen(0, 0), Seen(1.5, 0.5)}, kCADKindSpline, kAppIdVector},
  };
  return rows;
}

// All rows share one window and the vectors pile up, so each row compares with the count just
// before it and reads the newest vector.
TEST(ToolActionDone, VectorToolsMakeTheirVectorAndEntity) {
  TWindowRig rig;
  for (const TCompletedVectorRow& row : VectorRows()) {
    SCOPED_TRACE(row.name);
    const uint32_t before = rig.VectorCount();
    rig.form->invalidations = 0;
    EXPECT_EQ(row.run(rig), kOk);
    EXPECT_EQ(rig.form->invalidations, 1);
    // An assertion that stops the test: without a new vector, LastVector would return the one from
    // the row before and the later checks would mislead.
    ASSERT_EQ(rig.VectorCount(), before + 1);
    const TMadeVector made = LastVector(rig);
    EXPECT_EQ(made.kind, row.kind);
    // The loop below indexes both lists by the expected length, so unequal lengths have to end the
    // test here.
    ASSERT_EQ(made.vertices.size(), row.vertices.size());
    for (size_t i = 0; i < row.vertices.size(); ++i) {
      EXPECT_EQ(made.vertices[i].image.x, row.vertices[i].image.x) << i;
      EXPECT_EQ(made.vertices[i].image.y, row.vertices[i].image.y) << i;
      // World values may have gone through the computed transform, so they get a small tolerance;
      // the image values above must match exactly.
      EXPECT_NEAR(made.vertices[i].world.x, row.vertices[i].world.x, 1e-9) << i;
      EXPECT_NEAR(made.vertices[i].world.y, row.vertices[i].world.y, 1e-9) << i;
    }
    // The window's defaults: Z, elevation and the negative solid sign.
    EXPECT_EQ(made.z, 2.5);
    EXPECT_EQ(made.elevation, 0.5);
    EXPECT_TRUE(made.flag4);
    EXPECT_EQ(made.entityKind, row.entityKind);
    EXPECT_EQ(made.entityAppId, row.entityAppId);
  }
}

TEST(ToolActionDone, TextTakesThePairTheSnapBitNamesWithItsTextAndFont) {
  TWindowRig rig;
  // The same record runs twice, and only the snap bit differs. Without it the first pair counts,
  // with it the second.
  for (const uint32_t flags : {0u, kToolFlagSnapped}) {
    SCOPED_TRACE(flags);
    ToolNotifyText record{};
    record.flags = flags;
    record.first = {At(1, 2), At(50, 2), 0};
    record.second = {At(1, 2), At(50, 30), 0};
    record.text = "Wall";
    record.font.size = sizeof record.font;
    std::strcpy(record.font.faceName, "Courier");
    record.font.height = 105; // 10.5 points
    record.font.secondSize = 30;
    record.font.bold = 1;
    record.font.extraStyle = 1;
    record.font.underline = 1;
    record.font.alignment = 2;
    ASSERT_EQ(Done(rig, "_v_text", record), kOk);
    const TMadeVector made = LastVector(rig);
    EXPECT_EQ(made.kind, VantorLib::kVectorText);
    ASSERT_EQ(made.vertices.size(), 2u);
    // The pairs share their start and differ in their end: (50, 2) in the first, (50, 30) in the
    // second. World y follows as 6000 + 2 * 2 = 6004 or 6000 + 2 * 30 = 6060.
    EXPECT_EQ(made.vertices[1].image.y, flags != 0 ? 30 : 2);
    EXPECT_NEAR(made.vertices[1].world.y, flags != 0 ? 6060 : 6004, 1e-9);
    EXPECT_EQ(made.text, "Wall");
    EXPECT_STREQ(made.font.faceName, "Courier");
    EXPECT_EQ(made.font.height, 105);
    // The record's secondSize comes back under the name secondValue, with its number unchanged.
    EXPECT_EQ(made.font.secondValue, 30);
    // Unit bits 2 (points), bold bit 2, style-4 bit 4, underline bit 5, alignment in bits 7-8.
    EXPECT_EQ(made.font.flags, 2u | 4u | 16u | 32u | (2u << 7));
    EXPECT_EQ(made.entityKind, Planora::kCADKindText);
  }
}

// A text cycle without words used to make an invisible text (DXF "TEXT ''") without a word: none is
// made now, the command line says why, and the cycle ends as a finished one.
TEST(ToolActionDone, ATextWithoutWordsMakesNothingAndSaysWhy) {
  TWindowRig rig;
  OrdonnaTesting::TRecordingCmdIOTarget target;
  // The command line target is a global pointer, and the recorder lives on this test's stack, so
  // the old target is put back at the end. The loop uses EXPECT and not ASSERT, so a failing row
  // still reaches that line.
  Ordonna::ICmdIOTarget* const saved = AppCmdIOTarget;
  AppCmdIOTarget = &target;
  const uint32_t before = rig.VectorCount();
  // No pointer, no characters, only spaces, and a tab with a space: white space alone counts as no
  // words.
  for (const char* words : {static_cast<const char*>(nullptr), "", "   ", "\t "}) {
    SCOPED_TRACE(words == nullptr ? "null" : words);
    // Cleared for each case, so that the comparison below shows one message per attempt and not a
    // growing list.
    target.Clear();
    ToolNotifyText record{};
    record.first = {At(1, 2), At(50, 2), 0};
    record.second = record.first;
    record.text = words;
    record.font.size = sizeof record.font;
    record.font.height = 12;
    EXPECT_EQ(Done(rig, "_v_text", record), kOk);
    EXPECT_EQ(rig.VectorCount(), before);
    EXPECT_EQ(target.Lines(), std::vector<std::string>{"#5379"});
  }
  AppCmdIOTarget = saved;
}

// Circles through points on one line and squares without a georeference were refused without a word:
// the command line says why, and the cycle ends as a finished one.
TEST(ToolActionDone, RefusalsMakeNothing) {
  TWindowRig rig;
  // Both windows are alive together and share one shell; this one has no transform, which the
  // square row needs.
  TWindowRig plain(false);
  OrdonnaTesting::TRecordingCmdIOTarget target;
  Ordonna::ICmdIOTarget* const saved = AppCmdIOTarget;
  AppCmdIOTarget = &target;
  // The row names its window by reference, so counts and results are read from the window the tool
  // ran on. An empty said means that the command line has to stay silent.
  struct TRow {
    const char* name;
    TWindowRig& on;
    TRecordMaker run;
    int32_t result;
    std::vector<std::string> said = {}; // the command line's lines, each as its start
  };
  const TRow rows[] = {
      {"polygon of two points", rig, Polyline("_v_pgon", {At(0, 0), At(40, 0)}, kToolFlagClosed), kOk},
      {"closed polyline of two points", rig, Polyline("_v_pline", {At(0, 0), At(40, 0)}, kToolFlagClosed), kOk},
      {"open polyline of one point", rig, Polyline("_v_pline", {At(0, 0)}, 0), kOk},
      {"spline of one point", rig, VertexList("_v_spline", {At(3, 3)}), kOk},
      {"free hand of one point", rig, VertexList("_v_freehand", {At(3, 3)}), kOk},
      {"collinear circle", rig, ThreePoints("_v_circle3p", At(0, 0), At(10, 10), At(20, 20)), kOk, {"#8361"}},
      {"coincident circle", rig, ThreePoints("_v_circle3p", At(5, 5), At(5, 5), At(9, 1)), kOk, {"#8361"}},
      {"square without transform", plain, TwoPoints("_v_square", At(10, 20), At(110, 120)), kOk, {"#8362 "}},
      {"short record", rig,
       [](TWindowRig& r) {
         // Built by hand, because Done would write the right size. One byte short is enough to be
         // refused, although the code and the tool's name are right.
         ToolNotifyTwoPoints record{{}, At(1, 1), At(2, 2)};
         record.hdr = {sizeof record - 1, Gestra::kToolNotifyActionDone, 0};
         const TTool tool("_v_line");
         return RctfdToolActionDone(*r.form, tool.get(), &record.hdr);
       },
       kInvalidArg},
      {"pan has no completion", rig, TwoPoints("_pan", At(1, 1), At(2, 2)), kNo},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    target.Clear();
    const uint32_t before = row.on.VectorCount();
    // Reset on the row's own window, since the two windows count separately.
    row.on.form->invalidations = 0;
    EXPECT_EQ(row.run(row.on), row.result);
    EXPECT_EQ(row.on.VectorCount(), before);
    // This holds for the short record and for _pan too: kInvalidArg and kNo both come with one
    // marking.
    EXPECT_EQ(row.on.form->invalidations, 1) << "the states are marked whatever the handler answered";
    const std::vector<std::string> lines = target.Lines();
    ASSERT_EQ(lines.size(), row.said.size());
    // rfind with position 0 can match only at the start, so this tests for a prefix. The square's
    // expected text ends in a space, so more words follow it in the real line.
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k].rfind(row.said[k], 0), 0u) << lines[k];
  }
  AppCmdIOTarget = saved;
}

// A figure a drawing tool would make past 1E15, the largest coordinate a project holds, in the image or
// in the world, its vertices or where it reaches (a circle's far side, an arc's centre), is not made: the
// command line names the limit. Every tool that makes a figure, a measure too.
TEST(ToolActionDone, FiguresPastTheLimitAreNotMade) {
  TWindowRig rig;
  OrdonnaTesting::TRecordingCmdIOTarget target;
  Ordonna::ICmdIOTarget* const saved = AppCmdIOTarget;
  AppCmdIOTarget = &target;
  // The flags stay 0, so the first pair is the one that counts; its end at x = 2e15 is past the
  // limit.
  const auto text = [](TWindowRig& r) {
    ToolNotifyText record{};
    record.first = {At(1, 2), At(2e15, 2), 0};
    record.second = record.first;
    record.text = "Wall";
    record.font.size = sizeof record.font;
    return Done(r, "_v_text", record);
  };
  // Some rows have input within the limit and fail on what follows from it. A pixel x of 6e14 has
  // world x 2000 + 1.2e15. The points (0, 0), (1e9, 1) and (2e9, 0) are nearly in line, so their
  // circle has a radius of about 5e17 and its centre lies about as far away.
  const struct {
    const char* name;
    TRecordMaker run;
  } rows[] = {
      // The pixel within, its world point (2000 + 2x) past.
      {"point whose world point is past", [](TWindowRig& r) { return Done(r, "_v_point", ToolNotifyOnePoint{{}, At(6e14, 0)}); }},
      {"line", TwoPoints("_v_line", At(1, 2), At(2e15, 0))},
      {"construction line", TwoPoints("_v_xline", At(1, 2), At(0, -2e15))},
      // Both points within in the image and the world; the world circle reaches 1.8e15.
      {"circle whose far side is past", TwoPoints("_v_circle2p", At(3e14, 0), At(-3e14, 0))},
      {"circle through three points nearly on a line", ThreePoints("_v_circle3p", At(0, 0), At(1e9, 1), At(2e9, 0))},
      {"arc whose centre is past", ThreePoints("_v_arc3p", At(0, 0), At(1e9, 1), At(2e9, 0))},
      {"rectangle", TwoPoints("_v_rect", At(0, 0), At(2e15, 10))},
      {"square", TwoPoints("_v_square", At(0, 0), At(2e15, 2e15))},
      {"polygon", Polyline("_v_pgon", {At(0, 0), At(40, 0), At(40, 2e15)}, 0)},
      {"polyline", Polyline("_v_pline", {At(0, 0), At(-2e15, 0)}, 0)},
      {"spline", VertexList("_v_spline", {At(0, 0), At(1, 1), At(4e15, 30)})},
      {"text", text},
      {"computed measure", TwoPoints("_query_measure", At(0, 0), At(6e14, 0))},
      {"known measure", TwoPoints("_add_k_measure", At(0, 0), At(2e15, 0))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    target.Clear();
    const uint32_t vectors = rig.VectorCount();
    // Measures are counted apart from vectors, so a refused measure shows in these counts and not
    // in VectorCount.
    uint32_t known = 0, computed = 0;
    rig.Image().GetKnownMeasureCount(&known);
    rig.Image().GetComputedMeasureCount(&computed);
    EXPECT_EQ(row.run(rig), kOk);
    EXPECT_EQ(rig.VectorCount(), vectors);
    uint32_t knownAfter = 0, computedAfter = 0;
    rig.Image().GetKnownMeasureCount(&knownAfter);
    rig.Image().GetComputedMeasureCount(&computedAfter);
    EXPECT_EQ(knownAfter, known);
    EXPECT_EQ(computedAfter, computed);
    // The whole list is compared, so the limit has to be named once and nothing else said.
    EXPECT_EQ(target.Lines(), std::vector<std::string>{"#22501"});
  }
  AppCmdIOTarget = saved;
}

TEST(ToolActionDone, RefusesWhatIsNoActionDoneRecord) {
  TWindowRig rig;
  const TTool tool("_v_line");
  // The right size and the right tool, but the code of a feedback record; the code is corrected
  // below, so that the next two calls fail for their null argument alone.
  ToolNotifyTwoPoints record{{sizeof record, Gestra::kToolNotifyFeedback, 0}, At(1, 1), At(2, 2)};
  EXPECT_EQ(RctfdToolActionDone(*rig.form, tool.get(), &record.hdr), kInvalidArg);
  record.hdr.code = Gestra::kToolNotifyActionDone;
  EXPECT_EQ(RctfdToolActionDone(*rig.form, nullptr, &record.hdr), kInvalidArg);
  EXPECT_EQ(RctfdToolActionDone(*rig.form, tool.get(), nullptr), kInvalidArg);
  // These calls are turned away before the command states are marked, unlike the short record in
  // RefusalsMakeNothing, which gets as far as a handler and counts once.
  EXPECT_EQ(rig.form->invalidations, 0);
}

// -- Control points and measures ----------------------------------------------------------------------

struct TCompletedEntity {
  // What the tests read of an entity made for a control point or a measure. The data field holds
  // the id of the image's record, the link between the drawing and the image.
  uint16_t kind = 0;
  uint32_t appId = 0, color = 0;
  uintptr_t data = 0;
  double z = 0;
};

// Collects the drawing's entities that match both the application id and the kind, in the order of
// the walk. An empty result means that nothing was drawn.
std::vector<TCompletedEntity> CompletedEntitiesOf(TWindowRig& rig, uint32_t appId, uint16_t kind) {
  struct TWalk {
    uint32_t appId;
    uint16_t kind;
    std::vector<TCompletedEntity> seen;
  } walk{appId, kind, {}};
  rig.form->Drawing()->EnumEntities(
      0,
      [](Planora::ICADEntity* e, uint32_t, void* user) -> int32_t {
        auto* w = static_cast<TWalk*>(user);
        TCompletedEntity s;
        e->GetIntfID(&s.kind);
        e->GetAppID(&s.appId);
        // Returns 1 here and after a match as well, so the walk covers the whole drawing and a
        // duplicate entity would be seen.
        if (s.kind != w->kind || s.appId != w->appId) return 1;
        e->GetColor(&s.color);
        e->GetAppData(0, &s.data);
        e->GetZ(&s.z);
        w->seen.push_back(s);
        return 1;
      },
      &walk);
  return walk.seen;
}

TEST(ToolActionDone, ControlPointIsEditedInItsDialogOrDroppedOnCancel) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // A fresh window for each pass, so the counts start at 0 and the cancelled pass finds nothing
    // left over from the other.
    TWindowRig rig;
    TScriptedDialogService service;
    // The script has to be in place before Done runs, because the dialog opens and is answered
    // inside that call.
    service.ExpectDialog<TRctfdGCPointEditDlg>([ok](TRctfdGCPointEditDlg& dialog) {
      // The world point of the press with its z is proposed.
      EXPECT_EQ(Control<QLineEdit>(dialog, "O_Z_Edit")->text().toDouble(), 4.5);
      EXPECT_EQ(Control<QLineEdit>(dialog, "O_X_Edit")->text().toDouble(), 2040);
      // Cancel leaves the script before anything is typed. The tool's cycle still counts as
      // finished, so Done returns kOk for both answers.
      if (!ok) return Click(dialog, "CancelButton");
      TypeText(dialog, "O_Z_Edit", "7.25");
      Click(dialog, "OkBtn");
    });
    EXPECT_EQ(Done(rig, "_gcpoint", ToolNotifyOnePoint{{}, At(20, 30, 4.5)}), kOk);
    EXPECT_EQ(rig.form->invalidations, 1);
    uint32_t count = 0;
    rig.Image().GetGCPointCount(&count);
    const std::vector<TCompletedEntity> entities = CompletedEntitiesOf(rig, kAppIdControlPoint, Planora::kCADKindPoint);
    if (!ok) {
      EXPECT_EQ(count, 0u);
      EXPECT_TRUE(entities.empty());
      continue;
    }
    ASSERT_EQ(count, 1u);
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(rig.Image().GetGCPoint(0, &point), kOk);
    EXPECT_STREQ(point.code, "#55011");
    EXPECT_EQ(point.photoPt.x, 20);
    EXPECT_EQ(point.photoPt.y, 30);
    // Only Z was typed over: X and Y keep the proposed 2000 + 2 * 20 = 2040 and 6000 + 2 * 30 =
    // 6060, while Z is 7.25 in place of 4.5.
    EXPECT_EQ(point.objPt.x, 2040);
    EXPECT_EQ(point.objPt.y, 6060);
    EXPECT_EQ(point.objPt.z, 7.25);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].data, point.id);
    EXPECT_EQ(entities[0].color, 0x0000FFu);
    // The entity takes its height from the edited point, not from the press and not from the
    // default Z of 2.5.
    EXPECT_EQ(entities[0].z, 7.25);
  }
}

// A second control point on a pixel that holds one once took another code and other coordinates
// without a word: the question names the pixel and the point there, and the user decides.
TEST(ToolActionDone, ASecondControlPointOnAPixelIsAskedFor) {
  struct Row {
    const char* name;
    double x, y;
    int32_t answer; // 0: no question
    uint32_t points;
  };
  // Places are compared after rounding to whole pixels: (20.3, 29.8) and (19.6, 30.4) both become
  // (20, 30), where the first point sits, while 20.6 becomes 21 and is free. Cutting the fractions
  // off would give (20, 29) and (19, 30) and miss both.
  const Row rows[] = {{"AnsweredYes", 20.3, 29.8, Win32::IDYES, 2},
                      {"AnsweredNo", 19.6, 30.4, Win32::IDNO, 1},
                      {"TheNextPixel", 20.6, 30, 0, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TWindowRig rig;
    TScriptedDialogService service;
    service.ExpectDialog<TRctfdGCPointEditDlg>([](TRctfdGCPointEditDlg& dialog) { Click(dialog, "OkBtn"); });
    ASSERT_EQ(Done(rig, "_gcpoint", ToolNotifyOnePoint{{}, At(20, 30)}), kOk);
    // The answers are queued in the order the window asks: first the question, and then, unless it
    // is answered No, the dialog for the second point.
    if (row.answer != 0) service.ExpectMessageBox(row.answer);
    if (row.answer != Win32::IDNO)
      service.ExpectDialog<TRctfdGCPointEditDlg>([](TRctfdGCPointEditDlg& dialog) { Click(dialog, "OkBtn"); });
    EXPECT_EQ(Done(rig, "_gcpoint", ToolNotifyOnePoint{{}, At(row.x, row.y)}), kOk);
    uint32_t count = 0;
    rig.Image().GetGCPointCount(&count);
    EXPECT_EQ(count, row.points);
    EXPECT_EQ(CompletedEntitiesOf(rig, kAppIdControlPoint, Planora::kCADKindPoint).size(), row.points);
    // The text names the rounded pixel and the code of the point already there, so both can be
    // checked in one string. With no question the list has to be empty.
    const std::vector<std::string> asked =
        row.answer == 0 ? std::vector<std::string>{} : std::vector<std::string>{"#8330 20 30 #55011"};
    EXPECT_EQ(VantorTesting::BoxTexts(service), asked);
  }
}

TEST(ToolActionDone, ControlPointWithoutTransformHasNoWorldPlaceButTheDefaultZ) {
  TWindowRig rig(false);
  TScriptedDialogService service;
  service.ExpectDialog<TRctfdGCPointEditDlg>([](TRctfdGCPointEditDlg& dialog) { Click(dialog, "OkBtn"); });
  EXPECT_EQ(Done(rig, "_gcpoint", ToolNotifyOnePoint{{}, At(20, 30, 4.5)}), kOk);
  VantorLib::VantorRctfdGCPoint point{};
  point.size = sizeof point;
  ASSERT_EQ(rig.Image().GetGCPoint(0, &point), kOk);
  // The press did bring a world point, (2040, 6060, 4.5), but without a transform it is not used:
  // X and Y stay 0 and Z comes from the window's default of 2.5.
  EXPECT_EQ(point.objPt.x, 0);
  EXPECT_EQ(point.objPt.y, 0);
  EXPECT_EQ(point.objPt.z, 2.5);
}

TEST(ToolActionDone, KnownMeasureProposesTheWorldLengthAndKeepsTheEditOrNothing) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TWindowRig rig;
    TScriptedDialogService service;
    // The measure dialogs are plain QDialogs to the meta-object system.
    service.ExpectDialogOfClass(Vantor::TVantorDialog::staticMetaObject.className(), [ok](QDialog& dialog) {
      // (10, 10) to (25, 30): 25 pixels, 50 in the tool's world points.
      EXPECT_EQ(Control<QLineEdit>(dialog, "LengthEdit")->text().toDouble(), 50);
      if (!ok) return Click(dialog, "CancelButton");
      TypeText(dialog, "LengthEdit", "12.5");
      Click(dialog, "OkBtn");
    });
    EXPECT_EQ(Done(rig, "_add_k_measure", ToolNotifyTwoPoints{{}, At(10, 10), At(25, 30)}), kOk);
    uint32_t count = 0;
    rig.Image().GetKnownMeasureCount(&count);
    const std::vector<TCompletedEntity> entities = CompletedEntitiesOf(rig, kAppIdKnownMeasure, Planora::kCADKindLine);
    // The fixture's window loads no measure of its own.
    EXPECT_EQ(count, ok ? 1u : 0u);
    // Has to stop the test when the entity is missing, since entities[0] is read below.
    ASSERT_EQ(entities.size(), ok ? 1u : 0u);
    if (!ok) continue;
    VantorLib::VantorRctfdKnownMeasure measure{};
    measure.size = sizeof measure;
    ASSERT_EQ(rig.Image().GetKnownMeasure(0, &measure), kOk);
    // The typed length replaces the proposed 50; it is stored as given and not worked out again
    // from the two points.
    EXPECT_EQ(measure.length, 12.5);
    EXPECT_STREQ(measure.code, "#55021");
    // The entity points back to its measure by id, in the same way as a control point's entity
    // does.
    EXPECT_EQ(entities[0].data, measure.id);
    EXPECT_EQ(entities[0].color, 0x0000FFu);
  }
}

TEST(ToolActionDone, KnownMeasureWithoutTransformProposesNoLength) {
  TWindowRig rig(false);
  TScriptedDialogService service;
  service.ExpectDialogOfClass(Vantor::TVantorDialog::staticMetaObject.className(), [](QDialog& dialog) {
    EXPECT_EQ(Control<QLineEdit>(dialog, "LengthEdit")->text().toDouble(), 0);
    Click(dialog, "CancelButton");
  });
  EXPECT_EQ(Done(rig, "_add_k_measure", ToolNotifyTwoPoints{{}, At(10, 10), At(25, 30)}), kOk);
  uint32_t count = 0;
  rig.Image().GetKnownMeasureCount(&count);
  EXPECT_EQ(count, 0u);
}

// This tool asks nothing, so no dialog is scripted; the measure is there as soon as Done returns.
TEST(ToolActionDone, ComputedMeasureInTheWorldWhenGeoreferencedElseInPixels) {
  for (const bool georeferenced : {true, false}) {
    SCOPED_TRACE(georeferenced);
    TWindowRig rig(georeferenced);
    EXPECT_EQ(Done(rig, "_query_measure", ToolNotifyTwoPoints{{}, At(10, 10), At(25, 30)}), kOk);
    VantorLib::VantorRctfdComputedMeasure measure{};
    measure.size = sizeof measure;
    ASSERT_EQ(rig.Image().GetComputedMeasure(0, &measure), kOk);
    // The image distance is the root of 15 * 15 + 20 * 20, which is 25. The tool's world points
    // double each step to 30 and 40, which gives 50.
    EXPECT_EQ(measure.length, georeferenced ? 50 : 25);
    // The flag says which unit the length is in; without a georeference no flag at all is set.
    EXPECT_EQ(measure.flags, georeferenced ? VantorLib::kMeasureInMetres : 0u);
    EXPECT_EQ(measure.p2.y, 30);
    const std::vector<TCompletedEntity> entities = CompletedEntitiesOf(rig, kAppIdComputedMeasure, Planora::kCADKindLine);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].color, 0xFF0000u);
    EXPECT_EQ(entities[0].data, measure.id);
  }
}

// -- Defaults, zoom, crop -------------------------------------------------------------------------------

TEST(ToolActionDone, DefaultZAndElevationTakeThePointsWorldZ) {
  TWindowRig rig;
  // Only the world z of the point counts for these two tools. Both presses are at the same place,
  // and neither z equals the rig's defaults of 2.5 and 0.5, so a value left unchanged would be
  // noticed.
  EXPECT_EQ(Done(rig, "_setzdef", ToolNotifyOnePoint{{}, At(1, 1, 3.75)}), kOk);
  EXPECT_EQ(Done(rig, "_setelevdef", ToolNotifyOnePoint{{}, At(1, 1, -1.25)}), kOk);
  double z = 0, elevation = 0;
  rig.form->DocumentSettings()->EasyGetFloatValue(nullptr, 1, &z);
  rig.form->DocumentSettings()->EasyGetFloatValue(nullptr, 2, &elevation);
  EXPECT_EQ(z, 3.75);
  EXPECT_EQ(elevation, -1.25);
  // The label has to follow the setting at once. Only its first six characters are compared, so
  // the text after the number is free.
  EXPECT_EQ(rig.form->Label("ZDefLabel")->text().left(6), "3.7500");
}

TEST(ToolActionDone, CropRectangleIsOrderedInRasterRowsAndTruncated) {
  TWindowRig rig;
  // Drawing y upwards on a 300-row raster: rows 300 - y.
  EXPECT_EQ(Done(rig, "_selectcroprect", ToolNotifyTwoPoints{{}, At(10.7, 20.2), At(5.2, 250.9)}), kOk);
  // The rows are flipped first and cut afterwards: 300 - 250.9 = 49.1 gives 49 and 300 - 20.2 =
  // 279.8 gives 279. Cutting first would give 50 and 280. The x values 10.7 and 5.2 become 10 and
  // 5 and change places, so the smaller one comes first.
  EXPECT_EQ(rig.form->crops, (std::vector<TCropSeen>{{5, 49, 10, 279}}));
}

TEST(ToolActionDone, ZoomToolsZoomAtTheirPoints) {
  TWindowRig rig;
  // The steps are compared only by direction, so the test does not depend on the zoom factor of a
  // single step.
  const double before = rig.form->ZoomFactor();
  EXPECT_EQ(Done(rig, "_zoomin", ToolNotifyZoom{{}, 0, At(100, 100), At(100, 100)}), kOk);
  const double in = rig.form->ZoomFactor();
  EXPECT_GT(in, before);
  EXPECT_EQ(Done(rig, "_zoomout", ToolNotifyZoom{{}, 0, At(100, 100), At(100, 100)}), kOk);
  EXPECT_LT(rig.form->ZoomFactor(), in);
  EXPECT_EQ(Done(rig, "_zoomwindow", ToolNotifyZoom{{}, 1, At(0, 0), At(20, 15)}), kOk);
  // A window of 20 x 15 pixels has to be enlarged more than one zoom-in step does, so the result
  // lies above that earlier factor and not just above the zoomed-out one.
  EXPECT_GT(rig.form->ZoomFactor(), in);
}

// -- Selection ----------------------------------------------------------------------------------------

Gestra::ToolEventMouseClick MouseClick(uint32_t type, double x, double y, bool shift) {
  // The event that a selection record carries along. Its point comes from At, so it has a world
  // place too, and its Shift state is the one the selection handlers are tested on.
  Gestra::ToolEventMouseClick click{};
  click.hdr = {sizeof click, type};
  click.pt = At(x, y);
  click.button = Gestra::kToolButtonLeft;
  click.shift = shift ? 1 : 0;
  return click;
}

// Ends a selection box from a to b. With pick set to 1, the record stands for a click instead of a
// box; type lets a test send an event other than the release.
int32_t BoxDone(TWindowRig& rig, const T_POINT2D& a, const T_POINT2D& b, bool shift, uint32_t pick = 0,
                uint32_t type = Gestra::kToolEventMouseUp) {
  // The record's header carries this event's address as a number, so the event has to stay alive
  // until the call below has returned.
  Gestra::ToolEventMouseClick up = MouseClick(type, b.x, b.y, shift);
  ToolNotifySelect record{{sizeof record, Gestra::kToolNotifyActionDone, reinterpret_cast<uintptr_t>(&up)},
                          At(a.x, a.y), At(b.x, b.y), pick};
  const TTool tool("_select", new ICADToolSelectImp());
  return RctfdToolActionDone(*rig.form, tool.get(), &record.hdr);
}

TEST(ToolActionDone, BoxSelectsAndShiftAtTheReleaseRemoves) {
  TWindowRig rig;
  // This box holds the whole first line, (10, 10)-(30, 10), and nothing of the second, so a hit
  // changes the count by one.
  const T_POINT2D a{0, 0}, b{50, 50};
  // kNo means that the selection did not change, kOk that it did; the tests read both the answer
  // and the count.
  EXPECT_EQ(BoxDone(rig, a, b, false, 1), kNo) << "a pick is the click's";
  EXPECT_EQ(rig.Selected(), 0u);
  EXPECT_EQ(BoxDone(rig, {200, 200}, {250, 250}, false), kNo) << "nothing in the box";
  EXPECT_EQ(BoxDone(rig, a, b, false), kOk);
  EXPECT_EQ(rig.Selected(), 1u);
  EXPECT_EQ(BoxDone(rig, a, b, false), kNo) << "already selected: no change";
  EXPECT_EQ(BoxDone(rig, {90, 90}, {130, 110}, false), kOk);
  EXPECT_EQ(rig.Selected(), 2u) << "the selection is kept";
  // The same Shift on a press event removes nothing. Since the line is already selected, the box
  // then has nothing to change.
  EXPECT_EQ(BoxDone(rig, a, b, true, 0, Gestra::kToolEventMouseDown), kNo) << "Shift counts at the release only";
  EXPECT_EQ(BoxDone(rig, a, b, true), kOk);
  EXPECT_EQ(rig.Selected(), 1u);
}

// Sends the press as a feedback record. The second point lies 5 pixels to the right, which is 10
// in world x; flag 1 stands for a click and 0 for a box being dragged. The tool is passed in,
// because its phase matters to the read-out.
int32_t Pick(TWindowRig& rig, Gestra::ITool* tool, Gestra::ToolEventMouseClick& press, uint32_t flag = 1) {
  ToolNotifySelect record{{sizeof record, Gestra::kToolNotifyFeedback, reinterpret_cast<uintptr_t>(&press)},
                          press.pt, At(press.pt.logic.x + 5, press.pt.logic.y), flag};
  return RctfdSelectPickFeedback(*rig.form, tool, &record.hdr);
}

TEST(SelectPickFeedback, ClickSelectsShiftAtThePressRemoves) {
  TWindowRig rig;
  const TTool tool("_select", new ICADToolSelectImp());
  // One pixel beside the line at y = 10, so this also checks that a press need not hit the line
  // exactly.
  Gestra::ToolEventMouseClick onLine = MouseClick(Gestra::kToolEventMouseDown, 20, 11, false);
  Gestra::ToolEventMouseClick empty = MouseClick(Gestra::kToolEventMouseDown, 200, 200, false);
  Gestra::ToolEventMouseClick shifted = MouseClick(Gestra::kToolEventMouseDown, 20, 11, true);
  EXPECT_EQ(Pick(rig, tool.get(), empty), kNo) << "nothing hit: the tool may open a box";
  EXPECT_EQ(Pick(rig, tool.get(), onLine), kOk);
  EXPECT_EQ(rig.Selected(), 1u);
  EXPECT_EQ(Pick(rig, tool.get(), shifted), kOk);
  EXPECT_EQ(rig.Selected(), 0u);
  // Neither selecting nor taking out with Shift may leave the long-press watch running.
  EXPECT_FALSE(rig.form->LongPressArmed());
}

TEST(SelectPickFeedback, LongPressOnTheSelectionStartsAMoveWithThePress) {
  TWindowRig rig;
  const TTool tool("_select", new ICADToolSelectImp());
  Gestra::ToolEventMouseClick press = MouseClick(Gestra::kToolEventMouseDown, 20, 11, false);
  ASSERT_EQ(Pick(rig, tool.get(), press), kOk);
  ASSERT_FALSE(rig.form->LongPressArmed()) << "a press that selects is no move";
  Gestra::ToolEventMouseClick away = MouseClick(Gestra::kToolEventMouseDown, 200, 200, false);
  EXPECT_EQ(Pick(rig, tool.get(), away), kNo);
  EXPECT_FALSE(rig.form->LongPressArmed()) << "a press beside the selection is no move";
  // A press on the selection is handled (no selection window opens), and held it becomes a move.
  EXPECT_EQ(Pick(rig, tool.get(), press), kOk);
  ASSERT_TRUE(rig.form->LongPressArmed());
  ASSERT_TRUE(rig.clock.pending);
  // Drops the names logged so far, so that the check after the timer sees only what the long press
  // asked for.
  rig.tools->selected.clear();
  // The member is emptied before the callback runs. The callback may then start or cancel a timer
  // through the same clock without destroying the function that is being executed.
  std::exchange(rig.clock.pending, nullptr)();
  EXPECT_EQ(rig.tools->selected, std::vector<std::string>{"_dragmove"});
  // The move tool gets the original press again, with its type and place, as if it had been active
  // when the button went down.
  ASSERT_EQ(rig.tools->routed.size(), 1u);
  EXPECT_EQ(rig.tools->routed[0].hdr.type, Gestra::kToolEventMouseDown);
  EXPECT_EQ(rig.tools->routed[0].pt.logic.x, 20);
  EXPECT_EQ(rig.tools->routed[0].pt.logic.y, 11);
}

// The first x of each selected entity, in selection order.
std::vector<double> SelectedStarts(TWindowRig& rig) {
  std::vector<double> starts;
  for (uint32_t i = 0; i < rig.Selected(); ++i) {
    Planora::ICADEntity* entity = nullptr;
    EXPECT_EQ(rig.form->Drawing()->GetSelectedEntity(i, &entity), kOk);
    // GetSelectedEntity hands out a reference; adopting it gives it back at the end of each turn.
    const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    T_POINT2D p{};
    entity->GetPoint(0, &p);
    starts.push_back(p.x);
  }
  return starts;
}

// A line drawn along the first one: a press on both takes it, drawn last; a press again at that place
// gives it back and takes the first line; held there, it moves the line the press found selected. Both
// were selected by one press, and Properties opened on the first.
TEST(SelectPickFeedback, APressAgainTakesTheNextFigureThereAndHeldMovesTheOneItFound) {
  TWindowRig rig;
  {
    VantorLib::IVantorVectors* vectors = nullptr;
    ASSERT_EQ(rig.Image().GetVectors(&vectors), kOk);
    // Adopting the reference releases it on every way out, also when the assertion below ends the
    // test early.
    const auto held = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    VantorLib::IVantorVector* line = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &line, nullptr, nullptr), kOk);
    // The new line runs from (15, 10) to (25, 10), on top of the first one from (10, 10) to (30,
    // 10). The start x, 15 or 10, tells them apart in SelectedStarts.
    for (const double x : {15.0, 25.0}) {
      const VantorLib::VantorVectorVertex v{sizeof v, {x, 10}, {x, 10, 0}};
      EXPECT_EQ(line->AddVtx(&v, nullptr), kOk);
    }
    line->Release();
  }
  // The line went straight into the image after the window had loaded, so the drawing has no
  // entity for it until the list is rebuilt.
  rig.form->RebuildDisplayList(1);
  const TTool tool("_select", new ICADToolSelectImp());
  Gestra::ToolEventMouseClick press = MouseClick(Gestra::kToolEventMouseDown, 20, 10.2, false);
  ASSERT_EQ(Pick(rig, tool.get(), press), kOk);
  EXPECT_EQ(SelectedStarts(rig), std::vector{15.0}) << "the line drawn last";
  EXPECT_FALSE(rig.form->LongPressArmed());
  ASSERT_EQ(Pick(rig, tool.get(), press), kOk);
  EXPECT_EQ(SelectedStarts(rig), std::vector{10.0}) << "the next one there";
  // The press found a selected line under it, so it may still become a move, even though the
  // selection has gone on to the other line.
  ASSERT_TRUE(rig.form->LongPressArmed());
  rig.tools->selected.clear();
  std::exchange(rig.clock.pending, nullptr)();
  // Holding undoes the step to the next figure: the selection goes back from the line at 10 to the
  // one at 15 before the move starts.
  EXPECT_EQ(SelectedStarts(rig), std::vector{15.0}) << "held: the selection the press found";
  EXPECT_EQ(rig.tools->selected, std::vector<std::string>{"_dragmove"});
  ASSERT_EQ(rig.tools->routed.size(), 1u);
  // Shift takes the first selected one there out.
  Gestra::ToolEventMouseClick shifted = MouseClick(Gestra::kToolEventMouseDown, 20, 10.2, true);
  EXPECT_EQ(Pick(rig, tool.get(), shifted), kOk);
  EXPECT_EQ(rig.Selected(), 0u);
}

TEST(SelectPickFeedback, BoxDragShowsTheTwoPointReadOutOncePastThePress) {
  TWindowRig rig;
  const TTool tool("_select", new ICADToolSelectImp());
  Gestra::ToolEventMouseClick press = MouseClick(Gestra::kToolEventMouseDown, 20, 11, false);
  // Puts the read-out into its empty state, so that the "-" below is a known starting value and
  // not left to how the window opened.
  rig.form->ShowMoreCoordsInfo(nullptr, nullptr, false);
  EXPECT_EQ(Pick(rig, tool.get(), press, 0), kOk);
  EXPECT_EQ(rig.form->Label("dXLabel")->text(), "-") << "phase 0: no read-out";
  // Phase 1 stands for a box whose first corner is set; the same record as before now fills the
  // read-out.
  tool.get()->ChangePhase(1, 0);
  EXPECT_EQ(Pick(rig, tool.get(), press, 0), kOk);
  // World points (2040, 6022) and (2050, 6022); distance and angles are left out.
  EXPECT_TRUE(rig.form->Label("dXLabel")->text().startsWith("+10.000"));
  EXPECT_EQ(rig.form->Label("LengthLabel")->text(), "-");
  // A drag only reports coordinates. The press lies close to a line, yet with flag 0 nothing is
  // selected.
  EXPECT_EQ(rig.Selected(), 0u);
}

TEST(SelectPickFeedback, RefusesOtherRecords) {
  TWindowRig rig;
  const TTool select("_select", new ICADToolSelectImp());
  const TTool line("_v_line");
  Gestra::ToolEventMouseClick press = MouseClick(Gestra::kToolEventMouseDown, 20, 11, false);
  // Record and press are in order here; only the tool is wrong, a point tool with another name.
  EXPECT_EQ(Pick(rig, line.get(), press), kInvalidArg);
  // One byte too short, then below the full size with the wrong code. The header carries no event
  // in either case, so the refusal has to come before the event is looked at.
  ToolNotifySelect record{{sizeof record - 1, Gestra::kToolNotifyFeedback, 0}, press.pt, press.pt, 1};
  EXPECT_EQ(RctfdSelectPickFeedback(*rig.form, select.get(), &record.hdr), kInvalidArg);
  record.hdr = {sizeof record, Gestra::kToolNotifyActionDone, 0};
  EXPECT_EQ(RctfdSelectPickFeedback(*rig.form, select.get(), &record.hdr), kInvalidArg);
  EXPECT_EQ(rig.Selected(), 0u);
}

} // namespace
} // namespace Vantor
