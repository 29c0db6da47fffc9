// One list of coded elements of an image (segments, control points, measures; VantorModelRecords.h)
// over the pointer list and identifier counter its image record keeps. Elements are kept in insertion
// order as copies of the callers' records with the size word sizeof; each copy keeps the family's
// flag bits only and a code cut to 63 bytes on a UTF-8 character boundary. Changes mark `marker`
// modified. A view over no list (an image object whose record is gone) answers kFailed everywhere,
// after its out-parameters are preset.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterface.h"

#include <cstdint>

namespace VantorLib {

// How a family treats its elements.
struct TVantorModelListRules {
  uint32_t limit;      // elements at most; Add at the limit answers kFailed
  uint32_t keptFlags;  // the flag bits kept
  bool alwaysNextId;   // Add always numbers from the counter; else only an id of 0xFFFFFFFF
};

// The families.
inline constexpr TVantorModelListRules kCadentiRules{2000, 0x7, true};
inline constexpr TVantorModelListRules kSrcGCPointRules{16000, 0x3, false};
inline constexpr TVantorModelListRules kRctfdGCPointRules{16000, 0x7, false};
inline constexpr TVantorModelListRules kKnownMeasureRules{2000, 0x1, false};
inline constexpr TVantorModelListRules kComputedMeasureRules{5000, 0x1, false};

template <class Record>
class TVantorModelList {
 public:
  TVantorModelList() = default;
  TVantorModelList(Contara::IPtrList* list, uint32_t* nextId, Fundal::IStdDataInterface* marker,
                   const TVantorModelListRules& rules)
      : list_(list), nextId_(nextId), marker_(marker), rules_(rules) {}

  // A new empty list whose clear procedure frees the elements; null when memory runs out.
  static Contara::IPtrList* NewList();

  int32_t Count(uint32_t* count) const;
  // Appends a copy of `record` numbered by the rules; the identifier it got is written back into
  // `record`. `index` (optional) gets the new position, 0xFFFFFFFF on failure. Null or short record:
  // kInvalidArg; at the limit or with the counter exhausted: kFailed; kOutOfMemory.
  int32_t Add(Record* record, uint32_t* index);
  // Clears the caller's record after its size word and copies the element out. A bad index: the
  // list's kInvalidArg.
  int32_t Get(uint32_t index, Record* record) const;
  // Replaces the element, its identifier included.
  int32_t Set(uint32_t index, const Record* record);
  int32_t Delete(uint32_t index);
  // Absent: kFailed. `index` is 0xFFFFFFFF until found. Null: kInvalidArg.
  int32_t IndexById(uint32_t id, uint32_t* index) const;
  // A bad index: kInvalidArg and 0xFFFFFFFF. Null: kInvalidArg.
  int32_t IdByIndex(uint32_t index, uint32_t* id) const;
  // The first element whose code equals `code` without regard to ASCII case: kOk; none: kNo.
  // `index` (optional) is 0xFFFFFFFF until found. Null code: kInvalidArg.
  int32_t IndexByCode(const char* code, uint32_t* index) const;
  // A code no element has: `prefix` (or nothing) and the highest free number from count + 1 down,
  // into `buffer` of 64 bytes (see ProposeFreeCode).
  int32_t NewCode(const char* prefix, char* buffer) const;

  // fn(element) for every element in order; the element may be changed in place.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    if (list_ == nullptr) return;
    Contara::TPtrListNodeType_Dummy* node = nullptr;
    for (list_->GetFirst(&node); node != nullptr; list_->GetNext(node, &node)) {
      void* element = nullptr;
      list_->GetDataEx(node, &element);
      fn(*static_cast<Record*>(element));
    }
  }

 private:
  // The element at `index`, or the list's failure.
  int32_t ElementAt(uint32_t index, Record** element) const;
  // The kept form of `record`: its fields with the size word sizeof, the family's flags and the code
  // cut and terminated.
  Record Kept(const Record& record) const;
  void Mark() const;

  Contara::IPtrList* list_ = nullptr;
  uint32_t* nextId_ = nullptr;
  Fundal::IStdDataInterface* marker_ = nullptr;
  TVantorModelListRules rules_{};
};

}  // namespace VantorLib
