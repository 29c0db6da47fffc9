// The interface object over a hatch record (kind 13).
#pragma once

#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorImp.h"

namespace VantorLib {

class IVantorVectorHatchImp : public IVantorVectorImp, public IVantorVectorHatch {
 public:
  static const char* const ClassID;

  using IVantorVectorImp::IVantorVectorImp;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t IsAssociative() override;
  int32_t SetIsAssociative(int32_t associative) override;
  int32_t IsSolidFill() override;
  int32_t SetSolidFill() override;
  int32_t GetHatchName(char* buffer, uint32_t* length) override;
  int32_t SetHatchName(const char* name) override;
  int32_t GetHatchAngle(double* angleRad) override;
  int32_t SetHatchAngle(double angleRad) override;
  int32_t GetHatchScaleFactor(double* scale) override;
  int32_t SetHatchScaleFactor(double scale) override;
  int32_t GetHatchFillMode(uint32_t* mode) override;
  int32_t SetHatchFillMode(uint32_t mode) override;
  int32_t GetPathCount(uint32_t* count) override;
  int32_t GetPathVertexCount(uint32_t* count) override;
  int32_t GetPathVertex(uint32_t index, VantorHatchPathVertex* vertex) override;
  int32_t SetPathVertex(uint32_t index, const VantorHatchPathVertex* vertex) override;
  int32_t AddPathVertex(const VantorHatchPathVertex* vertex, uint32_t* index) override;
  int32_t GetPathVectorCount(uint32_t* count) override;
  int32_t GetPathVectorID(uint32_t index, VantorVectorUniqueID_Dymmy* id) override;
  int32_t AddPathVector(VantorVectorUniqueID_Dymmy id, int32_t unused, uint32_t* index) override;
  int32_t MakeNonAssociative() override;

  // The hatch follows its boundary vectors: its paths made again from their outlines, one path per
  // entry of the boundary-vector list in its order; the pattern settings, the associative flag and the
  // list stay. kOk. kNo, nothing changed: not associative, or no boundary vector. A boundary vector no
  // longer in the collection or without an outline cannot be followed: the paths stay and the link is
  // cut (MakeNonAssociative), kFailed. kOutOfMemory: the hatch is as it was.
  int32_t RebuildPaths();

 private:
  // Appends the outline of every boundary vector as a new path; on failure the appended vertices go.
  int32_t AppendBoundaryOutlines();
  uint32_t PathCount() const;
};

}  // namespace VantorLib
