// A chained hash table of caller pointers. The table never copies, owns or frees the elements; it
// places them by the caller's hash procedure, finds them by the caller's compare procedure, and keeps
// its bucket count a prime from a fixed table of 34, resizing whenever the number of elements per
// bucket leaves the band of the two fill ratios. While frozen (Freeze nests) no automatic resize runs;
// the Thaw that ends the freeze runs one.
#pragma once

#include <cstdint>

#include "Fundal/IStdDataInterface.h"

namespace Contara {

// Answers the element's hash; the bucket is that hash modulo `tableSize` (unsigned).
using THashTableHashFn = uint32_t (*)(uint32_t tableSize, const void* element, void* user);
// Mode 0 (lookups): 0 when `stored` and `other` are equal, anything else when not.
// Mode 1 (insertion): greater than 0 while the stored element stays ahead of the new one `other`.
using THashTableCmpFn = int32_t (*)(const void* stored, const void* other, void* user, int32_t mode);
using THashTableVisitFn = void (*)(void* element, void* user);
// Not 0: remove the element.
using THashTableRemoveTestFn = int32_t (*)(void* element, void* user);

inline constexpr int32_t kHashCmpEqual = 0;  // compare mode of lookups
inline constexpr int32_t kHashCmpInsert = 1; // compare mode of insertion

// The first of the 34 table primes (11 ... 13845163) strictly greater than n; 13845163 when none is.
uint32_t SpacedPrimesClosest(uint32_t n);

class IHashTable : public virtual Fundal::IStdDataInterface {
public:
  // -- Procedures -------------------------------------------------------------
  // Store the procedure and its user pointer, null included; kOk. A new table hashes by the element
  // pointer's own value and has no compare procedure.
  virtual int32_t SetHashFn(THashTableHashFn fn, void* user) = 0;
  virtual int32_t SetCmpFn(THashTableCmpFn fn, void* user) = 0;

  // -- Elements ---------------------------------------------------------------
  // Links the element into its chain ahead of the first stored element the compare procedure (mode 1)
  // does not keep ahead of it; duplicates are kept. kInvalidArg for null; kFailed when either
  // procedure is missing; kOutOfMemory when the node cannot be made (table unchanged). Otherwise the
  // answer of the resize check (kOutOfMemory there leaves the element inserted at the old size).
  virtual int32_t Insert(void* element) = 0;
  // Unlinks the first node holding this very pointer (identity, not the compare procedure); the
  // element is untouched. kInvalidArg for null; kFailed when a procedure is missing; kNo when absent;
  // otherwise the answer of the resize check.
  virtual int32_t Remove(const void* element) = 0;
  // *out = the first element of the key's chain that the compare procedure (mode 0) finds equal: kOk.
  // kNo or kFailed (procedure missing) with *out null; kInvalidArg for a null key or out, out unchanged.
  virtual int32_t Lookup(const void* key, void** out) = 0;
  // kOk when the key's bucket is empty (always for an empty table), kNo when it holds an element;
  // kInvalidArg for null; kFailed when a procedure is missing.
  virtual int32_t CheckBucketEmpty(const void* key) = 0;
  // *out = the key's bucket index; kOk. kInvalidArg for null; kFailed with *out 0xFFFFFFFF when a
  // procedure is missing.
  virtual int32_t CalcHashBucketIdx(const void* key, uint32_t* out) = 0;
  // *out = the element at `position` (0 = head) of the bucket's chain, null past its end; kOk.
  // kInvalidArg for a null out, or for a bucket not below the table size (*out null).
  virtual int32_t GetBucketValue(uint32_t bucket, uint32_t position, void** out) = 0;

  // -- Resizing ---------------------------------------------------------------
  // Adds one freeze level; kOk.
  virtual int32_t Freeze() = 0;
  // Drops one freeze level; the Thaw that reaches 0 runs the resize check and answers it. kOk when
  // the table is not frozen.
  virtual int32_t Thaw() = 0;

  // -- Walks ------------------------------------------------------------------
  // Visits every element, buckets in index order, chains from their heads; kOk, kInvalidArg for a null
  // procedure. The procedure must not change the table.
  virtual int32_t ForEach(THashTableVisitFn fn, void* user) = 0;
  // Unlinks every element whose test answers not 0, in ForEach order; *removed (when given) = their
  // number. kOk, or (when some were removed and the table is not frozen) the resize check's answer.
  // kInvalidArg for a null test, *removed unchanged.
  virtual int32_t ForEachRemove(THashTableRemoveTestFn fn, void* user, uint32_t* removed) = 0;

  // -- Table ------------------------------------------------------------------
  virtual int32_t GetTableSize(uint32_t* out) = 0;
  // Rebuilds with `size` buckets, clamped to 11 ... 13845163 (not only the table primes), even while
  // frozen; rebuilt chains come out reversed. kOutOfMemory or kFailed (elements held and no hash
  // procedure) leave the table unchanged.
  virtual int32_t SetTableSize(uint32_t size) = 0;
  // Drops every node and ends any freeze; the table size and the procedures stay; kOk.
  virtual int32_t Clear() = 0;
  // Writes whichever pointers are given; kInvalidArg when both are null.
  virtual int32_t GetFillRatios(double* min, double* max) = 0;
  // Takes both when min > 0 and max >= min, acting at the next resize check; else kInvalidArg and
  // nothing changes.
  virtual int32_t SetFillRatios(double min, double max) = 0;
};

} // namespace Contara
