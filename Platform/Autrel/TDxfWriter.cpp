/*
 * Turns a drawing into the group-code/value pairs of a DXF file, section by section. WriteDxf
 * opens a TDxfStream on the target, runs one TDxfWriter and returns what the stream's Finish
 * reports. Write first settles what the sections share: converted names, extents and the start of
 * each handle range. The section methods then only read those fields and the drawing, except that
 * nextHandle_ moves on with each entity record. Earlier sections refer by handle to objects
 * written later, so handles come from the enum and from element counts, not from what is already
 * in the file.
 */
#include "Autrel/TDxfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "Autrel/ACADStrings.h"
#include "Autrel/TACADDrawing.h"
#include "Autrel/TDxfStream.h"
#include "Win32/TReplacingFile.h"

namespace Autrel {

namespace {

using Fundal::T_POINT3D;

// Handles of the tables and of the objects every drawing has; entries and entities follow.
enum : uint64_t {
  // Numbering starts at 1 because 0 is written as the owner of the tables and the root dictionary,
  // which have none. Each name takes the next number, so kFirstEntryHandle is 24. A new fixed
  // object goes before it, and the later ranges then move up by themselves. The layout handles
  // stay reserved in release 14, where no layout is written.
  kVportTable = 1,
  kLtypeTable,
  kLayerTable,
  kStyleTable,
  kViewTable,
  kUcsTable,
  kAppidTable,
  kDimstyleTable,
  kBlockRecordTable,
  kRootDictionary,
  kGroupDictionary,
  kLayoutDictionary,
  kModelRecord,
  kPaperRecord,
  kModelBlock,
  kModelBlockEnd,
  kPaperBlock,
  kPaperBlockEnd,
  kModelLayout,
  kPaperLayout,
  kActiveVport,
  kAcadAppid,
  kStandardDimstyle,
  kFirstEntryHandle
};

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Degrees in [0, 360).
double Degrees(double angleRad) {
  // fmod keeps the sign of its first argument: -450 degrees leaves -90, which the next line makes
  // 270.
  double degrees = std::fmod(angleRad * kDegreesPerRadian, 360.0);
  if (degrees < 0.0) degrees += 360.0;
  // A tiny negative remainder such as -1e-20 plus 360 rounds to exactly 360.0, which is outside
  // the range, hence this second test.
  return degrees >= 360.0 ? 0.0 : degrees;
}

// One object serves one Write: PrepareNames appends to the name vectors, so a second run would
// count each written line type twice. The drawing and the stream are held by reference and the
// version by pointer, so all three must outlive the object.
class TDxfWriter {
public:
  // Only the exact text "AC1015" turns on the release 2000 groups. With another version the
  // release 14 form is written, while $ACADVER still carries the text as given.
  TDxfWriter(const TACADDrawing& drawing, TDxfStream& out, const char* version)
      : d_(drawing), out_(out), version_(version), release2000_(std::strcmp(version, "AC1015") == 0) {}

  void Write();

private:
  // -- Names ------------------------------------------------------------------------------------
  void PrepareNames();
  void LineTypeOf(const TACADAttrs& attrs);

  // -- Sections ---------------------------------------------------------------------------------
  void Section(const char* name) {
    out_.Raw(0, "SECTION");
    out_.Raw(2, name);
  }
  void EndSection() { out_.Raw(0, "ENDSEC"); }
  void Header();
  void Tables();
  void Blocks();
  void Entities();
  void Objects();

  // -- Tables -----------------------------------------------------------------------------------
  void Table(const char* name, uint64_t handle, std::size_t count);
  void Entry(const char* type, uint64_t handle, uint64_t table, const char* subclass, std::string_view name,
             int flags, int handleCode = 5);
  void ActiveViewport();
  void LineTypes();
  void Layers();
  void Styles();
  void BlockRecord(uint64_t handle, const char* name, uint64_t layout);
  void Block(uint64_t begin, uint64_t end, uint64_t record, const char* name, bool paper);
  void Layout(uint64_t handle, const TACADLayout& layout, uint64_t record);

