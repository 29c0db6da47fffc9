// The layer table of one image's vector drawing: named layers with colour, line style, width and
// flags, and the index of the current layer new vectors are drawn on. Vectors refer to a layer by
// its index. Owned by the vector collection (IVantorVectors), which frees it; changes mark the
// collection modified.
#pragma once

#include "Fundal/IStdDataInterface.h"

#include <cstdint>

namespace VantorLib {

// One layer (size-prefixed: size at least sizeof).
struct VantorLayerSettings {
  uint32_t size;
  uint32_t reserved;  // kept, not interpreted
  char name[256];     // unique without regard to case by the callers' convention
  uint32_t flags;     // kLayer... below; other bits kept
  uint32_t color;     // RGB
  char lineStyle[128];
  double lineStyleScale;
  int32_t lineWidth;  // used by vectors whose width is by layer
};

inline constexpr uint32_t kLayerVisible = 1u << 0;
inline constexpr uint32_t kLayerLocked = 1u << 2;
inline constexpr uint32_t kLayerPrintable = 1u << 3;
inline constexpr uint32_t kNoLayer = 0xFFFFFFFF;  // no current layer, no index

class IVantorLayers : public virtual Fundal::IStdDataInterface {
 public:
  // Removes every layer; no current layer. Marks modified.
  virtual int32_t Clear() = 0;
  // Null: kInvalidArg.
  virtual int32_t GetCount(uint32_t* count) = 0;
  // Appends a copy (no check of the name against the others); `index` (optional) gets its
  // position. The first layer added while there is no current layer becomes current. Null or short,
  // or a name that is not UTF-8: kInvalidArg; a table at the project file's limit of layers:
  // kFailed; kOutOfMemory.
  virtual int32_t AddLayer(const VantorLayerSettings* layer, uint32_t* index) = 0;
  // Clears the record after its size word, then copies the layer in. Null or short: kInvalidArg;
  // a bad index: kInvalidArg with the record cleared.
  virtual int32_t GetLayer(uint32_t index, VantorLayerSettings* layer) = 0;
  // Copies the record in (the stored size is kept). Null or short, a name or line style that is not
  // UTF-8, or a bad index: kInvalidArg.
  virtual int32_t SetLayer(uint32_t index, const VantorLayerSettings* layer) = 0;
  // Removes the layer and has the collection delete its vectors and move the vectors of the
  // layers above it down one index. The current index keeps naming the same layer: it drops by one
  // when a layer below it goes; when the current layer itself goes, the one that takes its place
  // (or the new last one) becomes current; none left: kNoLayer. A bad index: kInvalidArg, nothing
  // changed.
  virtual int32_t DeleteLayer(uint32_t index) = 0;
  // The first layer whose name equals `name` without regard to ASCII case: kOk and its index; none:
  // kNo and kNoLayer. `index` is optional. Null name: kInvalidArg and kNoLayer.
  virtual int32_t LayerIndexByName(const char* name, uint32_t* index) = 0;
  // kNoLayer when there is none. Null: kInvalidArg.
  virtual int32_t GetCurrentLayer(uint32_t* index) = 0;
  // kNoLayer or an index below the count; else kInvalidArg. Marks modified when it changes.
  virtual int32_t SetCurrentLayer(uint32_t index) = 0;
};

}  // namespace VantorLib
