// The display list. Other libraries construct it with `new IDisplayListImp(registry)` and free it
// through the base object model; the program derives its window display list from it, overriding the
// group hooks. The hatch registry is borrowed: it must outlive the list and is used only to replay
// hatches.
//
// The base destructor clears every list with the base's hooks in force: a derived class whose
// OnReleaseGroup must see those releases calls ClearAllLists in its own destructor.
#pragma once

#include <cstdint>
#include <span>

#include "Fundal/IStdInterfaceImp.h"
#include "Vistara/DLOps.h"
#include "Vistara/IDisplayList.h"
#include "Vistara/TGroupBoxIndex.h"

namespace Stripel {
class IHatchRegistry;
}

namespace Vistara {

struct DL_EXEC_INFO;

class IDisplayListImp : public IDisplayList, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // One list, the primary, current and empty; hatch replay on. `hatchRegistry` may be null (hatches
  // then draw nothing).
  explicit IDisplayListImp(Stripel::IHatchRegistry* hatchRegistry);
  ~IDisplayListImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOption(uint32_t id, int32_t* value) override;
  int32_t SetOption(uint32_t id, int32_t value) override;
  int32_t Clear() override;
  int32_t IsEmpty() override;
  int32_t BeginGroup(TVistaraOpInfo* info, uint32_t flags) override;
  int32_t EndGroup(const TVistaraOpInfo* info) override;
  int32_t DeleteGroup(const TVistaraOpInfo* info) override;
  // Sets or clears the selected flag of the group `info` names (located as DeleteGroup does). Null
  // or short info: kInvalidArg; lists missing: kOutOfMemory; not found: kNo; a bad location: kFailed.
  virtual int32_t GroupSelFlagChange(const TVistaraOpInfo* info, int32_t flag);
  int32_t OnHoldGroup(const TVistaraOpInfo* info) override;
  int32_t OnReleaseGroup(const TVistaraOpInfo* info) override;
  int32_t NewSecondaryDList(uint32_t* index) override;
  int32_t DeleleSecondaryDList(uint32_t index) override;
  int32_t SelectPrimaryDList() override;
  int32_t SelectSecondaryDList(uint32_t index) override;
  int32_t HasSecondaryDList(uint32_t index) override;
  int32_t PenColor(uint32_t color) override;
  int32_t PenWidth(int32_t width) override;
  int32_t PenStyle(uint32_t style) override;
  int32_t PenDown() override;
  int32_t PenUp() override;
  int32_t MoveTo(int32_t x, int32_t y) override;
  int32_t BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                     double angleRad) override;
  int32_t HatchVertex(uint32_t path, uint16_t value1, uint16_t value2, int32_t x, int32_t y) override;
  int32_t EndHatch() override;
  int32_t Text2P(int32_t x, int32_t y, const char* text, const DLFontDef* font) override;
  int32_t Execute(const TVistaraExecuteParms* parms) override;
  int32_t DumpToFile(const char* fileName) override;
  int32_t GetGroupRefsByClipRect(const Fundal::T_IRECT2D* rect, Contara::IRecList** out) override;
  int32_t GetGroupRefsByClipRectAndPt(const Fundal::T_IRECT2D* rect, const Fundal::T_IPOINT2D* point,
                                      int32_t tolerance, Contara::IRecList** out) override;

  // -- Group queries without a list ----------------------------------------------------------------------
  // What a visit answers: kOk goes on, any other code ends the query with that code.
  using TGroupVisit = int32_t (*)(const TVistaraOpInfo& group, void* user);
  // Hands each group GetGroupRefsByClipRectAndPt would list to `visit`, in the same order, without
  // making the list (a search on every mouse move need not build one). kOk when a group was visited,
  // kNo when none was; null visit: kInvalidArg; lists missing: kOutOfMemory; else the code a visit
  // ended it with. A visit must neither change nor query the list.
  int32_t VisitGroupsAt(const Fundal::T_IRECT2D* rect, const Fundal::T_IPOINT2D* point, int32_t tolerance,
                        TGroupVisit visit, void* user);

  // Clear procedure of the block lists (user: the display list): calls OnReleaseGroup for every
  // begin-group op left in the block, then frees the block's side store.
  static void DLClearProc(void* record, Contara::TRecListNodeType_Dummy* node, void* user);
  // Clear procedure of the open-group stacks: nothing to free.
  static void DLOpenGroupsClearProc(void* record, Contara::TRecListNodeType_Dummy* node, void* user);

