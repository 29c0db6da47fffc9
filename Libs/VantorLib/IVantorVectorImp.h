// The interface object over one vector record of a collection. Made only by the collection
// (IVantorVectorsImp::NeedVectorInterface), which owns the record; the object reaches the record
// directly and clears the record's link to it when it is destroyed. The hatch and spline objects
// derive from it.
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/VantorVectorRecords.h"

#include <cstddef>

namespace VantorLib {

class IVantorVectorsImp;
struct VantorLayerSettings;

class IVantorVectorImp : public virtual IVantorVector, public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;

  // Over `record`, kept at `node` of `vectors`' record list.
  IVantorVectorImp(IVantorVectorsImp* vectors, VS_VANTORVECTOR* record,
                   Contara::TRecListNodeType_Dummy* node);
  ~IVantorVectorImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetKind(VantorVectorKind* kind) override;
  int32_t SetKind(const VantorVectorKind* kind) override;
  int32_t GetUniqueID(VantorVectorUniqueID_Dymmy* id) override;
  int32_t SetUniqueID(VantorVectorUniqueID_Dymmy id) override;
  int32_t GetRuntimeID(VantorVectorRuntimeID_Dymmy* id) override;
  int32_t SetRuntimeID(VantorVectorRuntimeID_Dymmy id) override;
  int32_t GetAppRef(void** ref) override;
  int32_t SetAppRef(void* ref) override;
  int32_t GetCode(char* buffer, uint32_t* length) override;
  int32_t SetCode(const char* code) override;
  int32_t GetVtxCount(uint32_t* count) override;
  int32_t AddVtx(const VantorVectorVertex* vertex, uint32_t* index) override;
  int32_t GetVtx(uint32_t index, VantorVectorVertex* vertex) override;
  int32_t SetVtx(uint32_t index, const VantorVectorVertex* vertex) override;
  int32_t InsertVtx(uint32_t index, const VantorVectorVertex* vertex) override;
  int32_t DeleteVtx(uint32_t index) override;
  int32_t Clear() override;
  int32_t GetColor(uint32_t* color) override;
  int32_t SetColor(uint32_t color) override;
  int32_t ResolveColorValue(uint32_t* color) override;
  int32_t GetText(char* buffer, uint32_t* length) override;
  int32_t SetText(const char* text) override;
  int32_t GetFontSettings(Pictal::GfxDrawTargetText2PFontSettings* font) override;
  int32_t SetFontSettings(const Pictal::GfxDrawTargetText2PFontSettings* font) override;
  int32_t GetLineWidth(int32_t* width) override;
  int32_t SetLineWidth(int32_t width) override;
  int32_t ResolveLineWidthValue(int32_t* width) override;
  int32_t IsSolidLineStyle() override;
  int32_t SetSolidLineStyle() override;
  int32_t GetLineStyleName(char* buffer, uint32_t* length) override;
  int32_t SetLineStyleName(const char* name) override;
  int32_t GetLineStyleScaleFactor(double* scale) override;
  int32_t SetLineStyleFactor(double scale) override;
  int32_t ResolveLineStyleValues(char* name, uint32_t* length, double* scale) override;
  int32_t GetArea(double* area) override;
  int32_t GetLength(double* length) override;
  int32_t CheckFlag(uint32_t mask) override;
  int32_t SetFlag(uint32_t mask, int32_t on) override;
  int32_t GetLayerIndex(uint32_t* index) override;
  int32_t SetLayerIndex(uint32_t index) override;
  int32_t GetParentUniqueID(VantorVectorUniqueID_Dymmy* id) override;
  int32_t SetParentUniqueID(VantorVectorUniqueID_Dymmy id) override;
  int32_t AddBoundaryToHatch(IVantorVectorHatch* hatch) override;
  int32_t ApplyGeometricFx(const VantorVectorGFx* fx) override;
  int32_t ApplyVertexChange(uint32_t index, const Fundal::T_POINT2D* point) override;
  int32_t Clone(IVantorVector** copy, uint32_t* index) override;
  int32_t GetZ(double* z) override;
  int32_t SetZ(double z) override;
  int32_t GetElevation(double* elevation) override;
  int32_t SetElevation(double elevation) override;
  int32_t UnionWith(IVantorVector* other, uint32_t unused) override;

  // -- The editing operations behind ApplyGeometricFx (TVectorEdit tells what each needs) ------
  int32_t ApplyDelta(const Fundal::T_POINT2D* imageShift, const Fundal::T_POINT2D* worldShift);
  int32_t ApplyScaling(const Fundal::T_POINT2D* imageBase, const Fundal::T_POINT2D* worldBase,
                       const Fundal::T_POINT2D* factors);
  int32_t ApplyRotation(const Fundal::T_POINT2D* imageCentre, const Fundal::T_POINT2D* worldCentre,
                        double angleRad);
  int32_t ApplyMirror(const Fundal::T_POINT2D* imageAxis, const Fundal::T_POINT2D* worldAxis);
  int32_t ApplyStretch(const Fundal::T_POINT2D* imageA, const Fundal::T_POINT2D* imageB,
                       const Fundal::T_POINT2D* imageShift, const Fundal::T_POINT2D* worldA,
                       const Fundal::T_POINT2D* worldB, const Fundal::T_POINT2D* worldShift);
  int32_t ApplyOffset(const Fundal::T_POINT2D* imageValue, const Fundal::T_POINT2D* worldValue,
                      const Fundal::T_POINT2D* imageSide, const Fundal::T_POINT2D* worldSide, int32_t mode);

  // The collection freed the record: the object no longer reaches it, its collection or its owner,
  // and every operation answers kFailed.
  void Detach();

 protected:
  // The record and the collection; null once detached.
  VS_VANTORVECTOR* Record() const { return record_; }
  IVantorVectorsImp* Vectors() const { return vectors_; }

 private:
  // Runs `work` on a TVectorEdit of the record, marks the vector when the edit says so.
  template <class Work>
  int32_t Edit(Work&& work);
  // The settings of the vector's layer (zeroed for an index outside the table), or the failure
  // to get the table.
  int32_t LayerSettings(VantorLayerSettings& layer);
  // The stored form of `vertex` under the vector's z rule.
  VS_VANTORVECTORVERTEX Stored(const VantorVectorVertex& vertex) const;
  // Puts `vertices` in front (in their order) or at the end; on failure none stays.
  int32_t AddVertices(const VS_VANTORVECTORVERTEX* vertices, size_t count, bool inFront);

  IVantorVectorsImp* vectors_;
  VS_VANTORVECTOR* record_;
  Contara::TRecListNodeType_Dummy* node_;
};

}  // namespace VantorLib
