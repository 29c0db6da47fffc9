// The common entity: identity and record access, flags, layer, colour, line style and width with their
// resolution, Z, handles and the answers of the geometric operations it leaves to the kinds.
#include "Planora/ICADEntityImp.h"
#include "PlanoraFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// A drawing with one entity (a circle), and three layers.
struct EntityFixture {
  // The drawing comes first so that it is destroyed after the entity that refers to it. The record
  // pointer is borrowed: the drawing keeps the record, and it stays usable after the entity
  // reference is dropped.
  DrawingPtr drawing = MakeDrawing();
  EntityRef entity;
  CADEntityDataHdr* record = nullptr;

  // The layers get indices 0, 1 and 2 in this order, so the one named "three" is layer 2. The
  // layer colour that the resolve tests expect is the second number, 33 for layer 2. The 9 is the
  // same for all of them, so it would show up if the wrong field were read.
  explicit EntityFixture(uint32_t kind = kCADKindCircle) {
    AddLayer(*drawing, "zero", 9, 11, "DOTTED", 2);
    AddLayer(*drawing, "one", 9, 22, "DASHED", 3);
    AddLayer(*drawing, "three", 9, 33, "DASH-DOT", 4);
    entity = NewEntity(*drawing, kind);
    record = RecordOf(entity.get());
  }
  // Clears the entity's modified mark; answers whether the next step marks it.
  void Unmark() { entity->SetModified(0); }
  bool Marked() { return entity->CheckModified() == kOk; }
};

TEST(ICADEntityCastTo, AnswersTheInterfaceTheObjectAndTheDataInterface) {
  EntityFixture f;
  // The interface pointer must be the entity's own address, which is why both sides are compared
  // as untyped pointers.
  EXPECT_EQ(f.entity->CastTo(&ICADEntityImp::ClassID), static_cast<void*>(f.entity.get()));
  EXPECT_NE(f.entity->CastTo(&ICADEntityImp::ImpClassID), nullptr);
  EXPECT_NE(f.entity->CastTo(&Fundal::IStdDataInterfaceImp::ClassID), nullptr);
  // Class ids are passed as the address of a string pointer. This one belongs to no class, so the
  // cast must answer null.
  static const char* const kUnknown = "unknown";
  EXPECT_EQ(f.entity->CastTo(&kUnknown), nullptr);
}

TEST(ICADEntityGetDrawing, HandsOutTheDrawingWithAReference) {
  EntityFixture f;
  ICADDrawing* drawing = nullptr;
  EXPECT_EQ(f.entity->GetDrawing(&drawing), kOk);
  EXPECT_EQ(drawing, static_cast<ICADDrawing*>(f.drawing.get()));
  // The count of 1 is the reference just handed out. The fixture's own pointer and the entity's
  // link to its drawing therefore add nothing to it, and the release below gives the reference
  // back.
  EXPECT_EQ(drawing->GetRefCount(), 1u);
  drawing->Release();
  EXPECT_EQ(f.entity->GetDrawing(nullptr), kInvalidArg);
}

TEST(ICADEntityGetAppData, EntriesZeroToThreeOthersAnswerInvalidArgWithZero) {
  EntityFixture f;
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.entity->SetAppData(i, 100 + i, 0), kOk);
  uintptr_t value = 7;
  EXPECT_EQ(f.entity->GetAppData(3, &value), kOk);
  EXPECT_EQ(value, 103u);
  // Index 4 is the first one past the four entries. The 103 from the call before must be replaced
  // by 0, so a caller that ignores the answer doesn't use a stale value.
  EXPECT_EQ(f.entity->GetAppData(4, &value), kInvalidArg);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(f.entity->SetAppData(4, 1, 0), kInvalidArg);
  EXPECT_EQ(f.entity->GetAppData(0, nullptr), kInvalidArg);
}

