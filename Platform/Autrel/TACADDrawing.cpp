#include "Autrel/TACADDrawing.h"

#include <algorithm>
#include <cmath>

#include "Fundal/ResultCodes.h"
#include "Vcl/SysUtils.h"

namespace Autrel {

namespace {

struct TStandardLineType {
  const char* name;
  const char* description;
  std::vector<double> dashes;
};

// The line styles the program draws with, in drawing units.
const TStandardLineType kStandardLineTypes[] = {
    {"DASHED", "Dashed __ __ __ __", {0.5, -0.25}},
    {"DOTTED", "Dotted . . . . . .", {0.0, -0.25}},
    {"DASH-DOT", "Dash dot __ . __ . __", {0.5, -0.25, 0.0, -0.25}},
    {"DASH-DOT-DOT", "Dash dot dot __ . . __ . .", {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
};

template <class Entry>
int64_t FindByName(const std::vector<Entry>& table, std::string_view name) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (Vcl::SameText(table[i].name, name)) return static_cast<int64_t>(i);
  return -1;
}

Fundal::T_POINT2D Turned(double x, double y, double angleRad) {
  const double c = std::cos(angleRad);
  const double s = std::sin(angleRad);
  return {x * c - y * s, x * s + y * c};
}

} // namespace

TACADHatchLineInDrawing InDrawing(const TACADHatch& hatch, const ACADHatchLine& line) {
  TACADHatchLineInDrawing out{};
  out.angleRad = line.angleRad + hatch.angleRad;
  const Fundal::T_POINT2D base = Turned(line.baseX, line.baseY, hatch.angleRad);
  out.base = {base.x * hatch.scale, base.y * hatch.scale};
  // The shift runs along the line and the spacing across it: turned by the line, then the hatch.
  const Fundal::T_POINT2D along = Turned(line.shift, line.spacing, line.angleRad);
  const Fundal::T_POINT2D offset = Turned(along.x, along.y, hatch.angleRad);
  out.offset = {offset.x * hatch.scale, offset.y * hatch.scale};
  out.dashCount = line.dashCount;
  for (uint32_t i = 0; i < line.dashCount && i < kACADMaxHatchDashes; ++i)
    out.dashes[i] = line.dashes[i] * hatch.scale;
  return out;
}

TACADAttrs& TACADDrawing::AttrsOf(TACADEntityRef entity) {
  switch (entity.kind) {
  case TACADKind::Line: return lines[entity.index].attrs;
  case TACADKind::ConstructionLine: return constructionLines[entity.index].attrs;
  case TACADKind::Point: return points[entity.index].attrs;
  case TACADKind::Circle: return circles[entity.index].attrs;
  case TACADKind::Arc: return arcs[entity.index].attrs;
  case TACADKind::Ellipse: return ellipses[entity.index].attrs;
  case TACADKind::Polyline: return polylines[entity.index].attrs;
  case TACADKind::Text: return texts[entity.index].attrs;
  case TACADKind::Hatch: return hatches[entity.index].attrs;
  case TACADKind::Vertex: return vertices[entity.index].attrs;
  case TACADKind::SeqEnd: return polylines[entity.index].endAttrs;
  }
  Fundal::AssertFailed("known entity kind", __FILE__, __LINE__);
}

int64_t TACADDrawing::FindLayer(std::string_view name) const { return FindByName(layers, name); }
int64_t TACADDrawing::FindStyle(std::string_view name) const { return FindByName(styles, name); }
int64_t TACADDrawing::FindLineType(std::string_view name) const { return FindByName(lineTypes, name); }

uint32_t TACADDrawing::NeedLineType(std::string_view name) {
  if (const int64_t found = FindLineType(name); found >= 0) return static_cast<uint32_t>(found);
  TACADLineType type{std::string(name), "Solid line", {}};
  for (const TStandardLineType& standard : kStandardLineTypes) {
    if (Vcl::SameText(standard.name, name)) {
      type.description = standard.description;
      type.dashes = standard.dashes;
    }
  }
  lineTypes.push_back(std::move(type));
  return static_cast<uint32_t>(lineTypes.size() - 1);
}

bool IsValidSymbolName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32) return false;
    if (std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) return false;
  }
  return true;
}

void TACADExtents::Add(const Fundal::T_POINT3D& p, double radius) {
  min = {std::min(min.x, p.x - radius), std::min(min.y, p.y - radius), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x + radius), std::max(max.y, p.y + radius), std::max(max.z, p.z)};
}

TACADExtents ExtentsOf(const TACADDrawing& d) {
  TACADExtents box;
  for (const TACADLine& e : d.lines) box.Add(e.first), box.Add(e.second);
  for (const TACADLine& e : d.constructionLines) box.Add(e.first);
  for (const TACADPoint& e : d.points) box.Add(e.point);
  for (const TACADCircle& e : d.circles) box.Add(e.centre, e.radius);
  for (const TACADArc& e : d.arcs) box.Add(e.centre, e.radius);
  for (const TACADEllipse& e : d.ellipses) box.Add(e.centre, std::hypot(e.majorAxis.x, e.majorAxis.y));
  for (const TACADVertex& e : d.vertices) box.Add(e.point);
  for (const TACADText& e : d.texts) box.Add(e.insertion), box.Add(e.alignment);
  for (const TACADHatch& e : d.hatches)
    for (const TACADHatchPath& path : e.paths)
      for (const Fundal::T_POINT2D& p : path.points) box.Add({p.x, p.y, 0.0});
  return box;
}

TACADView ActiveViewOf(const TACADExtents& extents) {
  TACADView view;
  if (extents.Empty()) return view;
  view.centre = {(extents.min.x + extents.max.x) / 2, (extents.min.y + extents.max.y) / 2};
  // A tenth of margin around the drawing; never a view of height zero.
  view.height = std::max({extents.max.y - extents.min.y, (extents.max.x - extents.min.x) / view.aspect, 1e-6}) * 1.1;
  return view;
}

Fundal::T_POINT3D UnitDirection(const TACADLine& line) {
  const Fundal::T_POINT3D d{line.second.x - line.first.x, line.second.y - line.first.y,
                            line.second.z - line.first.z};
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {d.x / length, d.y / length, d.z / length};
}

bool IsPlanar(const TACADDrawing& d, const TACADPolyline& polyline) {
  for (uint32_t i = 1; i < polyline.vertexCount; ++i)
    if (d.vertices[polyline.firstVertex + i].point.z != d.vertices[polyline.firstVertex].point.z) return false;
  return true;
}

} // namespace Autrel
