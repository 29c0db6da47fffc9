// The edits an image window's editing tools make of the selected entities: move or copy, mirror,
// rotate, scale, stretch, align, offset, and the drag of one grip. The project is the data and the
// drawing a view of it, so every entity changes together with what stands behind it: a vector of the
// image (through its geometric transformation, VantorVectorGFx) or a record of the window's own image
// (a control point, a measure, a vanishing line), which only the window's owner knows.
//
// The world points a figure carries are the image's georeference of its image points (the pixels
// themselves on an image without one), whatever the georeference's model. An edit is exact in the frame
// the user gave it in: clicked, dragged or typed in pixels it moves the image points by its image
// operands and takes the world points from them (WorldOf); typed in world coordinates (TSelectionEdit::
// InWorld) it moves the world points (the map of the image points) by its world operands and takes the
// image points back through the inverse map (ImageOf). One set of operands gives the other's answer only
// under a similarity that is not turned or mirrored: a turn of 30 degrees in the world is another
// angle in the pixels of a turned map, a world offset another distance on unequal axes.
//
// A control point's object X, Y and Z are what the survey measured, not a figure's world point: an edit
// moves its image point only, except on a georeferenced image, where Move, Copy, Rotate, Scale, Mirror,
// Stretch and Align carry the object point along by the georeference's travel of its image point (a
// point that goes with its drawing). A grip drag puts a point clicked in the wrong place right and
// never touches the object point.
//
// What an owner supplies (ISelectionEditSite):
// - its drawing and its image's vectors;
// - WorldOf: the world point of an image point, as the window turns the mouse's (through the rectified
//   image's georeference; the point itself on an image without one, as on a photograph); ImageOf its
//   inverse, as the window turns a point typed in world coordinates;
// - ShowsRecord: whether an entity of that kind and application id shows one of its records; every
//   other entity shows a vector (its runtime id in application data slot 0), which the walk edits;
// - EditRecord: the record such an entity shows, by the identifier its application data slot 0 holds
//   (the walk reads it), read into TRecordPoints, changed by TSelectionEdit::Apply and stored back when a point
//   moved (records with a derived value, such as a computed measure's length, update it); with
//   `copy` the changed record is added as a new one (identifier -1, a fresh code) with a new entity
//   of its own, and the original stays. The walk transforms the entity itself after a move.
// The owner does what comes before and after a walk: tool preview, refresh, read-outs, next tool.
//
// Every edit is judged on its result before it is made: each point of every figure it changes, in the
// image and in the world (UsableFigure: a circle's reach, an arc's centre; a record's points and derived
// values, UsableRecord), within what a project holds. An edit past it (kEditPastLimit), or onto a world point
// the map has no image point for (kEditNoImagePoint), is refused whole and nothing changes, whether typed,
// clicked or dragged; where it would do both, past the limit is said (the world points past it have no
// pixel to seek).
#pragma once

#include <cstdint>
#include <functional>

#include "Fundal/FundalTypes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADPointFamily.h"
#include "VantorLib/TEdgeLine.h"
#include "VantorLib/VantorGeometry.h"
#include "VantorLib/VantorVectorTypes.h"

namespace Pictal {
class IGfxRotoTrans;
struct TGfxPointMap;
}
namespace Planora {
class ICADDrawing;
class ICADEntity;
struct CADEntityRuntimeID_Dummy;
struct TCADPointsEdit;
} // namespace Planora
namespace VantorLib {
class IVantorVector;
class IVantorVectors;
struct VantorRctfdMeasure;
} // namespace VantorLib

