// One vector of an image's drawing: an interface object over a record its collection keeps
// (IVantorVectors). The object is made on the first request for it and handed out with the
// "implicit first holder" rule: the first request adds no reference, later ones do, and every
// receiver releases what it got. When the collection deletes the record while the object is still
// held, the object is detached: every operation then answers kFailed.
//
// Changes mark the vector modified, which marks its collection. Attributes are stored as given; no
// setter checks a value against the layer table. Text buffers: codes hold 64 bytes, line-style names
// 128; a getter given a buffer copies the zero-terminated text, given a length pointer it reports the
// text's length in bytes (without the terminator).
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"
#include "VantorLib/VantorVectorTypes.h"

#include <cstdint>

namespace Pictal {
struct GfxDrawTargetText2PFontSettings;
}

namespace VantorLib {

class IVantorVectorHatch;

class IVantorVector : public virtual Fundal::IStdDataInterface {
 public:
  // -- Kind and identifiers ----------------------------------------------------------------
  // Null: kInvalidArg.
  virtual int32_t GetKind(VantorVectorKind* kind) = 0;
  // The same kind code: kOk without change (sub-kind kept). Polygon <-> polyline: the code changes.
  // Any other change: kFailed. Null: kInvalidArg.
  virtual int32_t SetKind(const VantorVectorKind* kind) = 0;
  virtual int32_t GetUniqueID(VantorVectorUniqueID_Dymmy* id) = 0;
  virtual int32_t SetUniqueID(VantorVectorUniqueID_Dymmy id) = 0;
  virtual int32_t GetRuntimeID(VantorVectorRuntimeID_Dymmy* id) = 0;
  virtual int32_t SetRuntimeID(VantorVectorRuntimeID_Dymmy id) = 0;
  // The caller's own value; setting it does not mark the vector modified.
  virtual int32_t GetAppRef(void** ref) = 0;
  virtual int32_t SetAppRef(void* ref) = 0;
  // Both null: kInvalidArg.
  virtual int32_t GetCode(char* buffer, uint32_t* length) = 0;
  // Keeps at most 63 bytes, cut on a UTF-8 character boundary. Null or not UTF-8: kInvalidArg;
  // kOutOfMemory with the code unchanged.
  virtual int32_t SetCode(const char* code) = 0;

  // -- Vertices --------------------------------------------------------------------------
  // While kVectorOwnZ is clear, vertices are stored and read with the vector's Z as world z.
  virtual int32_t GetVtxCount(uint32_t* count) = 0;
  // Appends; `index` (optional) gets its position. Null or short vertex: kInvalidArg.
  virtual int32_t AddVtx(const VantorVectorVertex* vertex, uint32_t* index) = 0;
  // Clears the record after its size word and copies the vertex out. Null or short: kInvalidArg;
  // a bad index: kInvalidArg.
  virtual int32_t GetVtx(uint32_t index, VantorVectorVertex* vertex) = 0;
  virtual int32_t SetVtx(uint32_t index, const VantorVectorVertex* vertex) = 0;
  // Before the vertex at `index`; an index at or past the count appends.
  virtual int32_t InsertVtx(uint32_t index, const VantorVectorVertex* vertex) = 0;
  virtual int32_t DeleteVtx(uint32_t index) = 0;
  // Removes every vertex (a hatch: its whole hatch data).
  virtual int32_t Clear() = 0;

  // -- Colour, text and font --------------------------------------------------------------
  virtual int32_t GetColor(uint32_t* color) = 0;
  virtual int32_t SetColor(uint32_t color) = 0;
  // By block: kVectorColorOfBlock; by layer: the layer's colour (a layer index outside the table
  // gives 0); any other colour as stored. Without a layer table: its failure and kVectorColorOfBlock.
  virtual int32_t ResolveColorValue(uint32_t* color) = 0;
  // No text gives "" and length 0. Both null: kInvalidArg.
  virtual int32_t GetText(char* buffer, uint32_t* length) = 0;
  // Null removes the text. Not UTF-8: kInvalidArg; kOutOfMemory keeps the old text.
  virtual int32_t SetText(const char* text) = 0;
  // The vector's own settings, or the default (face "Arial", height 120, flags 2) while it has
  // none. Null or short: kInvalidArg.
  virtual int32_t GetFontSettings(Pictal::GfxDrawTargetText2PFontSettings* font) = 0;
  // Null or short, or a face name that is not UTF-8: kInvalidArg; kOutOfMemory when the vector's
  // own record cannot be made.
  virtual int32_t SetFontSettings(const Pictal::GfxDrawTargetText2PFontSettings* font) = 0;

