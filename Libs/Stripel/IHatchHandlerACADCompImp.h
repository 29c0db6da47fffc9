// The hatch handler of AutoCAD-compatible pattern files (".pat"): reads their patterns into registry
// definitions (HatchPatternDef.h) and hatches figures with them line family by line family.
//
// Hatching turns the figure so that a family's lines run vertically, intersects each line with the
// figure's edges, keeps the intervals the fill rule calls inside, turns them back and cuts them into
// the family's dashes. Families too fine for the caller's minimum spacing or pattern length, and the
// pattern named "SOLID", are filled solid instead: vertical lines one unit apart. One call at a time
// per handler: the crossing list is shared by its calls.
#pragma once

#include <vector>

#include "Stripel/IHatchHandlerBaseImp.h"

namespace Stripel {

// The definition a solid fill is drawn with: "SOLID", one continuous family of angle 0, spacing 1.
const HatchDefinitionHdr* SolidHatchDefinition();

class IHatchHandlerACADCompImp : public IHatchHandlerBaseImp {
public:
  static const char* const ClassID;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Code 0 {D13F2C04-F590-4C31-A56C-F44DB3C02C19}, 1 the length of and 2 the name "Quenel Vector
  // Hatcher", 3 the version 0x10000.
  int32_t GetInfo(uint32_t code, void* buffer) override;
  // kInvalidArg: nothing can be set.
  int32_t SetInfo(uint32_t code, const void* buffer) override;
  // kNotImplemented: there are no options.
  int32_t GetOption(uint32_t option, int32_t* value) override;
  int32_t SetOption(uint32_t option, int32_t value) override;
  // The number of headers in the file (0 on failure). Null argument: kInvalidArg; the file cannot be
  // opened: the stream's code; a data line before the first header, a line over 511 bytes or no
  // header at all: kFailed.
  int32_t GetFileInfo(const char* fileName, uint32_t* count) override;
  // Reads the definitions of index `first` to `first` + `count` - 1 into defs[0 ..] (all `count` entries
  // cleared first), allocated through the registry. kNo when the file ended with fewer: those read stay.
  // Null file or array, count 0: kInvalidArg; not registered: kFailed; bad data (as GetFileInfo, or a
  // family line of fewer than five fields or with a field that is not a number): kFailed;
  // kOutOfMemory. On every failure the definitions made are freed and the array is cleared.
  int32_t LoadFromFile(const char* fileName, uint32_t first, uint32_t count,
                       HatchDefinitionHdr** defs) override;
  // kNotImplemented: pattern files are only read.
  int32_t SaveToFile(const char* fileName, HatchDefinitionHdr* const* defs, uint32_t count) override;
  // Fills the results: the box of one repeat of every family from the origin, a segment estimate for a
  // figure of that box's diagonal, dash length extremes and means. Null or short record, null id:
  // kInvalidArg; not registered: kFailed; the registry's code for an unknown id.
  int32_t CalcGeomInfoOfHatch(CalcGeomInfoOfHatchParms* parms) override;
  // Hatches the figure: the draw procedure gets a begin record, the segments and dots, an end record
  // (also when stopped or failing after the begin). kOk; kNo when the progress procedure stopped it.
  // A null or short record, null id, no paths, fewer than 2 points, no draw procedure, neither points
  // nor a point procedure, a fill mode above 6, a bad point (see AllocFigEdgeList) or a definition that
  // is not a pattern-file definition: kInvalidArg; not registered: kFailed; kOutOfMemory.
  int32_t HatchFigure(HatchFigureParms* parms) override;
  // kOk when `point` lies on the hatch within `tolerance`, kNo when not (also when a family is too
  // fine; flags as HatchFigure). Nothing is drawn. Bad record as HatchFigure (at least 2 points) with no draw
  // procedure needed, or a null point: kInvalidArg.
  int32_t ProxySelectHelper(HatchFigureParms* parms, double tolerance,
                            const Fundal::T_POINT2D* point) override;

  ~IHatchHandlerACADCompImp() override;

  // Fills the figure solid with vertical lines one unit apart, drawn with SolidHatchDefinition(). Checks
  // the record as HatchFigure; keeps the too-fine flags a caller set. Same answers.
  virtual int32_t HatchFigureSolid(HatchFigureParms* parms);

private:
  class TDrawSink;
  struct TPrepared;

  int32_t Prepare(HatchFigureParms* parms, uint32_t minPoints, bool needsDraw, TPrepared* prepared);
  int32_t HatchFamilies(HatchFigureParms& parms, const TPrepared& prepared, TFigEdgesList& edges,
                        TDrawSink& sink);
  int32_t FillSolid(HatchFigureParms& parms, TFigEdgesList& edges, TDrawSink& sink);
  // kOk on the first family whose hatch passes within `tolerance` of the point, else kNo.
  int32_t PickFamilies(const HatchFigureParms& parms, const TPrepared& prepared, TFigEdgesList& edges,
                       double tolerance, const Fundal::T_POINT2D& point);

  std::vector<BrokenVertHatch> crossings_;
};

} // namespace Stripel
