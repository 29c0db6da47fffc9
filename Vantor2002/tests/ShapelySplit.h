// shapely's split of a figure along a straight line (shapely_split.py), as the oracle of the program's
// split, and the comparison of two sets of pieces whose order and starting vertices may differ.
#pragma once

#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"

namespace VantorTesting {

struct TPiece {
  double area = 0; // of a closed piece; 0 for an open one
  std::vector<Fundal::T_POINT2D> points;
};

// shapely's pieces of the figure (closed: a polygon, else a polyline) cut along the unbounded line
// through a and b.
std::vector<TPiece> ShapelyPieces(bool closed, Fundal::T_POINT2D a, Fundal::T_POINT2D b,
                                  const std::vector<Fundal::T_POINT2D>& figure);
// Orders pieces by area (1e-6 apart counts as equal), then by their smallest x and smallest y.
void SortPieces(std::vector<TPiece>& pieces);
// Every point of `a` lies within `tolerance` (in x and in y) of a point of `b`, and the other way round.
bool SameVertexSet(const std::vector<Fundal::T_POINT2D>& a, const std::vector<Fundal::T_POINT2D>& b,
                   double tolerance);
std::string Describe(const std::vector<Fundal::T_POINT2D>& points);

} // namespace VantorTesting
