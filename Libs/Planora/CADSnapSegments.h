// The straight pieces the snapper walks, in its order, with each end's vertex index and Z: the segment
// P1-P2 of a line or text, the rectangle's and square's four edges, the vertex chains of the polyline and
// of the spline's control polygon (closed: last to first as well; open: the last segment visited a second
// time, backwards), the hatch boundary as one closed ring, and the segments of a spline's computed curve.
// A walk visits visit(a, b) until a visit answers true and answers whether one did.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxPtDestination3.h"
#include "Planora/CADVertexSeq.h"
#include "Planora/TCADSnapQuery.h"
#include "Stripel/HatchRecords.h"

#include <cstdint>

namespace Planora {

class ICADEntity;

struct TSnapVertex {
  Fundal::T_POINT2D pt;
  uint32_t index; // position of the vertex in its record or list
  TCADVertexZ z;  // the vertex's own Z (polylines)
};

// The Z of the results on one record: a polyline's follow its vertices (a vertex, the mean of a segment's
// ends at its middle, the ends' interpolation along it; 0 and 0 where a vertex has no Z), every other kind's
// are the header's Z and ZElevation.
class TSnapZ {
public:
  explicit TSnapZ(const CADEntityDataHdr& record);
  TSnapHeight AtVertex(const TSnapVertex& v) const;
  TSnapHeight AtMidpoint(const TSnapVertex& a, const TSnapVertex& b) const;
  TSnapHeight Along(const TSnapVertex& a, const TSnapVertex& b, const Fundal::T_POINT2D& p) const;

private:
  bool perVertex_;
  double z_;
  double elevation_;
};

// The hatch boundary points, as a vertex list.
struct CADHatchRingSeq {
  using List = Contara::IRecList;
  using Node = Contara::TRecListNodeType_Dummy;
  using Vertex = Stripel::HatchFigurePt;
};

// False only where the band test (Trigal's snapUtChkP2SegDist2) of the cursor against a-b with the
// squared tolerance tol2 must fail: a cursor it passes lies within the aperture of the line and its foot
// at most 1% of the aperture beyond an end, so within 1.0001 apertures of the segment; this box of the
// segment grown by a little more rejects most segments of a drawing without a square root, and never
// one the test would pass.
inline bool MayPassBandTest(long double tol2, const Fundal::T_POINT2D& c, const Fundal::T_POINT2D& a,
                            const Fundal::T_POINT2D& b) {
  const long double reach2 = tol2 * 1.001L;
  const auto axis = [reach2](double p, double u, double v) {
    const double low = u < v ? u : v, high = u < v ? v : u;
    const long double outside = p < low ? low - p : (p > high ? p - high : 0.0);
    return outside * outside <= reach2;
  };
  return axis(c.x, a.x, b.x) && axis(c.y, a.y, b.y);
}

template <class Visit>
bool VisitPair(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2, Visit&& visit) {
  return visit(TSnapVertex{p1, 0, {}}, TSnapVertex{p2, 1, {}});
}

template <class Visit>
bool VisitRectEdges(const CADEntityData_Rect& rect, Visit&& visit) {
  for (uint32_t k = 0; k < 4; ++k)
    if (visit(TSnapVertex{rect.V[k], k, {}}, TSnapVertex{rect.V[(k + 1) % 4], (k + 1) % 4, {}})) return true;
  return false;
}

// The chain of `list`'s points, `point(vertex)` and `z(vertex)` reading them.
template <class Seq, class Point, class Z, class Visit>
bool VisitChain(typename Seq::List* list, bool closed, Point point, Z z, Visit&& visit) {
  TSnapVertex first{}, beforeLast{}, last{};
  uint32_t n = 0;
  const bool stopped = VisitVerticesUntil<Seq>(list, [&](const typename Seq::Vertex& vertex) {
    const TSnapVertex current{point(vertex), n, z(vertex)};
    const bool stop = n > 0 && visit(last, current);
    if (n == 0) first = current;
    beforeLast = last;
    last = current;
    ++n;
    return stop;
  });
  if (stopped) return true;
  if (closed) return n >= 1 && visit(last, first);
  return n >= 2 && visit(last, beforeLast);
}

template <class Seq, class Visit>
bool VisitVertexChain(const typename Seq::Record& record, Visit&& visit) {
  const CADEntityDataHdr& header = record.Hdr;
  return VisitChain<Seq>(
      Seq::ListOf(record), (header.Flags & kCADFlagClosed) != 0,
      [](const typename Seq::Vertex& v) { return Seq::PointOf(v); },
      [&](const typename Seq::Vertex& v) { return Seq::ZOf(header, v); }, visit);
}

// The segments of the record's kind: line, text, polyline, rectangle, square, hatch and the spline's
// control polygon; none for the other kinds.
template <class Visit>
bool VisitSegments(const CADEntityDataHdr& record, Visit&& visit) {
  switch (record.Type) {
  case kCADKindLine: {
    const auto& line = reinterpret_cast<const CADEntityData_Line&>(record);
    return VisitPair(line.P1, line.P2, visit);
  }
  case kCADKindText: {
    const auto& text = reinterpret_cast<const CADEntityData_Text&>(record);
    return VisitPair(text.P1, text.P2, visit);
  }
  case kCADKindRect:
  case kCADKindSquare: return VisitRectEdges(reinterpret_cast<const CADEntityData_Rect&>(record), visit);
  case kCADKindPolyline:
    return VisitVertexChain<CADPolylineSeq>(reinterpret_cast<const CADEntityData_Polyline&>(record), visit);
  case kCADKindSpline:
    return VisitVertexChain<CADSplineSeq>(reinterpret_cast<const CADEntityData_Spline&>(record), visit);
  case kCADKindHatch:
    return VisitChain<CADHatchRingSeq>(
        reinterpret_cast<const CADEntityData_Hatch&>(record).PathVertices, true,
        [](const Stripel::HatchFigurePt& v) {
          return Fundal::T_POINT2D{v.x, v.y};
        },
        [](const Stripel::HatchFigurePt&) { return TCADVertexZ{}; }, visit);
  default: return false;
  }
}

// The curve of a spline entity, computed with the B-spline at its degree and 32 intervals, as points in
// order (no wrap). Empty when the entity is no spline or a step fails (out of memory included).
class TSplineCurve {
public:
  explicit TSplineCurve(ICADEntity* spline);

  uint32_t Count() const { return count_; }
  Fundal::T_POINT2D At(uint32_t index) const;

  // visit(p(i), p(i + 1)) for i from 0 on.
  template <class Visit>
  bool VisitSegments(Visit&& visit) const {
    for (uint32_t i = 0; i + 1 < count_; ++i)
      if (visit(TSnapVertex{At(i), i, {}}, TSnapVertex{At(i + 1), i + 1, {}})) return true;
    return false;
  }

private:
  Fundal::TOwnedPtr<Pictal::IGfxPtDestination3> points_;
  uint32_t count_ = 0;
};

} // namespace Planora