  // -- Entities ---------------------------------------------------------------------------------
  void Common(const char* type, uint64_t owner, const TACADAttrs& attrs);
  void WriteEntity(TACADEntityRef entity);
  void Polyline(const TACADPolyline& polyline);
  void Text(const TACADText& text);
  void Hatch(const TACADHatch& hatch);
  void HatchPath(const TACADHatchPath& path);

  const TACADDrawing& d_;
  TDxfStream& out_;
  const char* version_;
  bool release2000_;
  // Shared by the header, the active viewport and the layouts, so that they agree; set in Write
  // before the first section.
  TACADExtents extents_;
  std::vector<std::string> lineTypeNames_; // converted; empty: not written
  // Element 0 of this vector and of styleNames_ is read without a test, so a drawing needs at
  // least one layer and one text style.
  std::vector<std::string> layerNames_;
  std::vector<std::string> styleNames_;
  uint64_t firstLayerHandle_ = 0;
  uint64_t firstStyleHandle_ = 0;
  uint64_t nextHandle_ = 0; // of the next entity
  uint64_t handleSeed_ = 0;
};

void TDxfWriter::Write() {
  PrepareNames();
  extents_ = ExtentsOf(d_);
  // The ranges lie back to back: line types, layers, styles, entities. With 2 line types, 1 layer
  // and 1 style, the layers start at 26, the styles at 27 and the entities at 28.
  firstLayerHandle_ = kFirstEntryHandle + d_.lineTypes.size();
  firstStyleHandle_ = firstLayerHandle_ + d_.layers.size();
  nextHandle_ = firstStyleHandle_ + d_.styles.size();
  // $HANDSEED has to lie above every handle in the file, yet the header is written first, so the
  // entity handles are counted beforehand. A polyline takes two, its own and its SEQEND's, and one
  // more for each vertex. Starting from 28, one line and one polyline of four vertices give 28 + 1
  // + 2 + 4 = 35, with 34 the last one used. An entity kind that calls Common more often needs its
  // share in this sum.
  handleSeed_ = nextHandle_ + d_.lines.size() + d_.constructionLines.size() + d_.points.size() +
                d_.circles.size() + d_.arcs.size() + d_.ellipses.size() + d_.texts.size() + d_.hatches.size() +
                2 * d_.polylines.size() + d_.vertices.size();
  Header();
  Section("CLASSES");
  EndSection();
  Tables();
  Blocks();
  Entities();
  Objects();
  out_.Raw(0, "EOF");
}

// Fills the three vectors index for index with the drawing's own, so that an index in an attribute
// also finds the converted name. The names can then go out through Raw; Text would convert them a
// second time.
void TDxfWriter::PrepareNames() {
  const auto convert = [](std::string_view name) {
    std::string converted;
    AppendCodePage1252(name, /*caret=*/true, converted);
    return converted;
  };
  // A line type with an invalid name gets an empty string instead of being passed over, which
  // keeps the indexes after it in step.
  for (const TACADLineType& type : d_.lineTypes)
    lineTypeNames_.push_back(IsValidSymbolName(type.name) ? convert(type.name) : std::string());
  for (const TACADLayer& layer : d_.layers) layerNames_.push_back(convert(layer.name));
  for (const TACADTextStyle& style : d_.styles) styleNames_.push_back(convert(style.name));
}

// An entity without group 6 takes its layer's line type. That is the outcome both for kNoLineType
// and for a line type missing from the table, since naming the latter would refer to nothing.
// kNoLineType is tested first because it is not an index.
void TDxfWriter::LineTypeOf(const TACADAttrs& attrs) {
  if (attrs.lineType != kNoLineType && !lineTypeNames_[attrs.lineType].empty())
    out_.Raw(6, lineTypeNames_[attrs.lineType]);
}

// -- Header ---------------------------------------------------------------------------------------

void TDxfWriter::Header() {
  Section("HEADER");
  out_.Raw(9, "$ACADVER");
  out_.Raw(1, version_);
  out_.Raw(9, "$DWGCODEPAGE");
  out_.Raw(3, "ANSI_1252");
  out_.Raw(9, "$INSBASE");
  out_.Point(10, {0.0, 0.0, 0.0});
  out_.Raw(9, "$EXTMIN");
  out_.Point(10, extents_.min);
  out_.Raw(9, "$EXTMAX");
  out_.Point(10, extents_.max);
  out_.Raw(9, "$CLAYER");
  out_.Raw(8, layerNames_[0]);
  out_.Raw(9, "$TEXTSTYLE");
  out_.Raw(7, styleNames_[0]);
  out_.Raw(9, "$CELTYPE");
  out_.Raw(6, "BYLAYER");
  out_.Raw(9, "$HANDSEED");
  out_.Handle(5, handleSeed_);
  EndSection();
}

// -- Tables ---------------------------------------------------------------------------------------

void TDxfWriter::Table(const char* name, uint64_t handle, std::size_t count) {
  // Writes only the head; the caller adds the entries and ENDTAB. The count stands before the
  // entries, so it must be known by now.
  out_.Raw(0, "TABLE");
  out_.Raw(2, name);
  out_.Handle(5, handle);
  out_.Handle(330, 0);
  out_.Raw(100, "AcDbSymbolTable");
  out_.Int(70, static_cast<int64_t>(count));
}

void TDxfWriter::Entry(const char* type, uint64_t handle, uint64_t table, const char* subclass,
                       std::string_view name, int flags, int handleCode) {
  out_.Raw(0, type);
  // Dimension styles carry their handle in group 105 instead of 5, hence the parameter. The groups
  // particular to one table are added by the caller after this common part.
  out_.Handle(handleCode, handle);
  out_.Handle(330, table);
  out_.Raw(100, "AcDbSymbolTableRecord");
  out_.Raw(100, subclass);
  out_.Raw(2, name);
  out_.Int(70, flags);
}

void TDxfWriter::Tables() {
  Section("TABLES");
  Table("VPORT", kVportTable, 1);
  ActiveViewport();
  out_.Raw(0, "ENDTAB");
  LineTypes();
  Layers();
  Styles();
  for (const auto& [name, handle] : {std::pair{"VIEW", kViewTable}, std::pair{"UCS", kUcsTable}}) {
    Table(name, handle, 0);
    out_.Raw(0, "ENDTAB");
  }
  Table("APPID", kAppidTable, 1);
  Entry("APPID", kAcadAppid, kAppidTable, "AcDbRegAppTableRecord", "ACAD", 0);
  out_.Raw(0, "ENDTAB");
  Table("DIMSTYLE", kDimstyleTable, 1);
  // This marker belongs to the table's head, so it stays between Table and the first Entry.
  out_.Raw(100, "AcDbDimStyleTable");
  Entry("DIMSTYLE", kStandardDimstyle, kDimstyleTable, "AcDbDimStyleTableRecord", "Standard", 0, 105);
  out_.Raw(0, "ENDTAB");
  Table("BLOCK_RECORD", kBlockRecordTable, 2);
  BlockRecord(kModelRecord, "*Model_Space", kModelLayout);
  BlockRecord(kPaperRecord, "*Paper_Space", kPaperLayout);
  out_.Raw(0, "ENDTAB");
  EndSection();
}

// The view a reader opens with: the whole drawing.
void TDxfWriter::ActiveViewport() {
  Entry("VPORT", kActiveVport, kVportTable, "AcDbViewportTableRecord", "*Active", 0);
  const TACADView view = ActiveViewOf(extents_);
  // Corners as fractions of the drawing area: (0, 0) to (1, 1) fills it.
  out_.Point(10, 0.0, 0.0);
  out_.Point(11, 1.0, 1.0);
  out_.Point(12, view.centre.x, view.centre.y);
  out_.Point(13, 0.0, 0.0);
  out_.Point(14, 1.0, 1.0);
  out_.Point(15, 1.0, 1.0);
  out_.Point(16, {0.0, 0.0, 1.0});
  out_.Point(17, {0.0, 0.0, 0.0});
  // The view's width is not written itself: it is the height times the aspect, so height 100 with
  // aspect 2 shows 200 units across.
  out_.Real(40, view.height);
  out_.Real(41, view.aspect);
  out_.Real(42, 50.0);
  out_.Real(43, 0.0);
  out_.Real(44, 0.0);
  out_.Real(50, 0.0);
  out_.Real(51, 0.0);
  out_.Int(71, 0);
  out_.Int(72, 1000);
  out_.Int(73, 1);
  out_.Int(74, 3);
  out_.Int(75, 0);
  out_.Int(76, 0);
  out_.Int(77, 0);
  out_.Int(78, 0);
}

void TDxfWriter::LineTypes() {
  // Must apply the same test as the loop below, or the table would announce entries that never
  // come.
  const auto written = std::count_if(lineTypeNames_.begin(), lineTypeNames_.end(),
                                     [](const std::string& name) { return !name.empty(); });
  Table("LTYPE", kLtypeTable, static_cast<std::size_t>(written));
  for (std::size_t i = 0; i < d_.lineTypes.size(); ++i) {
    if (lineTypeNames_[i].empty()) continue;
    const TACADLineType& type = d_.lineTypes[i];
    // Numbered by i and not by the entries written, so a line type left out leaves a gap. Write
    // reserves a handle for it all the same, and the layers' range is not touched.
    Entry("LTYPE", kFirstEntryHandle + i, kLtypeTable, "AcDbLinetypeTableRecord", lineTypeNames_[i], 0);
    out_.Text(3, type.description);
    out_.Int(72, 65);
    out_.Int(73, static_cast<int64_t>(type.dashes.size()));
    // Gaps are negative, so the pattern's length adds absolute values: dashes 0.5, -0.25, 0 and
    // -0.25 give 1.0. A line type without dashes gets 0.
    double length = 0.0;
    for (const double dash : type.dashes) length += std::fabs(dash);
    out_.Real(40, length);
    for (const double dash : type.dashes) {
      out_.Real(49, dash);
      out_.Int(74, 0);
    }
  }
  out_.Raw(0, "ENDTAB");
}

void TDxfWriter::Layers() {
  Table("LAYER", kLayerTable, d_.layers.size());
  for (std::size_t i = 0; i < d_.layers.size(); ++i) {
    const TACADLayer& layer = d_.layers[i];
    Entry("LAYER", firstLayerHandle_ + i, kLayerTable, "AcDbLayerTableRecord", layerNames_[i], layer.flags);
    out_.Int(62, layer.color);
    out_.Raw(6, lineTypeNames_[layer.lineType]);
    // Release 14 has neither of these groups.
    if (release2000_) {
      out_.Int(290, layer.plotted ? 1 : 0);
      out_.Int(370, -3);
    }
  }
  out_.Raw(0, "ENDTAB");
}

void TDxfWriter::Styles() {
  Table("STYLE", kStyleTable, d_.styles.size());
  for (std::size_t i = 0; i < d_.styles.size(); ++i) {
    Entry("STYLE", firstStyleHandle_ + i, kStyleTable, "AcDbTextStyleTableRecord", styleNames_[i], 0);
    // A fixed height of 0 leaves the height to each TEXT entity, which writes its own group 40.
    out_.Real(40, 0.0);
    out_.Real(41, 1.0);
    out_.Real(50, 0.0);
    out_.Int(71, 0);
    out_.Real(42, 2.5);
    // Goes through Text because PrepareNames converts the styles' names but not their font files.
    out_.Text(3, d_.styles[i].fontFile);
    out_.Raw(4, "");
  }
  out_.Raw(0, "ENDTAB");
}

void TDxfWriter::BlockRecord(uint64_t handle, const char* name, uint64_t layout) {
  out_.Raw(0, "BLOCK_RECORD");
  out_.Handle(5, handle);
  out_.Handle(330, kBlockRecordTable);
  out_.Raw(100, "AcDbSymbolTableRecord");
  out_.Raw(100, "AcDbBlockTableRecord");
  out_.Raw(2, name);
  // Objects writes the layouts only for release 2000; in release 14 this handle would point to
  // nothing.
  if (release2000_) out_.Handle(340, layout);
}

// -- Blocks ---------------------------------------------------------------------------------------

void TDxfWriter::Block(uint64_t begin, uint64_t end, uint64_t record, const char* name, bool paper) {
  // BLOCK and ENDBLK are separate records with handles of their own, both owned by the block
  // record. Group 67 marks paper space and belongs to the AcDbEntity part, so it comes before the
  // second subclass marker.
  const auto header = [&](const char* type, uint64_t handle, const char* subclass) {
    out_.Raw(0, type);
    out_.Handle(5, handle);
    out_.Handle(330, record);
    out_.Raw(100, "AcDbEntity");
    if (paper) out_.Int(67, 1);
    out_.Raw(8, layerNames_[0]);
    out_.Raw(100, subclass);
  };
  header("BLOCK", begin, "AcDbBlockBegin");
  out_.Raw(2, name);
  out_.Int(70, 0);
  out_.Point(10, {0.0, 0.0, 0.0});
  out_.Raw(3, name);
  out_.Raw(1, "");
  header("ENDBLK", end, "AcDbBlockEnd");
}

void TDxfWriter::Blocks() {
  Section("BLOCKS");
  // Both blocks are written empty. The model-space entities follow in ENTITIES and are tied to
  // their block by naming kModelRecord as owner.
  Block(kModelBlock, kModelBlockEnd, kModelRecord, "*Model_Space", false);
  Block(kPaperBlock, kPaperBlockEnd, kPaperRecord, "*Paper_Space", true);
  EndSection();
}

// -- Entities -------------------------------------------------------------------------------------

void TDxfWriter::Entities() {
  Section("ENTITIES");
  for (const TACADEntityRef entity : d_.modelSpace) WriteEntity(entity);
  EndSection();
}

void TDxfWriter::Common(const char* type, uint64_t owner, const TACADAttrs& attrs) {
  out_.Raw(0, type);
  // Each call uses up one handle, so entity handles rise in file order. A caller that needs the
  // handle has to read nextHandle_ before calling, as Polyline does.
  out_.Handle(5, nextHandle_++);
  out_.Handle(330, owner);
  out_.Raw(100, "AcDbEntity");
  out_.Raw(8, layerNames_[attrs.layer]);
  LineTypeOf(attrs);
  out_.Int(62, attrs.color);
}

void TDxfWriter::WriteEntity(TACADEntityRef entity) {
  switch (entity.kind) {
  case TACADKind::Line: {
    const TACADLine& e = d_.lines[entity.index];
    Common("LINE", kModelRecord, e.attrs);
    out_.Raw(100, "AcDbLine");
    out_.Point(10, e.first);
    out_.Point(11, e.second);
    break;
  }
  case TACADKind::ConstructionLine: {
    const TACADLine& e = d_.constructionLines[entity.index];
    Common("XLINE", kModelRecord, e.attrs);
    out_.Raw(100, "AcDbXline");
    out_.Point(10, e.first);
    // An XLINE holds a direction here, where a LINE holds its second point.
    out_.Point(11, UnitDirection(e));
    break;
  }
  case TACADKind::Point: {
    const TACADPoint& e = d_.points[entity.index];
    Common("POINT", kModelRecord, e.attrs);
    out_.Raw(100, "AcDbPoint");
    out_.Point(10, e.point);
    break;
  }
  case TACADKind::Circle: {
    const TACADCircle& e = d_.circles[entity.index];
    Common("CIRCLE", kModelRecord, e.attrs);
    out_.Raw(100, "AcDbCircle");
    out_.Point(10, e.centre);
    out_.Real(40, e.radius);
    break;
  }
  case TACADKind::Arc: {
    const TACADArc& e = d_.arcs[entity.index];
    Common("ARC", kModelRecord, e.attrs);
    // An ARC consists of a circle part and an arc part, each under its own marker, so the angles
    // must come after the second one.
    out_.Raw(100, "AcDbCircle");
    out_.Point(10, e.centre);
    out_.Real(40, e.radius);
    out_.Raw(100, "AcDbArc");
    out_.Real(50, Degrees(e.startRad));
    out_.Real(51, Degrees(e.endRad));
    break;
  }
  case TACADKind::Ellipse: {
    const TACADEllipse& e = d_.ellipses[entity.index];
    Common("ELLIPSE", kModelRecord, e.attrs);
    out_.Raw(100, "AcDbEllipse");
    out_.Point(10, e.centre);
    out_.Point(11, e.majorAxis);
    out_.Real(40, e.ratio);
    // The parameters go out as the drawing holds them; only the arc's angles pass through Degrees.
    out_.Real(41, e.startParam);
    out_.Real(42, e.endParam);
    break;
  }
  case TACADKind::Polyline: Polyline(d_.polylines[entity.index]); break;
  case TACADKind::Text: Text(d_.texts[entity.index]); break;
  case TACADKind::Hatch: Hatch(d_.hatches[entity.index]); break;
  // Writing these here too would put them in the file twice and run past the handles counted in
  // Write.
  case TACADKind::Vertex:
  case TACADKind::SeqEnd: break; // written with their polyline
  }
}

// A polyline whose vertices share one z is planar: that z is its elevation and the vertices are 2D
// with the widths; otherwise it is a 3D polyline, which has no widths.
void TDxfWriter::Polyline(const TACADPolyline& polyline) {
  // Taken before Common moves the counter on, since the vertices and SEQEND name it as owner. From
  // 40, a polyline of four vertices gets 40, its vertices 41 to 44 and its SEQEND 45.
  const uint64_t handle = nextHandle_;
  const bool planar = IsPlanar(d_, polyline);
  Common("POLYLINE", kModelRecord, polyline.attrs);
  out_.Raw(100, planar ? "AcDb2dPolyline" : "AcDb3dPolyline");
  out_.Int(66, 1);
  // Without vertices there is no first one to read, and the elevation is 0. A planar polyline at z
  // 1.5 puts 1.5 here and 0 in each vertex.
  const double elevation = planar && polyline.vertexCount != 0 ? d_.vertices[polyline.firstVertex].point.z : 0.0;
  out_.Point(10, {0.0, 0.0, elevation});
  if (polyline.thickness != 0.0) out_.Real(39, polyline.thickness);
  // Bit 1 means closed and bit 8 a 3D polyline, so a closed 3D one gets 9.
  out_.Int(70, (polyline.closed ? 1 : 0) | (planar ? 0 : 8));
  if (planar) {
    out_.Real(40, polyline.startWidth);
    out_.Real(41, polyline.endWidth);
  }
  for (uint32_t i = 0; i < polyline.vertexCount; ++i) {
    const TACADVertex& vertex = d_.vertices[polyline.firstVertex + i];
    Common("VERTEX", handle, vertex.attrs);
    out_.Raw(100, "AcDbVertex");
    out_.Raw(100, planar ? "AcDb2dVertex" : "AcDb3dPolylineVertex");
    out_.Point(10, {vertex.point.x, vertex.point.y, planar ? 0.0 : vertex.point.z});
    if (planar) {
      // The drawing keeps one pair of widths for the whole polyline; each vertex repeats it.
      out_.Real(40, polyline.startWidth);
      out_.Real(41, polyline.endWidth);
    }
    out_.Int(70, planar ? 0 : 32);
  }
  // Written even if the drawing never ended the polyline, because group 66 has announced a
  // sequence that SEQEND must close. The polyline's own attributes then stand in.
  Common("SEQEND", handle, polyline.ended ? polyline.endAttrs : polyline.attrs);
}

void TDxfWriter::Text(const TACADText& text) {
  Common("TEXT", kModelRecord, text.attrs);
  out_.Raw(100, "AcDbText");
  out_.Point(10, text.insertion);
  out_.Real(40, text.height);
  // The user's text is converted only here, while the style's name below was converted in
  // PrepareNames.
  out_.Text(1, d_.TextOf(text));
  out_.Real(50, Degrees(text.rotationRad));
  out_.Raw(7, styleNames_[text.style]);
  out_.Int(72, text.horizontalAlignment);
  out_.Point(11, text.alignment);
  // TEXT carries this marker twice; the vertical alignment in group 73 belongs to the second part.
  out_.Raw(100, "AcDbText");
  out_.Int(73, 0);
}

void TDxfWriter::HatchPath(const TACADHatchPath& path) {
  if (path.kind == kACADHatchPathCircle) {
    // An edge path of one full circle.
    const Fundal::T_POINT2D& centre = path.points[0];
    // A circle path needs two points, the centre and one on the rim. Centre (1, 2) and rim (4, 6)
    // give radius 5.
    const Fundal::T_POINT2D& rim = path.points[1];
    out_.Int(92, 0);
    out_.Int(93, 1);
    out_.Int(72, 2);
    out_.Point(10, centre.x, centre.y);
    out_.Real(40, std::hypot(rim.x - centre.x, rim.y - centre.y));
    out_.Real(50, 0.0);
    // Written directly, because Degrees would turn 360 into 0 and leave an arc without length.
    out_.Real(51, 360.0);
    out_.Int(73, 1);
  } else {
    // The codes differ in meaning from the circle's: 72 now tells whether bulges follow, 73
    // whether the path is closed, and 93 counts vertices instead of edges. As the path is closed,
    // its first point need not be repeated at the end.
    out_.Int(92, 2);
    out_.Int(72, 0);
    out_.Int(73, 1);
    out_.Int(93, static_cast<int64_t>(path.points.size()));
    for (const Fundal::T_POINT2D& p : path.points) out_.Point(10, p.x, p.y);
  }
  out_.Int(97, 0);
}

void TDxfWriter::Hatch(const TACADHatch& hatch) {
  Common("HATCH", kModelRecord, hatch.attrs);
  out_.Raw(100, "AcDbHatch");
  out_.Point(10, {0.0, 0.0, 0.0});
  out_.Point(210, {0.0, 0.0, 1.0});
  out_.Text(2, hatch.pattern);
  out_.Int(70, hatch.solid ? 1 : 0);
  out_.Int(71, 0);
  // Nothing marks the end of a path, a pattern line or a dash list, so a reader relies on the
  // counts and the order. Each count (91, 78, 79) has to match its loop and come right before it.
  out_.Int(91, static_cast<int64_t>(hatch.paths.size()));
  for (const TACADHatchPath& path : hatch.paths) HatchPath(path);
  out_.Int(75, 0);
  out_.Int(76, 1);
  // A solid hatch has no pattern, so its angle, scale and lines are left out altogether.
  if (!hatch.solid) {
    out_.Real(52, Degrees(hatch.angleRad));
    out_.Real(41, hatch.scale);
    out_.Int(77, 0);
    out_.Int(78, static_cast<int64_t>(hatch.lines.size()));
    for (const ACADHatchLine& line : hatch.lines) {
      // Groups 53 and 43 to 46 take the line as InDrawing returns it for this hatch, not as
      // hatch.lines stores it. The dashes come from the same result, so count and values belong
      // together.
      const TACADHatchLineInDrawing drawn = InDrawing(hatch, line);
      out_.Real(53, Degrees(drawn.angleRad));
      out_.Real(43, drawn.base.x);
      out_.Real(44, drawn.base.y);
      out_.Real(45, drawn.offset.x);
      out_.Real(46, drawn.offset.y);
      out_.Int(79, drawn.dashCount);
      for (uint32_t i = 0; i < drawn.dashCount; ++i) out_.Real(49, drawn.dashes[i]);
    }
  }
  out_.Int(98, 0);
}

// -- Objects --------------------------------------------------------------------------------------

void TDxfWriter::Layout(uint64_t handle, const TACADLayout& layout, uint64_t record) {
  out_.Raw(0, "LAYOUT");
  out_.Handle(5, handle);
  out_.Handle(330, kLayoutDictionary);
  // The subclass marker decides what a code means. Groups 1, 70 and 73 to 76, among others, stand
  // for plot settings up to the AcDbLayout marker, and 1 and 70 return after it as layout data, so
  // no group may cross that line.
  out_.Raw(100, "AcDbPlotSettings");
  out_.Raw(1, "");
  out_.Raw(2, "none_device");
  out_.Raw(4, "");
  out_.Raw(6, "");
  for (int code = 40; code <= 49; ++code) out_.Real(code, 0.0);
  out_.Real(140, 0.0);
  out_.Real(141, 0.0);
  out_.Real(142, 1.0);
  out_.Real(143, 1.0);
  out_.Int(70, layout.plotFlags);
  out_.Int(72, 1);
  out_.Int(73, 0);
  out_.Int(74, layout.plotType);
  out_.Raw(7, "");
  out_.Int(75, 0);
  out_.Real(147, 1.0);
  out_.Real(148, 0.0);
  out_.Real(149, 0.0);
  out_.Raw(100, "AcDbLayout");
  out_.Raw(1, layout.name);
  out_.Int(70, 1);
  out_.Int(71, layout.tabOrder);
  out_.Point(10, 0.0, 0.0);
  out_.Point(11, kACADLayoutLimits.x, kACADLayoutLimits.y);
  out_.Point(12, {0.0, 0.0, 0.0});
  out_.Point(14, extents_.min);
  out_.Point(15, extents_.max);
  out_.Real(146, 0.0);
  out_.Point(13, {0.0, 0.0, 0.0});
  out_.Point(16, {1.0, 0.0, 0.0});
  out_.Point(17, {0.0, 1.0, 0.0});
  out_.Int(76, 0);
  // The second 330 of this object: the first names the owning dictionary, this one the block
  // record that the layout shows.
  out_.Handle(330, record);
}

void TDxfWriter::Objects() {
  Section("OBJECTS");
  // Writes only the head. The name and handle pairs (3 and 350) that follow belong to the
  // dictionary written last, so they must come straight after its call.
  const auto dictionary = [&](uint64_t handle, uint64_t owner) {
    out_.Raw(0, "DICTIONARY");
    out_.Handle(5, handle);
    out_.Handle(330, owner);
    out_.Raw(100, "AcDbDictionary");
    out_.Int(281, 1);
  };
  // The root dictionary has to be the first object of the section.
  dictionary(kRootDictionary, 0);
  out_.Raw(3, "ACAD_GROUP");
  out_.Handle(350, kGroupDictionary);
  if (release2000_) {
    out_.Raw(3, "ACAD_LAYOUT");
    out_.Handle(350, kLayoutDictionary);
  }
  // No pairs follow, so the drawing has no groups, but the root's entry still finds its object.
  dictionary(kGroupDictionary, kRootDictionary);
  if (release2000_) {
    dictionary(kLayoutDictionary, kRootDictionary);
    // These keys are fixed texts, while each LAYOUT takes its name from kACADLayouts; a change to
    // one needs the same change to the other.
    out_.Raw(3, "Layout1");
    out_.Handle(350, kPaperLayout);
    out_.Raw(3, "Model");
    out_.Handle(350, kModelLayout);
    Layout(kModelLayout, kACADLayouts[0], kModelRecord);
    Layout(kPaperLayout, kACADLayouts[1], kPaperRecord);
  }
  EndSection();
}

} // namespace

// Write reports nothing itself: a failed write is remembered in the stream and comes out of
// Finish. Finish also hands over what is still in the buffer, so without it the end of the file
// would be missing.
bool WriteDxf(const TACADDrawing& drawing, Win32::TReplacingFile& file, const char* dxfVersion) {
  TDxfStream stream(file);
  TDxfWriter(drawing, stream, dxfVersion).Write();
  return stream.Finish();
}

} // namespace Autrel
