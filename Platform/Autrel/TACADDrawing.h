// What a document holds: its symbol tables and its model space, as plain data that the file writers
// read. Entities live in one compact array per kind; the model space lists them in the order they
// were added. A polyline's vertices follow one another in the vertex array.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Autrel/ACADHatchData.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/FundalTypes.h"

namespace Autrel {

inline constexpr uint32_t kNoLineType = 0xFFFFFFFF;

// What every entity carries. Colour 0 by block, 1-255, 256 by layer.
struct TACADAttrs {
  uint32_t layer = 0;
  uint32_t lineType = kNoLineType; // an index of TACADDrawing::lineTypes; none: by layer
  int16_t color = 256;
};

struct TACADLayer {
  std::string name;
  int16_t color = 7;
  uint8_t flags = 0; // 1 frozen, 4 locked
  bool plotted = true;
  uint32_t lineType = 0; // an index of TACADDrawing::lineTypes
};

struct TACADTextStyle {
  std::string name;
  std::string fontFile;
};

struct TACADLineType {
  std::string name; // as first given
  std::string description;
  std::vector<double> dashes; // a positive length is a dash, a negative one a gap, 0 a dot
};

struct TACADLine {
  TACADAttrs attrs;
  Fundal::T_POINT3D first;
  Fundal::T_POINT3D second;
};

struct TACADPoint {
  TACADAttrs attrs;
  Fundal::T_POINT3D point;
};

struct TACADCircle {
  TACADAttrs attrs;
  Fundal::T_POINT3D centre;
  double radius;
};

struct TACADArc {
  TACADAttrs attrs;
  Fundal::T_POINT3D centre;
  double radius;
  double startRad;
  double endRad;
};

// The ellipse of DXF and DWG: its major semi-axis from the centre (in the plane z = const), the minor's
// length over the major's (0 to 1), and the arc of it from the start to the end parameter, counter-
// clockwise (0 to 2 pi: the whole ellipse).
struct TACADEllipse {
  TACADAttrs attrs;
  Fundal::T_POINT3D centre;
  Fundal::T_POINT3D majorAxis;
  double ratio;
  double startParam;
  double endParam;
};

struct TACADVertex {
  TACADAttrs attrs;
  Fundal::T_POINT3D point;
};

struct TACADPolyline {
  TACADAttrs attrs;
  TACADAttrs endAttrs; // of its end-of-sequence marker
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  double thickness = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  bool closed = false;
  bool ended = false;
};

struct TACADText {
  TACADAttrs attrs;
  Fundal::T_POINT3D insertion{};
  Fundal::T_POINT3D alignment{};
  double height = 1.0;
  double rotationRad = 0.0;
  uint32_t style = 0;
  uint8_t horizontalAlignment = 0;
  uint32_t textLength = 0;
  std::size_t textOffset = 0; // in TACADDrawing::textPool
};

struct TACADHatchPath {
  uint32_t kind; // kACADHatchPathPolygon or kACADHatchPathCircle
  std::vector<Fundal::T_POINT2D> points;
};

struct TACADHatch {
  TACADAttrs attrs;
  bool solid = true;
  std::string pattern = "SOLID";
  double angleRad = 0.0;
  double scale = 1.0;
  std::vector<ACADHatchLine> lines;
  std::vector<TACADHatchPath> paths;
};

// A pattern line family in drawing units: the hatch's angle and scale applied.
struct TACADHatchLineInDrawing {
  double angleRad;
  Fundal::T_POINT2D base;
  Fundal::T_POINT2D offset; // from one line to the next
  uint32_t dashCount;
  double dashes[kACADMaxHatchDashes];
};
TACADHatchLineInDrawing InDrawing(const TACADHatch& hatch, const ACADHatchLine& line);

// Kinds of entity; vertices and end markers belong to their polyline and are not listed on their own.
enum class TACADKind : uint8_t { Line, ConstructionLine, Point, Circle, Arc, Ellipse, Polyline, Text, Hatch, Vertex, SeqEnd };

struct TACADEntityRef {
  TACADKind kind;
  uint32_t index; // in the kind's array (a marker: its polyline's)
};

struct TACADDrawing {
  std::vector<TACADLineType> lineTypes;
  std::vector<TACADLayer> layers;
  std::vector<TACADTextStyle> styles;

