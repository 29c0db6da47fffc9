// The editing operations of one vector record, on its stored vertices in place: the transformations
// of VantorVectorGFx and the grip edits of single vertices. Image points follow the image operands and
// world x and y the world operands; world z is kept except where a rectangle offset levels it. After
// each call Marked() tells whether the vector is to be marked modified; the caller marks (a vector
// itself, the collection when it edits its records directly).
//
// Operands are pointers, null for an absent operand set; each operation names which it needs
// (kInvalidArg otherwise). Parallel lines meet nowhere: a point that would be set from their
// intersection keeps its place (or, between two collinear edges of a chain, goes to its foot on
// their moved common line). The operations that need a copy of the vertices throw std::bad_alloc
// when memory runs out, with the record unchanged.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorVectorRecords.h"

#include <array>
#include <cstdint>

namespace VantorLib {

// The grip edit of a square's or rectangle's four corners (`kind`: kVectorRectangle moves one side, any
// other kind keeps a square) in whatever frame they are given: grips 0 to 3 a corner, 4 to 7 a side, as
// IVantorVector::ApplyVertexChange makes them of the image points. kInvalidArg, nothing changed, above 7.
int32_t MoveQuadGrip(int32_t kind, std::array<Fundal::T_POINT2D, 4>& corners, uint32_t grip,
                     const Fundal::T_POINT2D& point);

class TVectorEdit {
 public:
  explicit TVectorEdit(VS_VANTORVECTOR& record) : record_(record) {}

  bool Marked() const { return marked_; }

  // Runs the record's operation with the operands its flag bits give. An unknown operation:
  // kInvalidArg. The caller has checked the record's size.
  int32_t Apply(const VantorVectorGFx& fx);

  // Needs one of the displacements.
  int32_t Move(const Fundal::T_POINT2D* image, const Fundal::T_POINT2D* world);
  // p' = base + (p - base) * factors componentwise. Needs all three.
  int32_t Scale(const Fundal::T_POINT2D* imageBase, const Fundal::T_POINT2D* worldBase,
                const Fundal::T_POINT2D* factors);
  // Counter-clockwise about the centres given. Needs one of them.
  int32_t Rotate(const Fundal::T_POINT2D* imageCentre, const Fundal::T_POINT2D* worldCentre, double angleRad);
  // Reflects in the lines through each axis's two points (axis[0], axis[1]). Needs both axes; an
  // axis of two equal points changes nothing.
  int32_t Mirror(const Fundal::T_POINT2D* imageAxis, const Fundal::T_POINT2D* worldAxis);
  // Moves the vertices whose image points lie in the box of imageA and imageB (bounds included):
  // a circle all or none, a construction line never. The world window is required but not read.
  int32_t Stretch(const Fundal::T_POINT2D* imageA, const Fundal::T_POINT2D* imageB,
                  const Fundal::T_POINT2D* imageShift, const Fundal::T_POINT2D* worldA,
                  const Fundal::T_POINT2D* worldB, const Fundal::T_POINT2D* worldShift);
  // Mode 0 moves the outline through the value points; any other mode by the distance in the values'
  // x, towards the side points (a side point inside a closed figure shrinks it). Needs all four.
  // Point, hatch and kinds 14, 15, 17: kNotImplemented; kinds 1 and 9 unchanged.
  int32_t Offset(const Fundal::T_POINT2D* imageValue, const Fundal::T_POINT2D* worldValue,
                 const Fundal::T_POINT2D* imageSide, const Fundal::T_POINT2D* worldSide, int32_t mode);
  // A grip edit of the image points (see IVantorVector::ApplyVertexChange).
  int32_t ChangeVertex(uint32_t index, const Fundal::T_POINT2D& point);

 private:
  struct TOffsetOperands {
    const Fundal::T_POINT2D& imageValue;
    const Fundal::T_POINT2D& worldValue;
    const Fundal::T_POINT2D& imageSide;
    const Fundal::T_POINT2D& worldSide;
    bool through;
  };

  // The offsets by kind (TVectorOffset.cpp).
  int32_t OffsetQuad(const TOffsetOperands& o);
  int32_t OffsetChain(const TOffsetOperands& o, bool closed);
  int32_t OffsetCircle(const TOffsetOperands& o);
  int32_t OffsetArc(const TOffsetOperands& o);
  int32_t OffsetLine(const TOffsetOperands& o);

  // The grips of squares and rectangles.
  int32_t ChangeQuadGrip(uint32_t grip, const Fundal::T_POINT2D& point);

  VS_VANTORVECTOR& record_;
  bool marked_ = false;
};

}  // namespace VantorLib
