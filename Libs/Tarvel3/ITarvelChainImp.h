// The chain. Clients construct it with `new ITarvelChainImp()` (an empty open chain at (0, 0)) and free
// it through the base object model. The other classes of this library reach the steps of their own
// chains directly through the non-virtual members below.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Tarvel3/ITarvelChain.h"

namespace Tarvel3 {

class ITarvelChainImp : public ITarvelChain, public virtual Fundal::IStdInterfaceImp {
public:
  ITarvelChainImp();
  ~ITarvelChainImp() override;

  int32_t Clear() override;
  int32_t GetStepCount(uint32_t* out) override;
  int32_t HaveLessThanNSteps(uint32_t n) override;
  int32_t GetStep(uint32_t index, uint32_t* out) override;
  int32_t AddStep(uint32_t direction) override;
  int32_t GetStartPt(Fundal::T_IPOINT2D* out) override;
  int32_t SetStartPt(const Fundal::T_IPOINT2D* point) override;
  int32_t GetEndPt(Fundal::T_IPOINT2D* out) override;
  int32_t ApplyRelStep(uint32_t index, Fundal::T_IPOINT2D* point) override;
  int32_t ApplyReverseRelStep(uint32_t index, Fundal::T_IPOINT2D* point) override;
  int32_t Invert() override;
  int32_t SuggestMergeMode(ITarvelChain* other, uint32_t* mode) override;
  int32_t Merge(ITarvelChain* other, uint32_t mode) override;
  int32_t CalcBoundingBox(Fundal::T_IRECT2D* out) override;
  int32_t Clone(ITarvelChain** out) override;
  int32_t IsClosed() override;
  int32_t OpenClose(int32_t open) override;

  // -- Direct access for this library ---------------------------------------------------
  // A new empty open chain made under the allocation guard, or null when memory runs out.
  static ITarvelChainImp* New();
  const std::vector<uint8_t>& Steps() const { return steps_; }
  Fundal::T_IPOINT2D Start() const { return start_; }
  Fundal::T_IPOINT2D End() const;
  // Replaces start and steps (directions 0 to 7); the mark stays. Throws std::bad_alloc with the
  // chain unchanged.
  void Assign(const Fundal::T_IPOINT2D& start, const std::vector<uint8_t>& steps);
  // The steps of any chain: this library's own without a copy, another implementation's read into
  // `scratch`. Null when a foreign chain refuses a step. Throws std::bad_alloc.
  static const std::vector<uint8_t>* StepsOf(ITarvelChain* chain, std::vector<uint8_t>& scratch);

private:
  void SetSteps(std::vector<uint8_t>&& steps);

  Fundal::T_IPOINT2D start_{0, 0};
  // The sum of the steps, wide enough for any number of them.
  int64_t endDx_ = 0;
  int64_t endDy_ = 0;
  std::vector<uint8_t> steps_;
  bool open_ = true;
};

} // namespace Tarvel3
