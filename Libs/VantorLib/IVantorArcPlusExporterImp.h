// The Arc+ exporter: turns the vectors of one collection into DMP objects with Arc+ colour,
// line-type and width codes and writes them as one DMP file. IVantorVectors::ExportToFile makes one
// for the format "ARC+", calls Export once and frees it.
#pragma once

#include "Contara/IRecList.h"
#include "Fundal/IStdInterfaceImp.h"

#include <cstdint>
#include <string_view>

namespace VantorLib {

class IVantorVector;
class IVantorVectors;
class TDMPProject;
struct VantorVectorsExportParms;
struct VS_VANTORVECTOR;

class IVantorArcPlusExporterImp : public Fundal::IStdInterfaceImp {
 public:
  static const char* const ClassID;  // "IVantorArcPlusExporter"

  // Keeps the three pointers; the caller keeps them alive for the exporter's life.
  IVantorArcPlusExporterImp(const VantorVectorsExportParms* parms, IVantorVectors* vectors,
                            Contara::IRecList* vectorRecords);

  void* CastTo(Fundal::ClassIdRef classId) override;
  // Writes the file named by the parameters: kOk; kNo when the parameters' progress callback stopped
  // it (nothing written); kFailed when it cannot be written (an old file
  // stays as it was); kOutOfMemory; else the first failing answer of the conversion (a vector that
  // cannot be reached, a spline computation), and nothing is written. A vector Arc+ cannot hold is
  // left out and listed in the parameters' leftOut, the rest is written: one short of the vertices
  // its kind is drawn from, with a coordinate or radius that is not finite, an arc whose three points
  // (as Arc+ keeps them, in single precision) coincide or lie on one line, a polygon-like vector of
  // kArcPlusMaxVertices vertices or more. A line of no length and a circle of radius 0 are written.
  virtual int32_t Export();

 private:
  int32_t Convert(TDMPProject& project, Contara::TRecListNodeType_Dummy* node);

  const VantorVectorsExportParms* parms_;
  IVantorVectors* vectors_;
  Contara::IRecList* records_;
};

// -- Arc+ codes and angles ----------------------------------------------------------------------
// Colour value (red in the low byte): 1 for white and black, else the first nearest of the 15 Arc+
// colours.
int32_t ArcPlusColorCode(uint32_t color);
// Line width in tenths of a millimetre: 2 when |width| > 1, else 1.
int32_t ArcPlusWidthCode(int32_t width);
// "CONTINUOUS" 1, "DASHED" 2, "DOTTED" 3, "DASH-DOT" 4, "DASH-DOT-DOT" 6 without regard to case; any
// other name 1.
int32_t ArcPlusLineTypeCode(std::string_view name);
// The direction from (x0, y0) to (x1, y1) clockwise from north, in [0, 2 pi].
double ArcPlusAzimuth(double x0, double y0, double x1, double y1);

// The placement of an arc through three points (A first end, B second end, C between), in single
// precision as Arc+ keeps it. False when the points, rounded to single precision, coincide or lie on
// one line (decided exactly), or give no finite circle.
struct TArcPlusArc {
  float matrix[4][4];
  float radius;
  float sweepDegrees;
};
bool ArcPlusThreePointArc(const double a[2], const double b[2], const double c[2], double z,
                          TArcPlusArc& arc);

}  // namespace VantorLib