namespace Vantor {

// An edit refused because it would take a figure past what a project holds: nothing changed.
inline constexpr int32_t kEditPastLimit = 3;
// An edit made in the world refused because it would put a point of a figure where the map has no image
// point (beyond where a bilinear map is one-to-one): nothing changed.
inline constexpr int32_t kEditNoImagePoint = 5;
// An offset that would leave a figure where it is (no edge beside the side point, the through point on
// an edge, a distance of a fraction of Fundal::kIndistinctPixels): its copy would lie on the figure, so it is
// not made.
inline constexpr int32_t kOffsetLeavesInPlace = 4;
// A copy whose displacement would leave it on its figure (within Fundal::kIndistinctPixels): nothing made.
inline constexpr int32_t kCopyOnItsFigure = 6;
// A move whose displacement would leave every figure where it is (within Fundal::kIndistinctPixels): nothing
// moved.
inline constexpr int32_t kMoveLeavesInPlace = 7;

// The world point of an image point: a window's georeference, or the point itself.
using TWorldOf = std::function<Fundal::T_POINT2D(const Fundal::T_POINT2D&)>;
// The image point of a world point, the inverse: false where the map has none (a bilinear map's fold).
using TImageOf = std::function<bool(const Fundal::T_POINT2D&, Fundal::T_POINT2D&)>;

// A window's map both ways.
struct TPointMaps {
  TWorldOf worldOf;
  TImageOf imageOf;
};

// The points of one record as the edits see them: one image point (a control point) or two (the ends
// of a measure or a vanishing line).
struct TRecordPoints {
  uint32_t count = 1; // image points, 1 or 2
  Fundal::T_POINT2D image[2]{};
};

// One edit's geometry, in image and in world coordinates.
class TSelectionEdit {
public:
  enum class TOp { Move, Scale, Rotate, Mirror, Align, Stretch, Grip };
  // Where the edit is exact (see the top of this file).
  enum class TFrame : uint8_t { Image, World };

  static TSelectionEdit Move(const Fundal::T_POINT2D& imageDelta, const Fundal::T_POINT2D& worldDelta);
  static TSelectionEdit Scale(const Fundal::T_POINT2D& imageCentre, const Fundal::T_POINT2D& worldCentre,
                              double factor);
  // Counter-clockwise by `angle` radians.
  static TSelectionEdit Rotate(const Fundal::T_POINT2D& imageCentre, const Fundal::T_POINT2D& worldCentre,
                               double angle);
  // About the line through each pair of points.
  static TSelectionEdit Mirror(const Fundal::T_POINT2D& image1, const Fundal::T_POINT2D& image2,
                               const Fundal::T_POINT2D& world1, const Fundal::T_POINT2D& world2);
  // Moved by the delta, then turned counter-clockwise by `angle` radians about the centre (an align).
  static TSelectionEdit Align(const Fundal::T_POINT2D& imageDelta, const Fundal::T_POINT2D& worldDelta,
                              const Fundal::T_POINT2D& imageCentre, const Fundal::T_POINT2D& worldCentre, double angle);
  // What lies in the window of the two corners (bounds included) moves by the shift; a control point
  // is inside or outside by its image point.
  static TSelectionEdit Stretch(const Fundal::T_POINT2D& imageA, const Fundal::T_POINT2D& imageB,
                                const Fundal::T_POINT2D& imageShift, const Fundal::T_POINT2D& worldA,
                                const Fundal::T_POINT2D& worldB, const Fundal::T_POINT2D& worldShift);
  // A record's grip dragged to the image point `at`: a control point's (grip 0) goes there; of a
  // line's ends grip 0 moves the first, grip 2 the second, grip 1 both so that their midpoint lands
  // there.
  static TSelectionEdit Grip(uint32_t grip, const Fundal::T_POINT2D& at);

  // Made on the world points through `maps` (their operands, and the angle or factor as given, which
  // the caller takes in the world). Not for Grip.
  TSelectionEdit& InWorld(const TPointMaps& maps);
  // Stretch: a point lies in the window by its world point (a window given in world coordinates is a
  // rectangle of the world, not of the pixels).
  TSelectionEdit& WindowInWorld(const TPointMaps& maps);

  TOp Op() const { return op_; }
  TFrame Frame() const { return frame_; }

