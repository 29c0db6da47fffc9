/*
 * Records drawing calls as ops in a chain of fixed-size blocks, then replays, dumps, picks or
 * deletes them by walking that chain. Recording calls append through AppendOp, which puts a slot
 * in the last block and larger data in the block's side storage. Begin and end ops of a group name
 * each other by block handle and index, so a walk can jump over a group. A stack of open groups,
 * the open hatch and the pen state belong to each list, and a box index, built when a query first
 * needs it, is given up whenever ops or boxes change.
 */
#include "Vistara/IDisplayListImp.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Vistara/TDLDump.h"
#include "Vistara/TDLReplay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Vistara {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// CastTo compares the address of this variable, not its text, so another string with the same
// characters does not match.
const char* const IDisplayListImp::ClassID = "IDisplayListImp";

namespace {

// The "nothing here" value for op positions; a null block is what the code tests to see that no
// hatch is open or no outer group exists.
constexpr DL_OP_REC_INFO kNoOp = {nullptr, kNoOpIndex, nullptr};

// A record list of `recordSize`-byte records that keeps up to 64 freed nodes for reuse; null when
// memory runs out.
Contara::IRecList* NewPooledList(uint32_t recordSize) {
  Contara::IRecList* list = Contara::NewRecordList(recordSize);
  if (list != nullptr) {
    list->SetOption(1, 1);
    list->SetOption(2, 64);
  }
  return list;
}

// Works from kEmptyBox too, whose minimum lies above its maximum: a first point (5, 7) sets both x
// sides to 5 and both y sides to 7.
void Widen(Fundal::T_IRECT2D& box, int32_t x, int32_t y) {
  box.xMin = std::min(box.xMin, x);
  box.xMax = std::max(box.xMax, x);
  box.yMin = std::min(box.yMin, y);
  box.yMax = std::max(box.yMax, y);
}

// Borders count: a box ending at x 10 meets a rect starting at x 10. A group without points still
// has kEmptyBox and so meets no ordinary rect.
bool Meets(const Fundal::T_IRECT2D& box, const Fundal::T_IRECT2D& rect) {
  return box.xMin <= rect.xMax && box.yMin <= rect.yMax && box.xMax >= rect.xMin && box.yMax >= rect.yMin;
}

// The box, widened by `tolerance` on every side, holds the point. 64-bit, so no side overflows.
bool NearPoint(const Fundal::T_IRECT2D& box, const Fundal::T_IPOINT2D& p, int64_t tolerance) {
  // With a box from x 10 and tolerance 3, a point at x 7 passes because 7 + 3 reaches 10, and one
  // at x 6 does not.
  return p.x + tolerance >= box.xMin && p.y + tolerance >= box.yMin && p.x - tolerance <= box.xMax &&
         p.y - tolerance <= box.yMax;
}

// Tested before any other field is read; a larger size passes, so a caller's longer structure is
// accepted.
bool IsShort(const TVistaraOpInfo* info) { return info == nullptr || info->size < sizeof(TVistaraOpInfo); }

// The block handle and index name the begin op, so a caller can hand the record back to
// DeleteGroup and reach this very group without a search by key.
TVistaraOpInfo OpInfo(const TVistaraGroupAppRefs& refs, DLBlockHandle block, uint16_t index,
                      const Fundal::T_IRECT2D& box) {
  return {sizeof(TVistaraOpInfo), refs, block, index, box};
}

// The visitor CollectGroups passes to VisitGroupsAt; a failed Append is answered as it is and
// thereby ends the walk.
int32_t AppendGroup(const TVistaraOpInfo& group, void* list) {
  return static_cast<Contara::IRecList*>(list)->Append(&group, nullptr);
}

} // namespace

// What a group query takes: a group whose box meets the rect (with no rect: a group the last replay
// did not find outside the clip) and, with a point, whose box widened by `reach` holds the point.
struct IDisplayListImp::TGroupFilter {
  // When null, the clip flag of the last replay decides instead; the flag is not looked at when a
  // rect is given.
  const Fundal::T_IRECT2D* rect;
  const Fundal::T_IPOINT2D* point;
  // 64-bit because the absolute value of the smallest int32_t, 2147483648, does not fit in 32
  // bits.
  int64_t reach;

