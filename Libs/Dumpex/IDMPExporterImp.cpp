/*
 * Builds the DMP text of a project in memory and then saves it. Execute runs InternalExecute,
 * which writes the header, the entity list through WriteEntities and the end line, and stops at
 * the first code other than kOk. WriteOneEntity picks the record writer by type code, and a shared
 * counter carries the record number from one entity to the next. The record writers do not ask the
 * text for its own state; that comes back through Code() in the header and footer steps.
 */
#include "Dumpex/IDMPExporterImp.h"

#include "Dumpex/IEntityArcImp.h"
#include "Dumpex/IEntityExtrudedPolygonImp.h"
#include "Dumpex/IEntityLineImp.h"
#include "Dumpex/IEntityPolygonImp.h"
#include "Dumpex/IEntityTextImp.h"
#include "Dumpex/IEntityVertexImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Vcl/SysUtils.h"

#include <algorithm>
#include <string>

namespace Dumpex {

using Fundal::kInvalidArg;
using Fundal::kOk;

namespace {

// The numbers of a record's head that differ between the kinds.
struct TRecordHead {
  uint32_t addr, len, app, indi, geom, addre, lene;
};

constexpr TRecordHead kLineHead{1, 28, 1, 1, 1, 0, 0};
constexpr TRecordHead kTextHead{1, 28, 7, 1, 1, 76, 67};
constexpr TRecordHead kArcHead{1, 80, 1, 0, 5, 0, 0};
constexpr TRecordHead kSolidHead{363, 18, 1, 0, 3, 0, 0};
// A plain polygon gets APP 8; the two faces of an extruded polygon, which force their Z, get APP
// 1.
TRecordHead PolygonHead(bool forcedZ) { return {121, 70, forcedZ ? 1u : 8u, 0, 2, 0, 0}; }

void WriteHead(Toolra::TCrLfText& out, uint32_t number, uint32_t layer, const TRecordHead& head) {
  out.WriteStrLn("\\ENTITY");
  out.WriteInt(number, "ENT");
  out.WriteInt(head.addr, "ADDR");
  out.WriteInt(head.len, "LEN");
  out.WriteStrLn(" 0 DATE");
  out.WriteInt(layer, "LYR");
  out.WriteInt(head.app, "APP");
  out.WriteInt(head.indi, "INDI");
  out.WriteInt(head.geom, "GEOM");
  out.WriteInt(head.addre, "ADDRE");
  out.WriteInt(head.lene, "LENE");
  out.WriteStrLn("\\DATA");
}

struct TStyle {
  uint32_t lineType = 0, color = 0, width = 0;
};

TStyle StyleOf(IEntity& entity) {
  TStyle style;
  entity.GetLineType(&style.lineType);
  entity.GetColor(&style.color);
  entity.GetLineWidth(&style.width);
  return style;
}

void WriteStyle(Toolra::TCrLfText& out, const TStyle& style) {
  out.WriteInt(style.lineType, "LTYPE");
  out.WriteInt(style.color, "COLOR");
  out.WriteInt(style.width, "WIDTH");
  out.WriteStrLn(" 0 **");
}

void WritePoint(Toolra::TCrLfText& out, const Fundal::T_POINT3D& p) {
  out.WriteReal(p.x, "X");
  out.WriteReal(p.y, "Y");
  out.WriteReal(p.z, "Z");
}

// Points 0 and 1 of a line or a text.
template <class TwoPoints>
void WriteTwoPoints(Toolra::TCrLfText& out, TwoPoints& kind) {
  for (uint32_t i = 0; i < 2; ++i) {
    Fundal::T_POINT3D p{};
    kind.GetPoint(i, &p);
    WritePoint(out, p);
  }
}

uint32_t LayerOf(IEntity& entity) {
  uint32_t layer = 0;
  entity.GetLayer(&layer);
  return layer;
}

// The kind interface of `entity` (Imp names the kind), or null when it is another kind.
template <class Kind, class Imp>
Kind* KindOf(IEntity* entity) {
  return entity != nullptr ? Fundal::CastTo<Kind, Imp>(entity) : nullptr;
}

// " <text>;" with every blank turned into a line feed, so that the words go on lines of their own; the
// file's text is Windows-1252.
template <class Getter>
void WriteWords(Toolra::TCrLfText& out, Getter get) {
  uint32_t length = 0;
  get(nullptr, &length);
  // One place for the leading blank and one for the terminator that becomes ';'. "AB CD" has
  // length 5, so the line has 7 characters and ends up as " AB", a line feed and "CD;"; an empty
  // text gives " ;".
  std::string line(size_t{length} + 2, ' ');
  get(line.data() + 1, nullptr); // puts a terminator where the ';' goes
  line.back() = ';';
  // Starts after the leading blank, which must stay. It can run before the conversion because a
  // blank byte is never part of a longer UTF-8 sequence.
  std::replace(line.begin() + 1, line.end(), ' ', '\n');
  out.WriteStrLn(Vcl::Utf8ToAnsi(line));
}

// The flag changes the code of both halves and the order of the faces: with bottom 4 and top 5, a
// set flag lists 5 then 4, a clear one 4 then 5.
void WriteSolid(Toolra::TCrLfText& out, uint32_t number, uint32_t layer, bool solid, uint32_t bottom, uint32_t top) {
  const std::string_view code = solid ? " 112 **" : " 110 **";
  WriteHead(out, number, layer, kSolidHead);
  for (int half = 0; half < 2; ++half) {
    out.WriteStrLn(code);
    for (int i = 0; i < 3; ++i) out.WriteStrLn(" 0 **");
  }
  out.WriteStrLn(" 2 SNUM");
  out.WriteInt(solid ? top : bottom, ">SURF");
  out.WriteInt(solid ? bottom : top, ">SURF");
  out.WriteStrLn("\\ATTR");
}

} // namespace

const char* const IDMPExporterImp::ClassID = "IDMPExporter";

IDMPExporterImp::IDMPExporterImp() = default;

IDMPExporterImp::~IDMPExporterImp() = default;

// Identifiers are compared by address, not by their text. The result must be cast back to exactly
// IDMPExporterImp*, since a base class may sit at another address.
void* IDMPExporterImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IExporterImp::CastTo(classId);
}

