/*
 * Checks recorded pen strokes as they come out in a display list's back buffer, mostly by
 * comparing the sets or counts of pixels that are no longer white. The fixtures build on one
 * another: the first owns the list and its init block, the next adds a drawing whose entities key
 * the groups, and the last adds a project image and a zoomer for labels. A typical test fills the
 * init block, builds the list, records groups, then creates the buffer and sets render parameters,
 * which runs the replay. The last test needs no fixture and compares raster drawing with the
 * output of the external convert program.
 */
#include "imagewindows/IVantorDisplayList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxDrawTargetImp.h"
#include "Pictal/IGfxZoomerImp.h"
#include "Pixora/IImgIOExpertImp.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "imagewindows/ImageWindowSeams.h"
#include "Vcl/tests/TempFolder.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Vistara::TVistaraOpInfo;

using TPoints = std::set<std::pair<int, int>>;

// The buffer starts out white, so this set is exactly what a replay painted in another colour. A
// set compares by position alone, so tests that care about colour read the pixels again.
TPoints NotWhite(const QImage& image) {
  TPoints points;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != kWhite) points.insert({x, y});
  return points;
}

// The key travels in the refs, not as a name: an entity's address ties the group to that entity,
// and nullptr makes a group that belongs to none. The same key later finds the group for
// DeleteGroup.
TVistaraOpInfo InfoFor(const void* key) {
  TVistaraOpInfo info{};
  info.size = sizeof info;
  info.refs = Vistara::GroupRefsOf(key);
  return info;
}

// Zeroed fields leave the replay uninterruptible, which the break test relies on, and the clip is
// far wider than any coordinate used here, so it cuts nothing off.
TDisplayListRenderParms PlainReplay(double originX = 0, double originY = 0) {
  TDisplayListRenderParms parms{};
  parms.originX = originX;
  parms.originY = originY;
  parms.clip = {-1e6, -1e6, 1e6, 1e6};
  parms.zoom = 1;
  return parms;
}

// The init block is read when the list is built, so a test that changes it must call Make again.
// Make also drops the previous list with all its groups, which gives table rows a clean start.
struct TListFixture : testing::Test {
  TDisplayListInitParms init{};
  Fundal::TRefPtr<IVantorDisplayList> list;

  void Make() { list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, &init)); }
  void SetUp() override { Make(); }

  // A group keyed `key` with one segment in the given pen.
  void Segment(const void* key, uint32_t flags, int32_t style, int32_t width, int32_t x1, int32_t y1, int32_t x2,
               int32_t y2) {
    // The qualified call picks the two-argument recording form; the three-argument BeginGroup is
    // the one called while rendering, as the pen width test does.
    TVistaraOpInfo info = InfoFor(key);
    ASSERT_EQ(list->IDisplayListImp::BeginGroup(&info, flags), kOk);
    list->PenColor(0x000000);
    list->PenStyle(static_cast<uint32_t>(style));
    list->PenWidth(width);
    // With the pen up a move only sets the start; with it down the move draws. The end point
    // itself is not painted: (0,0) to (3,0) marks x 0, 1 and 2.
    list->PenUp();
    list->MoveTo(x1, y1);
    list->PenDown();
    list->MoveTo(x2, y2);
    ASSERT_EQ(list->IDisplayListImp::EndGroup(&info), kOk);
  }
  const QImage& Replay(uint32_t w = 60, uint32_t h = 20, TDisplayListRenderParms parms = PlainReplay()) {
    // The buffer must come first, because SetRenderParms fails without one. SetRenderParms then
    // does the replay itself, so the returned image is already painted. The reference belongs to
    // the list and must not be used after the next Make.
    EXPECT_EQ(list->CreateBackBuffer(w, h), kOk);
    EXPECT_EQ(list->SetRenderParms(&parms), kOk);
    return list->BackBuffer();
  }
};

using BackBuffer = TListFixture;

