// The standard creator: record defaults per kind, deep copies, freeing, and the entity objects.
#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/AllocFailure.h"
#include "Planora/ICADEntityKinds.h"
#include "Planora/ICADEntityLineImp.h"
#include "Planora/ICADEntityPointImp.h"
#include "Planora/ICADStdEntityCreatorImp.h"
#include "PlanoraFixtures.h"
#include "Stripel/HatchRecords.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

// The drawing's own creator, and records made by it that the test frees.
struct CreatorFixture {
  DrawingPtr drawing = MakeDrawing();
  ICADEntityCreator* creator = nullptr;
  // Takes over the reference that GetEntityCreator handed out. Being declared after drawing, it is
  // released before the drawing goes.
  Fundal::TRefPtr<ICADEntityCreator> hold;

  CreatorFixture() {
    drawing->GetEntityCreator(&creator);
    hold = Fundal::TRefPtr<ICADEntityCreator>::Adopt(creator);
  }
  // Gives the record to the caller, who has to pass it to FreeEntityData. The application id is
  // fixed at 5, which the tests look for later; if the allocation fails the result is null.
  CADEntityDataHdr* Alloc(uint32_t kind) {
    CADEntityDataHdr* record = nullptr;
    EXPECT_EQ(creator->AllocEntityData(kind, 5, &record), kOk);
    return record;
  }
};

// A template because it serves record lists as well as pointer lists. A failing GetCount would
// leave 0, which reads as an empty list.
template <class List>
uint32_t CountOf(List* list) {
  uint32_t count = 0;
  list->GetCount(&count);
  return count;
}

TEST(ICADStdEntityCreatorAllocEntityData, HeaderOfAFreshRecord) {
  CreatorFixture f;
  for (uint32_t kind : kMadeKinds) {
    SCOPED_TRACE(kind);
    CADEntityDataHdr* record = f.Alloc(kind);
    EXPECT_EQ(record->Type, kind);
    EXPECT_EQ(record->AppID, 5u);
    EXPECT_EQ(record->Flags, 0xC000u);
    EXPECT_STREQ(record->LineStyle, "CONTINUOUS");
    EXPECT_EQ(record->Layer + record->Color + uint32_t(record->LineWidth), 0u);
    EXPECT_EQ(record->Z, 0.0);
    EXPECT_EQ(record->ZElevation, 0.0);
    EXPECT_TRUE(record->BBox.empty);
    EXPECT_EQ(record->BBox.max.x, 0.0);
    EXPECT_EQ(record->RuntimeID, nullptr);
    // A fresh record has no entity object; AllocEntityIntf makes one in a separate step.
    EXPECT_EQ(record->EntityIntf, nullptr);
    for (uintptr_t data : record->AppData) EXPECT_EQ(data, 0u);
    EXPECT_EQ(f.creator->FreeEntityData(record), kOk);
  }
}