int32_t IDMPExporterImp::Execute() {
  if (FileName()[0] == '\0' || Project() == nullptr) return Fundal::kFailed;
  Toolra::TCrLfText text;
  if (const int32_t code = InternalExecute(text); code != kOk) return code;
  return text.Save(FileName());
}

// -- Writer steps ----------------------------------------------------------------

int32_t IDMPExporterImp::InternalExecute(Toolra::TCrLfText& out) {
  IEntityList* raw = nullptr;
  if (const int32_t code = Project()->GetEntities(&raw); code != kOk) return code;
  // GetEntities added a reference; Adopt takes it over, so it is given back on each way out.
  const auto list = Fundal::TRefPtr<IEntityList>::Adopt(raw);
  int32_t code = WriteFileHeader(out);
  if (code == kOk) code = WriteEntities(out, list.get());
  if (code == kOk) code = WriteFileFooter(out);
  return code;
}

int32_t IDMPExporterImp::WriteFileHeader(Toolra::TCrLfText& out) {
  out.WriteStrLn("");
  out.WriteStrLn(" new       (DATA-BASE NAME)");
  out.WriteStrLn("/*>>DOC VER 14.0");
  // 7 characters and 74 asterisks make a line of 81.
  out.WriteStrLn(std::string("/*ENDOC").append(74, '*'));
  return out.Code();
}

int32_t IDMPExporterImp::WriteEntities(Toolra::TCrLfText& out, IEntityList* list) {
  if (list == nullptr) return kInvalidArg;
  uint32_t counter = 4;
  EntityListNodeType_Dummy* node = nullptr;
  int32_t code = list->GetFirst(&node);
  while (code == kOk && node != nullptr) {
    // The call leaves counter at the last number the entity used, and the increment below moves
    // past it. A line, an extruded polygon, a vertex and a line take 4, 5 to 7, 8 and 9; no record
    // carries the 8.
    code = WriteOneEntity(out, list, node, &counter);
    // Leaves before GetNext can replace the failing code.
    if (code != kOk) break;
    ++counter;
    code = list->GetNext(node, &node);
  }
  return code;
}