TEST_F(BackBuffer, GrowsOnlyAndIsWhiteAfterEveryCall) {
  struct TRow {
    uint32_t w, h, expectW, expectH;
  };
  // A request that fits keeps the old buffer: 80x40 stays 100x50. One that exceeds either side
  // gets exactly its own size, so 120x40 gives up ten rows of height and 60x90 halves the width.
  const TRow rows[] = {{100, 50, 100, 50}, {80, 40, 100, 50}, {120, 40, 120, 40}, {60, 90, 60, 90}};
  for (const TRow& row : rows) {
    ASSERT_EQ(list->CreateBackBuffer(row.w, row.h), kOk);
    uint32_t w = 0, h = 0;
    ASSERT_EQ(list->GetBackBufferSize(&w, &h), kOk);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(row.expectW, row.expectH)) << row.w << "x" << row.h;
    EXPECT_TRUE(NotWhite(list->BackBuffer()).empty());
    // Soils the buffer so that the next row's white check also proves clearing where the buffer is
    // kept, as for 80x40. The temporary painter ends with the statement, before the image can be
    // replaced.
    QPainter(&const_cast<QImage&>(list->BackBuffer())).fillRect(0, 0, 10, 10, Qt::black);
  }
  EXPECT_EQ(list->GetBackBufferSize(nullptr, nullptr), kInvalidArg);
}

TEST_F(BackBuffer, MissingBufferAnswersFailed) {
  TDisplayListRenderParms parms = PlainReplay();
  EXPECT_EQ(list->SetRenderParms(&parms), kFailed);
  // A null argument is reported as such even while the buffer is missing, so the argument check
  // comes before the buffer check.
  EXPECT_EQ(list->SetRenderParms(nullptr), kInvalidArg);
  EXPECT_EQ(list->BeginRender(), kFailed);
  QImage window(4, 4, QImage::Format_RGB32);
  QPainter painter(&window);
  const Fundal::T_IPOINT2D at{0, 0};
  EXPECT_EQ(list->PresentBackBuffer(&painter, &at), kFailed);
  // The sevens show that the size is really written: no buffer is a valid state of 0 by 0 here,
  // not a failure.
  uint32_t w = 7, h = 7;
  EXPECT_EQ(list->GetBackBufferSize(&w, &h), kOk);
  EXPECT_EQ(w + h, 0u);
}

TEST_F(BackBuffer, DirectDrawFlagClearsForGood) {
  // Set before Make, since the list built in SetUp was given a zero flag. Creating the buffer is
  // what turns the flag off.
  init.useDirectDraw = 1;
  Make();
  EXPECT_EQ(list->CreateBackBuffer(10, 10), kOk);
  EXPECT_EQ(list->UsesDirectDraw(), 0);
}

TEST_F(BackBuffer, PresentCopiesAtThePoint) {
  Segment(nullptr, 0, 0, 0, 0, 0, 3, 0);
  Replay(4, 2);
  QImage window(8, 4, QImage::Format_RGB32);
  window.fill(0xFF00FF00u);
  {
    // The inner block ends the painter before the window's pixels are read.
    QPainter painter(&window);
    const Fundal::T_IPOINT2D at{2, 1};
    EXPECT_EQ(list->PresentBackBuffer(&painter, &at), kOk);
  }
  // The 4x2 buffer lands on x 2 to 5 and y 1 to 2. Window (5,1) is buffer (3,0), white because the
  // segment stops short of its end point, and (1,1) lies just outside and keeps its green.
  EXPECT_EQ(window.pixel(2, 1), 0xFF000000u);
  EXPECT_EQ(window.pixel(5, 1), kWhite);
  EXPECT_EQ(window.pixel(5, 2), kWhite);
  EXPECT_EQ(window.pixel(1, 1), 0xFF00FF00u);
}

using PenRules = TListFixture;