  std::vector<TACADLine> lines;
  std::vector<TACADLine> constructionLines; // first: a point on it, second: another
  std::vector<TACADPoint> points;
  std::vector<TACADCircle> circles;
  std::vector<TACADArc> arcs;
  std::vector<TACADEllipse> ellipses;
  std::vector<TACADPolyline> polylines;
  std::vector<TACADVertex> vertices;
  std::vector<TACADText> texts;
  std::vector<TACADHatch> hatches;
  std::string textPool;
  std::vector<TACADEntityRef> modelSpace;

  std::string_view TextOf(const TACADText& text) const {
    return std::string_view(textPool).substr(text.textOffset, text.textLength);
  }
  TACADAttrs& AttrsOf(TACADEntityRef entity);

  // The index of the entry with `name` without regard to case, or -1.
  int64_t FindLayer(std::string_view name) const;
  int64_t FindStyle(std::string_view name) const;
  int64_t FindLineType(std::string_view name) const;
  // The line type `name`, added when the table lacks it (with the pattern of the standard types
  // "DASHED", "DOTTED", "DASH-DOT" and "DASH-DOT-DOT", any other continuous). Throws std::bad_alloc.
  uint32_t NeedLineType(std::string_view name);
};

// The box around everything drawn; empty as AutoCAD marks it, minimum 1e20 and maximum -1e20.
struct TACADExtents {
  Fundal::T_POINT3D min{1e20, 1e20, 1e20};
  Fundal::T_POINT3D max{-1e20, -1e20, -1e20};

  void Add(const Fundal::T_POINT3D& p, double radius = 0.0);
  bool Empty() const { return min.x > max.x; }
};
TACADExtents ExtentsOf(const TACADDrawing& drawing);

// The view a reader opens the drawing with: all of it, or a unit view at the origin when nothing is
// drawn.
struct TACADView {
  Fundal::T_POINT2D centre{};
  double height = 1.0;
  double aspect = 1.5; // width / height
};
TACADView ActiveViewOf(const TACADExtents& extents);

// The two layouts of a release 2000 drawing: the model and one paper layout (A3 landscape limits),
// with their plot settings: flags (1024: the model's) and plot type (0 display, 5 layout).
struct TACADLayout {
  const char* name;
  int16_t tabOrder;
  int16_t plotFlags;
  int16_t plotType;
};
inline constexpr TACADLayout kACADLayouts[2] = {{"Model", 0, 1024, 0}, {"Layout1", 1, 0, 5}};
inline constexpr Fundal::T_POINT2D kACADLayoutLimits{420.0, 297.0};

// The direction of a construction line from its first point towards its second, of length 1 (both
// formats store the unit vector). The points differ (the model space refuses equal ones).
Fundal::T_POINT3D UnitDirection(const TACADLine& line);

// True when every vertex of `polyline` has the same z.
bool IsPlanar(const TACADDrawing& drawing, const TACADPolyline& polyline);

// True when `name` may name a table entry: 1 to 255 bytes, no control characters and none of
// < > / \ " : ; ? * | = `.
bool IsValidSymbolName(std::string_view name);

// Makes room for one more element, so that the next push_back cannot throw. False when memory runs
// out (or the test hook of Fundal/AllocFailure.h says so).
template <class T>
bool MakeRoomForOne(std::vector<T>& v) {
  if (v.size() < v.capacity()) return true;
  if (Fundal::AllocationShouldFail()) return false;
  try {
    v.reserve(v.empty() ? 16 : v.size() * 2);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

} // namespace Autrel
