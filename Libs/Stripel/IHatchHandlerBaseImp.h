// The base of hatch handlers: the registry link and the figure edge lists that scanline hatching
// works on. Handlers of a pattern kind derive from it and implement the remaining operations.
#pragma once

#include <memory>
#include <vector>

#include "Fundal/IStdDataInterfaceImp.h"
#include "Stripel/IHatchHandler.h"
#include "Stripel/TFigEdgesList.h"

namespace Stripel {

class IHatchHandlerBaseImp : public IHatchHandler, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetHatchRegistry(IHatchRegistry** registry) override;
  int32_t SetHatchRegistry(IHatchRegistry* registry) override;
  // Drops the registry reference.
  ~IHatchHandlerBaseImp() override;

  // -- Figure edge lists -------------------------------------------------------------------------------
  // Builds the edge list of the figure: per point a straight edge to the path's next point (the path's
  // first after its last), a circle for a kHatchPtCircleCentre point and its rim point, nothing for the
  // three points of an arc. A point whose path is not below the path count or whose coordinates are not
  // finite: kInvalidArg; the point procedure's failure code; kOutOfMemory. *list is null on failure.
  virtual int32_t AllocFigEdgeList(const HatchFigureParms* parms, std::unique_ptr<TFigEdgesList>* list);
  // Recomputes the box from the scan-frame copies. kOk.
  virtual int32_t CalcFigEdgesBBox(TFigEdgesList* list);
  // Sets the scan-frame copies to the edges turned counterclockwise by `angleRad` about `centre` and
  // recomputes the box. kOk.
  virtual int32_t RotateFigEdgeList(TFigEdgesList* list, double angleRad, const Fundal::T_POINT2D* centre);
  // The ordered crossings of the vertical line at x with the scan-frame edges. kOk; kOutOfMemory.
  virtual int32_t VertIntersectFigEdgeList(TFigEdgesList* list, double x,
                                           std::vector<BrokenVertHatch>* crossings, uint32_t unused);

protected:
  // The registry without a reference added; null while unregistered.
  IHatchRegistry* Registry() const { return registry_; }

private:
  IHatchRegistry* registry_ = nullptr;
};

} // namespace Stripel