TEST_F(PenRules, WidthsOutsideAndInsideASelectedGroup) {
  struct TRow {
    int32_t width;
    int32_t plain;
  };
  // Outside a selection the sign is dropped, so -3 gives 3, and a magnitude above 32 falls back to
  // 0. INT32_MIN has no positive counterpart in 32 bits and must also end as 0. Inside a selected
  // group every row gives 0.
  const TRow rows[] = {{-3, 3}, {40, 0}, {32, 32}, {33, 0}, {0, 0}, {INT32_MIN, 0}};
  ASSERT_EQ(list->CreateBackBuffer(4, 4), kOk);
  // The pen calls below go straight to the rendering side, without recorded groups, so the render
  // has to be opened by hand, and that needs the buffer made above.
  ASSERT_EQ(list->BeginRender(), kOk);
  const TVistaraOpInfo info = InfoFor(nullptr);
  const Vistara::TVistaraExecuteParms exec{};
  for (const TRow& row : rows) {
    int32_t width = -1;
    list->BeginGroup(&info, 0, &exec);
    list->SetPenWidth(row.width);
    list->GetPenWidth(&width);
    EXPECT_EQ(width, row.plain) << row.width;
    list->EndGroup(&info, &exec);
    list->BeginGroup(&info, Vistara::kDLGroupSelected, &exec);
    list->SetPenWidth(row.width);
    list->GetPenWidth(&width);
    EXPECT_EQ(width, 0) << row.width;
    list->EndGroup(&info, &exec);
  }
  EXPECT_EQ(list->EndRender(), kOk);
}

// A 30-pixel line with each style code: solid, or the dashes of codes 1-4; dotted when selected.
TEST_F(PenRules, StyleCodesAndTheSelectedLook) {
  struct TRow {
    int32_t style;
    uint32_t flags;
    int expectedPixels;
  };
  const TRow rows[] = {{0, 0, 30}, {5, 0, 30}, {9, 0, 30}, {1, 0, 24}, {2, 0, 15}, {0, 1, 15}, {1, 1, 15}};
  for (const TRow& row : rows) {
    // Without a fresh list the earlier rows' lines would be replayed too, on the same pixels, and
    // a solid one would fill the gaps of the dashes being counted.
    Make();
    Segment(nullptr, row.flags, row.style, 0, 0, 5, 30, 5);
    EXPECT_EQ(NotWhite(Replay(40, 10)).size(), static_cast<std::size_t>(row.expectedPixels))
        << "style " << row.style << " flags " << row.flags;
  }
}

TEST_F(PenRules, ReplayAddsTheOrigin) {
  Segment(nullptr, 0, 0, 0, 0, 0, 3, 0);
  EXPECT_EQ(NotWhite(Replay(20, 20, PlainReplay(5, 7))), (TPoints{{5, 7}, {6, 7}, {7, 7}}));
}

// -- Preview transform ----------------------------------------------------------------------------------

struct TCvtRow {
  const char* name;
  int32_t mode;
  T_POINT2D a, b, c, d;
  int32_t x, y, expectX, expectY;
};

// The points a to d change meaning with the mode. Mirror takes a and b as the axis, and equal
// points leave everything in place. Rotate turns about a with b as cosine and sine: (5,1) about
// (1,1) with (0,1) becomes (1,5). Scale is about a by b.x: -3 at 0.5 is -1.5, cut to -1 where
// rounding down would give -2.
TEST_F(TListFixture, CvtPointByPreviewMode) {
  // Stretch moves points inside the box between corners a and b, edges included, by d minus c.
  // Here that is (3,-3), so (5,5) goes to (8,2), while (11,5) is outside and stays. The corners
  // may come in descending order, as they do here.
  const TCvtRow rows[] = {
      {"None", kPreviewNone, {}, {}, {}, {}, -7, 3, -7, 3},
      {"MirrorSamePoints", kPreviewMirror, {4, 4}, {4, 4}, {}, {}, -7, 3, -7, 3},
      {"MirrorVertical", kPreviewMirror, {10, 0}, {10, 50}, {}, {}, 3, -4, 17, -4},
      {"MirrorDiagonal", kPreviewMirror, {0, 0}, {5, 5}, {}, {}, 6, -2, -2, 6},
      {"Rotate90", kPreviewRotate, {1, 1}, {0, 1}, {}, {}, 5, 1, 1, 5},
      {"ScaleTruncatesTowardZero", kPreviewScale, {0, 0}, {0.5, 0}, {}, {}, -3, 3, -1, 1},
      {"ScaleAboutCentre", kPreviewScale, {1, 1}, {2, 0}, {}, {}, -3, 2, -7, 3},
      {"StretchInside", kPreviewStretch, {10, 10}, {0, 0}, {1, 1}, {4, -2}, 5, 5, 8, 2},
      {"StretchOnEdge", kPreviewStretch, {10, 10}, {0, 0}, {1, 1}, {4, -2}, 10, 0, 13, -3},
      {"StretchOutside", kPreviewStretch, {10, 10}, {0, 0}, {1, 1}, {4, -2}, 11, 5, 11, 5},
  };
  // Nothing is drawn; the one-pixel buffer exists only so that SetRenderParms, which hands
  // CvtPoint its mode and points, succeeds.
  ASSERT_EQ(list->CreateBackBuffer(1, 1), kOk);
  for (const TCvtRow& row : rows) {
    TDisplayListRenderParms parms = PlainReplay();
    parms.previewMode = row.mode;
    parms.a = row.a, parms.b = row.b, parms.c = row.c, parms.d = row.d;
    ASSERT_EQ(list->SetRenderParms(&parms), kOk);
    int32_t x = 0, y = 0;
    list->CvtPoint(row.x, row.y, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(row.expectX, row.expectY)) << row.name;
  }
}

