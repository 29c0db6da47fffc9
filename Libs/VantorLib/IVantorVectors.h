// The vector drawing of one image: its vectors in creation order and its layer table. The
// collection owns every vector's data and hands out IVantorVector objects over it (see
// IVantorVector.h for their reference rule); it numbers vectors with unique identifiers that are
// never reused, gives them default codes "V<n>", finds them by index, identifier, code, kind and
// layer, deletes and clones them, applies a transformation to all and enumerates them.
//
// A collection in which no vector was ever made has no vector list yet: lookups then answer
// kInvalidArg, kind searches kFailed, code searches kNo, and count, clear, enumeration and
// transformation kOk. Runtime identifiers passed in must be live ones of this collection; any
// other answers kInvalidArg. Lookups by identifier, code, kind and layer walk the list; lookups by
// index and runtime identifier reach the record directly (an index walks from the nearest end or
// the last access).
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "VantorLib/VantorVectorTypes.h"

#include <cstdint>

namespace VantorLib {

class IVantorLayers;
class IVantorVector;
struct VantorVectorsExportParms;

// EnumVectors: 0 stops the walk.
using TEnumVectorsProc = int32_t (*)(IVantorVector* vector, void* user);

// NewVectorCode flag: the new vector is already in the collection (do not count one more).
inline constexpr uint32_t kCodeForListedVector = 1;

class IVantorVectors : public virtual Fundal::IStdDataInterface {
 public:
  // -- Count and creation -----------------------------------------------------------------
  virtual int32_t GetCount(uint32_t* count) = 0;
  // A new vector of `kind` at the end with the defaults and a fresh code "V<n>": its interface (the
  // caller is its first holder) and, when asked, its identifiers. Marks modified. Null kind or out:
  // kInvalidArg; kOutOfMemory with the collection as it was. On failure: null, kNoVectorUniqueID and
  // kNoVectorRuntimeID.
  virtual int32_t NewVector(const VantorVectorKind* kind, IVantorVector** vector,
                            VantorVectorUniqueID_Dymmy* uniqueId, VantorVectorRuntimeID_Dymmy* runtimeId) = 0;