  bool Takes(const DLBeginGroupOp& group) const {
    return (rect != nullptr ? Meets(group.box, *rect) : (group.flags & kDLGroupOutsideClip) == 0) &&
           (point == nullptr || NearPoint(group.box, *point, reach));
  }
  // The boxes that can pass: exactly those Takes takes, the flags aside.
  TBoxQuery Boxes() const {
    // Open on all sides, so a side that neither rect nor point limits lets each box through.
    TBoxQuery query = {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
    if (rect != nullptr) query = {rect->xMin, rect->yMin, rect->xMax, rect->yMax};
    // Each side is a separate condition on the box, so taking the tighter of two limits is exact
    // even when the result is inverted. Rect x 0 to 10 with a point at x 20 and reach 3 gives xMin
    // 17 and xMax 10: a box passes if it starts at 10 or before and ends at 17 or after. An
    // inverted query must therefore not be treated as empty.
    if (point != nullptr) {
      query.xMin = std::max(query.xMin, point->x - reach);
      query.yMin = std::max(query.yMin, point->y - reach);
      query.xMax = std::min(query.xMax, point->x + reach);
      query.yMax = std::min(query.yMax, point->y + reach);
    }
    return query;
  }
};

IDisplayListImp::IDisplayListImp(Stripel::IHatchRegistry* hatchRegistry) : hatchRegistry_(hatchRegistry) {
  // The primary list exists from construction on; if its record lists could not be made, the
  // operations report it later.
  InternalCreateList(0);
}

IDisplayListImp::~IDisplayListImp() {
  // Virtual calls made from here reach this class's OnReleaseGroup and not a derived override, so
  // a derived class that relies on its hook has to clear the lists in its own destructor.
  ClearAllLists();
  for (uint32_t i = listCount_; i-- > 0;) InternalDestroyList(i);
}

void* IDisplayListImp::CastTo(Fundal::ClassIdRef classId) {
  // The conversion to IDisplayList comes before the one to void, since the caller will turn the
  // pointer back into exactly that type.
  if (classId == &ClassID) return static_cast<IDisplayList*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Options ------------------------------------------------------------------------------------------------

int32_t IDisplayListImp::GetOption(uint32_t id, int32_t* value) {
  if (value != nullptr) *value = id == kDLOptionHatchReplay ? hatchReplay_ : 0;
  return id == kDLOptionHatchReplay && value != nullptr ? kOk : kInvalidArg;
}

int32_t IDisplayListImp::SetOption(uint32_t id, int32_t value) {
  if (id != kDLOptionHatchReplay) return kInvalidArg;
  hatchReplay_ = value != 0 ? 1 : 0;
  return kOk;
}

// -- The current list ---------------------------------------------------------------------------------------

int32_t IDisplayListImp::Clear() {
  TList& list = Current();
  GroupsChanged();
  // The stack goes before the blocks because its records point into them.
  if (list.openGroups != nullptr) list.openGroups->Clear(1);
  list.openHatch = kNoOp;
  if (list.blocks != nullptr) list.blocks->Clear(1);
  ResetPen();
  GroupsChanged(); // a release hook may have queried the half-cleared list
  return kOk;
}

int32_t IDisplayListImp::IsEmpty() {
  Contara::IRecList* blocks = Current().blocks;
  // Blocks are counted, not live ops: two groups sharing a block and deleted one after the other
  // can leave it with empty slots only, and the list is then still not empty.
  return blocks == nullptr || blocks->IsEmpty() == kOk ? kOk : kNo;
}

// -- Groups -------------------------------------------------------------------------------------------------

int32_t IDisplayListImp::BeginGroup(TVistaraOpInfo* info, uint32_t flags) {
  if (IsShort(info)) return kInvalidArg;
  if (ListsMissing()) return kOutOfMemory;
  TList& list = Current();
  const DL_OP_REC_INFO* innermost = InnermostOpenGroup();
  // Copied now, since after the Prepend below the innermost group is the new one.
  const DL_OP_REC_INFO outer = innermost != nullptr ? *innermost : kNoOp;
  DL_OP_REC_INFO op = kNoOp;
  if (int32_t rc = AppendOp(kOpBeginGroup, &op); rc != kOk) return rc;
  DLBeginGroupOp& group = op.block->BeginGroup(op.index);
  // The null end block marks the group as open; EndGroup fills it in and DeleteGroup tests it.
  group = {info->refs, kEmptyBox, nullptr, kNoOpIndex, static_cast<uint8_t>(flags & kDLGroupSelected)};
  // Put at the front so that record 0 of the stack is the innermost group.
  if (int32_t rc = list.openGroups->Prepend(&op, nullptr); rc != kOk) {
    TakeBackOp(op);
    return rc;
  }
  info->block = op.block->node;
  info->opIndex = op.index;
  info->box = {};
  // The hook runs with the group recorded and on the stack. The undo below removes the first stack
  // entry and the last op, so the hook must not record anything itself.
  const int32_t held = OnHoldGroup(info);
  if (held != kOk && held != kNotImplemented) {
    // Nothing of the group stays: a group left recorded would be released a second time later.
    DLBlockHandle entry = nullptr;
    list.openGroups->GetFirst(&entry);
    list.openGroups->RemoveNode(entry, 0);
    TakeBackOp(op);
    info->block = nullptr;
    info->opIndex = kNoOpIndex;
    OnReleaseGroup(info);
    return held;
  }
  // Marked only once the hold has succeeded, so a refused group leaves no trace on its outer one.
  // VisitGroupsAt relies on the flag to know which groups need their ops walked.
  if (outer.block != nullptr) outer.block->BeginGroup(outer.index).flags |= kDLGroupHasSubgroups;
  ResetPen();
  return held;
}

int32_t IDisplayListImp::EndGroup(const TVistaraOpInfo* info) {
  if (info == nullptr || ListsMissing()) return kInvalidArg;
  const DL_OP_REC_INFO* innermost = InnermostOpenGroup();
  if (innermost == nullptr) return kInvalidArg;
  // A copy, because the stack record it comes from is removed further down.
  const DL_OP_REC_INFO begin = *innermost;
  // Compared before anything is appended, so a mismatch changes neither the ops nor the stack.
  if (!SameGroupKey(begin.block->BeginGroup(begin.index).refs, info->refs)) return kFailed;
  DL_OP_REC_INFO end = kNoOp;
  if (int32_t rc = AppendOp(kOpEndGroup, &end); rc != kOk) return rc;
  // The two ops now refer to each other: for a group from slot 5 to slot 9, the end op stores 5
  // and the begin op stores 9, each with the other's block handle.
  end.slot->endGroup = {kOpEndGroup, begin.index, begin.block->node};
  DLBeginGroupOp& group = begin.block->BeginGroup(begin.index);
  group.endBlock = end.block->node;
  group.endIndex = end.index;
  DLBlockHandle entry = nullptr;
  Current().openGroups->GetFirst(&entry);
  Current().openGroups->RemoveNode(entry, 0);
  // The replay starts over after a group as it does at its start: a group it jumps over must leave
  // the state the recording assumes for what follows.
  ResetPen();
  return kOk;
}

int32_t IDisplayListImp::DeleteGroup(const TVistaraOpInfo* info) {
  if (IsShort(info)) return kInvalidArg;
  if (ListsMissing()) return kOutOfMemory;
  DL_OP_REC_INFO begin = kNoOp;
  if (int32_t rc = LocateGroup(*info, &begin); rc != kOk) return rc;
  // An open group's ops run on to the end and the open-group stack still points into them.
  if (begin.block->BeginGroup(begin.index).endBlock == nullptr) return kFailed;
  DeleteGroupOps(begin);
  return kOk;
}

int32_t IDisplayListImp::GroupSelFlagChange(const TVistaraOpInfo* info, int32_t flag) {
  if (IsShort(info)) return kInvalidArg;
  if (Current().blocks == nullptr) return kOutOfMemory;
  DL_OP_REC_INFO op = kNoOp;
  if (int32_t rc = LocateGroup(*info, &op); rc != kOk) return rc;
  // No GroupsChanged is needed: the box index keeps its own flags, but VisitGroupsAt reads only
  // the subgroup and clip bits of them.
  uint8_t& flags = op.block->BeginGroup(op.index).flags;
  flags = static_cast<uint8_t>(flag != 0 ? flags | kDLGroupSelected : flags & ~kDLGroupSelected);
  return kOk;
}

int32_t IDisplayListImp::OnHoldGroup(const TVistaraOpInfo*) { return kOk; }

int32_t IDisplayListImp::OnReleaseGroup(const TVistaraOpInfo*) { return kOk; }

// -- Lists --------------------------------------------------------------------------------------------------

int32_t IDisplayListImp::NewSecondaryDList(uint32_t* index) {
  if (listCount_ == kMaxLists) {
    if (index != nullptr) *index = 0xFFFFFFFFu;
    return kFailed;
  }
  const uint32_t added = listCount_++;
  InternalCreateList(added);
  if (index != nullptr) *index = added;
  return kOk;
}

int32_t IDisplayListImp::DeleleSecondaryDList(uint32_t index) {
  if (index == 0 || index >= listCount_) return kInvalidArg;
  InternalDestroyList(index);
  // Deleting list 1 of four moves 2 to 1 and 3 to 2, and record 3 is then blanked. The records can
  // move because the clear procedures were given this object and not the address of a TList.
  std::move(lists_ + index + 1, lists_ + listCount_, lists_ + index);
  --listCount_;
  // The record left behind keeps no record lists: a current index now past the last list answers
  // kOutOfMemory instead of reaching the lists that moved down.
  lists_[listCount_] = {};
  return kOk;
}

int32_t IDisplayListImp::SelectPrimaryDList() {
  current_ = 0;
  return kOk;
}

int32_t IDisplayListImp::SelectSecondaryDList(uint32_t index) {
  if (index == 0 || index >= listCount_) return kInvalidArg;
  current_ = index;
  return kOk;
}

int32_t IDisplayListImp::HasSecondaryDList(uint32_t index) {
  return index > 0 && index < listCount_ ? kOk : kNo;
}

// -- Recording ----------------------------------------------------------------------------------------------

template <class Value>
int32_t IDisplayListImp::RecordPenValue(uint8_t code, Value value, Value& current) {
  if (ListsMissing()) return kOutOfMemory;
  // The replay keeps its last pen value, so repeating it would change nothing.
  if (value == current) return kOk;
  DL_OP_REC_INFO op = kNoOp;
  if (int32_t rc = AppendOp(code, &op); rc != kOk) return rc;
  // The cast keeps the bits of a signed width: -1 is stored as 0xFFFFFFFF.
  op.slot->pen = {code, static_cast<uint32_t>(value)};
  // Updated only after the op exists; otherwise a call repeated after a memory failure would be
  // taken for a repeat and dropped.
  current = value;
  return kOk;
}

int32_t IDisplayListImp::PenColor(uint32_t color) {
  return RecordPenValue(kOpPenColor, color, Current().pen.color);
}

int32_t IDisplayListImp::PenWidth(int32_t width) {
  return RecordPenValue(kOpPenWidth, width, Current().pen.width);
}

int32_t IDisplayListImp::PenStyle(uint32_t style) {
  return RecordPenValue(kOpPenStyle, style, Current().pen.style);
}

int32_t IDisplayListImp::PenDown() {
  if (ListsMissing()) return kOutOfMemory;
  Current().pen.penDown = 1;
  return kOk;
}

int32_t IDisplayListImp::PenUp() {
  if (ListsMissing()) return kOutOfMemory;
  Current().pen.penDown = 0;
  return kOk;
}

int32_t IDisplayListImp::MoveTo(int32_t x, int32_t y) {
  if (ListsMissing()) return kOutOfMemory;
  TPenState& pen = Current().pen;
  // The pen flag is not compared, so PenUp followed by a move to the current point records
  // nothing.
  if (x == pen.x && y == pen.y) return kOk;
  DL_OP_REC_INFO op = kNoOp;
  if (int32_t rc = AppendOp(kOpMoveTo, &op); rc != kOk) return rc;
  op.slot->moveTo = {kOpMoveTo, static_cast<uint8_t>(pen.penDown != 0 ? 1 : 0), x, y};
  pen.x = x;
  pen.y = y;
  return UpdateOpenGroupsBBoxes(x, y);
}

int32_t IDisplayListImp::BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                                    double angleRad) {
  if (ListsMissing()) return kOutOfMemory;
  if (Current().openHatch.block != nullptr) return kFailed;
  DL_OP_REC_INFO op = kNoOp;
  if (int32_t rc = AppendOp(kOpBeginHatch, &op); rc != kOk) return rc;
  op.block->Side<DLBeginHatchOp>(op.index) = {pattern, angleRad, scale, kEmptyBox, fillMode};
  // Kept with its slot pointer, which DeleteGroupOps compares to notice that it is deleting the
  // open hatch.
  Current().openHatch = op;
  return kOk;
}

int32_t IDisplayListImp::HatchVertex(uint32_t path, uint16_t value1, uint16_t value2, int32_t x, int32_t y) {
  if (ListsMissing()) return kOutOfMemory;
  const DL_OP_REC_INFO hatch = Current().openHatch;
  if (hatch.block == nullptr) return kFailed;
  DL_OP_REC_INFO op = kNoOp;
  if (int32_t rc = AppendOp(kOpHatchVertex, &op); rc != kOk) return rc;
  op.block->Side<DLHatchVertexOp>(op.index) = {path, value1, value2, x, y};
  // The box is collected on the hatch and passed to the groups by EndHatch, so vertices do not
  // walk the open-group stack one by one.
  Widen(hatch.block->Side<DLBeginHatchOp>(hatch.index).box, x, y);
  return kOk;
}

int32_t IDisplayListImp::EndHatch() {
  if (ListsMissing()) return kOutOfMemory;
  const DL_OP_REC_INFO hatch = Current().openHatch;
  if (hatch.block == nullptr) return kFailed;
  DL_OP_REC_INFO op = kNoOp;
  if (int32_t rc = AppendOp(kOpEndHatch, &op); rc != kOk) return rc;
  Current().openHatch = kNoOp;
  // A hatch without vertices keeps the empty box, whose corners would widen the groups to the
  // whole plane.
  const Fundal::T_IRECT2D box = hatch.block->Side<DLBeginHatchOp>(hatch.index).box;
  if (box.xMin > box.xMax) return kOk;
  // Two opposite corners are enough: for a box of x 2 to 8 and y 1 to 5, the points (2, 1) and (8,
  // 5) move all four sides.
  UpdateOpenGroupsBBoxes(box.xMin, box.yMin);
  return UpdateOpenGroupsBBoxes(box.xMax, box.yMax);
}

int32_t IDisplayListImp::Text2P(int32_t x, int32_t y, const char* text, const DLFontDef* font) {
  if (text == nullptr || font == nullptr) return kInvalidArg;
  if (ListsMissing()) return kOutOfMemory;
  DL_OP_REC_INFO op = kNoOp;
  if (int32_t rc = AppendOp(kOpText, &op); rc != kOk) return rc;
  DLTextOp& textOp = op.block->Side<DLTextOp>(op.index);
  textOp.x = x;
  textOp.y = y;
  // The length is capped at kDLTextBytes, so a longer text is cut without a terminator and readers
  // must not go past that size.
  std::memcpy(textOp.text, text, strnlen(text, kDLTextBytes));
  textOp.font = *font;
  Current().pen.x = x;
  Current().pen.y = y;
  return UpdateOpenGroupsBBoxes(x, y);
}

// -- Replay, dump and picks ---------------------------------------------------------------------------------

int32_t IDisplayListImp::Execute(const TVistaraExecuteParms* parms) {
  if (parms == nullptr || parms->size < sizeof(TVistaraExecuteParms) || parms->renderer == nullptr) {
    return kInvalidArg;
  }
  // Done before the block test, so LastExecuteParms also follows a call that has nothing to draw.
  Fundal::DSStructCopy(&Current().lastParms, parms);
  if (Current().blocks == nullptr) return kOk;
  return InternalExecute(parms);
}

int32_t IDisplayListImp::DumpToFile(const char* fileName) {
  if (fileName == nullptr) return kInvalidArg;
  return DumpOps(Current().blocks, fileName);
}

int32_t IDisplayListImp::GetGroupRefsByClipRect(const Fundal::T_IRECT2D* rect, Contara::IRecList** out) {
  return CollectGroups(rect, nullptr, 0, out);
}

int32_t IDisplayListImp::GetGroupRefsByClipRectAndPt(const Fundal::T_IRECT2D* rect,
                                                     const Fundal::T_IPOINT2D* point, int32_t tolerance,
                                                     Contara::IRecList** out) {
  return CollectGroups(rect, point, tolerance, out);
}

int32_t IDisplayListImp::VisitGroupsAt(const Fundal::T_IRECT2D* rect, const Fundal::T_IPOINT2D* point,
                                       int32_t tolerance, TGroupVisit visit, void* user) {
  // The candidates found below are a view into the index, so the visitor must not record on,
  // delete from or clear this list while it is being called.
  if (visit == nullptr) return kInvalidArg;
  Contara::IRecList* blocks = Current().blocks;
  if (blocks == nullptr) return kOutOfMemory;
  // Widened before the absolute value is taken, so the most negative tolerance works; -3 and 3
  // mean the same.
  const TGroupFilter filter = {rect, point, std::abs(int64_t{tolerance})};
  bool visited = false;
  std::span<const uint32_t> candidates;
  if (!GroupCandidates(filter, &candidates)) {
    // Without an index the whole list is walked with the same filter, which is slower but takes
    // the same groups.
    if (int32_t rc = CollectFrom(TDLCursor(blocks), filter, false, visit, user, &visited); rc != kOk)
      return rc;
    return visited ? kOk : kNo;
  }
  TGroupBoxIndex& index = Current().groupIndex;
  // Clip flags matter only when no rect is given, so other queries skip this step.
  if (rect == nullptr) index.ClipFlags(blocks);
  // The candidates lie anywhere in the index's copies: asking for all of them first lets their cache
  // misses overlap instead of each test waiting for its own.
  for (const uint32_t position : candidates) {
    const auto* at = reinterpret_cast<const char*>(&index.Group(position));
    __builtin_prefetch(at);
    __builtin_prefetch(at + sizeof(TGroupBoxIndex::TGroupAt) - 1);
  }
  // A top-level group no candidate begins would only have been jumped over. A candidate's box passes
  // the filter (the index admits exactly those boxes), so only its clip flag is left to ask.
  for (const uint32_t position : candidates) {
    const TGroupBoxIndex::TGroupAt& at = index.Group(position);
    int32_t rc = kOk;
    if ((at.flags & kDLGroupHasSubgroups) != 0) {
      // The walk starts on the candidate's begin op and stops at its end. It tests the candidate
      // again, clip flag included, before looking at the nested groups.
      rc = CollectFrom(TDLCursor(blocks, BlockOf(blocks, at.block), at.index), filter, true, visit, user, &visited);
    } else if (rect != nullptr || (at.flags & kDLGroupOutsideClip) == 0) {
      // Nothing inside it can be taken, so its ops need no walk (a nested group marks its outer one).
      visited = true;
      rc = visit(OpInfo(at.refs, at.block, at.index, at.box), user);
    }
    // A visitor ends the query with any answer but kOk, and the caller gets that answer unchanged.
    if (rc != kOk) return rc;
  }
  return visited ? kOk : kNo;
}

// -- Clear procedures ---------------------------------------------------------------------------------------

void IDisplayListImp::DLClearProc(void* record, Contara::TRecListNodeType_Dummy*, void* user) {
  auto* self = static_cast<IDisplayListImp*>(user);
  auto* block = static_cast<DL_OPSBLOCK*>(record);
  // Nested groups have begin ops of their own, so each is released by itself. Slots emptied by
  // DeleteGroup no longer carry the begin code and are not released twice.
  for (uint16_t i = 0; i < block->count; ++i) {
    if (block->slots[i].code == kOpBeginGroup) self->ReleaseGroup(*block, i);
  }
  // Comes last because ReleaseGroup still reads the groups' references from the block.
  block->FreeSide();
}

// A stack record owns nothing; its group is released through the begin op in the blocks.
void IDisplayListImp::DLOpenGroupsClearProc(void*, Contara::TRecListNodeType_Dummy*, void*) {}

// -- Protected operations -----------------------------------------------------------------------------------

int32_t IDisplayListImp::InternalCreateList(uint32_t index) {
  TList& list = lists_[index];
  list = {};
  // Either list may come back null. The answer is kOk all the same, and ListsMissing reports it
  // when an operation needs them.
  list.blocks = NewPooledList(sizeof(DL_OPSBLOCK));
  list.openGroups = NewPooledList(sizeof(DL_OP_REC_INFO));
  if (list.blocks != nullptr) list.blocks->SetClearProc(&DLClearProc, this);
  if (list.openGroups != nullptr) list.openGroups->SetClearProc(&DLOpenGroupsClearProc, this);
  list.openHatch = kNoOp;
  list.pen = {1, 0, 0, 0, 0, 0};
  list.lastParms.size = sizeof(TVistaraExecuteParms);
  return kOk;
}

int32_t IDisplayListImp::InternalDestroyList(uint32_t index) {
  TList& list = lists_[index];
  // Freed before the blocks its records point into.
  Fundal::StdClassFree(list.openGroups);
  list.openGroups = nullptr;
  Fundal::StdClassFree(list.blocks);
  list.blocks = nullptr;
  list.openHatch = kNoOp;
  // The index holds copies that name blocks just freed.
  list.groupIndex = {};
  return kOk;
}

int32_t IDisplayListImp::AppendBlock(DL_OPSBLOCK** block) {
  Contara::IRecList* blocks = Current().blocks;
  if (blocks == nullptr) return kOutOfMemory;
  DLBlockHandle node = nullptr;
  if (int32_t rc = blocks->Append(nullptr, &node); rc != kOk) return rc;
  DL_OPSBLOCK* added = BlockOf(blocks, node); // zero-filled by the list
  // The block keeps its own handle, so code holding only the block can remove it or report it to
  // callers.
  added->node = node;
  if (block != nullptr) *block = added;
  return kOk;
}

int32_t IDisplayListImp::AppendOp(uint8_t code, DL_OP_REC_INFO* out) {
  Contara::IRecList* blocks = Current().blocks;
  if (blocks == nullptr) return kOutOfMemory;
  if (out == nullptr) return kInvalidArg;
  *out = kNoOp;
  GroupsChanged();
  DLBlockHandle last = nullptr;
  blocks->GetLast(&last);
  DL_OPSBLOCK* block = last != nullptr ? BlockOf(blocks, last) : nullptr;
  // Only the last block is ever filled; slots emptied in earlier ones stay empty.
  if (block == nullptr || block->count == kOpsPerBlock) {
    if (int32_t rc = AppendBlock(&block); rc != kOk) return rc;
  }
  uint32_t offset = 0;
  if (const uint32_t bytes = SideBytes(code); bytes != 0) {
    // Side bytes are reserved before the op is counted, so a failure leaves no half-made op. A
    // block added just for this op is removed again, which keeps blocks without ops out of the
    // list.
    if (int32_t rc = block->ReserveSide(bytes, &offset); rc != kOk) {
      if (block->count == 0) blocks->RemoveNode(block->node, 1);
      return rc;
    }
  }
  const uint16_t index = block->count++;
  DLOpSlot& slot = block->slots[index];
  slot = {};
  // The slot stores an offset into the block's side storage, not a pointer. Ops without side data
  // overwrite this with their own slot layout after the call.
  slot.side = {code, offset};
  *out = {block, index, &slot};
  return kOk;
}

int32_t IDisplayListImp::UpdateOpenGroupsBBoxes(int32_t x, int32_t y) {
  GroupsChanged();
  // Every group on the stack is widened, not just the innermost, so an outer box encloses the
  // points of its nested groups. Queries depend on this when they skip a missed group with all it
  // contains.
  Contara::ForEachRecord<DL_OP_REC_INFO>(Current().openGroups, [x, y](const DL_OP_REC_INFO& group) {
    Widen(group.block->BeginGroup(group.index).box, x, y);
  });
  return kOk;
}

int32_t IDisplayListImp::FindBeginGroupByRef(const TVistaraGroupAppRefs* refs, DL_OP_REC_INFO* out) {
  Contara::IRecList* blocks = Current().blocks;
  if (blocks == nullptr) return kOutOfMemory;
  if (refs == nullptr || out == nullptr) return kInvalidArg;
  *out = kNoOp;
  // With duplicate keys the first in list order is found, whether it is nested, open or closed.
  for (TDLCursor at(blocks); !at.AtEnd();) {
    const uint8_t code = at.Slot().code;
    if (code == kOpEmpty) {
      at.SkipEmptyRun();
      continue;
    }
    if (code == kOpBeginGroup && SameGroupKey(at.Block().BeginGroup(at.Index()).refs, *refs)) {
      *out = {&at.Block(), at.Index(), &at.Slot()};
      return kOk;
    }
    at.Next();
  }
  return kNo;
}

int32_t IDisplayListImp::InternalExecute(const TVistaraExecuteParms* parms) {
  return TDLReplay(*this, *parms).Run();
}

int32_t IDisplayListImp::InternalExecHatch(const TVistaraExecuteParms* parms, DL_EXEC_INFO* state) {
  // Without a registry the hatch is left undrawn and the replay goes on.
  if (hatchRegistry_ == nullptr) return kOk;
  return HatchCollectedFigure(*hatchRegistry_, *parms, *state);
}

void IDisplayListImp::ClearAllLists() {
  // Clear works on the current list, so each list is made current in turn and the selection is put
  // back at the end.
  const uint32_t selected = current_;
  for (uint32_t i = 1; i < listCount_; ++i) {
    current_ = i;
    Clear();
  }
  current_ = 0;
  Clear();
  current_ = selected;
}

const TVistaraExecuteParms& IDisplayListImp::LastExecuteParms() const { return lists_[current_].lastParms; }

// -- Private helpers ----------------------------------------------------------------------------------------

void IDisplayListImp::TakeBackOp(const DL_OP_REC_INFO& op) {
  GroupsChanged();
  // Only for the op appended last: the count and the side bytes are cut back from the end, so
  // taking back an earlier op would drop the wrong ones.
  DL_OPSBLOCK& block = *op.block;
  // The code has to be read before the slot is blanked.
  block.sideUsed -= SideBytes(op.slot->code); // the op's side bytes were the last reserved
  *op.slot = {};
  if (--block.count == 0) Current().blocks->RemoveNode(block.node, 1);
}

DL_OP_REC_INFO* IDisplayListImp::InnermostOpenGroup() {
  // Null when no group is open. The pointer is into the stack's record, so copy it before the
  // stack changes.
  return Contara::RecordAt<DL_OP_REC_INFO>(Current().openGroups, 0);
}

int32_t IDisplayListImp::LocateGroup(const TVistaraOpInfo& info, DL_OP_REC_INFO* out) {
  // Without a block the group is searched by key through the whole list; with one, the position is
  // checked and used directly.
  if (info.block == nullptr) return FindBeginGroupByRef(&info.refs, out);
  const uint16_t index = static_cast<uint16_t>(info.opIndex);
  DL_OPSBLOCK* block = CheckedBeginGroupBlock(Current().blocks, info.block, index);
  if (block == nullptr) return kFailed;
  *out = {block, index, &block->slots[index]};
  return kOk;
}

void IDisplayListImp::DeleteGroupOps(DL_OP_REC_INFO begin) {
  TList& list = Current();
  GroupsChanged();
  DL_OPSBLOCK* block = begin.block;
  uint32_t index = begin.index;
  // Counts open levels to find the matching end op: begin A, begin B, end B, end A gives 1, 2, 1,
  // 0, and the walk is done at 0.
  int32_t depth = 0;
  bool done = false;
  while (block != nullptr) {
    uint32_t cleared = 0; // in this block, by this walk: when it reaches the count the block goes
    while (index < block->count && !done) {
      DLOpSlot& slot = block->slots[index];
      if (slot.code == kOpEmpty) {
        const uint16_t next = block->SkipEmpty(static_cast<uint16_t>(index));
        cleared += next - index;
        index = next;
        continue;
      }
      if (slot.code == kOpBeginGroup) {
        // Called before the slot is emptied, while the begin op is still intact.
        ReleaseGroup(*block, static_cast<uint16_t>(index));
        ++depth;
      } else if (slot.code == kOpEndGroup) {
        done = --depth == 0;
      } else if (&slot == list.openHatch.slot) {
        // The open hatch began inside the deleted group; left set, it would name an emptied slot
        // or a removed block.
        list.openHatch = kNoOp;
      }
      // Slots are emptied in place and not closed up, because handles and indexes held elsewhere
      // name positions.
      slot.code = kOpEmpty;
      ++cleared;
      ++index;
    }
    // Fetched before the block may be removed.
    DL_OPSBLOCK* next = done ? nullptr : NextBlock(list.blocks, block);
    // In a block of 8 ops, a group starting at slot 3 clears at most 5, so the block stays; a
    // following block cleared from slot 0 to its last op goes.
    if (cleared == block->count) list.blocks->RemoveNode(block->node, 1);
    block = next;
    index = 0;
  }
  GroupsChanged(); // a release hook may have queried the half-deleted list
}

void IDisplayListImp::ReleaseGroup(DL_OPSBLOCK& block, uint16_t index) {
  // The record lives only for this call, so a hook must copy what it wants to keep.
  const TVistaraOpInfo info = OpInfo(block.BeginGroup(index).refs, block.node, index, {});
  OnReleaseGroup(&info);
}

int32_t IDisplayListImp::CollectGroups(const Fundal::T_IRECT2D* rect, const Fundal::T_IPOINT2D* point,
                                       int32_t tolerance, Contara::IRecList** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (Current().blocks == nullptr) return kOutOfMemory;
  // Owned here until the query succeeds, so on kNo or an error the list is freed and the caller's
  // pointer stays null.
  Fundal::TOwnedPtr<Contara::IRecList> found(Contara::NewRecordList(sizeof(TVistaraOpInfo)));
  if (found == nullptr) return kOutOfMemory;
  if (int32_t rc = VisitGroupsAt(rect, point, tolerance, &AppendGroup, found.get()); rc != kOk) return rc;
  *out = found.release();
  return kOk;
}

bool IDisplayListImp::GroupCandidates(const TGroupFilter& filter, std::span<const uint32_t>* out) {
  TGroupBoxIndex& index = Current().groupIndex;
  try {
    // Built on the first query after a change, so a run of recording calls does not pay for it.
    if (!index.Built()) index.Build(Current().blocks);
  } catch (const std::bad_alloc&) {
    // A partly built index is thrown away and the caller walks the ops instead, so short memory
    // here is not an error.
    index = {};
    return false;
  }
  *out = index.Query(filter.Boxes());
  return true;
}

int32_t IDisplayListImp::CollectFrom(TDLCursor at, const TGroupFilter& filter, bool oneGroup,
                                     TGroupVisit visit, void* user, bool* visited) {
  int32_t depth = 0; // of the taken groups the cursor is in
  while (!at.AtEnd()) {
    const uint8_t code = at.Slot().code;
    if (code == kOpEmpty) {
      at.SkipEmptyRun();
    } else if (code == kOpBeginGroup && !filter.Takes(at.Block().BeginGroup(at.Index()))) {
      // Nested groups are passed over too; their boxes lie within the missed one.
      at.JumpOverGroup();
    } else {
      if (code == kOpBeginGroup) {
        const DLBeginGroupOp& group = at.Block().BeginGroup(at.Index());
        *visited = true;
        if (int32_t rc = visit(OpInfo(group.refs, at.Block().node, at.Index(), group.box), user); rc != kOk)
          return rc;
        ++depth;
      } else if (code == kOpEndGroup) {
        --depth;
      }
      at.Next();
    }
    // Trace for one group: begin A gives depth 1, a missed B is jumped over, end A gives 0 and
    // stops. If A itself is not taken, the depth is still 0 after the jump. The cursor must
    // therefore start on a begin op.
    if (oneGroup && depth == 0) break;
  }
  return kOk;
}

} // namespace Vistara
