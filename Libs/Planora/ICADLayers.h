// The layer table of a drawing. Entities refer to a layer by its 0-based position; a layer gives its
// status bits (what is drawn, hit-tested and selected) and the colour, line style and width that
// BYLAYER entities take. A new table has no layers. Deleting a layer renumbers nothing: move the
// entities first (ICADDrawing::RemapLayerIndex). AddLayer and SetLayer mark the table modified, which
// reaches the drawing; Clear and DeleteLayer do not. Each operation answers a Fundal result code.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

// Status bits (CADLayerSettings::Status).
inline constexpr uint32_t kCADLayerVisible = 0x1;   // without it: not drawn, hit-tested nor selected
inline constexpr uint32_t kCADLayerNoHitTest = 0x2; // not hit-tested, not selected by SelectAll
inline constexpr uint32_t kCADLayerLocked = 0x4;    // as kCADLayerNoHitTest
inline constexpr uint32_t kCADLayerPrintable = 0x8; // drawn on targets that are not screens
// What FastGetLayerStatus gives for a layer that does not exist.
inline constexpr uint32_t kCADLayerStatusOfMissing = kCADLayerVisible | kCADLayerPrintable;

struct CADLayerSettings {
  uint32_t Size;
  char Name[kCADLineStyleChars]; // zero-terminated
  uint32_t Status;
  uint32_t Color;
  char LineStyle[kCADLineStyleChars]; // zero-terminated
  double AppValue;                    // the application's; never read here
  int16_t LineWidth;
};

class ICADLayers : public virtual Fundal::IStdDataInterface {
public:
  // Removes every layer.
  virtual int32_t Clear() = 0;
  // Null: kInvalidArg.
  virtual int32_t GetCount(uint32_t* count) = 0;
  // Appends the CADLayerSettings part of `layer` (a longer record is cut, a field it lacks is zero);
  // *index (when given) its position. A null record or a size word below CADLayerSettings: kInvalidArg.
  virtual int32_t AddLayer(const CADLayerSettings* layer, uint32_t* index) = 0;
  // Clears `layer` after its size word, then copies the layer in as far as both sizes allow. An index
  // past the table: kInvalidArg with the record left cleared.
  virtual int32_t GetLayer(uint32_t index, CADLayerSettings* layer) = 0;
  // Replaces the layer's fields (the stored size word stays). An index past the table: kInvalidArg.
  virtual int32_t SetLayer(uint32_t index, const CADLayerSettings* layer) = 0;
  // An index past the table: kInvalidArg.
  virtual int32_t DeleteLayer(uint32_t index) = 0;
  // The first layer whose name equals `name` without regard to case (both compared within 256
  // characters); none: kNo with *index 0xFFFFFFFF.
  virtual int32_t LayerIndexByName(const char* name, uint32_t* index) = 0;
  // The layer's status bits. A layer that does not exist gives kCADLayerStatusOfMissing with
  // kInvalidArg, so a caller that ignores the answer draws its entities as visible and printable.
  virtual int32_t FastGetLayerStatus(uint32_t index, uint32_t* status) = 0;
};

} // namespace Planora
