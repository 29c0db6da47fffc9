// The code-table layers of a rectified image: an optional collection of seven layer entries (names,
// codes and short texts of the code table's widths, flags and values the project file carries), and
// the area computation over the image's vectors: the area of the main polygon and, per layer, the sums
// of the areas of the figures that belong to it. Areas are in the squared units of the vectors' world
// coordinates. Changes mark the object modified, which marks its owner (the project).
#pragma once

#include "Fundal/IStdDataInterface.h"

#include <cstdint>

namespace VantorLib {

class IVantorVectors;

inline constexpr uint32_t kTolvexLayerCount = 7;

struct TolvexLayerEntry {
  uint32_t value;     // carried unchanged
  char name[512];     // zero-terminated
  char code[16];      // a code-table code
  uint32_t flags;     // bits 0 and 1 used; the others zero
  char shortText[8];  // a code-table short text
  uint32_t tail[2];   // carried unchanged
};

// Size-prefixed: size at least sizeof.
struct TolvexLayerCollection {
  uint32_t size;
  uint32_t value;  // carried unchanged
  TolvexLayerEntry layers[kTolvexLayerCount];
};

// Size-prefixed: size at least sizeof.
struct TolvexLayerComputeResult {
  uint32_t size;
  double mainArea;
  double sums[kTolvexLayerCount];  // by the figures' layer index; see ComputeAreas
};

class ITolvexLayers : public virtual Fundal::IStdDataInterface {
 public:
  // Removes the collection; marks modified when there was one. kOk.
  virtual int32_t Clear() = 0;
  // kOk when a collection is held, else kNo.
  virtual int32_t CheckLayerCollectionDefined() = 0;
  // Clears the caller's record after its size word and copies the held collection in; without one,
  // the default collection: entry i named "Layer i", flags bits 0 and 1, value i + 1, the rest zero.
  // Null or short: kInvalidArg.
  virtual int32_t GetLayerCollection(TolvexLayerCollection* collection) = 0;
  // Holds a copy (as much as both size words allow) and marks modified; null removes it as Clear
  // does. Short, or a name, code or short text that is not UTF-8 (see VantorText.h): kInvalidArg;
  // kOutOfMemory with nothing changed.
  virtual int32_t SetLayerCollection(const TolvexLayerCollection* collection) = 0;
  // Clears the result after its size word. The main polygon is the first vector of kind polygon with
  // sub-kind 1 (none: kFailed); its area is the main area. Every later vector whose parent identifier
  // is the main polygon's and whose kind is a square, rectangle, polygon or circle adds its area to
  // the sum of its layer index n (0 to 6; n 3 goes to sum 4 and n 4 to sum 3; other indexes add
  // nothing). The first failing vector operation ends the computation and is answered (a figure
  // whose vertex count its kind does not allow: kNo). The held collection plays no part. Null vectors,
  // null or short result: kInvalidArg.
  virtual int32_t ComputeAreas(IVantorVectors* vectors, TolvexLayerComputeResult* result) = 0;
};

}  // namespace VantorLib