  // -- Line width and style ------------------------------------------------------------------
  virtual int32_t GetLineWidth(int32_t* width) = 0;
  virtual int32_t SetLineWidth(int32_t width) = 0;
  // By layer: the layer's width; by block: 0; any other as stored. Failure: 0.
  virtual int32_t ResolveLineWidthValue(int32_t* width) = 0;
  // kOk when the name is empty or "CONTINUOUS" in any case, else kNo.
  virtual int32_t IsSolidLineStyle() = 0;
  virtual int32_t SetSolidLineStyle() = 0;
  virtual int32_t GetLineStyleName(char* buffer, uint32_t* length) = 0;
  // Keeps at most 127 bytes, cut on a UTF-8 character boundary. Null or not UTF-8: kInvalidArg.
  virtual int32_t SetLineStyleName(const char* name) = 0;
  virtual int32_t GetLineStyleScaleFactor(double* scale) = 0;
  // Stores |scale|, and 1e-5 when that is not above 1e-5.
  virtual int32_t SetLineStyleFactor(double scale) = 0;
  // "BYLAYER": the layer's name and scale; "BYBLOCK": "CONTINUOUS" and 1.0; else the vector's own.
  // Fills what is given (name buffer of 128 bytes). All null: kInvalidArg. Without a layer table:
  // its failure with "CONTINUOUS" and 1.0.
  virtual int32_t ResolveLineStyleValues(char* name, uint32_t* length, double* scale) = 0;

  // -- Measures (world x and y) ---------------------------------------------------------------
  // A kind without the measure or a wrong vertex count: -1.0 and kNo.
  virtual int32_t GetArea(double* area) = 0;
  virtual int32_t GetLength(double* length) = 0;

  // -- Flags, layer, parent -----------------------------------------------------------------
  // kOk when every bit of `mask` is set, else kNo.
  virtual int32_t CheckFlag(uint32_t mask) = 0;
  virtual int32_t SetFlag(uint32_t mask, int32_t on) = 0;
  virtual int32_t GetLayerIndex(uint32_t* index) = 0;
  virtual int32_t SetLayerIndex(uint32_t index) = 0;
  virtual int32_t GetParentUniqueID(VantorVectorUniqueID_Dymmy* id) = 0;
  virtual int32_t SetParentUniqueID(VantorVectorUniqueID_Dymmy id) = 0;

  // -- Geometry -----------------------------------------------------------------------------
  // Appends this vector's outline as a new path of `hatch`: every vertex of a square, rectangle,
  // polygon, polyline or line, or a circle's centre and rim point. Other kinds: kNotImplemented,
  // nothing added. The first failure of the hatch is answered. Null: kInvalidArg.
  virtual int32_t AddBoundaryToHatch(IVantorVectorHatch* hatch) = 0;
  // Move, scale, rotate, mirror, stretch or offset (VantorVectorGFx). Null, short record, an
  // unknown operation or an operand set it needs absent: kInvalidArg. Offset of a point, hatch or
  // kinds 14, 15, 17: kNotImplemented. Degenerate geometry (a mirror axis of one point, a straight
  // arc) changes nothing: kOk, not marked.
  virtual int32_t ApplyGeometricFx(const VantorVectorGFx* fx) = 0;
  // Moves vertex `index`'s image point to `point` (world points are left to the caller). Squares and
  // rectangles: grips 0-3 are corners (the figure keeps its centre and side directions), 4-7 sides
  // (4 + k from corner k to k + 1); above 7: kInvalidArg. Kind 17: unchanged, kOk. Null: kInvalidArg.
  virtual int32_t ApplyVertexChange(uint32_t index, const Fundal::T_POINT2D* point) = 0;
  // A copy at the end of the collection: its interface (a reference for the caller) and index,
  // each if asked for; on failure null and kNoVectorIndex. Both null: kInvalidArg.
  virtual int32_t Clone(IVantorVector** copy, uint32_t* index) = 0;

  // -- Z and elevation -----------------------------------------------------------------------
  virtual int32_t GetZ(double* z) = 0;
  virtual int32_t SetZ(double z) = 0;
  virtual int32_t GetElevation(double* elevation) = 0;
  virtual int32_t SetElevation(double elevation) = 0;

  // -- Join -----------------------------------------------------------------------------------
  // This polyline takes the vertices of `other` (a polyline or a line) at its nearest ends (image
  // points; ties go to the earlier of first-first, first-last, last-first, last-last); `other` is
  // left as it is. Null: kInvalidArg; a sub-kind other than 0, two lines or a line receiving a
  // polyline: kFailed; other kinds: kInvalidArg. The unsigned argument is not used.
  virtual int32_t UnionWith(IVantorVector* other, uint32_t unused) = 0;
};

}  // namespace VantorLib
