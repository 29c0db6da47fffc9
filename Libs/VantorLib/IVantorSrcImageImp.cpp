/*
 * Implements the source-image object as a thin layer over its record, which can go away while the
 * object is still held. Segments and control points are reached through short-lived list views
 * built anew for each call over the record's own list and number counter. Computed images belong
 * to the project, so those calls pass on the source image's identifier along with the caller's
 * arguments. Moves and turns go through one point-mapping routine that changes the record in
 * place, and the modified mark is set only once the mapping has answered kOk.
 */
#include "VantorLib/IVantorSrcImageImp.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorImageGFx.h"

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;

// CastTo compares the address of this member, not its text, so an equal string stored elsewhere
// does not match.
const char* const IVantorSrcImageImp::ClassID = "IVantorSrcImageImp";

// Both pointers are dereferenced without a check, so neither may be null.
IVantorSrcImageImp::IVantorSrcImageImp(IVantorProjectImp* project, VS_SRCIMAGE* record)
    : TVantorImageImp(record), project_(project) {
  // A plain back pointer that holds no reference; the destructor has to undo it, or the record
  // would go on pointing at a destroyed object.
  record->imageObject = this;
  project_->AddRef();
}

IVantorSrcImageImp::~IVantorSrcImageImp() {
  ForgetRecord();
  project_->Release();
}