TEST(ICADEntitySetters, MarkModifiedOnlyWhenTheValueChanges) {
  struct Case {
    const char* name;
    // The cases are lambdas without captures, which convert to plain function pointers, so setters
    // with different parameter types fit one table.
    int32_t (*set)(ICADEntity*);
    bool marks;
  };
  // The fixture's entity starts with layer 0, colour 0, "CONTINUOUS", width 0, Z 0, elevation 0.
  const Case cases[] = {
      {"LayerSame", [](ICADEntity* e) { return e->SetLayerIndex(0); }, false},
      {"LayerNew", [](ICADEntity* e) { return e->SetLayerIndex(2); }, true},
      {"ColorSame", [](ICADEntity* e) { return e->SetColor(0); }, false},
      {"ColorNew", [](ICADEntity* e) { return e->SetColor(5); }, true},
      {"StyleOtherCase", [](ICADEntity* e) { return e->SetLineStyle("continuous"); }, false},
      {"StyleNew", [](ICADEntity* e) { return e->SetLineStyle("DASHED"); }, true},
      {"WidthSame", [](ICADEntity* e) { return e->SetLineWidth(0); }, false},
      {"WidthNew", [](ICADEntity* e) { return e->SetLineWidth(4); }, true},
      {"ElevationSame", [](ICADEntity* e) { return e->SetZElevation(0.0); }, false},
      {"ElevationNew", [](ICADEntity* e) { return e->SetZElevation(2.5); }, true},
      {"ZSameWithZ", [](ICADEntity* e) { return e->SetZ(0.0); }, false},
      {"ZNew", [](ICADEntity* e) { return e->SetZ(1.0); }, true},
      {"AppID", [](ICADEntity* e) { return e->SetAppID(77); }, false},
      {"AppDataUnmarked", [](ICADEntity* e) { return e->SetAppData(1, 5, 0); }, false},
      {"AppDataMarked", [](ICADEntity* e) { return e->SetAppData(1, 5, 1); }, true},
      {"ChangeFlag", [](ICADEntity* e) { return e->ChangeFlag(0x100, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh entity for each case keeps the start values true. A shared one would carry layer 2
    // or colour 5 on into later cases.
    EntityFixture f;
    f.Unmark();
    // The drawing has its own mark, which setting up the fixture may have raised. It is cleared
    // too, so that the check below sees only what the setter passed on.
    f.drawing->SetModified(0);
    EXPECT_EQ(c.set(f.entity.get()), kOk);
    EXPECT_EQ(f.Marked(), c.marks);
    EXPECT_EQ(f.drawing->CheckModified() == kOk, c.marks) << "the mark reaches the drawing";
  }
}

TEST(ICADEntitySetLineStyle, CutsAt255CharactersAndClearsTheRest) {
  EntityFixture f;
  // Filling the field first means that a name copied without its terminator would run on into the
  // old characters.
  std::memset(f.record->LineStyle, 'x', sizeof f.record->LineStyle);
  // 300 characters are longer than the field of 256, so 255 are kept and the last place holds the
  // terminator.
  const std::string longName(300, 'D');
  EXPECT_EQ(f.entity->SetLineStyle(longName.c_str()), kOk);
  EXPECT_EQ(std::string(f.record->LineStyle), std::string(255, 'D'));
  char buffer[256];
  uint32_t length = 0;
  EXPECT_EQ(f.entity->GetLineStyle(buffer, &length), kOk);
  EXPECT_EQ(length, 255u);
  EXPECT_EQ(f.entity->GetLineStyle(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(f.entity->SetLineStyle(nullptr), kInvalidArg);
  // A stored name that fills all 256 characters without a terminator is read within them.
  std::memset(f.record->LineStyle, 'y', sizeof f.record->LineStyle);
  EXPECT_EQ(f.entity->GetLineStyle(buffer, &length), kOk);
  // The reader takes at most 255 characters and adds the terminator itself, so the 256th stored
  // character is dropped and a buffer of 256 is enough.
  EXPECT_EQ(length, 255u);
  EXPECT_EQ(buffer[255], '\0');
}

TEST(ICADEntityCheckFlag, SuppressionMaskAsksAnyOtherMasksAll) {
  struct Case {
    uint32_t flags, mask;
    int32_t answer;
  };
  // The mask 0x1E covers bits 1 to 4 and is answered as soon as one of them is set, so flags 0x4
  // give kOk. The mask 0x6 is not that mask, so both of its bits are needed and the same flags
  // give kNo. An empty mask asks for nothing and is met even by flags of 0.
  const Case cases[] = {
      {0x0, 0x1E, kNo}, {0x4, 0x1E, kOk},      {0x10, 0x1E, kOk},     {0x6, 0x6, kOk},
      {0x4, 0x6, kNo},  {0xC000, 0xC000, kOk}, {0x4000, 0xC000, kNo}, {0x10000000, 0x10000000, kOk},
      {0x0, 0x0, kOk}};
  EntityFixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.mask);
    // The flags are written directly, because ChangeFlag applies rules of its own and would not
    // leave each combination as listed.
    f.record->Flags = c.flags;
    EXPECT_EQ(f.entity->CheckFlag(c.mask), c.answer);
  }
}

TEST(ICADEntityChangeFlag, NeverBitZeroThenTheWithoutZRule) {
  struct Case {
    const char* name;
    uint32_t before, mask;
    int32_t set;
    uint32_t after;
  };
  // The Z rule runs after the requested change. Clearing 0xC000 first gives 0, then 0x4000 is set
  // again because 0x10000 is clear. Setting 0x10000 takes both bits of 0xC000 away. Thus an entity
  // ends up either without Z or with the 0x4000 bit set.
  const Case cases[] = {
      {"BitZeroIgnored", 0xC000, 0x1, 1, 0xC000},
      {"SetWithoutZClearsBothZBits", 0xC000, 0x10000, 1, 0x10000},
      {"ClearWithoutZSetsEntityZ", 0x10000, 0x10000, 0, 0x4000},
      {"OtherBitKeepsHasZ", 0xC000, 0x100, 1, 0xC100},
      {"ClearingHasZStillSetsEntityZ", 0xC000, 0xC000, 0, 0x4000},
      {"ClosedBit", 0x4000, kCADFlagClosed, 1, 0x4000 | kCADFlagClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityFixture f;
    // A raw write gives the exact start state, including ones that ChangeFlag itself would have
    // adjusted.
    f.record->Flags = c.before;
    EXPECT_EQ(f.entity->ChangeFlag(c.mask, c.set), kOk);
    EXPECT_EQ(f.record->Flags, c.after);
  }
}

TEST(ICADEntityChangeFlag, WithoutZMakesHasZAndGetZAnswerFailed) {
  EntityFixture f;
  f.entity->ChangeFlag(kCADFlagWithoutZ, 1);
  EXPECT_EQ(f.entity->HasZ(), kFailed);
  // The start value of 9 shows that a failing GetZ still writes 0 to its out parameter.
  double z = 9;
  EXPECT_EQ(f.entity->GetZ(&z), kFailed);
  EXPECT_EQ(z, 0.0);
  f.entity->ChangeFlag(kCADFlagWithoutZ, 0);
  EXPECT_EQ(f.record->Flags & kCADFlagEntityZ, kCADFlagEntityZ);
}

TEST(ICADEntityChangeFlag, SuppressingOrBarringASelectedEntityUnselectsItFirst) {
  // Two bits of the suppression mask and the bit that bars selection. An entity that is hidden or
  // can't be selected must not stay in the selection.
  for (uint32_t mask : {0x2u, 0x10u, kCADFlagNotSelectable}) {
    SCOPED_TRACE(mask);
    EntityFixture f;
    f.entity->Select(0);
    EXPECT_EQ(f.entity->ChangeFlag(mask, 1), kOk);
    EXPECT_EQ(f.entity->CheckSelected(), kNo);
    // The entity reference is dropped before the drawing's lists are checked, and the record must
    // still be in the drawing, this time with nothing selected.
    f.entity = EntityRef();
    EXPECT_TRUE(Holds(*f.drawing, {f.record}, {}));
  }
  EntityFixture f;
  f.entity->Select(0);
  f.entity->ChangeFlag(0x100, 1);
  EXPECT_EQ(f.entity->CheckSelected(), kOk) << "other bits leave the selection alone";
  // Bit 0 mirrors the selection. If ChangeFlag could clear it, the flag and the drawing's
  // selection list would disagree, so the request is accepted and has no effect.
  f.entity->ChangeFlag(0x1, 0);
  EXPECT_EQ(f.entity->CheckSelected(), kOk) << "bit 0 is the selection's";
}

TEST(ICADEntityZ, EntityWideZRules) {
  EntityFixture f;
  double z = -1;
  EXPECT_EQ(f.entity->GetZ(&z), kOk) << "a fresh record has Z 0";
  EXPECT_EQ(z, 0.0);
  // Having no Z for now differs from being barred from one. After SetNoZ, HasZ answers kNo and
  // SetZ can undo it, while under the without-Z flag HasZ and SetNoZ both answer kFailed.
  EXPECT_EQ(f.entity->SetNoZ(), kOk);
  EXPECT_EQ(f.entity->GetZ(&z), kFailed);
  EXPECT_EQ(z, 0.0);
  EXPECT_EQ(f.entity->HasZ(), kNo);
  f.Unmark();
  // The stored number is already 0, but the entity had no Z, so the call changes its state and
  // must mark it. On an entity that has a Z the same call changes nothing.
  EXPECT_EQ(f.entity->SetZ(0.0), kOk) << "the same value gives the entity its Z back";
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.entity->HasZ(), kOk);
  EXPECT_EQ(f.entity->SetZ(5.0), kOk);
  EXPECT_EQ(f.entity->GetZ(&z), kOk);
  EXPECT_EQ(z, 5.0);
  f.entity->ChangeFlag(kCADFlagWithoutZ, 1);
  EXPECT_EQ(f.entity->SetNoZ(), kFailed);
  EXPECT_EQ(f.entity->HasZ(), kFailed);
  EXPECT_EQ(f.entity->GetZ(nullptr), kInvalidArg);
}

TEST(ICADEntityZ, PerPointOperationsOfTheCommonEntityAnswerNotImplemented) {
  EntityFixture f;
  double z = 3;
  // The out value is reset from 3 to 0 even though the operation is not implemented, while a null
  // pointer is reported before that answer.
  EXPECT_EQ(f.entity->GetPointZ(0, &z), kNotImplemented);
  EXPECT_EQ(z, 0.0);
  EXPECT_EQ(f.entity->SetPointZ(0, 1), kNotImplemented);
  EXPECT_EQ(f.entity->SetPointNoZ(0), kNotImplemented);
  EXPECT_EQ(f.entity->PointHasZ(0), kNotImplemented);
  EXPECT_EQ(f.entity->GetPointZ(0, nullptr), kInvalidArg);
}

TEST(ICADEntityResolve, ByLayerAndByBlockResolveFromTheLayerOrTheBlockDefaults) {
  struct Case {
    const char* name;
    uint32_t layer, color;
    const char* style;
    int16_t width;
    uint32_t wantColor;
    const char* wantStyle;
    int16_t wantWidth;
  };
  // The three attributes resolve separately, each by its own marker value. By block gives the
  // fixed defaults 255, "CONTINUOUS" and 1, whatever the layer holds. A layer index past the table
  // is no error: it answers kOk with 0, an empty name and 0. "BYLAYERS" begins with the marker but
  // is not equal to it, so it is returned as stored, which a prefix comparison would get wrong.
  const Case cases[] = {
      {"ByLayerOnLayer2", 2, kCADColorByLayer, "BYLAYER", kCADWidthByLayer, 33, "DASH-DOT", 4},
      {"ByLayerLowerCase", 1, kCADColorByLayer, "bylayer", kCADWidthByLayer, 22, "DASHED", 3},
      {"ByBlock", 2, kCADColorByBlock, "ByBlock", kCADWidthByBlock, 255, "CONTINUOUS", 1},
      {"Stored", 2, 7, "DOTTED", 6, 7, "DOTTED", 6},
      {"LayerPastTheTable", 9, kCADColorByLayer, "BYLAYER", kCADWidthByLayer, 0, "", 0},
      {"NotQuiteByLayer", 0, 0x01000001, "BYLAYERS", -32766, 0x01000001, "BYLAYERS", -32766},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityFixture f;
    f.entity->SetLayerIndex(c.layer);
    f.entity->SetColor(c.color);
    f.entity->SetLineStyle(c.style);
    f.entity->SetLineWidth(c.width);
    uint32_t color = 1;
    EXPECT_EQ(f.entity->ResolveColorValue(&color), kOk);
    EXPECT_EQ(color, c.wantColor);
    // The buffer, the length and the width start with values no case expects, so an out parameter
    // left unwritten fails the comparison.
    char style[256] = "junk";
    uint32_t length = 99;
    EXPECT_EQ(f.entity->ResolveLineStyle(style, &length), kOk);
    EXPECT_STREQ(style, c.wantStyle);
    EXPECT_EQ(length, std::strlen(c.wantStyle));
    int16_t width = 99;
    EXPECT_EQ(f.entity->ResolveLineWidth(&width), kOk);
    EXPECT_EQ(width, c.wantWidth);
  }
}

TEST(ICADEntityResolve, WithoutALayerTableTheFailureIsAnsweredAndColourIs255) {
  EntityFixture f;
  f.entity->SetColor(kCADColorByLayer);
  f.entity->SetLineWidth(kCADWidthByLayer);
  f.entity->SetLineStyle("BYLAYER");
  f.entity->Select(0);
  ICADEntity* raw = f.entity.get();
  // The test takes a reference of its own on the entity, returned below, so the object surely
  // lives through the loss of its drawing.
  raw->AddRef();
  // Whatever is written to the error stream while a drawing goes away under a living entity is
  // captured and dropped, to keep it out of the test's log.
  testing::internal::CaptureStderr();
  f.drawing = DrawingPtr(); // the entity outlives its drawing
  testing::internal::GetCapturedStderr();
  uint32_t color = 0;
  EXPECT_EQ(raw->ResolveColorValue(&color), kFailed) << "no record left";
  raw->Release();
  // A detached object without record answers kFailed; reach the layer path through a record of our own.
  CADEntityDataHdr record{};
  // The size is filled in by hand to cover the whole header, as a record with a shorter size is
  // not accepted for linking.
  record.Size = sizeof record;
  record.Color = kCADColorByLayer;
  record.LineWidth = kCADWidthByLayer;
  std::strcpy(record.LineStyle, "BYLAYER");
  // This object has a record but no drawing, so the values say by layer and there is no table to
  // look in. It lives on the stack, so the test holds one reference and never releases it. The
  // count of 1 at the end shows that the calls between were balanced.
  ICADEntityImp orphan(nullptr, &record);
  orphan.AddRef();
  EXPECT_EQ(orphan.ResolveColorValue(&color), kFailed);
  // Colour alone gets a fallback value along with the failure. The width and the style buffer keep
  // what the caller had put there.
  EXPECT_EQ(color, 255u);
  int16_t width = 1;
  EXPECT_EQ(orphan.ResolveLineWidth(&width), kFailed);
  EXPECT_EQ(width, 1);
  char style[256] = "";
  EXPECT_EQ(orphan.ResolveLineStyle(style, nullptr), kFailed);
  EXPECT_STREQ(style, "");
  EXPECT_EQ(orphan.ResolveColorValue(nullptr), kInvalidArg);
  EXPECT_EQ(orphan.ResolveLineStyle(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(orphan.GetRefCount(), 1u);
}

// The common entity on its own over a record of the drawing (each kind class overrides these).
struct CommonEntityFixture : EntityFixture {
  // The base fixture is built first, so its drawing and record are ready to be passed on here. Two
  // entity objects then share one record, and this one is destroyed before the fixture's entity
  // and drawing. As a member it is not freed through its count, so its reference is just kept.
  ICADEntityImp common{drawing.get(), record};
  CommonEntityFixture() { common.AddRef(); }
};

TEST(ICADEntityHandles, TheCommonEntityHasNoneAndRefusesShortRecords) {
  CommonEntityFixture f;
  uint32_t count = 9;
  EXPECT_EQ(f.common.GetNumHandles(&count), kOk);
  EXPECT_EQ(count, 0u);
  CADEntityHandleInfo info{};
  // The caller states the size of the structure it passes, and each handle call checks it before
  // it touches any other field.
  info.size = sizeof info;
  // Made-up values that the call must clear even though it answers kNotImplemented. The pointer is
  // only compared and never followed.
  info.runtimeID = reinterpret_cast<CADEntityRuntimeID_Dummy*>(5);
  info.index = 3;
  EXPECT_EQ(f.common.GetHandleInfo(0, &info), kNotImplemented);
  EXPECT_EQ(info.runtimeID, nullptr);
  EXPECT_EQ(info.index, 0u);
  EXPECT_EQ(f.common.HandleMoved(&info), kNotImplemented);
  EXPECT_EQ(f.common.ReleaseHandleInfo(&info), kOk);
  // One byte too few is already refused, by all three calls, so none of them can write past the
  // end of a smaller structure.
  info.size = sizeof info - 1;
  EXPECT_EQ(f.common.GetHandleInfo(0, &info), kInvalidArg);
  EXPECT_EQ(f.common.HandleMoved(&info), kInvalidArg);
  EXPECT_EQ(f.common.ReleaseHandleInfo(&info), kInvalidArg);
  EXPECT_EQ(f.common.GetNumHandles(nullptr), kInvalidArg);
}

TEST(ICADEntityGeometry, TheCommonEntityLeavesGeometryToTheKinds) {
  CommonEntityFixture f;
  const T_POINT2D p{1, 2};
  const T_POINT2D axis[2] = {{0, 0}, {1, 0}};
  uint32_t count = 0;
  EXPECT_EQ(f.common.GetPtCount(&count), kNotImplemented);
  T_POINT2D out{};
  EXPECT_EQ(f.common.GetPoint(0, &out), kNotImplemented);
  EXPECT_EQ(f.common.SetPoint(0, &p), kNotImplemented);
  EXPECT_EQ(f.common.InsertPoint(0, &p), kNotImplemented);
  EXPECT_EQ(f.common.CalcBBox(), kNotImplemented);
  EXPECT_EQ(f.common.ApplyDelta(&p), kNotImplemented);
  EXPECT_EQ(f.common.ApplyScaling(&p, &p), kNotImplemented);
  EXPECT_EQ(f.common.ApplyRotation(&p, 1.0), kNotImplemented);
  EXPECT_EQ(f.common.ApplyMirror(axis), kNotImplemented);
  EXPECT_EQ(f.common.ApplyStretch(&p, &p, &p), kNotImplemented);
  EXPECT_EQ(f.common.ApplyOffset(&p, &p, 0), kNotImplemented);
  // The two last answers differ from the rest: a union that is not possible answers kFailed, and
  // an entity without a boundary answers kNo. The latter does not need a hatch at all, so null is
  // accepted.
  EXPECT_EQ(f.common.UnionWith(&f.common, 0), kFailed);
  EXPECT_EQ(f.common.AddBoundaryToHatch(nullptr), kNo);
}

TEST(ICADEntityGetBBox, StoredCornersEitherOutMayBeNull) {
  EntityFixture f;
  // The corners are put straight into the record and don't fit the circle. Getting them back shows
  // that GetBBox reads the stored box and does not compute it again.
  f.record->BBox = {{1, 2, 3}, {4, 5, 6}, false};
  T_POINT3D min{}, max{};
  EXPECT_EQ(f.entity->GetBBox(&min, nullptr), kOk);
  EXPECT_EQ(min, (T_POINT3D{1, 2, 3}));
  EXPECT_EQ(f.entity->GetBBox(nullptr, &max), kOk);
  EXPECT_EQ(max, (T_POINT3D{4, 5, 6}));
  EXPECT_EQ(f.entity->GetBBox(nullptr, nullptr), kInvalidArg);
}

TEST(ICADEntitySetEntityData, RelinksOrOverwritesWithAnImageOfTheSameRecord) {
  EntityFixture f;
  EntityRef other = NewEntity(*f.drawing, kCADKindCircle);
  CADEntityDataHdr* otherRecord = RecordOf(other.get());
  // Copy: an image of the linked record with a new colour.
  alignas(CADEntityData_Circle) unsigned char image[sizeof(CADEntityData_Circle)];
  std::memcpy(image, f.record, sizeof image);
  auto* imageRecord = reinterpret_cast<CADEntityDataHdr*>(image);
  imageRecord->Color = 42;
  // With a second argument of 1 the image is copied over the linked record, so f.record itself
  // shows the new colour. With 0 the entity is linked to the record that is passed.
  EXPECT_EQ(f.entity->SetEntityData(imageRecord, 1), kOk);
  EXPECT_EQ(f.record->Color, 42u);
  // A record of another size, or of another identity, is refused.
  struct Refusal {
    const char* name;
    void (*spoil)(CADEntityDataHdr&);
  };
  // Each entry spoils one field that ties the record to its entity, its selection or its size.
  // Copying such an image would leave the drawing's links pointing to the wrong place.
  const Refusal refusals[] = {
      {"Size", [](CADEntityDataHdr& r) { r.Size -= 8; }},
      {"RuntimeID", [](CADEntityDataHdr& r) { r.RuntimeID = nullptr; }},
      {"InterfaceLink", [](CADEntityDataHdr& r) { r.EntityIntf = nullptr; }},
      {"SelectionBit", [](CADEntityDataHdr& r) { r.Flags ^= kCADFlagSelected; }},
      {"SelectionLink", [](CADEntityDataHdr& r) { r.SelNext = &r; }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The image is made afresh each time, so that only one field differs. The colour 43 is a
    // probe: it would appear in the record if the refusal came after the copy.
    std::memcpy(image, f.record, sizeof image);
    r.spoil(*imageRecord);
    imageRecord->Color = 43;
    EXPECT_EQ(f.entity->SetEntityData(imageRecord, 1), kInvalidArg);
    EXPECT_EQ(f.record->Color, 42u);
  }
  // Relinking leaves both EntityIntf fields alone.
  EXPECT_EQ(f.entity->SetEntityData(otherRecord, 0), kOk);
  CADEntityDataHdr* linked = nullptr;
  f.entity->GetEntityData(&linked);
  EXPECT_EQ(linked, otherRecord);
  EXPECT_EQ(otherRecord->EntityIntf, other.get());
  EXPECT_EQ(f.record->EntityIntf, f.entity.get());
  EXPECT_EQ(f.entity->SetEntityData(f.record, 0), kOk);
  // Null unlinks even when a copy is asked for. A copy is then refused, as there is no record to
  // write over, and the kind can't be read either.
  EXPECT_EQ(f.entity->SetEntityData(nullptr, 1), kOk) << "a null record unlinks";
  EXPECT_EQ(f.entity->SetEntityData(imageRecord, 1), kInvalidArg) << "nothing linked to overwrite";
  uint16_t kind = 0;
  EXPECT_EQ(f.entity->GetIntfID(&kind), kFailed);
  // The entity gets its record back here, so the refused short header below can be shown to leave
  // an existing link as it was.
  EXPECT_EQ(f.entity->SetEntityData(f.record, 0), kOk);
  CADEntityDataHdr shortRecord{};
  shortRecord.Size = sizeof shortRecord - 1;
  EXPECT_EQ(f.entity->SetEntityData(&shortRecord, 0), kInvalidArg) << "a short header is never linked";
  f.entity->GetEntityData(&linked);
  EXPECT_EQ(linked, f.record);
  EXPECT_EQ(f.entity->GetEntityData(nullptr), kInvalidArg);
}

TEST(ICADEntitySetEntityData, AnImageWhoseOwnedListsDifferIsRefused) {
  // These kinds own lists outside the record and keep pointers to them in it, so copying the bytes
  // alone would also copy the ownership.
  for (uint32_t kind : {kCADKindPolyline, kCADKindSpline, kCADKindText, kCADKindHatch}) {
    SCOPED_TRACE(kind);
    EntityFixture f(kind);
    GiveOwnedContent(f.entity.get());
    EntityRef twin = NewEntity(*f.drawing, kind);
    GiveOwnedContent(twin.get());
    std::vector<unsigned char> image(f.record->Size);
    std::memcpy(image.data(), f.record, image.size());
    auto* imageRecord = reinterpret_cast<CADEntityDataHdr*>(image.data());
    // The twin's lists in place of ours: written over, they would be freed twice.
    const size_t tail = sizeof(CADEntityDataHdr);
    std::memcpy(image.data() + tail, reinterpret_cast<unsigned char*>(RecordOf(twin.get())) + tail,
                image.size() - tail);
    EXPECT_EQ(f.entity->SetEntityData(imageRecord, 1), kInvalidArg);
  }
}

TEST(ICADEntityDoMirrorPt, ReflectsAcrossTheLineThroughTwoPoints) {
  struct Case {
    T_POINT2D p1, p2, point;
    int32_t answer;
    T_POINT2D want;
  };
  // Across the diagonal the coordinates swap, so (3, 1) becomes (1, 3). Across the line y = 2 a
  // point at y 5 goes to 2 * 2 - 5 = -1. A point on the line stays where it is. Two equal points
  // define no line, which answers kFailed and leaves the point unchanged.
  const Case cases[] = {
      {{0, 0}, {1, 0}, {2, 3}, kOk, {2, -3}},    {{0, 0}, {0, 5}, {2, 3}, kOk, {-2, 3}},
      {{0, 0}, {1, 1}, {3, 1}, kOk, {1, 3}},     {{0, 0}, {1, 0}, {7, 0}, kOk, {7, 0}},
      {{1, 1}, {1, 1}, {2, 3}, kFailed, {2, 3}}, {{0, 2}, {4, 2}, {-1, 5}, kOk, {-1, -1}},
  };
  for (const Case& c : cases) {
    T_POINT2D point = c.point;
    // The point is both input and output, so each case works on a copy.
    EXPECT_EQ(ICADEntityImp::DoMirrorPt(c.p1, c.p2, point), c.answer);
    EXPECT_NEAR(point.x, c.want.x, 1e-12);
    EXPECT_NEAR(point.y, c.want.y, 1e-12);
  }
}

TEST(ICADEntityNotifyBBoxModified, SuppressedEntitiesDoNotTellTheDrawing) {
  EntityFixture f;
  T_POINT3D max{};
  // The drawing's box is read once before anything changes, so the later readings show whether the
  // drawing was told about the new box.
  f.drawing->GetBBox(nullptr, &max);
  f.record->BBox = {{0, 0, 0}, {9, 9, 9}, false};
  // 0x8 is one of the suppression bits. The notification still answers kOk, but the drawing's box
  // stays empty.
  f.record->Flags |= 0x8;
  EXPECT_EQ(f.entity->NotifyBBoxModified(), kOk);
  f.drawing->GetBBox(nullptr, &max);
  EXPECT_EQ(max, (T_POINT3D{0, 0, 0}));
  // The bit is cleared in the record and not through ChangeFlag, which would announce the box by
  // itself and hide what the explicit call does.
  f.record->Flags &= ~0x8u;
  EXPECT_EQ(f.entity->NotifyBBoxModified(), kOk);
  f.drawing->GetBBox(nullptr, &max);
  EXPECT_EQ(max, (T_POINT3D{9, 9, 9}));
}

// Boxes the drawing hears of late: one a record image brings (an undo writes it back), and one changed
// while suppressed, announced when the last suppression bit goes. Neither marks the entity modified.
TEST(ICADEntityNotifyBBoxModified, AnImageAndTheEndOfASuppressionTellTheDrawing) {
  EntityFixture f;
  T_POINT3D max{};
  f.drawing->GetBBox(nullptr, &max);
  // Doubles give the copy an alignment fit for the record's coordinates. The size is rounded up to
  // whole elements, so 20 bytes would take (20 + 7) / 8 = 3 of them.
  std::vector<double> memory((f.record->Size + sizeof(double) - 1) / sizeof(double));
  std::memcpy(memory.data(), f.record, f.record->Size);
  auto* image = reinterpret_cast<CADEntityDataHdr*>(memory.data());
  image->BBox = {{0, 0, 0}, {9, 9, 9}, false};
  f.Unmark();
  // Copying the image must announce the new box itself, as no other call here tells the drawing.
  EXPECT_EQ(f.entity->SetEntityData(image, 1), kOk);
  f.drawing->GetBBox(nullptr, &max);
  EXPECT_EQ(max, (T_POINT3D{9, 9, 9}));
  // Two suppression bits are set so that clearing one of them is not yet the end of the
  // suppression.
  EXPECT_EQ(f.entity->ChangeFlag(0x8 | 0x10, 1), kOk);
  // The new box is smaller than the 9 the drawing knows. The drawing must therefore take its box
  // anew when it is told, since merely extending the old one would keep it at 9.
  f.record->BBox = {{0, 0, 0}, {4, 4, 4}, false};
  EXPECT_EQ(f.entity->NotifyBBoxModified(), kOk);
  EXPECT_EQ(f.entity->ChangeFlag(0x8, 0), kOk); // still suppressed by the other bit
  f.drawing->GetBBox(nullptr, &max);
  EXPECT_EQ(max, (T_POINT3D{9, 9, 9}));
  // This clears the last suppression bit, so the box changed in the meantime is announced now and
  // the drawing shrinks to 4.
  EXPECT_EQ(f.entity->ChangeFlag(0x10, 0), kOk);
  f.drawing->GetBBox(nullptr, &max);
  EXPECT_EQ(max, (T_POINT3D{4, 4, 4}));
  EXPECT_FALSE(f.Marked());
}

} // namespace
} // namespace Planora::Testing