TEST(ICADStdEntityCreatorAllocEntityData, TailDefaultsPerKind) {
  CreatorFixture f;
  struct Case {
    uint32_t kind;
    uint32_t size;
    std::vector<T_POINT2D> points; // the tail's points in record order
  };
  const Case cases[] = {
      {kCADKindPoint, sizeof(CADEntityData_Point), {{0, 0}}},
      {kCADKindLine, sizeof(CADEntityData_Line), {{0, 0}, {1, 1}}},
      {kCADKindRect, sizeof(CADEntityData_Rect), {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {kCADKindSquare, sizeof(CADEntityData_Rect), {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {kCADKindCircle, sizeof(CADEntityData_Circle), {{0, 0}, {1, 1}}},
      {kCADKindArc, sizeof(CADEntityData_Arc), {{0, 0}, {1, 1}, {-1, -1}}},
      {kCADKindTriangle, sizeof(CADEntityData_Triangle), {{0, 0}, {1, 1}, {-1, -1}}},
      {kCADKindXLine, sizeof(CADEntityData_XLine), {{0, 0}, {1, 1}}},
      {kCADKindText, sizeof(CADEntityData_Text), {{0, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CADEntityDataHdr* record = f.Alloc(c.kind);
    EXPECT_EQ(record->Size, c.size);
    // Reads the tail as an array of points. This works because these kinds keep their points
    // directly behind the header; other fields of a tail are checked separately below.
    const auto* points =
        reinterpret_cast<const T_POINT2D*>(reinterpret_cast<const char*>(record) + sizeof(CADEntityDataHdr));
    for (size_t i = 0; i < c.points.size(); ++i) EXPECT_EQ(points[i], c.points[i]) << i;
    f.creator->FreeEntityData(record);
  }
  auto* line = reinterpret_cast<CADEntityData_Line*>(f.Alloc(kCADKindLine));
  EXPECT_EQ(line->Z1 + line->Z2, 0.0);
  EXPECT_EQ(line->PointZFlags, 0u);
  // The header sits at the start of the record, so its address stands for the whole record when it
  // is freed.
  f.creator->FreeEntityData(&line->Hdr);
  auto* text = reinterpret_cast<CADEntityData_Text*>(f.Alloc(kCADKindText));
  EXPECT_EQ(text->Text, nullptr);
  EXPECT_STREQ(text->FontFace, "Arial");
  EXPECT_EQ(text->FontHeight, 12);
  EXPECT_EQ(text->FontSize2, 0);
  EXPECT_EQ(text->FontStyle, 2u);
  f.creator->FreeEntityData(&text->Hdr);
}

TEST(ICADStdEntityCreatorAllocEntityData, ListsOfPolylineSplineAndHatch) {
  CreatorFixture f;
  auto* polyline = reinterpret_cast<CADEntityData_Polyline*>(f.Alloc(kCADKindPolyline));
  EXPECT_EQ(polyline->MaxPtCount, 0xFFFFFFFFu);
  ASSERT_NE(polyline->Vertices, nullptr);
  EXPECT_EQ(CountOf(polyline->Vertices), 0u);
  // Option 0 of a record list is the size of one record. It has to match the vertex struct, since
  // the list copies that many bytes for each appended vertex.
  int32_t recordSize = 0;
  polyline->Vertices->GetOption(0, &recordSize);
  EXPECT_EQ(recordSize, int32_t(sizeof(CADEntityPolylineVertex)));
  auto* spline = reinterpret_cast<CADEntityData_Spline*>(f.Alloc(kCADKindSpline));
  EXPECT_EQ(spline->MaxPtCount, 0xFFFFFFFFu);
  EXPECT_EQ(spline->Degree, 4);
  ASSERT_NE(spline->CtrlPoints, nullptr);
  EXPECT_EQ(CountOf(spline->CtrlPoints), 0u);
  auto* hatch = reinterpret_cast<CADEntityData_Hatch*>(f.Alloc(kCADKindHatch));
  EXPECT_EQ(hatch->HatchFlags, 0u);
  EXPECT_STREQ(hatch->HatchName, "");
  EXPECT_EQ(hatch->HatchAngle, 0.0);
  EXPECT_EQ(hatch->HatchScaleFactor, 1.0);
  EXPECT_EQ(hatch->HatchFillMode, 0u);
  hatch->PathVertices->GetOption(0, &recordSize);
  EXPECT_EQ(recordSize, int32_t(sizeof(Stripel::HatchFigurePt)));
  // A list with a clear procedure can dispose of its items when it is cleared. None is set here,
  // so freeing a hatch leaves its boundary entities alone.
  Contara::TPtrListClearProc proc = nullptr;
  void* user = nullptr;
  EXPECT_EQ(hatch->PathEntities->GetClearProc(&proc, &user), kOk);
  EXPECT_EQ(proc, nullptr) << "boundary entities are not owned";
  for (CADEntityDataHdr* record : {&polyline->Hdr, &spline->Hdr, &hatch->Hdr})
    f.creator->FreeEntityData(record);
}

TEST(ICADStdEntityCreatorAllocEntityData, KindsItDoesNotMakeAnswerNo) {
  CreatorFixture f;
  for (uint32_t kind : {0u, 8u, 12u, 13u, 16u, 0xF000u}) {
    SCOPED_TRACE(kind);
    // The non-null marker shows that a refused kind sets the result to null. AllocEntityData and
    // NewEntity refuse the same kinds with different answers, kNo and kInvalidArg.
    CADEntityDataHdr* record = reinterpret_cast<CADEntityDataHdr*>(1);
    EXPECT_EQ(f.creator->AllocEntityData(kind, 0, &record), kNo);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(f.creator->NewEntity(kind, 0, &record), kInvalidArg);
  }
  EXPECT_EQ(f.creator->AllocEntityData(kCADKindLine, 0, nullptr), kInvalidArg);
}

TEST(ICADStdEntityCreatorAllocEntityData, AFailedListFreesWhatWasMade) {
  CreatorFixture f;
  for (uint32_t kind : {kCADKindPolyline, kCADKindSpline, kCADKindHatch}) {
    for (uint32_t n = 1; n <= 3; ++n) {
      // Lets the nth allocation from here fail, so as n grows the failure moves from the record
      // itself to what is allocated after it.
      Fundal::FailNthAllocation(n);
      CADEntityDataHdr* record = nullptr;
      const int32_t answer = f.creator->AllocEntityData(kind, 0, &record);
      // Switched off at once, before freeing a record or reporting a failed check could run into
      // the failure.
      Fundal::FailNthAllocation(0);
      // Success means that the kind needs fewer than n allocations, so a higher n would test
      // nothing new.
      if (answer == kOk) {
        f.creator->FreeEntityData(record);
        break;
      }
      EXPECT_EQ(answer, kOutOfMemory);
      EXPECT_EQ(record, nullptr);
    }
  }
}

TEST(ICADStdEntityCreatorInitEntityDataHdr, LeavesSizeTypeAndAppIdAndTheCharactersAfterTheStyle) {
  CreatorFixture f;
  CADEntityDataHdr header;
  // A recognisable fill: bytes that still hold 0x5A afterwards were not touched. Size is set after
  // it because the call checks it.
  std::memset(static_cast<void*>(&header), 0x5A, sizeof header);
  header.Size = sizeof header;
  EXPECT_EQ(f.creator->InitEntityDataHdr(&header), kOk);
  EXPECT_EQ(header.Type, 0x5A5A);
  EXPECT_EQ(header.AppID, 0x5A5A5A5Au);
  EXPECT_EQ(header.Flags, 0xC000u);
  EXPECT_STREQ(header.LineStyle, "CONTINUOUS");
  // "CONTINUOUS" takes positions 0 to 9 and its terminator 10, so 11 is the first character that
  // has to stay as it was.
  EXPECT_EQ(header.LineStyle[11], 0x5A);
  EXPECT_EQ(header.SelNext, nullptr);
  EXPECT_TRUE(header.BBox.empty);
  header.Size = sizeof header - 1;
  EXPECT_EQ(f.creator->InitEntityDataHdr(&header), kInvalidArg);
  EXPECT_EQ(f.creator->InitEntityDataHdr(nullptr), kInvalidArg);
}

TEST(ICADStdEntityCreatorCloneEntityData, ASelectedSuppressedLineWithPointZsIsCopiedPlain) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = AddLine(*drawing, {1, 2}, {3, 4});
  RecordOf(line.get())->Flags &= ~kCADFlagEntityZ; // the points carry Z values of their own
  line->SetPointZ(0, 7.5);
  line->SetPointZ(1, -2);
  line->Select(0);
  CADEntityDataHdr* source = RecordOf(line.get());
  // Sets flag bits directly in the record. 0x16 lies inside the 0x5F the copy drops, while 0x20000
  // lies outside it and has to survive.
  source->Flags |= 0x16 | kCADFlagNotSelectable | 0x20000;
  source->AppData[2] = 99;
  ICADEntityCreator* creator = nullptr;
  drawing->GetEntityCreator(&creator);
  const auto hold = Fundal::TRefPtr<ICADEntityCreator>::Adopt(creator);
  CADEntityDataHdr* copy = nullptr;
  ASSERT_EQ(creator->CloneEntityData(source, &copy), kOk);
  EXPECT_EQ(copy->Flags, (source->Flags & ~0x5Fu));
  EXPECT_EQ(copy->Flags & 0x20000, 0x20000u) << "bits without meaning are copied";
  // These pointers tie the source to its drawing, its object and its neighbours in the selection.
  // A copy that kept them would claim a place in lists it was not put into.
  EXPECT_EQ(copy->RuntimeID, nullptr);
  EXPECT_EQ(copy->EntityIntf, nullptr);
  EXPECT_EQ(copy->SelPrev, nullptr);
  EXPECT_EQ(copy->SelNext, nullptr);
  EXPECT_EQ(copy->AppData[2], 99u);
  EXPECT_EQ(copy->Size, source->Size);
  const auto& from = *reinterpret_cast<CADEntityData_Line*>(source);
  const auto& to = *reinterpret_cast<CADEntityData_Line*>(copy);
  EXPECT_EQ(to.Z1, 7.5);
  EXPECT_EQ(to.Z2, -2.0);
  // One bit per point with a Z value of its own: 1 for the first and 2 for the second, so 3 after
  // both SetPointZ calls.
  EXPECT_EQ(to.PointZFlags, 3u);
  EXPECT_EQ(to.P2, from.P2);
  EXPECT_EQ(creator->FreeEntityData(copy), kOk);
}

TEST(ICADStdEntityCreatorCloneEntityData, OwnedListsAndTextAreCopiedDeeply) {
  CreatorFixture f;
  for (uint32_t kind : {kCADKindPolyline, kCADKindSpline, kCADKindText, kCADKindHatch}) {
    SCOPED_TRACE(kind);
    EntityRef source = NewEntity(*f.drawing, kind);
    GiveOwnedContent(source.get());
    CADEntityDataHdr* copy = nullptr;
    ASSERT_EQ(f.creator->CloneEntityData(RecordOf(source.get()), &copy), kOk);
    switch (kind) {
    case kCADKindPolyline: {
      auto& from = KindOf<CADEntityData_Polyline>(source.get());
      auto& to = *reinterpret_cast<CADEntityData_Polyline*>(copy);
      // A different list pointer with the same content is what makes the copy deep. If both
      // records shared the list, freeing one would leave the other with a dead pointer.
      ASSERT_NE(to.Vertices, from.Vertices);
      EXPECT_EQ(CountOf(to.Vertices), 3u);
      void* vertex = nullptr;
      to.Vertices->GetData(2, &vertex);
      EXPECT_EQ(static_cast<CADEntityPolylineVertex*>(vertex)->y, 4.0);
      break;
    }
    case kCADKindSpline: {
      auto& from = KindOf<CADEntityData_Spline>(source.get());
      auto& to = *reinterpret_cast<CADEntityData_Spline*>(copy);
      ASSERT_NE(to.CtrlPoints, from.CtrlPoints);
      EXPECT_EQ(to.Degree, from.Degree);
      void* a = nullptr;
      void* b = nullptr;
      from.CtrlPoints->GetData(1, &a);
      to.CtrlPoints->GetData(1, &b);
      ASSERT_NE(a, b) << "each point has a block of its own";
      // Writes through the copy and then looks at the source: its point still has x = 1, so the
      // blocks themselves were copied and not just the pointers to them.
      static_cast<T_POINT2D*>(b)->x = 50;
      EXPECT_EQ(static_cast<T_POINT2D*>(a)->x, 1.0);
      break;
    }
    case kCADKindText: {
      auto& to = *reinterpret_cast<CADEntityData_Text*>(copy);
      ASSERT_NE(to.Text, KindOf<CADEntityData_Text>(source.get()).Text);
      EXPECT_STREQ(to.Text, "Walls");
      EXPECT_STREQ(to.FontFace, "Arial");
      break;
    }
    case kCADKindHatch: {
      auto& from = KindOf<CADEntityData_Hatch>(source.get());
      auto& to = *reinterpret_cast<CADEntityData_Hatch*>(copy);
      ASSERT_NE(to.PathVertices, from.PathVertices);
      EXPECT_EQ(CountOf(to.PathVertices), 2u);
      // The list of boundary entities is copied as well, though the entities in it are not owned
      // by the hatch.
      EXPECT_EQ(CountOf(to.PathEntities), 1u);
      EXPECT_EQ(to.HatchScaleFactor, 1.0);
      break;
    }
    }
    EXPECT_EQ(f.creator->FreeEntityData(copy), kOk);
  }
}

TEST(ICADStdEntityCreatorCloneEntityData, RefusesShortAndUnknownRecords) {
  CreatorFixture f;
  CADEntityDataHdr* copy = reinterpret_cast<CADEntityDataHdr*>(1);
  CADEntityDataHdr header{};
  header.Size = sizeof header;
  // The size is enough for a header, so the refusal here is about the kind, and the marker in copy
  // is replaced by null.
  header.Type = kCADKindEllipse;
  EXPECT_EQ(f.creator->CloneEntityData(&header, &copy), kNotImplemented);
  EXPECT_EQ(copy, nullptr);
  header.Type = kCADKindLine; // a line's size word says it is only a header
  EXPECT_EQ(f.creator->CloneEntityData(&header, &copy), kInvalidArg);
  header.Size = sizeof header - 1;
  EXPECT_EQ(f.creator->CloneEntityData(&header, &copy), kInvalidArg);
  EXPECT_EQ(f.creator->CloneEntityData(nullptr, &copy), kInvalidArg);
  EXPECT_EQ(f.creator->CloneEntityData(&header, nullptr), kInvalidArg);
}

TEST(ICADStdEntityCreatorAllocEntityIntf, OneObjectPerRecordOfTheKindsClass) {
  CreatorFixture f;
  struct Case {
    uint32_t kind;
    Fundal::ClassIdRef classId;
  };
  // Points and lines have classes of their own, while an arc is served by the general
  // ICADEntityImp.
  const Case cases[] = {{kCADKindPoint, &ICADEntityPointImp::ClassID},
                        {kCADKindLine, &ICADEntityLineImp::ClassID},
                        {kCADKindArc, &ICADEntityImp::ClassID}};
  for (const Case& c : cases) {
    CADEntityDataHdr* record = f.Alloc(c.kind);
    ASSERT_EQ(f.creator->AllocEntityIntf(record), kOk);
    ICADEntity* entity = record->EntityIntf;
    EXPECT_NE(entity->CastTo(c.classId), nullptr);
    EXPECT_EQ(entity->GetOwner(), static_cast<Fundal::IStdDataInterface*>(f.drawing.get()));
    // A second call does not make another object but adds a reference to the one the record
    // already has. The count reads 1 because the first reference is not counted.
    ASSERT_EQ(f.creator->AllocEntityIntf(record), kOk);
    EXPECT_EQ(record->EntityIntf, entity);
    EXPECT_EQ(entity->GetRefCount(), 1u);
    entity->Release();
    // The first Release takes the count back to 0 and this one destroys the object, which also
    // clears the record's pointer to it. The record itself stays and is freed separately.
    entity->Release();
    EXPECT_EQ(record->EntityIntf, nullptr);
    f.creator->FreeEntityData(record);
  }
}

TEST(ICADStdEntityCreatorAllocEntityIntf, ALineRecordWithAPointsSizeAnswersInvalidArg) {
  CreatorFixture f;
  CADEntityDataHdr* record = f.Alloc(kCADKindPoint);
  // The record is only as long as a point, so an object treating it as a line would read past its
  // end.
  record->Type = kCADKindLine;
  EXPECT_EQ(f.creator->AllocEntityIntf(record), kInvalidArg);
  record->Type = kCADKindBlock;
  EXPECT_EQ(f.creator->AllocEntityIntf(record), kNo);
  // The true kind is restored so that the record is freed as what it was allocated as.
  record->Type = kCADKindPoint;
  f.creator->FreeEntityData(record);
  EXPECT_EQ(f.creator->AllocEntityIntf(nullptr), kInvalidArg);
  record = f.Alloc(kCADKindPoint);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(f.creator->AllocEntityIntf(record), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  // A failed allocation leaves the record without an object, so it can still be freed normally.
  EXPECT_EQ(record->EntityIntf, nullptr);
  f.creator->FreeEntityData(record);
}

TEST(ICADStdEntityCreatorFreeEntityData, ASelectedRecordLeavesTheSelectionFirst) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef a = AddPoint(*drawing, {0, 0});
  EntityRef b = AddPoint(*drawing, {1, 0});
  a->Select(0);
  b->Select(0);
  // Taken while b still refers to the entity, because the references are dropped on the next line
  // and the record is then reached through this pointer alone.
  CADEntityDataHdr* rb = RecordOf(b.get());
  a = b = EntityRef();
  EXPECT_EQ(drawing->DeleteEntityAt(0), kOk); // the clear procedure hands the record to FreeEntityData
  // The record of b has to be what remains in the drawing and also in the selection, so the
  // deleted record was unlinked from its selected neighbour.
  EXPECT_TRUE(Holds(*drawing, {rb}, {rb}));
  ICADEntityCreator* creator = nullptr;
  drawing->GetEntityCreator(&creator);
  EXPECT_EQ(Fundal::TRefPtr<ICADEntityCreator>::Adopt(creator)->FreeEntityData(nullptr), kInvalidArg);
}

// Records of every kind, with their lists, made by one drawing's creator and freed by another's after the
// first drawing has gone; then the second makes records again from what it was given.
TEST(ICADStdEntityCreatorFreeEntityData, AnotherCreatorFreesRecordsThatOutliveTheirMaker) {
  std::vector<CADEntityDataHdr*> records;
  {
    CreatorFixture maker;
    // Three rounds of seven kinds make 21 records. They hold plain tails as well as lists, and
    // leaving this block destroys the creator that made them.
    for (int round = 0; round < 3; ++round)
      for (uint32_t kind : {kCADKindPoint, kCADKindLine, kCADKindPolyline, kCADKindText, kCADKindHatch,
                            kCADKindSpline, kCADKindCircle})
        records.push_back(maker.Alloc(kind));
  }
  CreatorFixture other;
  for (CADEntityDataHdr* record : records) {
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->AppID, 5u); // still the record's memory
    EXPECT_EQ(other.creator->FreeEntityData(record), kOk);
  }
  for (uint32_t kind : {kCADKindPoint, kCADKindHatch}) {
    CADEntityDataHdr* again = other.Alloc(kind);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Type, kind);
    // A new record must be initialised in full even if its memory served an earlier one; a
    // leftover link would point into a selection that is gone.
    EXPECT_EQ(again->SelPrev, nullptr);
    EXPECT_EQ(other.creator->FreeEntityData(again), kOk);
  }
}

} // namespace
} // namespace Planora::Testing
