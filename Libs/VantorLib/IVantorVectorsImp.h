// The vector collection. Clients construct it with `new IVantorVectorsImp()` and free it through the
// base object model. The project file writer and reader and the exporters reach the implementation
// (CastTo with ClassID) and work on its record list and counter through the record operations
// below, which keep the collection's indexes (codes, live nodes) in step: a record's code is set
// only through SetRecordCode, and records are added only through AppendRecord.
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/TPointerSet.h"
#include "VantorLib/TVectorCodeCounts.h"
#include "VantorLib/VantorVectorRecords.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Contara {
class TNodeRegion;
}  // namespace Contara

namespace VantorLib {

class IVantorLayersImp;

class IVantorVectorsImp : public IVantorVectors, public virtual Fundal::IStdDataInterfaceImp {
 public:
  using Node = Contara::TRecListNodeType_Dummy;

  static const char* const ClassID;      // "IVantorVectorsImp": answered with this object
  static const char* const InterfaceID;  // "IVantorVectors": answered with its IVantorVectors interface

  // With a layer table holding the default layer "0" (visible, printable, colour 0, "CONTINUOUS");
  // without one when memory runs out.
  IVantorVectorsImp();
  ~IVantorVectorsImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetCount(uint32_t* count) override;
  int32_t NewVector(const VantorVectorKind* kind, IVantorVector** vector,
                    VantorVectorUniqueID_Dymmy* uniqueId, VantorVectorRuntimeID_Dymmy* runtimeId) override;
  int32_t GetVectorByIndex(uint32_t index, IVantorVector** vector) override;
  int32_t GetVectorByUniqueID(VantorVectorUniqueID_Dymmy id, IVantorVector** vector) override;
  int32_t GetVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id, IVantorVector** vector) override;
  int32_t UniqueIDByIndex(uint32_t index, VantorVectorUniqueID_Dymmy* id) override;
  int32_t RuntimeIDByIndex(uint32_t index, VantorVectorRuntimeID_Dymmy* id) override;
  int32_t IndexByUniqueID(VantorVectorUniqueID_Dymmy id, uint32_t* index) override;
  int32_t IndexByRuntimeID(VantorVectorRuntimeID_Dymmy id, uint32_t* index) override;
  int32_t RuntimeIDByUniqueID(VantorVectorUniqueID_Dymmy id, VantorVectorRuntimeID_Dymmy* runtimeId) override;
  int32_t UniqueIDByRuntimeID(VantorVectorRuntimeID_Dymmy id, VantorVectorUniqueID_Dymmy* uniqueId) override;
  int32_t PrevVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id, VantorVectorRuntimeID_Dymmy* prev) override;
  int32_t NextVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id, VantorVectorRuntimeID_Dymmy* next) override;
  int32_t DeleteVectorByIndex(uint32_t index) override;
  int32_t DeleteVectorByUniqueID(VantorVectorUniqueID_Dymmy id) override;
  int32_t DeleteVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id) override;
  int32_t Clear() override;
  int32_t IndexOfVectorByCode(const char* code, uint32_t* index) override;
  int32_t UniqueIDOfVectorByCode(const char* code, VantorVectorUniqueID_Dymmy* id) override;
  int32_t RuntimeIDOfVectorByCode(const char* code, VantorVectorRuntimeID_Dymmy* id) override;
  int32_t NewVectorCode(uint32_t flags, const char* prefix, char* buffer) override;
  int32_t GetFirstVectorIndexByKind(const VantorVectorKind* kind, uint32_t* index) override;
  int32_t GetNextVectorIndexByKind(const VantorVectorKind* kind, uint32_t after, uint32_t* index) override;
  int32_t GetFirstVectorRuntimeIDByKind(const VantorVectorKind* kind,
                                        VantorVectorRuntimeID_Dymmy* id) override;
  int32_t GetNextVectorRuntimeIDByKind(const VantorVectorKind* kind, VantorVectorRuntimeID_Dymmy after,
                                       VantorVectorRuntimeID_Dymmy* id) override;
  int32_t ExportToFile(const VantorVectorsExportParms* parms) override;
  int32_t MakeVectorCloneByIndex(uint32_t index, IVantorVector** clone, uint32_t* cloneIndex) override;
  int32_t MakeVectorCloneByUniqueID(VantorVectorUniqueID_Dymmy id, IVantorVector** clone,
                                    VantorVectorUniqueID_Dymmy* cloneId) override;
  int32_t MakeVectorCloneByRuntimeID(VantorVectorRuntimeID_Dymmy id, IVantorVector** clone,
                                     VantorVectorRuntimeID_Dymmy* cloneId) override;
  int32_t GetLayers(IVantorLayers** layers) override;
  int32_t EmptyALayer(uint32_t layer) override;
  int32_t RemapLayerIndex(uint32_t from, uint32_t to) override;
  int32_t RemapLayersAboveIndex(uint32_t from, uint32_t to) override;
  int32_t GetVectorCountOnLayer(uint32_t layer, uint32_t* count) override;
  int32_t EnumVectors(TEnumVectorsProc proc, void* user) override;
  int32_t ApplyGeometricFx(const VantorVectorGFx* fx) override;

  // -- Record operations ------------------------------------------------------------------------
  // The record list (VS_VANTORVECTOR records), null until the first vector is made.
  Contara::IRecList* Records() const { return records_.get(); }
  // The unique identifier the next new or cloned vector receives.
  uint32_t NextUniqueID() const { return nextUniqueId_; }
  void SetNextUniqueID(uint32_t id) { nextUniqueId_ = id; }
  // Makes the record list when there is none (the counter then starts at 1). kOutOfMemory.
  int32_t NeedVectorsList();
  // Room in the indexes for `more` further vectors, so that appending a known number of them (a
  // loaded list) does not rehash, and for their records in one block of the list. kOutOfMemory with
  // nothing changed.
  int32_t Reserve(uint32_t more);
  // A new record of `kind` at the end of the list, initialised with the defaults; its runtime
  // identifier is its node; no unique identifier or code yet; its vertex list is cut from `region` when
  // one is given (a loader's). kOutOfMemory with nothing added.
  int32_t AppendRecord(const VantorVectorKind& kind, VS_VANTORVECTOR** record, Node** node,
                       Contara::TNodeRegion* region = nullptr);
  // The record's code becomes `code` (at most 63 bytes, cut on a UTF-8 character boundary).
  // kOutOfMemory with the code unchanged.
  int32_t SetRecordCode(VS_VANTORVECTOR& record, const char* code);
  // SetRecordCode for many records without a code yet (just appended, as a loaded list's):
  // records[i]'s code becomes codes[i], cut as SetRecordCode cuts it, and the codes are counted in
  // one pass. kInvalidArg for spans of different lengths; kOutOfMemory with nothing changed.
  int32_t SetRecordCodes(std::span<VS_VANTORVECTOR* const> records, std::span<const std::string_view> codes);
  // The interface object over the record at `node`: made when there is none (the caller becomes its
  // first holder), else with a reference added. kOutOfMemory with null.
  int32_t NeedVectorInterface(Node* node, IVantorVector** vector);
  // A clone of the vector at `node` at the end (see MakeVectorCloneByIndex): its node, and its
  // interface when asked. Nothing changes on failure.
  int32_t CloneAt(Node* node, IVantorVector** clone, Node** cloneNode);
  // Removes, without marking modified, every vector whose parent is `id` and that is not `id`
  // itself. The last removal's answer (kOk when none).
  int32_t DeleteChildVectors(VantorVectorUniqueID_Dymmy id);
  // The node of a live runtime identifier of this collection, else null.
  Node* LiveNode(VantorVectorRuntimeID_Dymmy id) const;
  // How many vectors carry each code (for checks).
  const TVectorCodeCounts& CodeCounts() const { return codes_; }
  // The vector of a live runtime identifier changed by `fx` as its IVantorVector::ApplyGeometricFx
  // changes it, with no interface object made: for walks over many vectors. Not live: kInvalidArg, as
  // GetVectorByRuntimeID; else what ApplyGeometricFx answers.
  int32_t ApplyGeometricFxByRuntimeID(VantorVectorRuntimeID_Dymmy id, const VantorVectorGFx* fx);
  // The record of a live runtime identifier, else null (as GetVectorByRuntimeID refuses it): for the walks
  // over many vectors that change their vertices in place (ForEachVertex, VectorVertices.h) with no
  // interface object made, and mark what they changed once they are done.
  VS_VANTORVECTOR* LiveRecord(VantorVectorRuntimeID_Dymmy id) const;
  // The record marked modified as its vector marks itself (which reaches the collection).
  int32_t MarkEdited(VS_VANTORVECTOR& record);

  // Clears `record` and sets it up for `kind` with the defaults and its own lists (the vertex list cut
  // from `region` when one is given). kOutOfMemory with nothing left to free.
  static int32_t Init_VS_VANTORVECTOR(const VantorVectorKind& kind, VS_VANTORVECTOR* record,
                                      Contara::TNodeRegion* region = nullptr);
  // Frees what the record owns; a held interface object over it is detached.
  static int32_t Free_VS_VANTORVECTOR(VS_VANTORVECTOR* record);
  // Makes `target` (zero-filled) a deep copy of `source`, all but the code. kOutOfMemory with nothing
  // left to free.
  static int32_t CloneVectorData(const VS_VANTORVECTOR& source, VS_VANTORVECTOR* target);

 private:
  // Forgets the record's code and node and frees what it owns.
  static void VectorsListClearProc(void* record, Node* node, void* user);
  // The list's record at `node`.
  VS_VANTORVECTOR& RecordAt(Node* node) const;
  // `fx` (checked) on one record, which is marked as its vector marks itself.
  int32_t ApplyFxTo(VS_VANTORVECTOR& record, const VantorVectorGFx& fx);
  // A record at the end, its node live and its runtime identifier set: zero-filled, or with its bytes
  // left as they were when `cleared` is false, for a caller that then writes the whole record.
  int32_t AppendBlank(Node** node, bool cleared = true);
  // Removes the record at `node` (freed through the clear procedure).
  int32_t RemoveAt(Node* node);
  // Frees every record; the indexes are emptied at once rather than record by record.
  void ClearRecords();
  // Calls visit(record, index) for the records from `from` (the first when null; its index `index`)
  // on until it answers true; answers that node, or null.
  template <class Visit>
  Node* Walk(Node* from, uint32_t index, Visit&& visit) const;
  // The first record of `kind` from `from` on (see Walk): kOk with its node and index, else kFailed.
  int32_t FindByKind(const VantorVectorKind& kind, Node* from, uint32_t fromIndex, Node** found,
                     uint32_t* index) const;
  // The node at `index`, or null (also without a list).
  Node* NodeAt(uint32_t index) const;
  uint32_t Count() const;

  uint32_t nextUniqueId_ = 1;
  Fundal::TOwnedPtr<Contara::IRecList> records_;
  Fundal::TOwnedPtr<IVantorLayersImp> layers_;
  TVectorCodeCounts codes_;
  TPointerSet liveNodes_;
  bool clearingAll_ = false;  // the clear procedure leaves the (already emptied) indexes alone
};

}  // namespace VantorLib