  // -- Lookups ----------------------------------------------------------------------------
  // The interface (see IVantorVector.h for the reference rule); *vector is null until success.
  // A bad index or identifier: kInvalidArg.
  virtual int32_t GetVectorByIndex(uint32_t index, IVantorVector** vector) = 0;
  virtual int32_t GetVectorByUniqueID(VantorVectorUniqueID_Dymmy id, IVantorVector** vector) = 0;
  virtual int32_t GetVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id, IVantorVector** vector) = 0;
  // A bad index: kInvalidArg with kNoVectorUniqueID / kNoVectorRuntimeID.
  virtual int32_t UniqueIDByIndex(uint32_t index, VantorVectorUniqueID_Dymmy* id) = 0;
  virtual int32_t RuntimeIDByIndex(uint32_t index, VantorVectorRuntimeID_Dymmy* id) = 0;
  // The first vector with the identifier; none: kOk with kNoVectorIndex.
  virtual int32_t IndexByUniqueID(VantorVectorUniqueID_Dymmy id, uint32_t* index) = 0;
  virtual int32_t IndexByRuntimeID(VantorVectorRuntimeID_Dymmy id, uint32_t* index) = 0;
  // None: kOk with kNoVectorRuntimeID.
  virtual int32_t RuntimeIDByUniqueID(VantorVectorUniqueID_Dymmy id,
                                      VantorVectorRuntimeID_Dymmy* runtimeId) = 0;
  virtual int32_t UniqueIDByRuntimeID(VantorVectorRuntimeID_Dymmy id,
                                      VantorVectorUniqueID_Dymmy* uniqueId) = 0;
  // The neighbour's runtime identifier; kNoVectorRuntimeID before the first and after the last.
  virtual int32_t PrevVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id,
                                        VantorVectorRuntimeID_Dymmy* prev) = 0;
  virtual int32_t NextVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id,
                                        VantorVectorRuntimeID_Dymmy* next) = 0;

  // -- Deletion ---------------------------------------------------------------------------
  // Frees the vector's data (a held interface object is detached). Marks modified. A bad index or
  // identifier: kInvalidArg.
  virtual int32_t DeleteVectorByIndex(uint32_t index) = 0;
  virtual int32_t DeleteVectorByUniqueID(VantorVectorUniqueID_Dymmy id) = 0;
  virtual int32_t DeleteVectorByRuntimeID(VantorVectorRuntimeID_Dymmy id) = 0;
  // Deletes every vector (marks modified when there were any); the identifier counter stays. kOk.
  virtual int32_t Clear() = 0;

  // -- Codes ------------------------------------------------------------------------------
  // The first vector whose code equals `code` without regard to ASCII case: kOk and its index; none:
  // kNo. `index` (optional) is kNoVectorIndex until found. Null code: kInvalidArg.
  virtual int32_t IndexOfVectorByCode(const char* code, uint32_t* index) = 0;
  // Failure: kNoVectorUniqueID / kNoVectorRuntimeID. Either null: kInvalidArg.
  virtual int32_t UniqueIDOfVectorByCode(const char* code, VantorVectorUniqueID_Dymmy* id) = 0;
  virtual int32_t RuntimeIDOfVectorByCode(const char* code, VantorVectorRuntimeID_Dymmy* id) = 0;
  // A code no vector has: `prefix` (or nothing) followed by the highest free number from the count
  // down (the count + 1 without kCodeForListedVector). `buffer` holds 64 bytes. Null buffer, or a
  // prefix that leaves no room for the number: kInvalidArg with the buffer empty.
  virtual int32_t NewVectorCode(uint32_t flags, const char* prefix, char* buffer) = 0;

  // -- Search by kind (equal kind code and sub-kind) --------------------------------------------
  // None: kFailed with kNoVectorIndex / kNoVectorRuntimeID. Null: kInvalidArg.
  virtual int32_t GetFirstVectorIndexByKind(const VantorVectorKind* kind, uint32_t* index) = 0;
  // Searches after `after`; `after` past the last: kInvalidArg.
  virtual int32_t GetNextVectorIndexByKind(const VantorVectorKind* kind, uint32_t after, uint32_t* index) = 0;
  virtual int32_t GetFirstVectorRuntimeIDByKind(const VantorVectorKind* kind,
                                                VantorVectorRuntimeID_Dymmy* id) = 0;
  virtual int32_t GetNextVectorRuntimeIDByKind(const VantorVectorKind* kind,
                                               VantorVectorRuntimeID_Dymmy after,
                                               VantorVectorRuntimeID_Dymmy* id) = 0;

  // -- Export -------------------------------------------------------------------------------
  // By the parameters' format: "_DXF" and "_DWG" through the DXF/DWG exporter
  // (IVantorACADExporterImp.h), "ARC+" through the Arc+ exporter (IVantorArcPlusExporterImp.h),
  // "_FBK" kNotImplemented, any other kInvalidArg; the vectors a format cannot hold are left out and
  // listed in the parameters' leftOut. Null or short parameters, a file name without its terminator:
  // kInvalidArg. Stopped by the parameters' progress callback: kNo, and no file written.
  virtual int32_t ExportToFile(const VantorVectorsExportParms* parms) = 0;

  // -- Clones -------------------------------------------------------------------------------
  // A deep copy of the vector at the end with a new unique identifier and a fresh code; when
  // asked, its interface (a reference for the caller) and its index or identifier. The collection
  // is not marked modified by the clone itself. A bad source: kInvalidArg; kOutOfMemory with the
  // collection as it was. On failure: null and kNoVectorIndex / kNoVectorUniqueID /
  // kNoVectorRuntimeID.
  virtual int32_t MakeVectorCloneByIndex(uint32_t index, IVantorVector** clone, uint32_t* cloneIndex) = 0;
  virtual int32_t MakeVectorCloneByUniqueID(VantorVectorUniqueID_Dymmy id, IVantorVector** clone,
                                            VantorVectorUniqueID_Dymmy* cloneId) = 0;
  virtual int32_t MakeVectorCloneByRuntimeID(VantorVectorRuntimeID_Dymmy id, IVantorVector** clone,
                                             VantorVectorRuntimeID_Dymmy* cloneId) = 0;

  // -- Layers ---------------------------------------------------------------------------------
  // The layer table with a reference added. Null: kInvalidArg; no table: kOutOfMemory and null.
  virtual int32_t GetLayers(IVantorLayers** layers) = 0;
  // Deletes every vector of the layer in list order; the first failure stops and is answered.
  virtual int32_t EmptyALayer(uint32_t layer) = 0;
  // Moves every vector of layer `from` to layer `to`. Marks modified.
  virtual int32_t RemapLayerIndex(uint32_t from, uint32_t to) = 0;
  // Every vector whose layer index is at least `from` gets index + (to - from), except those on no
  // layer (kNoLayer). Marks modified.
  virtual int32_t RemapLayersAboveIndex(uint32_t from, uint32_t to) = 0;
  // Failure: 0.
  virtual int32_t GetVectorCountOnLayer(uint32_t layer, uint32_t* count) = 0;

  // -- Walks ----------------------------------------------------------------------------------
  // Calls `proc` for every vector in list order with its interface, released after the call (the
  // next vector is fetched first; `proc` may delete the vector it was given, no other). A 0 from
  // `proc` stops the walk: kNo. Null proc: kInvalidArg.
  virtual int32_t EnumVectors(TEnumVectorsProc proc, void* user) = 0;
  // Applies the transformation to every vector in list order; the first non-zero answer stops the
  // walk and is answered. Null or short: kInvalidArg.
  virtual int32_t ApplyGeometricFx(const VantorVectorGFx* fx) = 0;
};

}  // namespace VantorLib