// -- Breaking a preview replay ------------------------------------------------------------------------

struct TFakeInput final : IClock, IInputProbe {
  // Time and pending input change only when the test sets them. The list sees later changes
  // because it works with this object itself, which must therefore outlive its use by the list.
  // Timers never fire.
  uint32_t now = 1000;
  bool key = false, mouse = false;
  uint32_t NowMs() override { return now; }
  uint32_t StartTimer(uint32_t, std::function<void()>) override { return 1; }
  void CancelTimer(uint32_t) override {}
  bool KeyPending() override { return key; }
  bool MousePending() override { return mouse; }
};

TEST_F(TListFixture, CheckBreakYieldsToKeysAtOnceAndToTheMouseAfter15Ms) {
  TFakeInput input;
  list->SetInputSeams(&input, &input);
  ASSERT_EQ(list->CreateBackBuffer(1, 1), kOk);
  TDisplayListRenderParms plain = PlainReplay();
  ASSERT_EQ(list->SetRenderParms(&plain), kOk);
  input.key = input.mouse = true;
  EXPECT_EQ(list->CheckBreak(), 0) << "a plain replay is never interrupted";

  TDisplayListRenderParms preview = PlainReplay();
  preview.interruptible = 1;
  ASSERT_EQ(list->SetRenderParms(&preview), kOk);
  EXPECT_EQ(list->CheckBreak(), 1) << "key";
  input.key = false;
  struct TStep {
    bool mouse;
    uint32_t now;
    int32_t expected;
  };
  // A waiting mouse breaks the replay only after more than 15 ms: at 1015, exactly 15 after the
  // start, the answer is still 0. After the restart at 1020, 1036 is 16 ms on and breaks.
  const TStep steps[] = {{false, 1000, 0}, {true, 1000, 0}, {true, 1015, 0}, {true, 1031, 1},
                         {true, 1020, 0} /* clock went back: restart */, {true, 1036, 1}};
  for (const TStep& step : steps) {
    input.mouse = step.mouse;
    input.now = step.now;
    EXPECT_EQ(list->CheckBreak(), step.expected) << step.now;
  }
  ASSERT_EQ(list->SetRenderParms(&preview), kOk); // restarts the tick
  // The mouse is still pending and 3964 ms have passed since SetRenderParms, yet the answer is 0:
  // the wait counts from the first CheckBreak after it, not from the call itself.
  input.now = 5000;
  EXPECT_EQ(list->CheckBreak(), 0);
}

// -- Entities: holds, grips, labels -------------------------------------------------------------------

struct TEntityFixture : TListFixture {
  // Members of a derived fixture are destroyed before those of its base, so without TearDown the
  // drawing would go while the list still held its entities.
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing{new Planora::ICADDrawingImp()};
  // The list's groups hold entities of the drawing: the list goes first.
  void TearDown() override { list = Fundal::TRefPtr<IVantorDisplayList>(); }