int32_t IDMPExporterImp::WriteOneEntity(Toolra::TCrLfText& out, IEntityList* list, EntityListNodeType_Dummy* node,
                                        uint32_t* counter) {
  if (list == nullptr || counter == nullptr) return kInvalidArg;
  IEntity* raw = nullptr;
  if (const int32_t code = list->GetEntityAt(node, &raw); code != kOk) return code;
  const auto entity = Fundal::TRefPtr<IEntity>::Adopt(raw);
  uint32_t type = 0;
  entity->GetTypeID(&type);
  switch (type) {
  case kEntityLine: return WriteEntityLine(out, raw, counter);
  case kEntityText: return WriteEntityText(out, raw, counter);
  case kEntityPolygon: return WriteEntityPolygon(out, raw, counter, nullptr);
  case kEntityArc:
  // A circle passes the arc writer's kind check because its CastTo falls back to the arc's.
  case kEntityCircle: return WriteEntityArc(out, raw, counter);
  case kEntityExtrudedPolygon: return WriteEntityExtrudedPolygon(out, raw, counter);
  default: return kOk; // vertices and codes without a record write nothing
  }
}

int32_t IDMPExporterImp::WriteEntityLine(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter) {
  auto* line = KindOf<IEntityLine, IEntityLineImp>(entity);
  if (line == nullptr || counter == nullptr) return kInvalidArg;
  WriteHead(out, *counter, LayerOf(*entity), kLineHead);
  WriteStyle(out, StyleOf(*entity));
  WriteTwoPoints(out, *line);
  return kOk;
}

int32_t IDMPExporterImp::WriteEntityText(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter) {
  auto* text = KindOf<IEntityText, IEntityTextImp>(entity);
  if (text == nullptr || counter == nullptr) return kInvalidArg;
  double fontSize = 0;
  text->GetFontSize(&fontSize);
  uint32_t alignFirst = 0, alignSecond = 0, color = 0;
  text->GetAlignment(&alignFirst, &alignSecond);
  entity->GetColor(&color);
  WriteHead(out, *counter, LayerOf(*entity), kTextHead);
  WriteStyle(out, TStyle{254, 0, 0}); // a text's own line style is fixed; its colour goes below
  WriteTwoPoints(out, *text);
  out.WriteStrLn("\\ATTR");
  out.WriteStrLn(" tb=");
  out.WriteReal(fontSize, {}, 2);
  out.WriteStrLn(" 0");
  out.WriteInt(color);
  for (const char* line : {" 0", " 0", " 63"}) out.WriteStrLn(line);
  // Both parts of the alignment share one number: 1 and 4 would give 5.
  out.WriteInt(alignFirst | alignSecond);
  for (const char* line : {" 1", " 1", " 2", " 0;", " t="}) out.WriteStrLn(line);
  WriteWords(out, [text](char* buffer, uint32_t* length) { text->GetText(buffer, length); });
  out.WriteStrLn(" $tf=");
  WriteWords(out, [text](char* buffer, uint32_t* length) { text->GetFaceName(buffer, length); });
  for (const char* line : {" $p=", " 7;", " $tw=", " 1.00;", " $ts=", " 0;"}) out.WriteStrLn(line);
  return kOk;
}

int32_t IDMPExporterImp::WriteEntityPolygon(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter,
                                            const double* forcedZ) {
  auto* polygon = KindOf<IEntityPolygon, IEntityPolygonImp>(entity);
  if (polygon == nullptr || counter == nullptr) return kInvalidArg;
  IEntityList* raw = nullptr;
  entity->GetSubEntities(&raw);
  const auto vertices = Fundal::TRefPtr<IEntityList>::Adopt(raw);
  // Without a list the count stays 0, so points is 0 and the loop below neither uses the null
  // pointer nor divides by zero.
  uint32_t count = 0;
  if (vertices) vertices->GetCount(&count);
  // A closed ring repeats its first vertex; a polygon without vertices has no points at all.
  const uint32_t points = count == 0 ? 0 : count + (polygon->IsClosed() == kOk ? 1 : 0);
  WriteHead(out, *counter, LayerOf(*entity), PolygonHead(forcedZ != nullptr));
  for (int i = 0; i < 4; ++i) out.WriteStrLn(" 0 **");
  out.WriteInt(points, "PNUM");
  // A closed ring of three vertices has 4 points and visits the indices 0, 1, 2, 0 through i %
  // count.
  for (uint32_t i = 0; i < points; ++i) {
    IEntity* fetched = nullptr;
    // The head is already in the text here, so a failure leaves an unfinished record; the code
    // travels up to Execute, which then does not save.
    if (const int32_t code = vertices->GetEntityAtIdx(i % count, &fetched); code != kOk) return code;
    const auto vertexEntity = Fundal::TRefPtr<IEntity>::Adopt(fetched);
    // Any entity may sit in the list; one that is not a vertex stands at the origin.
    Fundal::T_POINT3D p{0.0, 0.0, 0.0};
    if (auto* vertex = KindOf<IEntityVertex, IEntityVertexImp>(fetched)) vertex->GetPoint(&p);
    if (forcedZ != nullptr) p.z = *forcedZ;
    // The style comes from the sub-entity, not from the polygon, whose own line type, colour and
    // width are not written; its layer is, in the head.
    WriteStyle(out, StyleOf(*fetched));
    WritePoint(out, p);
  }
  out.WriteStrLn("\\ATTR");
  return kOk;
}

