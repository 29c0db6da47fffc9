// The layer table over a Contara record list of CADLayerSettings (no node pooling). The drawing makes
// itself the table's data owner. When the list cannot be made, every operation answers kOutOfMemory
// (FastGetLayerStatus still gives kCADLayerStatusOfMissing).
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Planora/ICADLayers.h"

#include <cstdint>

namespace Planora {

class ICADDrawing;

class ICADLayersImp : public ICADLayers, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // `drawing` is kept without a reference.
  explicit ICADLayersImp(ICADDrawing* drawing);
  ~ICADLayersImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t GetCount(uint32_t* count) override;
  int32_t AddLayer(const CADLayerSettings* layer, uint32_t* index) override;
  int32_t GetLayer(uint32_t index, CADLayerSettings* layer) override;
  int32_t SetLayer(uint32_t index, const CADLayerSettings* layer) override;
  int32_t DeleteLayer(uint32_t index) override;
  int32_t LayerIndexByName(const char* name, uint32_t* index) override;
  int32_t FastGetLayerStatus(uint32_t index, uint32_t* status) override;

  // Every layer's status by index, as FastGetLayerStatus reads it, for walks that ask it of every
  // record: rebuilt on the first call after a change, valid until the next change. Null when there is no
  // list or no memory for the table; then FastGetLayerStatus answers.
  const uint32_t* StatusTable(uint32_t& count) {
    if (statusCount_ == kStale) return BuildStatusTable(count);
    count = statusCount_;
    return statuses_;
  }

private:
  const uint32_t* BuildStatusTable(uint32_t& count);
  // Every operation that may change a layer calls it: the status table is built again when next asked.
  void LayersChanged() { statusCount_ = kStale; }

  static constexpr uint32_t kStale = UINT32_MAX;
  uint32_t* statuses_ = nullptr; // on the C heap: no allocation of operator new a test may count
  uint32_t statusCapacity_ = 0;
  uint32_t statusCount_ = kStale;
  [[maybe_unused]] ICADDrawing* drawing_;
  Fundal::TOwnedPtr<Contara::IRecList> layers_;
};

} // namespace Planora
