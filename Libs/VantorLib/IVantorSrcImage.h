// A source image: one photograph of the project with its principal point, the vanishing-line
// segments and control points marked on it, and the computed images derived from it.
//
// Segments and control points are kept in insertion order (at most 2000 segments and 16000 control
// points); each list numbers its elements from its own counter (VantorModelRecords.h). The two
// families behave alike, with one difference in numbering: AddCadente always numbers the segment
// from the counter, AddGCPoint only when the record's id is 0xFFFFFFFF (a given id is kept and the
// counter raised past it). Index out-parameters receive 0xFFFFFFFF on failure; a bad index answers
// kInvalidArg, and so does a record whose code is not UTF-8. A computed image is addressed by its
// identifier or by its position among this source's computed images (at most 100,000 in the project:
// AddComputedImage then answers kFailed). Pixel coordinates of the photograph; object coordinates in metres.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/IVantorImage.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"

#include <cstdint>

namespace Pixora {
struct IIL_IMGINFO;
}

namespace VantorLib {

class IVantorCmpImage;

class IVantorSrcImage : public virtual IVantorImage {
 public:
  // -- Principal point -----------------------------------------------------------------------------
  // Null: kInvalidArg. Set marks modified.
  virtual int32_t GetOpticalAxis(Fundal::T_POINT2D* axis) = 0;
  virtual int32_t SetOpticalAxis(const Fundal::T_POINT2D* axis) = 0;

  // -- Vanishing-line segments -----------------------------------------------------------------------
  virtual int32_t GetCadentiCount(uint32_t* count) = 0;
  // Appends a copy numbered from the counter; the identifier is written into `segment`. `index`
  // (optional) gets the new position. Null or short: kInvalidArg; 2000 held: kFailed; kOutOfMemory.
  // Marks modified.
  virtual int32_t AddCadente(VantorSrcCadente* segment, uint32_t* index) = 0;
  // Clears the caller's record after its size word and fills it. Null or short: kInvalidArg.
  virtual int32_t GetCadente(uint32_t index, VantorSrcCadente* segment) = 0;
  // Replaces every field, the identifier included. Marks modified.
  virtual int32_t SetCadente(uint32_t index, const VantorSrcCadente* segment) = 0;
  // Marks modified.
  virtual int32_t DeleteCadente(uint32_t index) = 0;
  // An identifier not in the list: kFailed. Null: kInvalidArg.
  virtual int32_t IndexOfCadenteById(uint32_t id, uint32_t* index) = 0;
  virtual int32_t IdOfCadenteByIndex(uint32_t index, uint32_t* id) = 0;
  // The first segment whose code equals `code` without regard to ASCII case: kOk; none: kNo.
  // `index` is optional. Null code: kInvalidArg.
  virtual int32_t IndexOfCadenteByCode(const char* code, uint32_t* index) = 0;
  // A code no segment has, "<prefix><n>" (prefix optional) with n from the count + 1 down, into
  // `buffer` of 64 bytes. Null buffer, or a prefix that leaves no room for n: kInvalidArg.
  virtual int32_t NewCadenteCode(const char* prefix, char* buffer) = 0;

  // -- Control points (as the segments; 16000 at most) -------------------------------------------------
  virtual int32_t GetGCPointCount(uint32_t* count) = 0;
  virtual int32_t AddGCPoint(VantorSrcGCPoint* point, uint32_t* index) = 0;
  virtual int32_t GetGCPoint(uint32_t index, VantorSrcGCPoint* point) = 0;
  virtual int32_t SetGCPoint(uint32_t index, const VantorSrcGCPoint* point) = 0;
  virtual int32_t DeleteGCPoint(uint32_t index) = 0;
  virtual int32_t IndexOfGCPointById(uint32_t id, uint32_t* index) = 0;
  virtual int32_t IdOfGCPointByIndex(uint32_t index, uint32_t* id) = 0;
  virtual int32_t IndexOfGCPointByCode(const char* code, uint32_t* index) = 0;
  virtual int32_t NewGCPointCode(const char* prefix, char* buffer) = 0;

  // -- Computed images of this source ------------------------------------------------------------------
  virtual int32_t GetComputedImageCount(uint32_t* count) = 0;
  // 0xFFFFFFFF on failure.
  virtual int32_t GetComputedImageID(uint32_t index, uint32_t* cmpImageId) = 0;
  // The position among this source's computed images. Absent: kInvalidArg and 0xFFFFFFFF.
  virtual int32_t GetComputedImageIndex(uint32_t cmpImageId, uint32_t* index) = 0;
  // The image object (see IVantorProject.h for the reference rule); *image is null until success.
  // Absent: kInvalidArg; kOutOfMemory.
  virtual int32_t GetComputedImage(uint32_t index, IVantorCmpImage** image) = 0;
  virtual int32_t GetComputedImageByID(uint32_t cmpImageId, IVantorCmpImage** image) = 0;
  // A new computed image of `kind` (kCmpKindRectified or kCmpKindMosaic, else kInvalidArg) named after
  // the file name of `info` (nothing else of it is kept). Null `info` or `cmpImageId`, or a short
  // `info`: kInvalidArg; kOutOfMemory with the counter as it was. Marks modified.
  virtual int32_t AddComputedImage(uint32_t kind, const Pixora::IIL_IMGINFO* info, uint32_t* cmpImageId) = 0;
  // Frees the computed image (a held object is detached); a non-zero `deleteFile` also deletes its
  // image file where it is the project's own (RemoveSourceImage). Absent: kInvalidArg. Marks modified.
  virtual int32_t RemoveComputedImage(uint32_t index, int32_t deleteFile) = 0;
  virtual int32_t RemoveComputedImageByID(uint32_t cmpImageId, int32_t deleteFile) = 0;

  // -- Transformation ----------------------------------------------------------------------------------
  // Moves (kGFxMove) or turns (kGFxRotate) the principal point, the segments' ends and the control
  // points' photo points by the image operands (flag kGFxImage) and the control points' object X, Y
  // by the world operands (kGFxWorld; Z stays); the other operations leave the image's own points.
  // Then the vector collection applies the record and its answer is returned. Null, short, an
  // operation above kGFxOffset, or a move or turn without operands: kInvalidArg, nothing changed.
  virtual int32_t ApplyGeometricFx(const VantorVectorGFx* fx) = 0;
};

}  // namespace VantorLib