int32_t IDMPExporterImp::WriteEntityArc(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter) {
  auto* arc = KindOf<IEntityArc, IEntityArcImp>(entity);
  if (arc == nullptr || counter == nullptr) return kInvalidArg;
  double radius = 0, angleRad = 0;
  Fundal::T_POINT3D centre{}, basis[3]{};
  arc->GetRadius(&radius);
  // Despite the name this is an angle in radians, not a length.
  arc->GetArcLength(&angleRad);
  arc->GetCenter(&centre);
  arc->GetOrthonormalBasis(basis);
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  // Degrees for the file: pi becomes 180 and a full circle 360. The steps in between run in long
  // double and are rounded to double once, at the end.
  const auto angleDeg = static_cast<double>(static_cast<long double>(angleRad) * 180.0L * (1.0L / kPi));
  WriteHead(out, *counter, LayerOf(*entity), kArcHead);
  WriteStyle(out, StyleOf(*entity));
  out.WriteReal(radius, "RAD");
  out.WriteReal(angleDeg, "ANG");
  out.WriteStrLn(" 14 ANUM");
  // The placement matrix, row by row: u, v, the normal, each with 0, then the centre with 1.
  for (const Fundal::T_POINT3D& row : basis) {
    for (double value : {row.x, row.y, row.z, 0.0}) out.WriteReal(value);
  }
  for (double value : {centre.x, centre.y, centre.z, 1.0}) out.WriteReal(value);
  return kOk;
}

int32_t IDMPExporterImp::WriteEntityExtrudedPolygon(Toolra::TCrLfText& out, IEntity* entity, uint32_t* counter) {
  auto* prism = KindOf<IEntityExtrudedPolygon, IEntityExtrudedPolygonImp>(entity);
  if (prism == nullptr || counter == nullptr) return kInvalidArg;
  double baseZ = 0, height = 0;
  uint32_t solid = 0;
  prism->GetBaseZ(&baseZ);
  prism->GetHeight(&height);
  prism->GetSolidFlag(&solid);
  // Both faces take the corners' X and Y; the extrusion direction is not written.
  const double topZ = baseZ + height;
  const uint32_t bottom = *counter;
  // A local number, so that *counter stays as it was when a face fails. Starting from 4 the faces
  // get 4 and 5 and the solid 6; *counter ends at 6 and WriteEntities goes on with 7.
  uint32_t number = bottom;
  // WriteEntityPolygon reads the number without advancing it, hence the increments here. With base
  // Z 2 and height 3 the faces lie at 2 and 5.
  int32_t code = WriteEntityPolygon(out, entity, &number, &baseZ);
  const uint32_t top = ++number;
  if (code == kOk) code = WriteEntityPolygon(out, entity, &number, &topZ);
  if (code != kOk) return code;
  WriteSolid(out, ++number, LayerOf(*entity), solid != 0, bottom, top);
  *counter = number;
  return kOk;
}

// The last step, so its Code() gives the state of the text after the records, which their writers
// did not look at.
int32_t IDMPExporterImp::WriteFileFooter(Toolra::TCrLfText& out) {
  out.WriteStrLn("\\END");
  return out.Code();
}

} // namespace Dumpex
