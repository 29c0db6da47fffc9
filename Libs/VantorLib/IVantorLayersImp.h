// The layer table. Made only by a vector collection (Create), which passes itself: the table keeps
// that pointer without a reference and asks the collection to empty and renumber layers when one is
// deleted.
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "VantorLib/IVantorLayers.h"

namespace VantorLib {

class IVantorVectors;

class IVantorLayersImp : public IVantorLayers, public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;

  // An empty table over `vectors`, or null when memory runs out. Free it through the base object model.
  static IVantorLayersImp* Create(IVantorVectors* vectors);
  // Use Create: a table made here whose list could not be made is not usable.
  explicit IVantorLayersImp(IVantorVectors* vectors);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t GetCount(uint32_t* count) override;
  int32_t AddLayer(const VantorLayerSettings* layer, uint32_t* index) override;
  int32_t GetLayer(uint32_t index, VantorLayerSettings* layer) override;
  int32_t SetLayer(uint32_t index, const VantorLayerSettings* layer) override;
  int32_t DeleteLayer(uint32_t index) override;
  int32_t LayerIndexByName(const char* name, uint32_t* index) override;
  int32_t GetCurrentLayer(uint32_t* index) override;
  int32_t SetCurrentLayer(uint32_t index) override;

  // The collection is going away: the table (if still held elsewhere) no longer reaches it.
  void ForgetVectors();

 private:
  uint32_t Count() const;

  IVantorVectors* vectors_;
  Fundal::TOwnedPtr<Contara::IRecList> layers_;
  uint32_t current_ = kNoLayer;
};

}  // namespace VantorLib
