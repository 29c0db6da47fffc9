// The source-image object over a VS_SRCIMAGE record. Only the project makes it, on the first request
// for its image (IVantorProjectImp). The object holds a reference on the project for its lifetime.
#pragma once

#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/TVantorImageImp.h"
#include "VantorLib/TVantorModelList.h"

namespace VantorLib {

class IVantorProjectImp;

class IVantorSrcImageImp : public TVantorImageImp<IVantorSrcImage, VS_SRCIMAGE> {
 public:
  static const char* const ClassID;  // "IVantorSrcImageImp": answered with IVantorSrcImage

  // Over `record` of `project`: links the record to this object and adds a reference to the project.
  IVantorSrcImageImp(IVantorProjectImp* project, VS_SRCIMAGE* record);
  // Unlinks the record before releasing the project: the release may free the project, whose records
  // must not meet this object again.
  ~IVantorSrcImageImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOpticalAxis(Fundal::T_POINT2D* axis) override;
  int32_t SetOpticalAxis(const Fundal::T_POINT2D* axis) override;
  int32_t GetCadentiCount(uint32_t* count) override;
  int32_t AddCadente(VantorSrcCadente* segment, uint32_t* index) override;
  int32_t GetCadente(uint32_t index, VantorSrcCadente* segment) override;
  int32_t SetCadente(uint32_t index, const VantorSrcCadente* segment) override;
  int32_t DeleteCadente(uint32_t index) override;
  int32_t IndexOfCadenteById(uint32_t id, uint32_t* index) override;
  int32_t IdOfCadenteByIndex(uint32_t index, uint32_t* id) override;
  int32_t IndexOfCadenteByCode(const char* code, uint32_t* index) override;
  int32_t NewCadenteCode(const char* prefix, char* buffer) override;
  int32_t GetGCPointCount(uint32_t* count) override;
  int32_t AddGCPoint(VantorSrcGCPoint* point, uint32_t* index) override;
  int32_t GetGCPoint(uint32_t index, VantorSrcGCPoint* point) override;
  int32_t SetGCPoint(uint32_t index, const VantorSrcGCPoint* point) override;
  int32_t DeleteGCPoint(uint32_t index) override;
  int32_t IndexOfGCPointById(uint32_t id, uint32_t* index) override;
  int32_t IdOfGCPointByIndex(uint32_t index, uint32_t* id) override;
  int32_t IndexOfGCPointByCode(const char* code, uint32_t* index) override;
  int32_t NewGCPointCode(const char* prefix, char* buffer) override;
  int32_t GetComputedImageCount(uint32_t* count) override;
  int32_t GetComputedImageID(uint32_t index, uint32_t* cmpImageId) override;
  int32_t GetComputedImageIndex(uint32_t cmpImageId, uint32_t* index) override;
  int32_t GetComputedImage(uint32_t index, IVantorCmpImage** image) override;
  int32_t GetComputedImageByID(uint32_t cmpImageId, IVantorCmpImage** image) override;
  int32_t AddComputedImage(uint32_t kind, const Pixora::IIL_IMGINFO* info, uint32_t* cmpImageId) override;
  int32_t RemoveComputedImage(uint32_t index, int32_t deleteFile) override;
  int32_t RemoveComputedImageByID(uint32_t cmpImageId, int32_t deleteFile) override;
  int32_t ApplyGeometricFx(const VantorVectorGFx* fx) override;

  // Moves the principal point, the segments' ends and the control points' photo points by `image`
  // and the control points' object X, Y by `world` (each when given). Both null: kInvalidArg. Marks
  // modified.
  int32_t ApplyDelta(const Fundal::T_POINT2D* image, const Fundal::T_POINT2D* world);
  // Turns the same points counter-clockwise by `angleRad` about `image` and `world`.
  int32_t ApplyRotation(const Fundal::T_POINT2D* image, const Fundal::T_POINT2D* world, double angleRad);

 private:
  TVantorModelList<VantorSrcCadente> Cadenti();
  TVantorModelList<VantorSrcGCPoint> GCPoints();
  // imageFn(point) for every image point, worldFn(point) for every object X, Y; each when given.
  template <class ImageFn, class WorldFn>
  void MapPoints(bool image, bool world, ImageFn&& imageFn, WorldFn&& worldFn);
  // MapPoints as the callable that MoveImagePoints and TurnImagePoints take.
  auto MapOwnPoints() {
    return [this](bool image, bool world, auto&& imageFn, auto&& worldFn) {
      MapPoints(image, world, imageFn, worldFn);
    };
  }

  IVantorProjectImp* project_;
};

}  // namespace VantorLib
