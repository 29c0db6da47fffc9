// The DXF/DWG exporter of a vector collection: it fills an AutoCAD document (Autrel) with a text
// style per font face, the layer "Vectors" and one entity per vector, and has the document save
// itself. IVantorVectors::ExportToFile makes one for the formats "_DXF" and "_DWG", calls Export once
// and frees it.
//
// Colours are the vectors' resolved colours (a by-layer colour the layer's) as the nearest AutoCAD
// colour index. Every entity lies on "Vectors"; points go through the parameters' transform when
// there is one. A vector the formats cannot hold is left out and listed in the parameters' leftOut,
// and the rest is saved: kind 1, a vector short of the vertices its kind is drawn from, a coordinate
// or radius that is not finite, an arc whose three points coincide or lie on one line, a
// construction line of two equal points, a hatch of a pattern the registry does not know, or one with
// an angle that is not finite or a scale its pattern cannot be drawn at (Stripel/HatchScaleRange.h;
// a solid fill is drawn whatever its scale). A line of no length, a circle or an arc of radius 0 and a
// polyline of equal vertices are legal entities of both formats and are written as they are. Any other
// failure stops the export and nothing is saved.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Contara/IRecList.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Vcl/TStringList.h"

class TTTFontList;

namespace Autrel {
struct ACADHatchPath;
class IACADDocument;
class IACADEntity;
class IACADModelSpace;
} // namespace Autrel

namespace VantorLib {

class IVantorVectorHatch;
class IVantorVectors;
struct TImageArc;
struct VS_VANTORVECTOR;
struct VantorVectorsExportParms;

class IVantorACADExporterImp : public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID; // "IVantorACADExporter"

  // Keeps the three pointers: the parameters (checked by the caller) must outlive the export; the
  // record list of the collection's vectors may be null (no vectors).
  IVantorACADExporterImp(const VantorVectorsExportParms* parms, IVantorVectors* vectors,
                         Contara::IRecList* vectorRecords);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Builds and saves the document: kOk, kNo when the parameters' progress callback stopped it (nothing
  // saved), kOutOfMemory (also when memory runs out anywhere on the way),
  // else the first failure of a document operation (kFailed when the file cannot be written) or of a
  // vector (a vertex or spline computation, the parameters' transform or text height).
  virtual int32_t Export();

private:
  int32_t Run();

  // -- Phases ---------------------------------------------------------------------------------
  int32_t AddTextStyles();
  int32_t AddLayer();
  int32_t AddEntities();

  // -- Vectors --------------------------------------------------------------------------------
  int32_t AddVector(const VS_VANTORVECTOR& record);
  int32_t AddPolyline(const VS_VANTORVECTOR& record, const Fundal::T_POINT3D* points, uint32_t count,
                      bool closed);
  int32_t AddVertexPolyline(const VS_VANTORVECTOR& record, uint32_t limit, bool closed);
  int32_t AddCircle(const VS_VANTORVECTOR& record);
  int32_t AddArc(const VS_VANTORVECTOR& record);
  // The circle or arc of the image (`arc`) as its figure in the world through the parameters'
  // georeference, at height `z`: kNo when that figure is a circle of the world (the caller writes it).
  int32_t AddWorldFigureOf(const VS_VANTORVECTOR& record, const TImageArc& arc, double z);
  int32_t AddText(const VS_VANTORVECTOR& record);
  int32_t AddPoint(const VS_VANTORVECTOR& record);
  // A line (kind 11, a spline of two vertices) or a construction line.
  int32_t AddTwoPointEntity(const VS_VANTORVECTOR& record, bool construction);
  int32_t AddSpline(const VS_VANTORVECTOR& record);
  int32_t AddHatch(const VS_VANTORVECTOR& record);
  // The hatch's boundary paths in the document's form, pointing into `points`.
  int32_t HatchPathsOf(IVantorVectorHatch& hatch, std::vector<Fundal::T_POINT2D>* points,
                       std::vector<Autrel::ACADHatchPath>* paths);

  // -- Helpers --------------------------------------------------------------------------------
  // Lists the vector as left out for `reason`; kOk, the export goes on.
  int32_t LeaveOut(const VS_VANTORVECTOR& record, uint32_t reason);
  // Layer "Vectors", the colour and, when asked, the line type.
  int32_t StandardSettings(Autrel::IACADEntity* entity, const VS_VANTORVECTOR& record, bool lineType);
  int32_t ColorIndexOf(const VS_VANTORVECTOR& record, int16_t* index);
  int32_t SetColor(Autrel::IACADEntity* entity, const VS_VANTORVECTOR& record);
  // The point through the parameters' transform (unchanged without one).
  int32_t Transform(Fundal::T_POINT3D* point);
  // The vector's font: its own or the vectors' default. Null when the default cannot be read.
  const Pictal::GfxDrawTargetText2PFontSettings* FontOf(const VS_VANTORVECTOR& record);
  bool HasFont(const VS_VANTORVECTOR& record) const;
  int32_t StyleNameOf(const Pictal::GfxDrawTargetText2PFontSettings& font, char* name);
  double TextHeight(const Pictal::GfxDrawTargetText2PFontSettings& font) const;

  const VantorVectorsExportParms* parms_;
  IVantorVectors* vectors_;
  Contara::IRecList* vectorRecords_;

  // Set up by Export.
  Autrel::IACADDocument* document_ = nullptr;
  Fundal::TRefPtr<Autrel::IACADModelSpace> modelSpace_;
  int64_t firstNewStyle_ = -1;
  TTTFontList* fonts_ = nullptr;
  Vcl::TStringList faceNames_;
  Pictal::GfxDrawTargetText2PFontSettings defaultFont_{};
  bool defaultFontRead_ = false;
  std::unordered_map<uint64_t, uint32_t> resolvedColors_; // (marker, layer) -> colour
  std::unordered_map<uint32_t, int16_t> colorIndices_;    // colour -> nearest colour index
};

} // namespace VantorLib
