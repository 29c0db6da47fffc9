// The implementation of IHashTable, and the node and chain operations it is built from.
#pragma once

#include "Contara/IHashTable.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/ResultCodes.h"

namespace Contara {

// One stored element; chains end with a null next link.
struct THashNode {
  void* element;
  THashNode* next;
};

class IHashTableImp : public IHashTable, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;
  static constexpr uint32_t kInitialTableSize = 11;

  IHashTableImp();
  ~IHashTableImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t SetHashFn(THashTableHashFn fn, void* user) override;
  int32_t SetCmpFn(THashTableCmpFn fn, void* user) override;
  int32_t Insert(void* element) override;
  int32_t Remove(const void* element) override;
  int32_t Lookup(const void* key, void** out) override;
  int32_t CheckBucketEmpty(const void* key) override;
  int32_t CalcHashBucketIdx(const void* key, uint32_t* out) override;
  int32_t GetBucketValue(uint32_t bucket, uint32_t position, void** out) override;
  int32_t Freeze() override;
  int32_t Thaw() override;
  int32_t ForEach(THashTableVisitFn fn, void* user) override;
  int32_t ForEachRemove(THashTableRemoveTestFn fn, void* user, uint32_t* removed) override;
  int32_t GetTableSize(uint32_t* out) override;
  int32_t SetTableSize(uint32_t size) override;
  int32_t Clear() override;
  int32_t GetFillRatios(double* min, double* max) override;
  int32_t SetFillRatios(double min, double max) override;

  // *out = the address of the link that points at the found node (by pointer identity when
  // byIdentity is not 0, else by the compare procedure in mode 0), or of its chain's closing null
  // link; kOk or kNo. kInvalidArg for a null key or out, kFailed when a procedure is missing.
  int32_t LookupNode(int32_t byIdentity, const void* key, THashNode*** out);
  // A node for the element with an empty next link: kOk; kInvalidArg for null; kOutOfMemory with
  // *out null.
  static int32_t NodeNew(void* element, THashNode** out);
  // Frees one node (kInvalidArg for null) / a whole chain.
  static int32_t NodeDestroy(THashNode* node);
  static void NodesDestroy(THashNode* chain);
  // Rebuilds to the table prime above the element count when the count per bucket is outside the
  // fill-ratio band; answers kOk or SetTableSize's answer.
  int32_t TableResize();

private:
  uint32_t BucketOf(const void* element, uint32_t tableSize) const {
    return hashFn_(tableSize, element, hashUser_) % tableSize;
  }
  bool ProceduresSet() const { return hashFn_ != nullptr && cmpFn_ != nullptr; }
  int32_t ResizeUnlessFrozen() { return freezeCount_ == 0 ? TableResize() : Fundal::kOk; }
  void FreeBuckets() {
    if (buckets_ != initialBuckets_) delete[] buckets_;
  }

  uint32_t tableSize_;
  uint32_t count_ = 0;
  int32_t freezeCount_ = 0;
  THashNode** buckets_;
  THashTableHashFn hashFn_;
  void* hashUser_ = nullptr;
  THashTableCmpFn cmpFn_ = nullptr;
  void* cmpUser_ = nullptr;
  double minFillRatio_ = 0.3;
  double maxFillRatio_ = 3.0;
  // The buckets of a new table live inside the object, so construction cannot fail.
  THashNode* initialBuckets_[kInitialTableSize] = {};
};

} // namespace Contara
