/*
 * Walks the selected entities of the block's drawing, adds what each one has to numbered slots of
 * the aggregate, and then turns some of those slots into the state the toolbars show. An entity is
 * first tried as a project object, whose record is read from the image by identifier. Otherwise
 * its kind and application identifier choose a set of fill bits, and the vector found by its first
 * application datum is read for just those bits. The aggregate must be cleared before the walk and
 * finished after it, because the toolbar step reads only the aggregate.
 */
#include "shell/SelectionProps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectorSpline.h"
#include "VantorLib/IVantorVectorSplineImp.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorText.h"
#include "shell/ProjectRecords.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {

namespace {

using Fundal::kOk;
using VantorLib::FieldText;
using VantorLib::IVantorVector;

// These numbers mean something only together with the entity's kind: 5001 on a point or a polyline
// marks a vector, but on a line it marks a known measure. Lines with 5000, 5001 and 5002 are
// project objects, and only 5003 makes a line a vector.
constexpr uint32_t kAppIdFirst = 5000;
constexpr uint32_t kAppIdSecond = 5001;
constexpr uint32_t kAppIdLineVector = 5003;

// Which slots a vector entity fills beyond code, colour, line style, width and layer.
namespace TFillBits {
enum : uint32_t {
  kFillStyle = 1u << 0,       // 3, 4 (a point and a text have none)
  kFillTwoPoints = 1u << 1,   // 20-23 photo, 11, 12, 14, 15 world of vertices 0 and 1
  kFillThirdPoint = 1u << 2,  // 24, 25 photo, 17, 18 world of vertex 2
  kFillLength = 1u << 3,      // 33
  kFillArea = 1u << 4,        // 34
  kFillCentre = 1u << 5,      // 9, 10 photo, 6, 7 world of vertex 0, 35 the distance to vertex 1
  kFillArcRadius = 1u << 6,   // 35 the radius through vertices 0 to 2 (with kFillTwoPoints and kFillThirdPoint)
  kFillText = 1u << 7,        // 1, 47, 48, 49
  kFillHatch = 1u << 8,       // 27-30
  kFillSpline = 1u << 9,      // 46, 45, 34 when closed
  kFillPoint = 1u << 10,      // 6, 7 world of vertex 0
};
} // namespace TFillBits
using namespace TFillBits;

// The vector entities of the selection and what they fill; 0: not a vector (fills nothing here).
uint32_t FillsOf(uint16_t kind, uint32_t appId) {
  using namespace Planora;
  // Shared by the kinds whose vertices 0 and 1 are shown as points; each case adds its own
  // measures to it.
  const uint32_t outline = kFillStyle | kFillTwoPoints;
  switch (kind) {
  case kCADKindPoint: return appId == kAppIdSecond ? uint32_t{kFillPoint} : 0u;
  case kCADKindLine: return appId == kAppIdLineVector ? outline | kFillLength : 0u;
  case kCADKindPolyline:
    // Both polyline forms have a length, but only the one under 5000 has an area.
    return appId == kAppIdFirst    ? uint32_t{kFillStyle | kFillLength | kFillArea}
           : appId == kAppIdSecond ? uint32_t{kFillStyle | kFillLength}
                                   : 0u;
  default: break;
  }
  // Every kind below is a vector under 5000 only, so a circle with 5001 gives 0 and AddEntity
  // skips it without a look-up.
  if (appId != kAppIdFirst) return 0;
  switch (kind) {
  case kCADKindRect:
  case kCADKindSquare: return outline | kFillLength | kFillArea;
  case kCADKindCircle: return kFillStyle | kFillCentre | kFillLength | kFillArea;
  // The radius bit relies on the two point bits given with it: AddVector takes the radius from the
  // vertices they read and adds none without them.
  case kCADKindArc: return outline | kFillThirdPoint | kFillLength | kFillArcRadius;
  case kCADKindText: return kFillTwoPoints | kFillText;
  case kCADKindHatch: return kFillStyle | kFillHatch;
  case kCADKindXLine: return outline;
  // The area bit is left out because only a closed spline has an area; AddVector adds it once it
  // knows that.
  case kCADKindSpline: return kFillStyle | kFillLength | kFillSpline;
  default: return 0;
  }
}

// Codes and line-style names are bounded (64 and 128 bytes): read into `buffer`, at the answered length.
std::string_view VectorString(IVantorVector& vector, int32_t (IVantorVector::*get)(char*, uint32_t*),
                              std::array<char, 256>& buffer) {
  // Goes in as the room in the buffer and comes back as the length of the string.
  uint32_t length = buffer.size();
  if ((vector.*get)(buffer.data(), &length) != kOk) return {};
  // The cap of 255 keeps the view inside the buffer if a greater length is answered. The view
  // points into `buffer`, so the next read into the same buffer overwrites it.
  return {buffer.data(), std::min<size_t>(length, buffer.size() - 1)};
}

// A text has no bound: its length first, then the text into a string that long.
std::string VectorText(IVantorVector& vector) {
  uint32_t length = 0;
  if (vector.GetText(nullptr, &length) != kOk) return {};
  std::string text(length, '\0');
  if (vector.GetText(text.data(), &length) != kOk) return {};
  // Cuts the string when the second call answers a smaller length; the minimum keeps it from
  // growing past what was read.
  text.resize(std::min<size_t>(length, text.size()));
  return text;
}

// Vertex `index`'s photo point into `photoX`, `photoX + 1` (none when photoX < 0) and its world point
// into `worldX`, `worldX + 1` and `world`. False when the vertex cannot be read.
bool AddVertex(TObjPropsAggregate& a, IVantorVector& vector, uint32_t index, int photoX, int worldX,
               Fundal::T_POINT3D& world) {
  VantorLib::VantorVectorVertex v{sizeof v, {}, {}};
  if (vector.GetVtx(index, &v) != kOk) return false;
  // A negative photoX is the caller's way to leave out the photo point, as the point entity does
  // with -1.
  if (photoX >= 0) a.Add(photoX, v.image.x), a.Add(photoX + 1, v.image.y);
  a.Add(worldX, v.world.x), a.Add(worldX + 1, v.world.y);
  // Set only on success, so after a failure the caller's point keeps its old value and must not be
  // used.
  world = v.world;
  return true;
}

// Reads a vertex as AddVertex does but fills no slot: a circle's vertex 1 serves only to find the
// radius.
bool World(IVantorVector& vector, uint32_t index, Fundal::T_POINT3D& p) {
  VantorLib::VantorVectorVertex v{sizeof v, {}, {}};
  if (vector.GetVtx(index, &v) != kOk) return false;
  p = v.world;
  return true;
}

// The radius of the circle through three points, when they are not on one line.
bool CircumRadius(const Fundal::T_POINT3D& a, const Fundal::T_POINT3D& b, const Fundal::T_POINT3D& c, double& r) {
  const double ab = std::hypot(b.x - a.x, b.y - a.y);
  const double bc = std::hypot(c.x - b.x, c.y - b.y);
  const double ca = std::hypot(a.x - c.x, a.y - c.y);
  // Twice the signed area of the triangle. The radius is the product of the sides over four times
  // the area, hence over 2 * |cross|. For (0,0), (4,0), (0,3) the sides are 4, 5 and 3 and cross
  // is 12, so r = 60 / 24 = 2.5.
  const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  // Points on one line, or two that coincide, give a cross of about 0; leaving here avoids the
  // division and keeps r as it was.
  if (std::fabs(cross) < 1e-12) return false;
  r = ab * bc * ca / (2.0 * std::fabs(cross));
  return true;
}

// Reads from the vector what `fills` asks for. A number that cannot be read adds nothing to its
// slot, whereas a code, line style or text that cannot be read is added as an empty string.
void AddVector(TObjPropsAggregate& a, IVantorVector& vector, uint32_t fills) {
  std::array<char, 256> buffer;
  a.Add(0, VectorString(vector, &IVantorVector::GetCode, buffer));
  uint32_t color = 0;
  if (vector.GetColor(&color) == kOk) a.Add(2, static_cast<int32_t>(color));
  uint32_t layer = 0;
  if (vector.GetLayerIndex(&layer) == kOk) a.Add(5, static_cast<int32_t>(layer));
  if ((fills & kFillStyle) != 0) {
    a.Add(3, VectorString(vector, &IVantorVector::GetLineStyleName, buffer));
    int32_t width = 0;
    if (vector.GetLineWidth(&width) == kOk) a.Add(4, width);
  }
  // Each vertex is read once; the radii use the world points already read.
  Fundal::T_POINT3D p0{}, p1{}, p2{};
  if ((fills & kFillPoint) != 0) AddVertex(a, vector, 0, -1, 6, p0);
  // These stay false for vertices not asked for or not readable, so that the arc radius is never
  // worked out from the zero points above.
  bool have0 = false, have1 = false, have2 = false;
  if ((fills & kFillTwoPoints) != 0) {
    have0 = AddVertex(a, vector, 0, 20, 11, p0);
    have1 = AddVertex(a, vector, 1, 22, 14, p1);
  }
  if ((fills & kFillThirdPoint) != 0) have2 = AddVertex(a, vector, 2, 24, 17, p2);
  // The centre is added even when vertex 1 cannot be read; then only the radius is left out. With
  // the centre at (10,20) and vertex 1 at (13,24), slot 35 gets 5.
  if ((fills & kFillCentre) != 0 && AddVertex(a, vector, 0, 9, 6, p0) && World(vector, 1, p1))
    a.Add(35, std::hypot(p1.x - p0.x, p1.y - p0.y));
  double radius = 0;
  if ((fills & kFillArcRadius) != 0 && have0 && have1 && have2 && CircumRadius(p0, p1, p2, radius)) a.Add(35, radius);
  // Scratch value shared by the length, area, hatch and spline reads below; it is used only right
  // after a call that succeeded.
  double measure = 0;
  if ((fills & kFillLength) != 0 && vector.GetLength(&measure) == kOk) a.Add(33, measure);
  if ((fills & kFillArea) != 0 && vector.GetArea(&measure) == kOk) a.Add(34, measure);
  if ((fills & kFillText) != 0) {
    a.Add(1, VectorText(vector));
    Pictal::GfxDrawTargetText2PFontSettings font{};
    font.size = sizeof font;
    if (vector.GetFontSettings(&font) == kOk) {
      a.Add(47, FieldText(font.faceName));
      a.Add(48, font.height);
      const uint32_t f = font.flags;
      // Packs the style into one number so that it fills a single slot: bold 1, italic 2,
      // underline 4, and the alignment from bit 4 up. Bold and underline with alignment 2 give 1 +
      // 4 + 32 = 37. DeriveToolbarProps unpacks the same layout, so change both together.
      const int32_t style = ((f & Pictal::kText2PBold) != 0 ? 1 : 0) | ((f & Pictal::kText2PItalic) != 0 ? 2 : 0) |
                            ((f & Pictal::kText2PUnderline) != 0 ? 4 : 0) |
                            static_cast<int32_t>(((f & Pictal::kText2PAlignMask) >> Pictal::kText2PAlignShift) << 4);
      a.Add(49, style);
    }
  }
  // The hatch values are reached through the vector's hatch interface; a vector that does not have
  // it adds none of them.
  if ((fills & kFillHatch) != 0)
    if (auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(&vector)) {
      char name[256] = {};
      uint32_t length = sizeof name;
      if (hatch->GetHatchName(name, &length) == kOk) a.Add(27, FieldText(name));
      if (hatch->GetHatchAngle(&measure) == kOk) a.Add(28, measure);
      if (hatch->GetHatchScaleFactor(&measure) == kOk) a.Add(29, measure);
      uint32_t mode = 0;
      if (hatch->GetHatchFillMode(&mode) == kOk) a.Add(30, static_cast<int32_t>(mode));
    }
  if ((fills & kFillSpline) != 0)
    if (auto* spline = Fundal::CastTo<VantorLib::IVantorVectorSpline, VantorLib::IVantorVectorSplineImp>(&vector)) {
      // Any answer but kOk counts as open, so slot 46 gets a value for every spline.
      const bool closed = spline->IsClosed() == kOk;
      a.AddTruth(46, closed);
      if (closed && vector.GetArea(&measure) == kOk) a.Add(34, measure);
      uint32_t degree = 0;
      if (spline->GetDegree(&degree) == kOk) a.Add(45, static_cast<int32_t>(degree));
    }
}

// Fills the same slots as the photo points of a vector's vertices 0 and 1, so project lines and
// vectors in one selection are compared with each other.
void AddPhotoLine(TObjPropsAggregate& a, const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2) {
  a.Add(20, p1.x), a.Add(21, p1.y), a.Add(22, p2.x), a.Add(23, p2.y);
}

// The project objects drawn as points and lines (application data 0: the record's identifier). True
// when the entity is one of them (whether or not its record was found).
bool AddProjectObject(TObjPropsAggregate& a, const TMnFormLinkData& block, uint16_t kind, uint32_t appId, uint32_t id) {
  using namespace VantorLib;
  if (kind == Planora::kCADKindPoint && appId == kAppIdFirst) {
    VantorRctfdGCPoint r;
    VantorSrcGCPoint s;
    // A block with a rectified image takes its points from there, and the source image is asked
    // only without one.
    if (block.rectifiedImage != nullptr) {
      // Answering true without a record keeps AddEntity from treating the identifier as that of a
      // vector.
      if (!ReadRecordByID(block.rectifiedImage, &IVantorRectifiedImage::GetGCPointCount, &IVantorRectifiedImage::GetGCPoint, id, r))
        return true;
      a.Add(0, FieldText(r.code)), a.Add(6, r.objPt.x), a.Add(7, r.objPt.y), a.Add(8, r.objPt.z);
      // The record's flag says "not used", so it is turned round: slot 39 is true for a point in
      // use.
      a.Add(9, r.photoPt.x), a.Add(10, r.photoPt.y), a.AddTruth(39, (r.flags & kGCPointNotUsed) == 0);
    } else if (ReadRecordByID(block.srcImage, &IVantorSrcImage::GetGCPointCount, &IVantorSrcImage::GetGCPoint, id, s)) {
      a.Add(0, FieldText(s.code)), a.Add(6, s.objPt.x), a.Add(7, s.objPt.y), a.Add(8, s.objPt.z);
      a.Add(9, s.photoPt.x), a.Add(10, s.photoPt.y), a.AddTruth(39, (s.flags & kGCPointNotUsed) == 0);
      a.AddTruth(43, (s.flags & kGCPointNotTransferred) == 0), a.Add(40, s.weight);
    }
    return true;
  }
  if (kind != Planora::kCADKindLine) return false;
  if (appId == kAppIdFirst) {
    VantorSrcCadente line;
    if (ReadRecordByID(block.srcImage, &IVantorSrcImage::GetCadentiCount, &IVantorSrcImage::GetCadente, id, line)) {
      a.Add(0, FieldText(line.code)), AddPhotoLine(a, line.p1, line.p2), a.Add(31, line.length), a.Add(40, line.weight);
      a.Add(38, line.angle), a.Add(44, line.angle);
      // Unlike slots 39 and 43, these two take their flags as they stand: true means that the
      // direction or the length is missing.
      a.AddTruth(41, (line.flags & kCadenteNoDirection) != 0), a.AddTruth(42, (line.flags & kCadenteNoLength) != 0);
    }
    return true;
  }
  // A line with 5003 leaves here with false and goes on to be read as a vector.
  if (appId != kAppIdSecond && appId != 5002) return false;
  const bool known = appId == kAppIdSecond;
  VantorRctfdMeasure m;
  const bool found =
      known ? ReadRecordByID(block.rectifiedImage, &IVantorRectifiedImage::GetKnownMeasureCount, &IVantorRectifiedImage::GetKnownMeasure, id, m)
            : ReadRecordByID(block.rectifiedImage, &IVantorRectifiedImage::GetComputedMeasureCount, &IVantorRectifiedImage::GetComputedMeasure, id, m);
  if (found) {
    // Known lengths share slot 31 with the source image's lines, while computed ones go to slot
    // 32, so the two sorts of measure are not mixed.
    a.Add(0, FieldText(m.code)), AddPhotoLine(a, m.p1, m.p2), a.Add(known ? 31 : 32, m.length);
    if (known) a.AddTruth(39, (m.flags & kMeasureNotUsed) == 0);
  }
  return true;
}

// One selected entity by its kind, application identifier and first application datum.
void AddEntity(TMnFormLinkData& block, uint16_t kind, uint32_t appId, uintptr_t data) {
  TObjPropsAggregate& a = block.props;
  // A record identifier is the low 32 bits of the datum; the vector look-up below takes the whole
  // datum.
  if (AddProjectObject(a, block, kind, appId, static_cast<uint32_t>(data))) return;
  const uint32_t fills = FillsOf(kind, appId);
  IVantorVector* vector = nullptr;
  if (fills == 0 || block.vectors == nullptr || block.vectors->GetVectorByRuntimeID(data, &vector) != kOk ||
      vector == nullptr)
    return;
  // Takes over the reference the look-up handed out and gives it back on return, so the vector
  // must not be kept beyond this call.
  const auto held = Fundal::TRefPtr<IVantorVector>::Adopt(vector);
  AddVector(a, *vector, fills);
}

// `user` is the link block that WalkSelection passes along.
int32_t VisitEntity(Planora::ICADEntity* entity, void* user) {
  TMnFormLinkData& block = *static_cast<TMnFormLinkData*>(user);
  // Counted before any check, so the total includes entities that add no value at all.
  ++block.props.total;
  uint16_t kind = 0;
  uint32_t appId = 0;
  uintptr_t data = 0;
  if (entity->GetIntfID(&kind) == kOk && entity->GetAppID(&appId) == kOk && entity->GetAppData(0, &data) == kOk)
    AddEntity(block, kind, appId, data);
  return 1;
}

// Our own drawing is read record by record: the same fields the entity objects answer, without an
// object made and freed per selected entity. Any other drawing goes through its entity objects.
void WalkSelection(TMnFormLinkData& block) {
  auto* own = static_cast<Planora::ICADDrawingImp*>(block.drawing->CastTo(&Planora::ICADDrawingImp::ImpClassID));
  if (own == nullptr) {
    block.drawing->EnumSelectedEntities(&VisitEntity, &block);
    return;
  }
  // Does for a record what VisitEntity does for an entity object, the count included; a change to
  // one belongs in the other too.
  own->ForEachSelectedRecord([&block](const Planora::CADEntityDataHdr& record) {
    ++block.props.total;
    AddEntity(block, record.Type, record.AppID, record.AppData[0]);
    return true;
  });
}

// A slot without values leaves its property alone. Otherwise the property's flag is set, and its
// kind tells whether the selection agrees on one value or differs.
void DeriveToolbarProps(TMnFormLinkData& block) {
  const TObjPropsAggregate& a = block.props;
  const auto flag = [&](int slot, uint32_t bit) {
    if (a.values[slot].count > 0) block.flags |= bit;
  };
  flag(2, kLinkColor);
  if (a.values[2].count > 0) {
    const int32_t c = a.Integer(2);
    block.colorKind = a.Agree(2) ? StoredColorKind(c) : kColorDiffers;
    // Written for a true colour only; for the other kinds colorValue keeps what it held, so
    // colorKind has to be looked at first.
    if (block.colorKind == kColorTrue) block.colorValue = c;
  }
  flag(3, kLinkLineStyle);
  if (a.values[3].count > 0) {
    const std::string name = a.Text(3);
    block.lineStyleKind = a.Agree(3) ? StoredLineStyleKind(name) : kLineStyleDiffers;
    // Clearing the whole field and copying at most its size less one keeps the name terminated; a
    // longer name is cut.
    std::memset(block.lineStyleName, 0, sizeof block.lineStyleName);
    std::memcpy(block.lineStyleName, name.data(), std::min(name.size(), sizeof block.lineStyleName - 1));
  }
  flag(4, kLinkLineWidth);
  if (a.values[4].count > 0) {
    const int32_t w = a.Integer(4);
    // One number holds both kind and value: the two lowest integers mean by layer and by block,
    // other negatives are points, and 0 and above are units. So -25 gives 25 points and 25 gives
    // 25 units. The two special values must be tested before w < 0, or they would pass for points
    // and negating INT32_MIN would overflow.
    block.widthKind = !a.Agree(4) ? kWidthDiffers : w == INT32_MIN ? kWidthByLayer : w == INT32_MIN + 1 ? kWidthByBlock : w < 0 ? kWidthPoints : kWidthUnits;
    if (block.widthKind == kWidthPoints) block.widthValue = -w;
    else if (block.widthKind == kWidthUnits) block.widthValue = w;
  }
  flag(5, kLinkLayer);
  if (a.values[5].count > 0) {
    block.layerKind = a.Agree(5) ? kLayerIndexKind : kLayerDiffers;
    // Without agreement layerIndex keeps its earlier value, so it counts only under
    // kLayerIndexKind.
    if (a.Agree(5)) block.layerIndex = a.Integer(5);
  }
  flag(47, kLinkTextStyle);
  if (a.values[47].count > 0) {
    const int32_t agreeing = a.values[47].equalCount;
    if (a.Agree(47) && a.values[48].count == agreeing && a.values[49].count == agreeing) {
      block.textStyleKind = kTextSame;
      Pictal::GfxDrawTargetText2PFontSettings& font = block.textStyle;
      // Zeroing the settings first also leaves the face name terminated after the bounded copy
      // below.
      font = {};
      font.size = sizeof font;
      const std::string face = a.Text(47);
      std::memcpy(font.faceName, face.data(), std::min(face.size(), sizeof font.faceName - 1));
      font.height = a.Integer(48); // both in tenths of a point
      const int32_t style = a.Integer(49);
      // Undoes the packing of AddVector: 37 gives bold, underline and alignment 2.
      font.flags = ((style & 1) != 0 ? Pictal::kText2PBold : 0) | ((style & 2) != 0 ? Pictal::kText2PItalic : 0) |
                   ((style & 4) != 0 ? Pictal::kText2PUnderline : 0) |
                   (static_cast<uint32_t>((style >> 4) & 0xF) << Pictal::kText2PAlignShift);
    } else {
      block.textStyleKind = kTextDiffers;
    }
  }
  flag(1, kLinkTextString);
  if (a.values[1].count > 0) {
    block.textStringKind = a.Agree(1) ? kTextSame : kTextDiffers;
    if (a.Agree(1)) block.textString = a.Text(1);
  }
}

} // namespace

// Without a drawing only the walk is left out: the aggregate is still cleared and finished, so no
// values of an earlier selection remain in it.
void CollectSelectedEntityProps(TMnFormLinkData& block) {
  block.props.Clear();
  if (block.drawing != nullptr) WalkSelection(block);
  block.props.Finish();
  DeriveToolbarProps(block);
}

} // namespace Vantor