  // NewEntity hands over a reference, which Adopt takes without adding another, so the caller owns
  // exactly one. The label tests use appId and slot 0 of the application data to mark an entity as
  // a control point.
  Fundal::TRefPtr<Planora::ICADEntity> NewPoint(T_POINT2D at, uint32_t appId, uintptr_t appData0) {
    Planora::ICADEntity* entity = nullptr;
    EXPECT_EQ(drawing->NewEntity(Planora::kCADKindPoint, appId, &entity, 0), kOk);
    entity->SetPoint(0, &at);
    entity->SetAppData(0, appData0, 0);
    return Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
  }
  // A group for the entity: one pixel at the recorded point, a segment one pixel long.
  void Record(Planora::ICADEntity* entity, uint32_t flags, int32_t x, int32_t y) {
    // The entity is the group's key, which is what makes the list hold it. The recorded pixel
    // position is given separately and need not agree with the entity's own point.
    TVistaraOpInfo info = InfoFor(entity);
    ASSERT_EQ(list->IDisplayListImp::BeginGroup(&info, flags), kOk);
    list->PenColor(0x00FF00);
    list->PenUp();
    list->MoveTo(x, y);
    list->PenDown();
    list->MoveTo(x + 1, y);
    ASSERT_EQ(list->IDisplayListImp::EndGroup(&info), kOk);
  }
};

TEST_F(TEntityFixture, GroupsHoldTheirEntityUntilTheyLeave) {
  auto entity = NewPoint({1, 1}, 0, 0);
  // Counts are compared with this base rather than with 1, because the drawing may hold references
  // of its own.
  const uint32_t base = entity->GetRefCount();
  // Way 0 deletes one group and clears the rest, way 1 adds a third group in a secondary list, and
  // way 2 leaves both groups to the destructor. All three must return to the base count.
  for (int way = 0; way < 3; ++way) {
    Make();
    Record(entity.get(), 0, 1, 1);
    Record(entity.get(), 0, 2, 2);
    EXPECT_EQ(entity->GetRefCount(), base + 2);
    if (way == 0) {
      TVistaraOpInfo info = InfoFor(entity.get());
      // Two groups share this key, and one call removes only one of them, so one hold remains
      // until Clear.
      EXPECT_EQ(list->DeleteGroup(&info), kOk);
      EXPECT_EQ(entity->GetRefCount(), base + 1);
      list->Clear();
    } else if (way == 1) {
      uint32_t secondary = 0;
      ASSERT_EQ(list->NewSecondaryDList(&secondary), kOk);
      ASSERT_EQ(list->SelectSecondaryDList(secondary), kOk);
      Record(entity.get(), 0, 3, 3);
      list->SelectPrimaryDList();
      EXPECT_EQ(entity->GetRefCount(), base + 3);
    }
    list = Fundal::TRefPtr<IVantorDisplayList>(); // destruction releases what is left, secondary lists included
    EXPECT_EQ(entity->GetRefCount(), base) << "way " << way;
  }
}

TEST_F(TEntityFixture, SelectedGroupsGetHollowBlueGripsAroundTheirHandles) {
  auto target = Fundal::TRefPtr<Pictal::IGfxDrawTargetImp>::Adopt(new Pictal::IGfxDrawTargetImp());
  init.drawTarget = target.get();
  Make();
  // The fractions matter: 10.7 must become device 10, not 11, for the grip to sit where the
  // expected square is.
  auto point = NewPoint({10.7, 12.2}, 0, 0);
  Record(point.get(), Vistara::kDLGroupSelected, 10, 12);
  const QImage& buffer = Replay(40, 40, PlainReplay(3, 2));
  // The square spans (x-4, y-4) to (x+5, y+5) exclusive at the handle's device point (10, 12) plus
  // the origin (3, 2).
  TPoints expected;
  // With the origin added the handle is at (13,14), so the outline runs over x 9 to 17 and y 10 to
  // 18. Only the border is listed, so a filled grip would fail the comparison.
  for (int i = 9; i <= 17; ++i) expected.insert({i, 10}), expected.insert({i, 18});
  for (int j = 10; j <= 18; ++j) expected.insert({9, j}), expected.insert({17, j});
  TPoints blue;
  for (auto [x, y] : NotWhite(buffer))
    if (buffer.pixel(x, y) == 0xFF0000FFu) blue.insert({x, y});
  EXPECT_EQ(blue, expected);
  EXPECT_EQ(buffer.pixel(13, 14), 0xFF00FF00u) << "the point itself";

  // The draw target stays in the init block, so the missing selected flag is the only reason for
  // having no grips.
  Make();
  Record(point.get(), 0, 10, 12);
  EXPECT_EQ(NotWhite(Replay(40, 40, PlainReplay(3, 2))).size(), 1u) << "no grips unselected";
}