  // What the edit does to one point: made in the world, its moved world point may lie past the largest
  // coordinate (its pixel then not sought) or where the map has no image point.
  enum class TPointMove : uint8_t { kStays, kMoved, kWorldPastLimit, kNoImagePoint };
  // The image point `image` after the edit (a stretch moves only what lies in its window): false when
  // it stays, or when a world point has no image point (then `image` is unchanged).
  bool MovePoint(Fundal::T_POINT2D& image) const;
  // A vertex after the edit: its image point and its world x, y; in the image's frame the world point
  // is `worldOf` of the moved image point. Unless kMoved, both are unchanged.
  TPointMove MoveVertex(Fundal::T_POINT2D& image, Fundal::T_POINT2D& world, const TWorldOf& worldOf) const;
  // Why the edit, made in the world, cannot move the image point `image`: kEditPastLimit where its moved
  // world point lies past the largest coordinate, kEditNoImagePoint where the map has no image point for
  // it; kOk otherwise (the pixel it gets is judged with its figure).
  int32_t PointFault(const Fundal::T_POINT2D& image) const;
  // fn(op), where op(p) answers `p` moved, scaled, turned or mirrored by the operands of `frame` (another
  // edit: the point itself), the edit chosen here once for all the points fn maps.
  template <class Fn>
  decltype(auto) WithPointOp(TFrame frame, Fn&& fn) const {
    const bool world = frame == TFrame::World;
    const TOperands& o = world ? world_ : image_;
    switch (op_) {
    case TOp::Move: return fn(MoveOp(o));
    case TOp::Scale: return fn(ScaleOp(o));
    case TOp::Rotate: return fn(RotateOp(o.a));
    case TOp::Mirror: return fn(MirrorOp(world));
    case TOp::Align: return fn(AlignOp(o));
    case TOp::Stretch:
    case TOp::Grip: break;
    }
    return fn([](const Fundal::T_POINT2D& p) { return p; });
  }
  // fn(entityOp, op) for an edit in the image's frame that maps every point: entityOp(p) changes `p` in
  // place as the drawing's entities change their points under ApplyTo (Planora's point operations), op is
  // WithPointOp's for the image.
  template <class Fn>
  decltype(auto) WithImageOps(Fn&& fn) const {
    switch (op_) {
    case TOp::Scale: return fn(Planora::TScalePoint{image_.a, {value_, value_}}, ScaleOp(image_));
    case TOp::Rotate: return fn(recordRotation_, RotateOp(image_.a));
    case TOp::Mirror: return fn(Planora::TMirrorPoint{imageAxisPoints_}, MirrorOp(false));
    case TOp::Align:
      return fn([move = Planora::TMovePoint{image_.a}, &turn = recordRotation_](Fundal::T_POINT2D& p) {
        move(p);
        turn(p);
      }, AlignOp(image_));
    default: return fn(Planora::TMovePoint{image_.a}, MoveOp(image_));
    }
  }
  // Whether the edit maps every point alike, so that it can be made in place (all but Stretch and Grip).
  bool MapsEveryPoint() const { return op_ != TOp::Stretch && op_ != TOp::Grip; }

  // Changes the record's image points, all or none; answers whether one moved.
  bool Apply(TRecordPoints& points) const;
  // Whether a control point's object point follows its image point on a georeferenced image: every
  // edit but a grip drag.
  bool CarriesObjectPoints() const { return op_ != TOp::Grip; }
  // Changes the two ends of a line record (a measure, a vanishing line); answers whether one moved.
  bool ApplyToEnds(Fundal::T_POINT2D& p1, Fundal::T_POINT2D& p2) const;
  // The entity's own transformation (not for Grip: kInvalidArg); made in the world (or a stretch's
  // window there), which no entity transformation makes, kNotImplemented: the entity takes its
  // vector's or its record's moved points.
  int32_t ApplyTo(Planora::ICADEntity& entity) const;
  // The vector's transformation, with the operands of both frames; not for Align and Grip (operation -1,
  // which every vector refuses).
  VantorLib::VantorVectorGFx VectorFx() const;

private:
  // Move: a = delta. Scale, Rotate: a = centre. Mirror: a, b = axis. Align: a = delta, b = centre.
  // Stretch: a, b = window, c = shift. Grip: a = the new point.
  struct TOperands {
    Fundal::T_POINT2D a{}, b{}, c{};
  };

  TSelectionEdit(TOp op, const TOperands& image, const TOperands& world, double value);
  // `p` moved, scaled, turned or mirrored by the operands of `frame` (WithPointOp).
  Fundal::T_POINT2D Mapped(const Fundal::T_POINT2D& p, TFrame frame) const;