protected:
  // Makes list `index`'s block list and open-group stack and sets its pen state as Clear does. A
  // record list that cannot be made stays null. kOk.
  virtual int32_t InternalCreateList(uint32_t index);
  // Frees list `index`'s open-group stack and block list (releasing its groups). kOk.
  virtual int32_t InternalDestroyList(uint32_t index);
  // Appends a zeroed block to the current list; *block (when given) the block. kOutOfMemory.
  virtual int32_t AppendBlock(DL_OPSBLOCK** block);
  // Appends an op of `code` (its side fields zeroed) to the current list; *out its location, which
  // is (null, kNoOpIndex, null) on failure. Block list missing: kOutOfMemory; null out: kInvalidArg.
  virtual int32_t AppendOp(uint8_t code, DL_OP_REC_INFO* out);
  // Widens the box of every open group of the current list by (x, y). kOk.
  virtual int32_t UpdateOpenGroupsBBoxes(int32_t x, int32_t y);
  // The first begin-group op of the current list with the key of `refs`: kOk and its location, or
  // kNo and *out cleared. Block list missing: kOutOfMemory.
  virtual int32_t FindBeginGroupByRef(const TVistaraGroupAppRefs* refs, DL_OP_REC_INFO* out);
  // The walk of Execute over the current list; parms is checked.
  virtual int32_t InternalExecute(const TVistaraExecuteParms* parms);
  // Hatches the figure collected in `state` through the registry. kNo when the registry filled the
  // figure solid instead (spacing or dashes below their smallest size), else kOk.
  virtual int32_t InternalExecHatch(const TVistaraExecuteParms* parms, DL_EXEC_INFO* state);

  // Clears the secondary lists, then the primary one, releasing every group recorded.
  void ClearAllLists();
  // The parameters of the current list's last Execute (size-prefixed, zero before the first).
  const TVistaraExecuteParms& LastExecuteParms() const;

private:
  friend class TDLReplay;

  static constexpr uint32_t kMaxLists = 8;

  // What the recording compares with, so that repeated values and points record nothing.
  struct TPenState {
    int32_t penDown;
    int32_t x;
    int32_t y;
    uint32_t color;
    int32_t width;
    uint32_t style;
  };
  struct TList {
    Contara::IRecList* blocks;
    Contara::IRecList* openGroups; // DL_OP_REC_INFO, innermost first
    DL_OP_REC_INFO openHatch;      // block null when no hatch is open
    TPenState pen;
    TVistaraExecuteParms lastParms;
    TGroupBoxIndex groupIndex; // built by the first group query after a change
  };
  struct TGroupFilter;

  TList& Current() { return lists_[current_]; }
  bool ListsMissing() { return Current().blocks == nullptr || Current().openGroups == nullptr; }
  void ResetPen() { Current().pen = {1, 0, 0, 0, 0, 0}; }
  // The three pen ops: records `value` unless it equals `current`, which it then becomes.
  template <class Value>
  int32_t RecordPenValue(uint8_t code, Value value, Value& current);
  // Undoes the last AppendOp (its block dropped when that leaves it without slots).
  void TakeBackOp(const DL_OP_REC_INFO& op);
  // The open group stack's innermost entry, or null.
  DL_OP_REC_INFO* InnermostOpenGroup();
  // The begin op `info` names, located by its block handle and index or, with a null handle, by its
  // references: kOk and *out, kNo when the references match no group, kFailed for a bad location.
  int32_t LocateGroup(const TVistaraOpInfo& info, DL_OP_REC_INFO* out);
  // Clears the ops of the group beginning at `begin` and drops the blocks this emptied.
  void DeleteGroupOps(DL_OP_REC_INFO begin);
  void ReleaseGroup(DL_OPSBLOCK& block, uint16_t index);
  // Every change to the current list's ops, groups or group boxes calls this.
  void GroupsChanged() { Current().groupIndex.Drop(); }
  // *out the top-level groups whose boxes can pass `filter` (arguments of the index's Group), in list
  // order; false when memory for the index ran out.
  bool GroupCandidates(const TGroupFilter& filter, std::span<const uint32_t>* out);
  // Visits the groups `filter` takes, walking from `at` to the end of the list or, with `oneGroup`,
  // over the group that begins there only; *visited is set when one was.
  static int32_t CollectFrom(TDLCursor at, const TGroupFilter& filter, bool oneGroup, TGroupVisit visit,
                             void* user, bool* visited);
  int32_t CollectGroups(const Fundal::T_IRECT2D* rect, const Fundal::T_IPOINT2D* point, int32_t tolerance,
                        Contara::IRecList** out);

  Stripel::IHatchRegistry* hatchRegistry_;
  uint32_t listCount_ = 1;
  uint32_t current_ = 0;
  TList lists_[kMaxLists] = {};
  int32_t hatchReplay_ = 1;
};

} // namespace Vistara