struct TLabelFixture : TEntityFixture {
  Fundal::TOwnedPtr<VantorLib::IVantorProjectImp> project;
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> source;
  Fundal::TRefPtr<Pictal::IGfxZoomerImp> zoomer = Fundal::TRefPtr<Pictal::IGfxZoomerImp>::Adopt(new Pictal::IGfxZoomerImp());

  // Replaces the base SetUp instead of calling it, because the list may be built only after the
  // image and zoomer are in the init block.
  void SetUp() override {
    auto* expert = new Pixora::IImgIOExpertImp();
    project = Fundal::TOwnedPtr<VantorLib::IVantorProjectImp>(new VantorLib::IVantorProjectImp(expert));
    Fundal::StdClassFree(expert);
    Pixora::IIL_IMGINFO info{};
    info.size = sizeof info;
    // Copying one byte less than the field holds leaves the last zero of the cleared struct as
    // terminator, even for a longer name.
    std::strncpy(info.fileName, "photo.jpg", sizeof info.fileName - 1);
    info.width = 640;
    info.height = 480;
    uint32_t id = 0;
    ASSERT_EQ(project->AddSourceImage(&info, &id), kOk);
    VantorLib::IVantorSrcImage* image = nullptr;
    ASSERT_EQ(project->GetSourceImage(0, &image), kOk);
    source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(image);
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    // Markers refer to the control point by this number; a marker carrying 78 finds no point and
    // stays without a label.
    point.id = 77;
    std::strcpy(point.code, "P12");
    ASSERT_EQ(source->AddGCPoint(&point, nullptr), kOk);
    zoomer->SetBaseExts(640, 480);
    init.image = source.get();
    init.zoomer = zoomer.get();
    Make();
  }
  // Red pixels right of the marker at (20, 30).
  std::size_t LabelPixels(double zoom, uint32_t appId, uintptr_t pointId) {
    // The zoom is set before the replay, since the label depends on it. Each call starts with a
    // fresh list holding one marker, so the counts of two calls can be compared.
    EXPECT_EQ(zoomer->SetZoomFactor(0, zoom), kOk);
    Make();
    auto marker = NewPoint({0, 0}, appId, pointId);
    Record(marker.get(), 0, 20, 30);
    const QImage& buffer = Replay(80, 60);
    std::size_t red = 0;
    for (auto [x, y] : NotWhite(buffer)) {
      if (buffer.pixel(x, y) == 0xFFFF0000u) {
        // The label keeps clear of its marker: at least 5 pixels to the right of x 20 and at least
        // 2 above y 30.
        EXPECT_GE(x, 25);
        EXPECT_LE(y, 28);
        ++red;
      }
    }
    EXPECT_EQ(buffer.pixel(20, 30), 0xFF00FF00u) << "the marker's own colour comes back";
    return red;
  }
};

TEST_F(TLabelFixture, ControlPointMarkersAreLabelledByZoom) {
  struct TRow {
    double zoom;
    uint32_t appId;
    uintptr_t id;
    bool labelled;
  };
  // Each of the last three rows spoils one condition: the zoom is too small, the application id
  // differs, or the point number is unknown to the image. The limit lies somewhere between 0.3 and
  // 0.5.
  const TRow rows[] = {{1.0, 5000, 77, true},  {2.0, 5000, 77, true},  {0.5, 5000, 77, true},
                       {0.3, 5000, 77, false}, {1.0, 5001, 77, false}, {1.0, 5000, 78, false}};
  for (const TRow& row : rows)
    EXPECT_EQ(LabelPixels(row.zoom, row.appId, row.id) > 0, row.labelled)
        << "zoom " << row.zoom << " app " << row.appId << " id " << row.id;
}

TEST_F(TLabelFixture, LabelSizeFollowsZoomBelowOneOnly) {
  // Equal counts at 2.0 and 1.0 mean the text stops growing at zoom 1, while below that it shrinks
  // with the image.
  EXPECT_EQ(LabelPixels(2.0, 5000, 77), LabelPixels(1.0, 5000, 77));
  EXPECT_LT(LabelPixels(0.5, 5000, 77), LabelPixels(1.0, 5000, 77));
}

} // namespace
} // namespace Vantor

