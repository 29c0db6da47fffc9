// The typed, random-access view of one FBK field book: counts and settings come from the decoded
// sections, and every point, station, reading, entity, vertex and triangle is read on request.
// Coordinates pass through an optional scaler. Output records are size-prefixed (FBKDataRecords.h): a
// null record or a size word below sizeof(record) answers kInvalidArg. A read of the file that fails
// answers kFailed. Indices in and out are 0-based.
#pragma once

#include "Bookal/FBKDataRecords.h"
#include "Bookal/IFBKScaler.h"
#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"
#include "Win32/Win32Types.h"

#include <cstdint>

namespace Bookal {

class IFBKDataSource : public virtual Fundal::IStdInterface {
public:
  // -- Scaler and file -------------------------------------------------------------------------------
  // kInvalidArg for null; else the scaler (or null) with a reference added, kOk.
  virtual int32_t GetScaler(IFBKScaler** out) = 0;
  // Holds a reference to `scaler` (null: none) and lets go of the previous one; kOk.
  virtual int32_t SetScaler(IFBKScaler* scaler) = 0;
  // kInvalidArg for null; else the version word, kOk.
  virtual int32_t GetFileVersion(uint32_t* out) = 0;
  // kOk when the file's coordinate order is X, Y; else kNo.
  virtual int32_t GetIsCoordOrderXY() = 0;
  // Name of coordinate `which` (0 to 2) into buffer (16 bytes suffice) and/or its length.
  // kInvalidArg for which > 2 or both null.
  virtual int32_t GetCoordName(uint32_t which, char* buffer, uint32_t* length) = 0;
  virtual int32_t GetLinearDecimals(uint32_t* out) = 0;
  virtual int32_t GetAngularDecimals(uint32_t* out) = 0;
  // kOk when the half-decimal flag of angles is on; else kNo.
  virtual int32_t GetAngularHalfDecimalOn() = 0;

  // -- Fonts, colours, layers ------------------------------------------------------------------------
  virtual int32_t GetNumFonts(uint32_t* out) = 0;
  // kInvalidArg for an index not below the font count or null.
  virtual int32_t GetFontDef(uint32_t index, Win32::LOGFONTA* out) = 0;
  // The palette colour (0x00BBGGRR) of a colour code; codes 254 and 255 take the layer's colour from
  // 1057. Codes without a palette colour give entry 0. kInvalidArg for null, else kOk.
  virtual int32_t MapColorToRGB(uint8_t colourCode, uint32_t layer, uint32_t* rgb) = 0;
  virtual int32_t GetNumLayers(uint32_t* out) = 0;
  virtual int32_t GetLayerDef(uint32_t index, TLTLayerDef* out) = 0;
  // Always kNotImplemented.
  virtual int32_t GetBBox(Fundal::T_RECT3D box) = 0;
  virtual int32_t GetPreferences(TPreferences* out) = 0;

  // -- Survey ----------------------------------------------------------------------------------------
  virtual int32_t GetFBNumPoints(uint32_t* out) = 0;
  virtual int32_t GetFBPoint(uint32_t index, TFBPointData* out) = 0;
  virtual int32_t GetFBNumStations(uint32_t* out) = 0;
  virtual int32_t GetFBStation(uint32_t index, TFBStationData* out) = 0;
  virtual int32_t GetFBNumReadings(uint32_t* out) = 0;
  // The station of a global reading index and the reading's index within it; either output may be
  // null, not both. kInvalidArg for an index not below the total.
  virtual int32_t GetFBIndicesByRdIndex(uint32_t reading, uint32_t* station, uint32_t* readingInStation) = 0;
  // A reading by global index.
  virtual int32_t GetFBReadingEx(uint32_t reading, TFBReadingData* out) = 0;
  // Reading j of a station; kInvalidArg when station or j is out of range.
  virtual int32_t GetFBReading(uint32_t station, uint32_t j, TFBReadingData* out) = 0;

  // -- CAD drawing -----------------------------------------------------------------------------------
  // kNo when the file has no CAD window settings.
  virtual int32_t GetCADViewportSettings(TCADVPSettingsData* out) = 0;
  // out = in x 1e-6 x the drawing scale factor; kInvalidArg for null, kFailed without viewport settings.
  virtual int32_t ConvertMicronToMeters(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t GetCADNumEntities(uint32_t* out) = 0;
  virtual int32_t GetCADEntityHeader(uint32_t index, TCADEntityHdrData* out) = 0;
  // kFailed for an entity without a readable kind, an arc without 3 vertices, a circle without 2 or 3,
  // an iso-curve without any vertex height.
  virtual int32_t GetCADEntityData(uint32_t index, TCADGenericEntityData* out) = 0;
  // A vertex by global index.
  virtual int32_t GetCADEntityVertexEx(uint32_t vertex, TCADEntityVtxData* out) = 0;
  // Vertex j of an entity; kInvalidArg for j not below its vertex count.
  virtual int32_t GetCADEntityVertex(uint32_t entity, uint32_t j, TCADEntityVtxData* out) = 0;
  // kOk when a vertex has a present Z with |Z| > 1e-10 (or there are no vertices), else kNo; kFailed
  // when the entity is no polyline (polygon).
  virtual int32_t CheckPolylineHas3DVertices(uint32_t entity) = 0;
  virtual int32_t CheckPolygonHas3DVertices(uint32_t entity) = 0;
  // Signed area (positive counter-clockwise) and centroid of a polygon; either output may be null, not
  // both; kFailed for another kind.
  virtual int32_t CalcPolygonCentroidAndArea(uint32_t entity, Fundal::T_POINT2D* centroid, double* area) = 0;

  // -- TIN -------------------------------------------------------------------------------------------
  // kOk when the file has at least one triangle, else kNo.
  virtual int32_t CheckHasTIN() = 0;
  virtual int32_t GetTINNumTriangles(uint32_t* out) = 0;
  virtual int32_t GetTINSettings(TTINSettingsData* out) = 0;
  virtual int32_t GetTINTriangle(uint32_t index, TTINTrgData* out) = 0;
};

// Azimuth in radians of the direction from `from` to `to`, clockwise from the +Y axis, in [0, 2pi].
// A |dy| below 1e-6 gives pi/2 times the sign of dx (0 for dx = 0).
long double uCalcAzimut(const Fundal::T_POINT2D& from, const Fundal::T_POINT2D& to);

} // namespace Bookal
