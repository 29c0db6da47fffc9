// The data source over an open FBK file and its decoded sections. It neither owns nor counts the
// stream and the block: whoever made it keeps both alive until Detach, after which every operation that
// needs the file answers kFailed (a client that kept a reference meets that answer instead of freed
// memory). It holds a counted reference to its scaler. Each table is read through a block reader of
// its own, so that a client walking a table in order (the saver) reads a block at a time; the stream
// is positioned before every read.
#pragma once

#include "Bookal/IFBKDataSource.h"
#include "Bookal/TFBKBasicDataInfo.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Streamel/TBlockInput.h"

#include <cstdint>
#include <optional>

namespace Streamel {
class IFIOIStream;
}

namespace Bookal {

class TFBKRecord;
struct TFBKExtent;

class IFBKDataSourceImp : public virtual IFBKDataSource, public virtual Fundal::IStdInterfaceImp {
public:
  IFBKDataSourceImp(Streamel::IFIOIStream* stream, const TFBKBasicDataInfo* block);

  int32_t GetScaler(IFBKScaler** out) override;
  int32_t SetScaler(IFBKScaler* scaler) override;
  int32_t GetFileVersion(uint32_t* out) override;
  int32_t GetIsCoordOrderXY() override;
  int32_t GetCoordName(uint32_t which, char* buffer, uint32_t* length) override;
  int32_t GetLinearDecimals(uint32_t* out) override;
  int32_t GetAngularDecimals(uint32_t* out) override;
  int32_t GetAngularHalfDecimalOn() override;
  int32_t GetNumFonts(uint32_t* out) override;
  int32_t GetFontDef(uint32_t index, Win32::LOGFONTA* out) override;
  int32_t MapColorToRGB(uint8_t colourCode, uint32_t layer, uint32_t* rgb) override;
  int32_t GetNumLayers(uint32_t* out) override;
  int32_t GetLayerDef(uint32_t index, TLTLayerDef* out) override;
  int32_t GetBBox(Fundal::T_RECT3D box) override;
  int32_t GetPreferences(TPreferences* out) override;
  int32_t GetFBNumPoints(uint32_t* out) override;
  int32_t GetFBPoint(uint32_t index, TFBPointData* out) override;
  int32_t GetFBNumStations(uint32_t* out) override;
  int32_t GetFBStation(uint32_t index, TFBStationData* out) override;
  int32_t GetFBNumReadings(uint32_t* out) override;
  int32_t GetFBIndicesByRdIndex(uint32_t reading, uint32_t* station, uint32_t* readingInStation) override;
  int32_t GetFBReadingEx(uint32_t reading, TFBReadingData* out) override;
  int32_t GetFBReading(uint32_t station, uint32_t j, TFBReadingData* out) override;
  int32_t GetCADViewportSettings(TCADVPSettingsData* out) override;
  int32_t ConvertMicronToMeters(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t GetCADNumEntities(uint32_t* out) override;
  int32_t GetCADEntityHeader(uint32_t index, TCADEntityHdrData* out) override;
  int32_t GetCADEntityData(uint32_t index, TCADGenericEntityData* out) override;
  int32_t GetCADEntityVertexEx(uint32_t vertex, TCADEntityVtxData* out) override;
  int32_t GetCADEntityVertex(uint32_t entity, uint32_t j, TCADEntityVtxData* out) override;
  int32_t CheckPolylineHas3DVertices(uint32_t entity) override;
  int32_t CheckPolygonHas3DVertices(uint32_t entity) override;
  int32_t CalcPolygonCentroidAndArea(uint32_t entity, Fundal::T_POINT2D* centroid, double* area) override;
  int32_t CheckHasTIN() override;
  int32_t GetTINNumTriangles(uint32_t* out) override;
  int32_t GetTINSettings(TTINSettingsData* out) override;
  int32_t GetTINTriangle(uint32_t index, TTINTrgData* out) override;
  ~IFBKDataSourceImp() override;

  // Makes the buffers of the table readers now, so that no file operation allocates: kOk, kOutOfMemory.
  int32_t Reserve();
  // Lets go of the stream and the block; from now on the file operations answer kFailed.
  void Detach();
  // The decoded sections, or null once detached.
  const TFBKBasicDataInfo* Block() const { return block_; }

  // -- Entity decoding: a stored header (kind 0 with more than 2 vertices already taken as 1) -------
  // The entity kind (kFBKEntity...), kFBKEntityNone when the stored kind has no meaning.
  uint32_t DecodeEntityType(const FBKCADENTITYHEADER& header) const;
  int32_t DecodePointData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);
  int32_t DecodeLineData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);
  int32_t DecodePolylineData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);
  int32_t DecodePolygonData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);
  int32_t DecodeCircleData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);
  int32_t DecodeArcData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);
  int32_t DecodeTextData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);
  int32_t DecodeIsoCurveData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);
  int32_t DecodeAclArrowData(const FBKCADENTITYHEADER& header, TCADGenericEntityData* out);

private:
  enum TTable : uint32_t {
    kPointTable,
    kStationTable,
    kReadingTable,
    kEntityTable,
    kVertexTable,
    kTriangleTable,
    kTableCount
  };
  // Reads record `index` of the table `which` through `describe`; the stream's failing code (kFailed when
  // the file ends before the record), kOutOfMemory when a buffer cannot be made.
  template <class Record>
  int32_t ReadRecord(TTable which, uint32_t index, Record& record,
                     TFBKExtent (*describe)(TFBKRecord&, Record&, uint32_t));
  // The reader of table `which`, standing at file position `at`.
  Streamel::TBlockInput<>& InputAt(TTable which, uint32_t at);
  // Entity header `index`, a stored kind 0 with more than 2 vertices taken as kind 1.
  int32_t ReadEntityHeader(uint32_t index, FBKCADENTITYHEADER& header);
  // The first vertex index of a stored header (0 when none is stored).
  static uint32_t FirstVertexIndex(const FBKCADENTITYHEADER& header);
  // Centre or position of a circle, arc or text: unset parts 0, scaled; answers whether Z is present.
  bool EntityPosition(const FBKCADENTITYHEADER& header, Fundal::T_POINT3D* at);
  // Vertex j of the entity whose header this is.
  int32_t VertexOf(const FBKCADENTITYHEADER& header, uint32_t j, TCADEntityVtxData* vertex);
  int32_t CheckHas3DVertices(uint32_t entity, uint32_t kind);
  void Scale(Fundal::T_POINT3D* p);
  int32_t ColourCode(uint8_t stored) const;

  Streamel::IFIOIStream* stream_;
  const TFBKBasicDataInfo* block_;
  Fundal::TRefPtr<IFBKScaler> scaler_;
  std::optional<Streamel::TBlockInput<>> tables_[kTableCount];
};

} // namespace Bookal
