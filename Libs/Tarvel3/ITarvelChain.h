// One traced line of a one-bit image: a start pixel and a sequence of 8-neighbour steps (a chain
// code, directions as in Tarvel3Steps.h), with an open/closed mark. The end point is kept as the sum
// of the steps, so it needs no walk.
//
// Chains are reference counted (Fundal's rules); ITarvelChainImp is the implementation, made with
// `new` and freed with StdClassFree or the last Release.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"

namespace Tarvel3 {

// Merge modes: bits 0-1 name the end of this chain where the other is attached, bits 2-3 the end of
// the other chain; 0 in either part leaves that end to SuggestMergeMode.
inline constexpr uint32_t kMergeThisStart = 1;
inline constexpr uint32_t kMergeThisEnd = 3;
inline constexpr uint32_t kMergeOtherStart = 4;
inline constexpr uint32_t kMergeOtherEnd = 12;

class ITarvelChain : public virtual Fundal::IStdInterface {
public:
  // -- Steps ------------------------------------------------------------------------
  // Removes every step; the end offset becomes (0, 0). Start point and open mark stay. kOk.
  virtual int32_t Clear() = 0;
  // kInvalidArg for a null out.
  virtual int32_t GetStepCount(uint32_t* out) = 0;
  // kOk (yes) when the chain has fewer than n steps, kNo otherwise.
  virtual int32_t HaveLessThanNSteps(uint32_t n) = 0;
  // The direction of step `index`. kInvalidArg for a bad index or a null out.
  virtual int32_t GetStep(uint32_t index, uint32_t* out) = 0;
  // Appends a step and moves the end with it. kInvalidArg for a direction above 7, kOutOfMemory when
  // the step cannot be stored (chain unchanged).
  virtual int32_t AddStep(uint32_t direction) = 0;

  // -- Points -----------------------------------------------------------------------
  // kInvalidArg for a null out.
  virtual int32_t GetStartPt(Fundal::T_IPOINT2D* out) = 0;
  // Moves the whole chain: the end keeps its offset from the start. kInvalidArg for null.
  virtual int32_t SetStartPt(const Fundal::T_IPOINT2D* point) = 0;
  // Start plus the sum of the steps. kInvalidArg for a null out.
  virtual int32_t GetEndPt(Fundal::T_IPOINT2D* out) = 0;
  // Moves the point by step `index` (or by its reverse). kInvalidArg for a null point or a bad index.
  virtual int32_t ApplyRelStep(uint32_t index, Fundal::T_IPOINT2D* point) = 0;
  virtual int32_t ApplyReverseRelStep(uint32_t index, Fundal::T_IPOINT2D* point) = 0;

  // -- Reshaping --------------------------------------------------------------------
  // Runs the chain backwards: the old end becomes the start, each step its reverse, in reverse
  // order. An empty chain stays as it is. kOk.
  virtual int32_t Invert() = 0;
  // Completes the undecided parts of *mode (see the kMerge constants) by the distances between the
  // ends, each rounded to the nearest integer (halves up). Both undecided: the closest of start-start,
  // start-end, end-start, end-end, ties to the earlier; one given: the other chain's end (or this
  // chain's) strictly closer to it, else the later one. kInvalidArg for a null chain or mode, or a
  // mode with an undefined part (2 or 8) or bits above 3.
  virtual int32_t SuggestMergeMode(ITarvelChain* other, uint32_t* mode) = 0;
  // Appends `other` to this chain at the ends the (completed) mode names: this chain is inverted
  // when it is joined at its start, the other's steps are taken backwards when it is joined at its
  // end, and a gap between the two ends, of any size, is bridged by the steps of LinearStepsDDA.
  // `other` is left unchanged. kInvalidArg as SuggestMergeMode and for this chain itself;
  // kOutOfMemory with this chain unchanged.
  virtual int32_t Merge(ITarvelChain* other, uint32_t mode) = 0;
  // The smallest rectangle holding the start and every point the steps reach. kInvalidArg for null.
  virtual int32_t CalcBoundingBox(Fundal::T_IRECT2D* out) = 0;
  // A new chain (its first holder is the caller) with the same start, steps and mark. kInvalidArg for
  // a null out; kOutOfMemory with *out null.
  virtual int32_t Clone(ITarvelChain** out) = 0;

  // -- Open and closed --------------------------------------------------------------
  // kOk (yes) when the chain is marked closed, kNo when open (a new chain is open).
  virtual int32_t IsClosed() = 0;
  // Nonzero opens, 0 closes. kOk.
  virtual int32_t OpenClose(int32_t open) = 0;
};

} // namespace Tarvel3
