// What of a curve or a polygon lies in an axis-parallel rectangle: the view a figure is drawn into.
// Everything is in doubles and costs a fixed amount of work (an arc) or the polygon's size, never the
// figure's extent, so a figure far larger than the view is cut down to the view before anything walks
// it in steps of the view's pixels. Rectangles are closed: a point on an edge is inside.
//
// An elliptic arc is t -> c + u cos t + v sin t: a circle of radius r turned into a view by an affine
// map A (a zoom, a turn, a mirror, unequal scales) is the ellipse with c = A(centre), u = A(centre +
// (r, 0)) - c, v = A(centre + (0, r)) - c, and its parameter is the circle's own angle.
#pragma once

#include <vector>

#include "Fundal/FundalTypes.h"

namespace Trigal {

using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

// A stretch of an arc, as offsets along it from its start (0 <= from <= to).
struct TArcSpan {
  double from;
  double to;
};

// No more stretches of an arc lie in a rectangle: four edges cut it at most eight times.
inline constexpr int kMaxArcSpans = 5;

// The point of the arc at parameter t.
T_POINT2D ArcPoint(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, double t);

// The stretches of the arc that run from parameter `start` over `sweep` (either sign; a sweep of 2 pi or
// more is the closed curve) inside `rect`, in the order the arc runs: offset s stands for parameter
// start + s for a positive sweep, start - s for a negative one. Answers their count, 0 to kMaxArcSpans,
// and fills `spans` with them. On the closed curve a stretch across the start is one stretch, running
// past |sweep|. Where the curve only touches an edge, or runs within a rounding of it, a stretch may come
// or go: callers draw into a rectangle somewhat larger than what is seen. Not finite input: 0.
int ArcSpansInRect(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, double start,
                              double sweep, const T_RECT2D& rect, TArcSpan spans[kMaxArcSpans]);

// The smallest rectangle around the arc (its ends and the extremes it passes).
T_RECT2D ArcBox(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, double start, double sweep);
// A rectangle around the whole ellipse with no trigonometry: c +- (|u.x| + |v.x|, |u.y| + |v.y|), the box
// of the parallelogram the ellipse is drawn in, never smaller than ArcBox of any arc of it. Where this
// lies in a rectangle, every arc of the ellipse does.
T_RECT2D EllipseBound(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v);

// Whether p lies in the closed ellipse (c, u, v); false for a degenerate one.
bool InEllipse(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, const T_POINT2D& p);

// The polygon `ring` (closed implicitly, either orientation) cut to `rect` by Sutherland and Hodgman:
// inside the rectangle every point has the winding number it had, which is what a fill needs; edges
// along the rectangle's border where the polygon left and came back enclose nothing. `out` is empty
// when nothing of the polygon's inside lies in the rectangle and no edge runs through it.
void ClipRingToRect(const std::vector<T_POINT2D>& ring, const T_RECT2D& rect, std::vector<T_POINT2D>& out);

// Whether the two rectangles share a point; whether `inner` lies in `outer`.
bool RectsMeet(const T_RECT2D& a, const T_RECT2D& b);
bool RectInside(const T_RECT2D& inner, const T_RECT2D& outer);
// The common part (empty, min above max, where they do not meet).
T_RECT2D RectMeet(const T_RECT2D& a, const T_RECT2D& b);

} // namespace Trigal