void* IVantorSrcImageImp::CastTo(Fundal::ClassIdRef classId) {
  // The cast to the interface comes before the conversion to void*. The caller gets back an
  // untyped address, and with virtual bases the interface part need not start where the object
  // does.
  if (classId == &ClassID) return static_cast<IVantorSrcImage*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// The view gets the address of the record's counter, so numbering continues across views and lives
// with the record. Without a record the view is empty, which is why the segment methods below have
// no record check of their own.
TVantorModelList<VantorSrcCadente> IVantorSrcImageImp::Cadenti() {
  VS_SRCIMAGE* record = ImageRecord();
  if (record == nullptr) return {};
  return {record->cadenti, &record->nextCadenteId, this, kCadentiRules};
}

TVantorModelList<VantorSrcGCPoint> IVantorSrcImageImp::GCPoints() {
  VS_SRCIMAGE* record = ImageRecord();
  if (record == nullptr) return {};
  return {record->gcPoints, &record->nextGCPointId, this, kSrcGCPointRules};
}

// -- Principal point ---------------------------------------------------------------------------------

int32_t IVantorSrcImageImp::GetOpticalAxis(T_POINT2D* axis) {
  // The record is tested before the argument, so an object without a record answers kFailed even
  // for a null pointer.
  if (ImageRecord() == nullptr) return kFailed;
  if (axis == nullptr) return kInvalidArg;
  *axis = ImageRecord()->opticalAxis;
  return kOk;
}

int32_t IVantorSrcImageImp::SetOpticalAxis(const T_POINT2D* axis) {
  if (ImageRecord() == nullptr) return kFailed;
  if (axis == nullptr) return kInvalidArg;
  ImageRecord()->opticalAxis = *axis;
  // The new point is already stored here; the caller receives the answer of the marking step.
  return SetModified(1);
}

// -- Vanishing-line segments -----------------------------------------------------------------------------

int32_t IVantorSrcImageImp::GetCadentiCount(uint32_t* count) { return Cadenti().Count(count); }
int32_t IVantorSrcImageImp::AddCadente(VantorSrcCadente* segment, uint32_t* index) {
  return Cadenti().Add(segment, index);
}
int32_t IVantorSrcImageImp::GetCadente(uint32_t index, VantorSrcCadente* segment) {
  return Cadenti().Get(index, segment);
}
int32_t IVantorSrcImageImp::SetCadente(uint32_t index, const VantorSrcCadente* segment) {
  return Cadenti().Set(index, segment);
}
// Later segments move down one place: deleting position 2 of 5 turns positions 3 and 4 into 2 and
// 3. Keep identifiers, not positions, across a deletion.
int32_t IVantorSrcImageImp::DeleteCadente(uint32_t index) { return Cadenti().Delete(index); }
int32_t IVantorSrcImageImp::IndexOfCadenteById(uint32_t id, uint32_t* index) {
  return Cadenti().IndexById(id, index);
}
int32_t IVantorSrcImageImp::IdOfCadenteByIndex(uint32_t index, uint32_t* id) {
  return Cadenti().IdByIndex(index, id);
}
int32_t IVantorSrcImageImp::IndexOfCadenteByCode(const char* code, uint32_t* index) {
  return Cadenti().IndexByCode(code, index);
}
// The code is not reserved until a segment carrying it is added. A free number always exists: with
// 3 segments the candidates are 4, 3, 2 and 1, and three segments can occupy at most three of
// them.
int32_t IVantorSrcImageImp::NewCadenteCode(const char* prefix, char* buffer) {
  return Cadenti().NewCode(prefix, buffer);
}

// -- Control points ----------------------------------------------------------------------------------------

int32_t IVantorSrcImageImp::GetGCPointCount(uint32_t* count) { return GCPoints().Count(count); }
int32_t IVantorSrcImageImp::AddGCPoint(VantorSrcGCPoint* point, uint32_t* index) {
  return GCPoints().Add(point, index);
}
int32_t IVantorSrcImageImp::GetGCPoint(uint32_t index, VantorSrcGCPoint* point) {
  return GCPoints().Get(index, point);
}
int32_t IVantorSrcImageImp::SetGCPoint(uint32_t index, const VantorSrcGCPoint* point) {
  return GCPoints().Set(index, point);
}
int32_t IVantorSrcImageImp::DeleteGCPoint(uint32_t index) { return GCPoints().Delete(index); }
int32_t IVantorSrcImageImp::IndexOfGCPointById(uint32_t id, uint32_t* index) {
  return GCPoints().IndexById(id, index);
}
int32_t IVantorSrcImageImp::IdOfGCPointByIndex(uint32_t index, uint32_t* id) {
  return GCPoints().IdByIndex(index, id);
}
int32_t IVantorSrcImageImp::IndexOfGCPointByCode(const char* code, uint32_t* index) {
  return GCPoints().IndexByCode(code, index);
}
int32_t IVantorSrcImageImp::NewGCPointCode(const char* prefix, char* buffer) {
  return GCPoints().NewCode(prefix, buffer);
}

// -- Computed images of this source
// --------------------------------------------------------------------------

int32_t IVantorSrcImageImp::GetComputedImageCount(uint32_t* count) {
  if (ImageRecord() == nullptr) return kFailed;
  // The identifier is read from the record on each call and limits the project's answer to this
  // source; the same holds for the calls below.
  return project_->GetCmpImageCount(ImageRecord()->image.id, count);
}

int32_t IVantorSrcImageImp::GetComputedImageID(uint32_t index, uint32_t* cmpImageId) {
  if (ImageRecord() == nullptr) return kFailed;
  return project_->GetCmpImageID(ImageRecord()->image.id, index, cmpImageId);
}

int32_t IVantorSrcImageImp::GetComputedImageIndex(uint32_t cmpImageId, uint32_t* index) {
  if (ImageRecord() == nullptr) return kFailed;
  return project_->GetCmpImageIndex(ImageRecord()->image.id, cmpImageId, 0, index);
}

int32_t IVantorSrcImageImp::GetComputedImage(uint32_t index, IVantorCmpImage** image) {
  if (ImageRecord() == nullptr) return kFailed;
  return project_->GetCmpImage(ImageRecord()->image.id, index, image);
}

int32_t IVantorSrcImageImp::GetComputedImageByID(uint32_t cmpImageId, IVantorCmpImage** image) {
  if (ImageRecord() == nullptr) return kFailed;
  return project_->GetCmpImageByID(ImageRecord()->image.id, cmpImageId, image);
}

int32_t IVantorSrcImageImp::AddComputedImage(uint32_t kind, const Pixora::IIL_IMGINFO* info,
                                             uint32_t* cmpImageId) {
  if (ImageRecord() == nullptr) return kFailed;
  return project_->AddCmpImage(ImageRecord()->image.id, kind, info, cmpImageId);
}

int32_t IVantorSrcImageImp::RemoveComputedImage(uint32_t index, int32_t deleteFile) {
  if (ImageRecord() == nullptr) return kFailed;
  return project_->FreeCmpImageByIDAndIndex(ImageRecord()->image.id, index, deleteFile);
}

int32_t IVantorSrcImageImp::RemoveComputedImageByID(uint32_t cmpImageId, int32_t deleteFile) {
  if (ImageRecord() == nullptr) return kFailed;
  uint32_t index = 0;
  const uint32_t id = ImageRecord()->image.id;
  // The project frees by position, so the identifier is first turned into one. The position is
  // used at once, before another removal could shift it, and a failed lookup returns with nothing
  // freed.
  if (const int32_t answer = project_->GetCmpImageIndex(id, cmpImageId, 0, &index); answer != kOk)
    return answer;
  return project_->FreeCmpImageByIDAndIndex(id, index, deleteFile);
}

// -- Transformation ----------------------------------------------------------------------------------------

template <class ImageFn, class WorldFn>
void IVantorSrcImageImp::MapPoints(bool image, bool world, ImageFn&& imageFn, WorldFn&& worldFn) {
  // Callers must have checked the record, since it is dereferenced here untested; ApplyDelta and
  // ApplyRotation both do. This template's body is visible only in this source file, so using
  // MapOwnPoints from another one would not link.
  VS_SRCIMAGE& record = *ImageRecord();
  if (image) {
    record.opticalAxis = imageFn(record.opticalAxis);
    Cadenti().ForEach([&](VantorSrcCadente& segment) {
      segment.p1 = imageFn(segment.p1);
      segment.p2 = imageFn(segment.p2);
    });
  }
  // Runs even when `image` is false, because a control point carries both a photo point and object
  // coordinates. The two flags go along so that each half is mapped only when its operand was
  // given.
  GCPoints().ForEach(
      [&](VantorSrcGCPoint& point) { MapControlPoint(point, image, world, imageFn, worldFn); });
}

int32_t IVantorSrcImageImp::ApplyDelta(const T_POINT2D* image, const T_POINT2D* world) {
  if (ImageRecord() == nullptr) return kFailed;
  // With an image shift of (10, -5) and no world shift, a principal point at (100, 200) becomes
  // (110, 195) and object coordinates stay. A refusal returns before the image is marked modified.
  if (const int32_t answer = MoveImagePoints(image, world, MapOwnPoints()); answer != kOk) return answer;
  return SetModified(1);
}

// Image and world points turn by the same angle, in radians, but each about its own centre.
int32_t IVantorSrcImageImp::ApplyRotation(const T_POINT2D* image, const T_POINT2D* world, double angleRad) {
  if (ImageRecord() == nullptr) return kFailed;
  if (const int32_t answer = TurnImagePoints(image, world, angleRad, MapOwnPoints()); answer != kOk)
    return answer;
  return SetModified(1);
}

int32_t IVantorSrcImageImp::ApplyGeometricFx(const VantorVectorGFx* fx) {
  if (ImageRecord() == nullptr) return kFailed;
  // The operands are unpacked by the shared helper, which calls back into ApplyDelta or
  // ApplyRotation for this image's own points. The record's vector collection is handed over as
  // well, so drawing and marked points follow the same operation.
  return ApplyImageGFx(
      fx, ImageRecord()->image.vectors,
      [&](const T_POINT2D* image, const T_POINT2D* world) { return ApplyDelta(image, world); },
      [&](const T_POINT2D* image, const T_POINT2D* world, double angleRad) {
        return ApplyRotation(image, world, angleRad);
      });
}

}  // namespace VantorLib
