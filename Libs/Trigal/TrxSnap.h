// Distance and intersection tests behind the object snaps: how close the cursor lies to a line or
// segment, and where two lines or segments cross. Distances are squared (the caller compares them
// with its squared aperture) and computed in extended precision; 1e30 stands for no distance.
// Every output pointer but `out` is optional (null accepted). Nothing allocates.
#pragma once

#include "Fundal/FundalTypes.h"

namespace Trigal {

using Fundal::T_POINT2D;

// The squared distance of p from the infinite line through a and b; 1e30 when a equals b.
long double snapUtP2LinDist2(const T_POINT2D* p, const T_POINT2D* a, const T_POINT2D* b);

// True when p lies strictly within the squared distance tol2 of the line through a and b and
// alongside the segment ab: p's foot on the line may lie beyond an end by at most 1% of the
// aperture sqrt(tol2), whatever the segment's direction. Then d2Line, d2A and d2B hold the squared
// distances from the line and from a and b; on false all three hold 1e30.
bool snapUtChkP2SegDist2(long double tol2, const T_POINT2D* p, const T_POINT2D* a,
                         const T_POINT2D* b, long double* d2Line, long double* d2A,
                         long double* d2B);

// True when the lines (segments) meet in one point, written to out; parallel or identical lines,
// and a line through two equal points, never meet (out untouched). Whether the crossing lies on a segment,
// ends included, is decided exactly on the doubles given, and the point written is then the double
// nearest the exact crossing (where the two share an end, or one's end lies on the other, that end
// itself). The crossing of two lines is computed in extended precision. When ref and d2 are given and the
// answer is true, d2 holds the squared distance from ref to the point; on false it holds 1e30.
bool snapUtLnLnIntersect(const T_POINT2D* a1, const T_POINT2D* a2, const T_POINT2D* b1,
                         const T_POINT2D* b2, T_POINT2D* out, const T_POINT2D* ref,
                         long double* d2);
// The line through a1, a2 against the segment b1 b2.
bool snapUtLnSegIntersect(const T_POINT2D* a1, const T_POINT2D* a2, const T_POINT2D* b1,
                          const T_POINT2D* b2, T_POINT2D* out, const T_POINT2D* ref,
                          long double* d2);
// The segment a1 a2 against the segment b1 b2.
bool snapUtSegSegIntersect(const T_POINT2D* a1, const T_POINT2D* a2, const T_POINT2D* b1,
                           const T_POINT2D* b2, T_POINT2D* out, const T_POINT2D* ref,
                           long double* d2);

} // namespace Trigal