// -- The raster in the back buffer against ImageMagick ---------------------------------------------------

namespace Vantor {
namespace {

// Reads a binary PPM of maxval 255.
QImage ReadPpm(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  int w = 0, h = 0, maxval = 0;
  QImage image;
  // The fgetc takes the single whitespace byte that ends the header; left in place, it would shift
  // every colour by one byte. A file that cannot be read gives a null image, which the caller's
  // size check catches.
  if (std::fscanf(file, "P6 %d %d %d", &w, &h, &maxval) == 3 && maxval == 255 && std::fgetc(file) != EOF) {
    image = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t rgb[3] = {};
        if (std::fread(rgb, 1, 3, file) != 3) return {};
        image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
      }
  }
  std::fclose(file);
  return image;
}

TEST(DrawRasterToBackBuffer, EqualsImageMagicksCropAndSample) {
  const OrtivexTest::TTempFolder temp;
  const std::string folder = temp.Path().string();
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  ASSERT_EQ(raster->CreateNew(400, 300, 24, nullptr), kOk);
  // The fixed seed gives the same noise in every run. Noise makes neighbouring pixels differ, so a
  // crop that is off by one shows up.
  std::mt19937 random(400300);
  std::string ppm = "P6\n400 300\n255\n";
  for (uint32_t y = 0; y < 300; ++y)
    for (uint32_t x = 0; x < 400; ++x) {
      const uint32_t colour = random() & 0xFFFFFF; // 0x00BBGGRR
      raster->SetPixel(x, y, colour);
      // The lowest byte is red and PPM stores red first, so 0x112233 is written as 33, 22, 11.
      ppm += static_cast<char>(colour & 0xFF);
      ppm += static_cast<char>((colour >> 8) & 0xFF);
      ppm += static_cast<char>((colour >> 16) & 0xFF);
    }
  {
    // Leaving the block closes the file, so all bytes are on disk before convert reads it.
    std::ofstream out(folder + "/in.ppm", std::ios::binary);
    out << ppm;
  }
  struct TRow {
    int zoom, w, h, x, y, atX, atY;
  };
  const TRow rows[] = {{1, 150, 100, 30, 40, 0, 0}, {2, 100, 80, 250, 200, 5, 7}, {2, 60, 50, 0, 0, 11, 3}};
  for (const TRow& row : rows) {
    auto list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, nullptr));
    ASSERT_EQ(list->CreateBackBuffer(240, 200), kOk);
    // Right and bottom are exclusive. The second row reads x 250 to 349 and y 200 to 279, and
    // doubled it covers x 5 to 204 and y 7 to 166, inside the 240x200 buffer.
    const Fundal::T_IRECT2D source{row.x, row.y, row.x + row.w, row.y + row.h};
    const Fundal::T_IRECT2D destination{row.atX, row.atY, row.atX + row.w * row.zoom, row.atY + row.h * row.zoom};
    ASSERT_EQ(list->DrawRasterToBackBuffer(raster, &source, &destination), kOk);
    // Sampling repeats whole pixels without blending, so a doubled image can be compared exactly.
    // The repage drops the crop's offset, leaving an image of just the cropped size.
    const std::string command = "convert " + folder + "/in.ppm -crop " + std::to_string(row.w) + "x" +
                                std::to_string(row.h) + "+" + std::to_string(row.x) + "+" + std::to_string(row.y) +
                                " +repage -sample " + std::to_string(100 * row.zoom) + "% " + folder + "/out.ppm";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const QImage expected = ReadPpm(folder + "/out.ppm");
    ASSERT_EQ(expected.size(), QSize(row.w * row.zoom, row.h * row.zoom));
    const QImage shown = list->BackBuffer().copy(row.atX, row.atY, expected.width(), expected.height());
    EXPECT_EQ(shown, expected) << "zoom " << row.zoom << " at " << row.x << "," << row.y;
    // The first pixel right of the destination must still be white, so the drawing did not run
    // past its exclusive edge.
    EXPECT_EQ(list->BackBuffer().pixel(row.atX + expected.width(), row.atY), kWhite);
  }
  raster->Release();
}

} // namespace
} // namespace Vantor
