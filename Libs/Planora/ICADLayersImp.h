// The layer table over a Contara record list of CADLayerSettings (no node pooling). The drawing makes
// itself the table's data owner. When the list cannot be made, every operation answers kOutOfMemory
// (FastGetLayerStatus still gives kCADLayerStatusOfMissing).
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Planora/ICADLayers.h"

namespace Planora {

class ICADDrawing;

class ICADLayersImp : public ICADLayers, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // `drawing` is kept without a reference.
  explicit ICADLayersImp(ICADDrawing* drawing);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t GetCount(uint32_t* count) override;
  int32_t AddLayer(const CADLayerSettings* layer, uint32_t* index) override;
  int32_t GetLayer(uint32_t index, CADLayerSettings* layer) override;
  int32_t SetLayer(uint32_t index, const CADLayerSettings* layer) override;
  int32_t DeleteLayer(uint32_t index) override;
  int32_t LayerIndexByName(const char* name, uint32_t* index) override;
  int32_t FastGetLayerStatus(uint32_t index, uint32_t* status) override;

private:
  [[maybe_unused]] ICADDrawing* drawing_;
  Fundal::TOwnedPtr<Contara::IRecList> layers_;
};

} // namespace Planora