  // The point operations WithPointOp hands out, on the operands of one frame.
  static auto MoveOp(const TOperands& o) {
    return [a = o.a](const Fundal::T_POINT2D& p) { return VantorLib::Plus(p, a); };
  }
  auto ScaleOp(const TOperands& o) const {
    return [a = o.a, f = value_](const Fundal::T_POINT2D& p) {
      return Fundal::T_POINT2D{a.x + (p.x - a.x) * f, a.y + (p.y - a.y) * f};
    };
  }
  auto RotateOp(const Fundal::T_POINT2D& centre) const {
    return [centre, c = cos_, s = sin_](const Fundal::T_POINT2D& p) { return VantorLib::Rotated(p, centre, c, s); };
  }
  auto AlignOp(const TOperands& o) const {
    return [a = o.a, b = o.b, c = cos_, s = sin_](const Fundal::T_POINT2D& p) {
      return VantorLib::Rotated(VantorLib::Plus(p, a), b, c, s);
    };
  }
  // An axis of one point leaves the point.
  auto MirrorOp(bool world) const {
    const VantorLib::TEdgeLine* axis = world ? &worldAxis_ : &imageAxis_;
    const TOperands& o = world ? world_ : image_;
    if (!axis->Valid() || (o.a.x == o.b.x && o.a.y == o.b.y)) axis = nullptr;
    return [axis](const Fundal::T_POINT2D& p) { return axis != nullptr ? axis->Reflect(p) : p; };
  }

  // Whether `image`, whose world point is `world`, lies in the stretch's window.
  bool InWindow(const Fundal::T_POINT2D& image, const Fundal::T_POINT2D& world) const;

  TOp op_;
  TFrame frame_ = TFrame::Image;
  TFrame windowFrame_ = TFrame::Image;
  TPointMaps maps_;
  TOperands image_, world_;
  // Mirror: each frame's axis, reflecting as the vectors' own mirror does; the image's as its two points,
  // for the entities' mirror.
  VantorLib::TEdgeLine imageAxis_, worldAxis_;
  Fundal::T_POINT2D imageAxisPoints_[2]{};
  double value_;      // Scale: the factor; Rotate, Align: the angle
  double cos_, sin_;  // of the value, for Rotate
  uint32_t grip_ = 0;
  // Rotate on the drawing's entities' points (about the centre of Rotate or Align): its cos and sin taken
  // once per edit, not once per point.
  Planora::TRotatePoint recordRotation_;
};

// An offset copy's parameters: through a point, or by a distance towards a side point. In the world's
// frame the copy's world points are offset by the world operands and its image points are their
// inverse map; in the image's, the world points are the map of the offset image points.
struct TOffsetEdit {
  TSelectionEdit::TFrame frame = TSelectionEdit::TFrame::Image;
  bool through = false;
  Fundal::T_POINT2D imagePoint{}, worldPoint{}; // the point passed through
  double imageDistance = 0, worldDistance = 0;
  Fundal::T_POINT2D imageSide{}, worldSide{};
  // How far off the point passed through a click may have meant (image units; 0 for a typed point): a
  // copy within it of its figure is the figure, clicked on its edge.
  double pointPrecision = 0;

