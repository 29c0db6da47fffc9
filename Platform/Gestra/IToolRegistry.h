// The tools of one window by name: the registry holds a reference to each tool it lists and links the
// tool to itself, to its manager (when one is set) and to an id (1, 2, ... in order of addition, never
// given twice by one registry).
#pragma once

#include "Fundal/IStdInterface.h"

#include <cstdint>

namespace Gestra {

class ITool;
class IToolManager;

class IToolRegistry : public virtual Fundal::IStdInterface {
public:
  // -- Listing -----------------------------------------------------------------
  // Inserts the tool at `index` (-1 or the count: appends), adds a reference and links it. Null tool
  // or index past the count: kInvalidArg; a tool already in a registry: kFailed. kOutOfMemory leaves
  // everything unchanged.
  virtual int32_t AddTool(ITool* tool, int32_t index) = 0;
  // Null: kInvalidArg.
  virtual int32_t GetToolCount(uint32_t* out) = 0;
  // Lets the manager detach the tool (deactivated when active or suspended, friends dropped), unlinks
  // it and releases the registry's reference. Not listed: kNo; null: kInvalidArg.
  virtual int32_t RemoveTool(ITool* tool) = 0;
  // The tool at `index` with a reference added. *out is null first; index out of range: kNo; null
  // out: kInvalidArg.
  virtual int32_t GetToolAt(uint32_t index, ITool** out) = 0;
  // The tool of that id with a reference added; none: kNo and null; null out: kInvalidArg.
  virtual int32_t FindToolByID(uint32_t id, ITool** out) = 0;

  // -- The manager ----------------------------------------------------------------
  // Called by IToolManager::SetToolRegistry: links every listed tool, and each tool added later, to
  // `manager` (null unlinks them). A registry linked to one manager refuses another with kFailed.
  virtual int32_t SetToolManager(IToolManager* manager) = 0;

  // -- Lookup ----------------------------------------------------------------------
  // The first tool whose name is exactly `name`, with a reference added; none: kNo and null. Either
  // pointer null: kInvalidArg.
  virtual int32_t FindTool(const char* name, ITool** out) = 0;
};

}  // namespace Gestra
