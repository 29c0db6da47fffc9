// The code-table layer object of a rectified image. Made with `new ITolvexLayersImp()` by the
// project with the image's record; it has no class identifier of its own.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "VantorLib/ITolvexLayers.h"

#include <memory>

namespace VantorLib {

class ITolvexLayersImp : public virtual ITolvexLayers, public virtual Fundal::IStdDataInterfaceImp {
 public:
  ITolvexLayersImp() = default;

  int32_t Clear() override;
  int32_t CheckLayerCollectionDefined() override;
  int32_t GetLayerCollection(TolvexLayerCollection* collection) override;
  int32_t SetLayerCollection(const TolvexLayerCollection* collection) override;
  int32_t ComputeAreas(IVantorVectors* vectors, TolvexLayerComputeResult* result) override;

  // The index of the main polygon (see ComputeAreas). Null: kInvalidArg; none: kFailed.
  static int32_t GetMainPolygonIndex(IVantorVectors* vectors, uint32_t* index);

 private:
  std::unique_ptr<TolvexLayerCollection> collection_;
};

}  // namespace VantorLib