  VantorLib::VantorVectorGFx VectorFx() const;
};

class ISelectionEditSite {
public:
  virtual ~ISelectionEditSite() = default;
  virtual Planora::ICADDrawing* Drawing() = 0;
  // The image's vectors (no reference added); null: vectors are passed over.
  virtual VantorLib::IVantorVectors* Vectors() = 0;
  // See the top of this file.
  virtual Fundal::T_POINT2D WorldOf(const Fundal::T_POINT2D& image) = 0;
  virtual bool ImageOf(const Fundal::T_POINT2D& world, Fundal::T_POINT2D& image) = 0;
  // WorldOf and ImageOf as plain numbers (GfxPointMap.h), for the walks over many points; false where the
  // site has none (the walks then ask WorldOf and ImageOf for every point).
  virtual bool PointMap(Pictal::TGfxPointMap&) { return false; }
  // See the top of this file. `copy` is false for Grip.
  virtual bool ShowsRecord(uint16_t kind, uint32_t appId) = 0;
  virtual int32_t EditRecord(uint32_t recordId, uint16_t kind, uint32_t appId, const TSelectionEdit& edit,
                             bool copy) = 0;
  // Whether the record EditRecord would store for `edit` is one a project holds (UsableRecord, its points'
  // world points and a measure's length within it); nothing changes. True for a record not found.
  virtual bool RecordEditUsable(uint32_t recordId, uint16_t kind, uint32_t appId, const TSelectionEdit& edit) = 0;
};

// Edits every selected entity and what stands behind it. With `copy` each gets a copy (its record or
// vector added, a new entity made) that takes the edit while the original stays. An entity whose
// vector cannot be found, or whose edit fails, is passed over. Answers the walk's code, or
// kEditPastLimit or kEditNoImagePoint with nothing changed (see the top of this file), or
// kCopyOnItsFigure, nothing made, for copies moved by no more than Fundal::kIndistinctPixels in the image
// (Fundal::IndistinctWithin the rounding a round trip through the map leaves), and kMoveLeavesInPlace, nothing
// moved, for such a move.
int32_t EditSelection(ISelectionEditSite& site, const TSelectionEdit& edit, bool copy);

// An offset copy of every selected entity's vector, made into a new entity; records and entities
// without a vector are passed over, and a copy the offset refuses is deleted again. The selected
// vectors stay. kEditPastLimit or kEditNoImagePoint, no copy made, when a copy would lie past what a
// project holds or, made in the world, where the map has no image point; kOffsetLeavesInPlace when a
// copy would lie on its figure (that copy not made, the others are): Fundal::IndistinctWithin the rounding a
// round trip through the map leaves, or within the offset's pointPrecision, in the image, or in the
// world by the world's length of as many pixels.
int32_t OffsetSelection(ISelectionEditSite& site, const TOffsetEdit& offset);

// Why MoveGrip changed nothing.
enum class TGripRefusal : uint8_t { None, NoSize, PastLimit, NoImagePoint };

// Drags grip `grip` of the entity with runtime id `id` to the image point `at`: the record or vector
// behind it (the grip rules of the entity's kind; a square or rectangle made in the world is rebuilt
// there, and its entity takes the vector's points: FigureFrameGrips.h), then the entity's handle.
// Answers the entity with a reference for the caller, who updates its display; empty when it or its
// grip is not found, or when the drag would leave the figure without size (Planora's EditLeavesNoSize,
// within `clickPrecision`: the grip is the mouse's), past what a project holds, or (a figure rebuilt in
// the world) where the map has no image point: then `refused` says which and nothing changes.
Fundal::TRefPtr<Planora::ICADEntity> MoveGrip(ISelectionEditSite& site, Planora::CADEntityRuntimeID_Dummy* id,
                                             uint32_t grip, const Fundal::T_POINT2D& at, double clickPrecision,
                                             TGripRefusal& refused);

// The site's maps both ways.
TPointMaps MapsOf(ISelectionEditSite& site);

// Whether an edit of the selection's points (a stretch, a scale; image units) would leave a selected
// figure without size, within `precision` (a click's screen pixel, or what the world coordinates tell
// apart, in image units; 0 for neither) or the rounding of its points; an entity that cannot be judged
// does not refuse it.
bool SelectionLeavesNoSize(Planora::ICADDrawing& drawing, const Planora::TCADPointsEdit& edit, double precision);

// The turn of an align in one frame: the angle of p2 - p4 minus that of p1 - p3, a zero direction
// counting as angle 0, brought into (-pi, pi].
double AlignAngle(const Fundal::T_POINT2D (&points)[4]);
// The rotate tool's angle of the direction from `centre` to `to`: 0 when they coincide.
double DirectionAngle(const Fundal::T_POINT2D& centre, const Fundal::T_POINT2D& to);

// A computed measure's length from its image ends: with a transform the distance of their world
// points and the world-units flag set, without one the image distance and the flag clear.
void RecalcComputedMeasure(VantorLib::VantorRctfdMeasure& measure, Pictal::IGfxRotoTrans* transform);

// Every vertex's world x and y from its image point through `worldOf` (z kept): the world points
// follow the image points, as every edit of a vector leaves them. The first failing vertex call is
// answered.
int32_t UpdateVectorWorldCoords(VantorLib::IVantorVector& vector, const TWorldOf& worldOf);

// A control point's object X and Y after its image point moved from `from` to `to`: by the
// georeference's travel of the image point; with no georeference (null) they stay.
Fundal::T_POINT2D ObjectPointAfterEdit(const Fundal::T_POINT2D& object, const Fundal::T_POINT2D& from,
                                       const Fundal::T_POINT2D& to, const TWorldOf* georeference);

} // namespace Vantor
