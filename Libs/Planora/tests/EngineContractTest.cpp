// What the drawing engine relies on of the foundation, geometry and graphics libraries: if one of these
// changes, the engine's own tests would fail in ways that hide the cause.
#include "Contara/IPtrListImp.h"
#include "Contara/IRecListImp.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxDrawTargetImp.h"
#include "Planora/CADEntityData.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxBBox3D.h"
#include "Trigal/TrxVect2D.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace Planora {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;

int clears = 0;
void CountClear(void*, Contara::TPtrListNodeType_Dummy*, void*) { ++clears; }

TEST(EngineContract, PointerListNodesAreStableHandlesAndPooled) {
  Fundal::TOwnedPtr<Contara::IPtrList> list(new Contara::IPtrListImp());
  EXPECT_EQ(list->SetOption(0, 1), kOk); // pooling on
  EXPECT_EQ(list->SetOption(1, 256), kOk);
  list->SetClearProc(&CountClear, nullptr);
  int a = 0, b = 0;
  Contara::TPtrListNodeType_Dummy* nodeA = nullptr;
  Contara::TPtrListNodeType_Dummy* nodeB = nullptr;
  list->Append(&a, &nodeA);
  list->Prepend(&b, &nodeB);
  void* item = nullptr;
  EXPECT_EQ(list->GetDataEx(nodeA, &item), kOk) << "a node stays its record's handle after other inserts";
  EXPECT_EQ(item, &a);
  EXPECT_EQ(list->RemoveNode(nodeB, 0), kOk);
  EXPECT_EQ(clears, 0) << "flag 0 skips the clear procedure";
  Contara::TPtrListNodeType_Dummy* reused = nullptr;
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(list->Append(&b, &reused), kOk) << "a pooled node needs no allocation";
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(list->Clear(1), kOk);
  EXPECT_EQ(clears, 2);
}

TEST(EngineContract, RecordListSizeIsFixedOnceRecordsAreHeld) {
  Fundal::TOwnedPtr<Contara::IRecList> list(new Contara::IRecListImp(sizeof(CADEntityPolylineVertex)));
  int32_t size = 0;
  EXPECT_EQ(list->GetOption(0, &size), kOk);
  EXPECT_EQ(size, int32_t(sizeof(CADEntityPolylineVertex)));
  const CADEntityPolylineVertex vertex{1, 2, 3, 1};
  list->Append(&vertex, nullptr);
  EXPECT_EQ(list->SetOption(0, 4), kFailed);
  EXPECT_EQ(list->SetOption(1, 0), kOk); // pooling off, as the layer table wants it
  void* stored = nullptr;
  EXPECT_EQ(list->GetData(1, &stored), kInvalidArg) << "an index past the end answers 10";
}

TEST(EngineContract, ImplicitLineModesUsedByOffsetMirrorAndStretch) {
  Trigal::T_LINE2D line;
  ASSERT_TRUE(line.From2P({0, 0}, {10, 0}));
  EXPECT_EQ(line.a, 0.0L);
  EXPECT_EQ(line.b, 1.0L) << "the unit normal points left of p1 -> p2";
  long double d = 0;
  EXPECT_TRUE(line.PtDistance({3, -4}, 3, d));
  EXPECT_EQ(d, -4.0L);
  EXPECT_TRUE(line.PtDistance({3, -4}, 3 + 8, d));
  EXPECT_EQ(d, 4.0L);
  T_POINT2D p{3, 7};
  EXPECT_TRUE(line.ProjectPoint(p, 3));
  EXPECT_EQ(p.x, 3.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(line.PointPos({1, -1}), -1);
  EXPECT_EQ(line.PointPos({1, 0}), 0);
  EXPECT_FALSE(line.From2P({2, 2}, {2, 2}));
  EXPECT_TRUE(Trigal::T_LINE2D::CheckPtInRect({4, 1}, {0, -1}, {4, -1})) << "borders belong to the box";
  const Trigal::T_BBOX3D box;
  EXPECT_TRUE(box.empty);
  EXPECT_EQ(box.max.z, 0.0);
}

TEST(EngineContract, BaseDrawTargetAnswersNotImplementedAndCopiesPointsWithoutAZoomer) {
  Fundal::TOwnedPtr<Pictal::IGfxDrawTargetImp> target(new Pictal::IGfxDrawTargetImp());
  int object = 0;
  EXPECT_EQ(target->BeginVistaraGroup(&object, 1), kNotImplemented) << "the renderer reads this as success";
  EXPECT_EQ(target->EndVistaraGroup(&object), kNotImplemented);
  const T_POINT2D in{5, 6};
  T_POINT2D out{};
  EXPECT_EQ(target->CvtDevice2Drawing(&in, &out), kOk);
  EXPECT_EQ(out.x, 5.0);
  EXPECT_EQ(target->BeginHatch(nullptr, 0, 1.0, 0.0), kNotImplemented);
}

TEST(EngineContract, TextFontRecordsAgreeFieldForField) {
  using Pictal::GfxDrawTargetText2PFontSettings;
  static_assert(sizeof(CADEntityTextFontSettings) == sizeof(GfxDrawTargetText2PFontSettings));
  static_assert(offsetof(CADEntityTextFontSettings, face) ==
                offsetof(GfxDrawTargetText2PFontSettings, faceName));
  static_assert(offsetof(CADEntityTextFontSettings, height) ==
                offsetof(GfxDrawTargetText2PFontSettings, height));
  static_assert(offsetof(CADEntityTextFontSettings, secondSize) ==
                offsetof(GfxDrawTargetText2PFontSettings, secondValue));
  static_assert(offsetof(CADEntityTextFontSettings, style) ==
                offsetof(GfxDrawTargetText2PFontSettings, flags));
  EXPECT_EQ(
      Pictal::kText2PAlignMask | Pictal::kText2PTenthsOfDrawingUnits | 0x7Fu | Pictal::kText2PField9Mask,
      0xFFFu)
      << "style bits 0 to 11 are the ones a text entity hands on";
}

TEST(EngineContract, GuardedAllocationsFailOnRequest) {
  Fundal::FailNthAllocation(2);
  Toolra::TMakeAllocSafe guard;
  int* first = Toolra::NewNoThrow<int>(1);
  int* second = Toolra::NewNoThrow<int>(2);
  Fundal::FailNthAllocation(0);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  delete first;
}

} // namespace
} // namespace Planora
