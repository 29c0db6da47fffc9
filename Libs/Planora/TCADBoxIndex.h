// An index over the boxes of a drawing's records, so that a pick, a window or a snap asks only the records
// whose box comes near the question instead of walking the whole drawing. Each record also has a key that
// grows in drawing order (a record put first gets a key below all others), so the hits come back in the
// order of the walk they replace.
//
// The index trusts a record's stored box only for the kinds whose hit tests and snaps never reach past it;
// the other records (texts, whose box the hit test measures anew, construction lines, unknown kinds and
// records without a box) are kept aside and offered to every question whose filter admits them. The box
// is read when a record is added and again when the drawing hears that it changed; a record whose box is
// written without that notice keeps its old place.
//
// The index is built on the first question and kept current after that; when memory runs out it drops
// itself, and the drawing walks as before until the next question builds it again. Its memory comes from
// the C heap, so the failures tests inject into operator new stay on the paths they aim at.
#pragma once

#include "Planora/CADEntityData.h"

#include <cstdint>
#include <span>

namespace Planora {

// A question's rectangle; borders count as inside.
struct TCADIndexBox {
  double xMin, yMin, xMax, yMax;
};

// A record a question finds, with its place in drawing order and whether its box as filed lies within
// the rectangle the question named for that (never for a record kept aside).
struct TCADIndexCandidate {
  int64_t key;
  CADEntityDataHdr* record;
  bool boxWithin;
};

class TCADBoxIndex {
public:
  // Decides for the records of a kind kept aside whether the question wants them; the application's
  // kinds are asked as one, as kCADKindFirstApplication.
  using LooseFilter = bool (*)(uint16_t kind, const void* user);

  TCADBoxIndex();
  ~TCADBoxIndex();
  TCADBoxIndex(const TCADBoxIndex&) = delete;
  TCADBoxIndex& operator=(const TCADBoxIndex&) = delete;

  bool Built() const;
  // Drops everything: the next question builds the index anew.
  void Forget();
  // Building: Begin, then Stage for every record in drawing order, then Finish; false when memory ran out
  // (the index is then not built).
  void BeginBuild();
  void Stage(CADEntityDataHdr* record);
  bool FinishBuild();

  // Keep a built index current; each does nothing while the index is not built.
  // A new record at the head (first) or the tail of the drawing.
  void Add(CADEntityDataHdr* record, bool first);
  void Remove(const CADEntityDataHdr* record);
  // The record's box changed.
  void Update(CADEntityDataHdr* record);
  bool Holds(const CADEntityDataHdr* record) const;
  // Raised by every change, so that a walk over a question's answer sees a change made during it.
  uint64_t Generation() const { return generation_; }

  // The records whose box meets `box`, the records kept aside that `loose` admits and, withReaching, the
  // filed records a snap reaches beyond their box (SnapReachesPastBox), in drawing order; valid until the
  // next change or question. False when the index is not built or memory ran out.
  bool Query(const TCADIndexBox& box, LooseFilter loose, const void* user, bool withReaching,
             std::span<CADEntityDataHdr* const>& found);
  // As Query without the reaching records, each candidate told whether its filed box lies within
  // `within`: a window question decides many records by their box alone.
  bool QueryWithin(const TCADIndexBox& box, const TCADIndexBox& within, LooseFilter loose, const void* user,
                   std::span<const TCADIndexCandidate>& found);

  // Whether a record of this kind with this box is filed by its box.
  static bool IsFiledByBox(const CADEntityDataHdr& record);

private:
  struct Store;
  Store* store_ = nullptr; // on the C heap, made by BeginBuild

  uint64_t generation_ = 0;
  // Runs `change` on the store; when memory runs out the index drops itself.
  template <class Change>
  void Guarded(Change&& change);
  // Fills the store's candidates in drawing order; false when memory ran out (the index is dropped).
  bool Collect(const TCADIndexBox& box, const TCADIndexBox* within, LooseFilter loose, const void* user,
               bool withReaching);
};

} // namespace Planora
