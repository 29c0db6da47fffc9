/*
 * Builds the input of the DXF export tests from plain specifications and describes that same input
 * as JSON. SampleSpecs lists the figures, MakeCollection turns them into a live vector collection
 * through the setters, and SampleJson writes the same list as text, so a reader of the JSON can
 * know what was exported without the collection. The pattern registry, the font list and the
 * export parameters complete the input. Constants such as the green layer's colour and the page
 * scale go into both sides and must stay in step. Failing calls are reported through gtest
 * expectations, so the builders belong inside a running test.
 */
#include "DxfExportFixtures.h"

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Stripel/IHatchHandlerACADCompImp.h"
#include "Stripel/IHatchRegistryImp.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectorSplineImp.h"

namespace VantorLib::Testing {

using Fundal::kOk;

namespace {

// Takes over the reference the caller already owns without adding one, so it fits pointers handed
// out by calls such as NewVector and GetLayers.
template <class T>
Fundal::TRefPtr<T> Adopt(T* object) {
  return Fundal::TRefPtr<T>::Adopt(object);
}

// The alignment shares the font flags with the unit, which sits in the low bits: 2 | Align(3) is
// unit 2 with alignment 3.
constexpr uint32_t Align(uint32_t alignment) { return alignment << Pictal::kText2PAlignShift; }

} // namespace

TPatternRegistry::TPatternRegistry(const std::string& patFile)
    : registry_(new Stripel::IHatchRegistryImp), handler_(new Stripel::IHatchHandlerACADCompImp) {
  EXPECT_EQ(registry_->RegisterHatchHandler(handler_), kOk);
  handler_->Release(); // the registry's reference keeps it
  // Starts as nulls, so the slots the file does not fill are skipped below. At most 16 patterns of
  // the file are taken.
  Stripel::HatchDefinitionHdr* definitions[16] = {};
  const int32_t loaded = handler_->LoadFromFile(patFile.c_str(), 0, 16, definitions);
  // kNo passes as well as kOk; whatever definitions were delivered are then added.
  EXPECT_TRUE(loaded == kOk || loaded == Fundal::kNo) << Fundal::ResultName(loaded);
  for (Stripel::HatchDefinitionHdr* definition : definitions)
    if (definition != nullptr) {
      EXPECT_EQ(registry_->AddHatchDef(handler_, definition, nullptr), kOk);
    }
}

// Runs while registry_ still exists. The constructor gave up its own reference to the handler, so
// handler_ must not be used after this.
TPatternRegistry::~TPatternRegistry() { registry_->UnregisterAllHatchHandlers(); }

Stripel::IHatchRegistry* TPatternRegistry::Get() const { return registry_.get(); }

// SampleJson writes this same path as "patternFile", so the described patterns and the loaded ones
// come from one file.
std::string ExportPatFile() { return std::string(ORTIVEX_TEST_DATA) + "/export.pat"; }

// -- Collections ----------------------------------------------------------------------------------

namespace {

// Returns void because gtest's ASSERT macros need it. A failed cast leaves only this function; the
// caller carries on with the next specification.
void AddHatchData(IVantorVector& vector, const TVectorSpec& spec) {
  auto* hatch = Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(&vector);
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->SetHatchName(spec.hatchName.c_str()), kOk);
  EXPECT_EQ(hatch->SetHatchAngle(spec.hatchAngle), kOk);
  EXPECT_EQ(hatch->SetHatchScaleFactor(spec.hatchScale), kOk);
  for (const TPathVertexSpec& v : spec.paths) {
    // The plane position repeats the world point's x and y, so both coordinate sets of a vertex
    // agree. The path number travels with each vertex, which lets a specification skip numbers.
    const VantorHatchPathVertex vertex{sizeof vertex, {v.world.x, v.world.y}, v.world, v.path, v.segmentKind, 0};
    EXPECT_EQ(hatch->AddPathVertex(&vertex, nullptr), kOk);
  }
}

// Applies the settings common to all kinds first, then those of splines and hatches. A failed
// ASSERT abandons this vector only, and MakeCollection goes on with the next.
void AddSpec(IVantorVectors& vectors, const TVectorSpec& spec) {
  const VantorVectorKind kind{spec.kind, 0};
  IVantorVector* raw = nullptr;
  ASSERT_EQ(vectors.NewVector(&kind, &raw, nullptr, nullptr), kOk);
  // Owns the handed out reference from here on, so the early returns of the ASSERTs below release
  // it too.
  const auto vector = Adopt(raw);
  // Negative colours such as -1 keep their bit pattern: -1 is passed as 0xFFFFFFFF.
  EXPECT_EQ(vector->SetColor(static_cast<uint32_t>(spec.color)), kOk);
  EXPECT_EQ(vector->SetLayerIndex(spec.layer), kOk);
  EXPECT_EQ(vector->SetLineStyleName(spec.lineStyle.c_str()), kOk);
  EXPECT_EQ(vector->SetLineWidth(spec.width), kOk);
  EXPECT_EQ(vector->SetZ(spec.z), kOk);
  EXPECT_EQ(vector->SetFlag(kVectorOwnZ, spec.ownZ ? 1 : 0), kOk);
  for (const T_POINT3D& p : spec.world) {
    const VantorVectorVertex vertex{sizeof vertex, {p.x, p.y}, p};
    EXPECT_EQ(vector->AddVtx(&vertex, nullptr), kOk);
  }
  // An absent text is not the same as an empty one: without a text the setter is not called and
  // the new vector keeps what it started with. The font below is treated alike.
  if (spec.text) {
    EXPECT_EQ(vector->SetText(spec.text->c_str()), kOk);
  }
  if (spec.font) {
    Pictal::GfxDrawTargetText2PFontSettings font{};
    font.size = sizeof font;
    // The structure was zeroed and one byte is held back, so the name stays terminated even when
    // it is cut.
    std::strncpy(font.faceName, spec.font->face.c_str(), sizeof font.faceName - 1);
    font.height = spec.font->height;
    font.flags = spec.font->flags;
    EXPECT_EQ(vector->SetFontSettings(&font), kOk);
  }
  if (spec.kind == kVectorSpline) {
    auto* spline = Fundal::CastTo<IVantorVectorSpline, IVantorVectorSplineImp>(vector.get());
    ASSERT_NE(spline, nullptr);
    // Unpacks the degree from its bit field: 3 << kSplineDegreeShift gives 3. A degree of 0 means
    // none was specified, and the spline's own default is left alone.
    const uint32_t degree = (spec.splineFlags & kSplineDegreeMask) >> kSplineDegreeShift;
    if (degree != 0) {
      EXPECT_EQ(spline->SetDegree(degree), kOk);
    }
    EXPECT_EQ(spline->SetIsClosed(spec.splineFlags & kSplineClosed), kOk);
  }
  if (spec.kind == kVectorHatch) AddHatchData(*vector.get(), spec);
}

} // namespace

// The layer is added before the vectors because specifications refer to it by index 1. SampleJson
// lists the layer colours in the same order, so another layer here needs an entry there.
VectorsPtr MakeCollection(const std::vector<TVectorSpec>& specs) {
  VectorsPtr vectors(new IVantorVectorsImp());
  IVantorLayers* raw = nullptr;
  EXPECT_EQ(vectors->GetLayers(&raw), kOk);
  VantorLayerSettings green{};
  green.size = sizeof green;
  std::strcpy(green.name, "Green");
  green.color = kGreenLayerColor;
  std::strcpy(green.lineStyle, "DASHED");
  // The temporary releases the layers' reference at the end of this statement; raw is not to be
  // used afterwards.
  EXPECT_EQ(Adopt(raw)->AddLayer(&green, nullptr), kOk);
  for (const TVectorSpec& spec : specs) AddSpec(*vectors, spec);
  return vectors;
}

std::vector<TVectorSpec> SampleSpecs() {
  std::vector<TVectorSpec> s;
  // The returned reference points into s and holds only until the next add, which may move the
  // elements.
  const auto add = [&](TVectorSpec spec) -> TVectorSpec& { return s.emplace_back(std::move(spec)); };
  // Texts: the default font (Arial), faces in any case, the four units and alignments.
  add({.kind = kVectorText, .world = {{10, 20, 0}, {30, 25, 0}}, .text = "Grüße αβγ"});
  add({.kind = kVectorText, .world = {{10, 40, 0}, {50, 40, 0}}, .color = 0x00FFFF, .z = 1.5,
       .text = "zentriert\nzweite Zeile", .font = TFontSpec{"times new roman", 50, 0 | Align(1)}});
  // The baseline points run straight up. In DXF text a caret introduces control characters, so a
  // literal one exercises the escaping.
  add({.kind = kVectorText, .world = {{-5, -5, 0}, {-5, 5, 0}}, .text = "rechts ^ Ende",
       .font = TFontSpec{"ARIAL", 35, 1 | Align(2)}});
  add({.kind = kVectorText, .world = {{0, 60, 0}, {-20, 40, 0}}, .text = "drei",
       .font = TFontSpec{"Times New Roman", 100, 2 | Align(3)}});
  // A font without a text, the reverse of the first sample.
  add({.kind = kVectorText, .world = {{0, 80, 0}, {8, 80, 0}}, .font = TFontSpec{"Courier New", 20, 0}});
  // Outlines: a square of five vertices, widths 25 and 0, line styles in any case, by-layer colour.
  add({.kind = kVectorSquare, .world = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {9, 9, 0}}, .width = 25});
  add({.kind = kVectorRectangle, .world = {{0, 0, 0}, {8, 0, 0}, {8, 2, 0}, {0, 2, 0}}, .lineStyle = "dashed"});
  // Colour -1 on layer 1, the layer to which MakeCollection gives kGreenLayerColor.
  add({.kind = kVectorPolygon, .world = {{0, 0, 0}, {5, 0, 0}, {6, 3, 0}, {2.5, 5.5, 0}, {-1, 3, 0}},
       .color = -1, .layer = 1, .lineStyle = "DASHED", .width = 7});
  // The z of 9 differs from all the vertex heights (0, 0.5 and 1.25), so the output shows which of
  // them was used. The next figure has the flag off.
  add({.kind = kVectorPolyline, .world = {{0, 0, 0}, {1, 1, 0.5}, {2, 0, 1.25}}, .z = 9, .ownZ = true});
  add({.kind = kVectorPolyline, .world = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, .lineStyle = "BYLAYER", .z = 3});
  // Curves: a circle with its radius in the plane only, arcs counterclockwise and clockwise.
  add({.kind = kVectorCircle, .world = {{50, 50, 0}, {53, 54, 7}}, .color = 0x808080, .z = 1.5});
  // Start, end and a point between: (101, 0) to (99, 0) through (100, 1) is the upper half of the
  // circle around (100, 0) with radius 1. The next arc passes through (100, -1) and so takes the
  // lower half.
  add({.kind = kVectorArc, .world = {{101, 0, 0}, {99, 0, 0}, {100, 1, 0}}, .z = 2});
  add({.kind = kVectorArc, .world = {{101, 0, 0}, {99, 0, 0}, {100, -1, 0}}, .lineStyle = "DOTTED"});
  add({.kind = kVectorPoint, .world = {{7.5, -2.25, 0}}, .z = 0.125});
  add({.kind = kVectorLine, .world = {{1, 2, 0}, {3, 5, 0}}, .color = -2, .lineStyle = "Custom Style"});
  add({.kind = kVectorLine, .world = {{1, 2, 0}, {-3, 5, 0}}, .lineStyle = ""});
  // DXF symbol names may not contain a colon, so this style name cannot be written unchanged.
  add({.kind = kVectorLine, .world = {{1, 2, 0}, {-3, -5, 0}}, .lineStyle = "bad:name"});
  // Splines: open, closed and of two vertices.
  add({.kind = kVectorSpline, .world = {{0, 0, 0}, {2, 3, 0}, {4, 0, 0}, {6, 3, 0}, {8, 0, 0}},
       .splineFlags = 3 << kSplineDegreeShift});
  // The shift binds tighter than the bitwise or, so this is the closed bit together with degree 3.
  add({.kind = kVectorSpline, .world = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
       .splineFlags = kSplineClosed | 3 << kSplineDegreeShift});
  add({.kind = kVectorSpline, .world = {{0, 0, 0}, {2, 2, 0}}});
  // Hatches: solid with a circle path, three patterns and one the registry lacks.
  const auto square = [](uint32_t path, double x, double y, double side) {
    std::vector<TPathVertexSpec> v;
    // Runs counterclockwise from the lower left corner and does not repeat the first one:
    // square(0, 20, 0, 5) gives (20, 0), (25, 0), (25, 5), (20, 5).
    for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}})
      v.push_back({path, kHatchSegmentPolygon, {x + dx, y + dy, 0}});
    return v;
  };
  TVectorSpec solid{.kind = kVectorHatch, .color = 0x00FF00, .paths = square(0, 0, 0, 10)};
  // Path 1 is a circle given by two vertices, (5, 5) and (7, 5), and lies inside the square of
  // path 0.
  solid.paths.push_back({1, kHatchSegmentCircle, {5, 5, 0}});
  solid.paths.push_back({1, kHatchSegmentCircle, {7, 5, 0}});
  add(solid);
  add({.kind = kVectorHatch, .hatchName = "ANSI31", .paths = square(0, 20, 0, 5)});
  TVectorSpec dashes{.kind = kVectorHatch, .hatchName = "dashdot", .hatchAngle = 0.5, .hatchScale = 2.0,
                     .paths = square(0, 30, 0, 4)};
  // A triangle clear of the square: its y runs from 10 to 13, the square's from 0 to 4.
  for (const auto& [x, y] : {std::pair{30.0, 10.0}, {34.0, 10.0}, {32.0, 13.0}})
    dashes.paths.push_back({2, kHatchSegmentPolygon, {x, y, 0}}); // path 1 has no vertex
  add(dashes);
  add({.kind = kVectorHatch, .hatchName = "NET3", .hatchAngle = -1.0, .hatchScale = 0.5, .paths = square(0, 40, 0, 3)});
  add({.kind = kVectorHatch, .hatchName = "MISSING", .paths = square(0, 50, 0, 3)});
  // The direction (3, 4) has length 5, so its unit vector is (0.6, 0.8) and differs visibly from
  // the points given.
  add({.kind = kVectorConstructionLine, .world = {{0, 0, 0}, {3, 4, 0}}});
  // Degenerate figures. A line of no length, a circle of radius 0, a rectangle of four equal corners
  // and a polyline with a repeated vertex are legal entities and are written; arcs whose points
  // coincide or lie on one line have no circle and are left out (they used to fail the whole export).
  add({.kind = kVectorLine, .world = {{6, 6, 0}, {6, 6, 0}}});
  add({.kind = kVectorCircle, .world = {{60, 60, 0}, {60, 60, 0}}, .z = 1});
  add({.kind = kVectorRectangle, .world = {{3, 3, 0}, {3, 3, 0}, {3, 3, 0}, {3, 3, 0}}});
  add({.kind = kVectorPolyline, .world = {{4, 4, 0}, {4, 4, 0}, {5, 4, 0}}});
  add({.kind = kVectorArc, .world = {{0, 0, 0}, {4, 0, 0}, {0, 0, 0}}});            // its start typed twice
  add({.kind = kVectorArc, .world = {{1, 1, 0}, {1, 1, 0}, {3, 2, 0}}, .z = 2});    // its end on its start
  // The third point is the midpoint of the other two, so the cross product 4 * 1 - 2 * 2 is 0 and
  // no circle passes through them.
  add({.kind = kVectorArc, .world = {{0, 0, 0}, {4, 2, 0}, {2, 1, 0}}, .layer = 1}); // on one line
  // Kinds the export leaves out.
  for (const int32_t kind : {0, kVectorKind9, kVectorKind14, kVectorKind15, kVectorKind17, 40})
    add({.kind = kind, .world = {{1, 1, 0}}});
  return s;
}

// Of the faces the sample texts name, only Times New Roman is listed. Arial and Courier New have
// no entry, and Wingdings is used by no text, so both a hit and a miss occur.
TTTFontList SampleFonts() {
  TTTFontList fonts;
  for (const auto& [face, file] : {std::pair{"Wingdings", "/usr/share/fonts/truetype/wingding.ttf"},
                                   std::pair{"Times New Roman", "/usr/share/fonts/truetype/times.ttf"}}) {
    TTTFontInfo font;
    font.faceName = face;
    font.fontFile = file;
    fonts.Add(font);
  }
  return fonts;
}

VantorVectorsExportParms ExportParms(uint32_t format, const char* version, const std::string& file) {
  VantorVectorsExportParms parms{};
  parms.size = sizeof parms;
  parms.format = format;
  // Copies exactly four bytes, so version needs at least three characters and its terminator;
  // anything beyond the fourth byte is dropped.
  std::memcpy(&parms.version, version, 4);
  std::strncpy(parms.fileName, file.c_str(), sizeof parms.fileName - 1);
  parms.pageScaleX = 1.0;
  parms.pageScaleY = kSamplePageScaleY;
  return parms;
}

// -- Description ----------------------------------------------------------------------------------

namespace {

// Joins the parts in one allocation (g++ 12 warns wrongly about chains of string additions).
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  // The views may point into temporaries of the calling expression. These live until the call
  // ends, so the parts must be copied here and not kept.
  for (const std::string_view part : parts) out += part;
  return out;
}

// Gives the shortest text that reads back as the same double, whatever the locale: 1.0 becomes "1"
// and 0.125 stays "0.125". Meant for finite values, since JSON has no infinity or NaN.
std::string Number(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Integer(long value) { return std::to_string(value); }

std::string_view Bool(bool value) { return value ? "true" : "false"; }

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // Bytes above 127 pass through unchanged, so UTF-8 text such as "Grüße" stays UTF-8. The
      // cast in the next test matters for them: a signed char would be negative and be taken for a
      // control character.
      out += c;
    } else if (static_cast<unsigned char>(c) < 32) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string Point(const T_POINT3D& p) { return Cat({"[", Number(p.x), ",", Number(p.y), ",", Number(p.z), "]"}); }

template <class Item, class Format>
std::string List(const std::vector<Item>& items, Format format) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The comma goes before every item but the first, so an empty list comes out as "[]".
    if (i > 0) out += ',';
    out += format(items[i]);
  }
  out += ']';
  return out;
}

std::string FontJson(const std::optional<TFontSpec>& font) {
  if (!font) return "null";
  return Cat({"{\"face\":", Quoted(font->face), ",\"height\":", Integer(font->height), ",\"flags\":",
              Integer(font->flags), "}"});
}

// Written as an array without keys, so the order of path, segment kind and point is part of the
// format; the font, left-out and file entries follow the same rule.
std::string PathVertexJson(const TPathVertexSpec& p) {
  return Cat({"[", Integer(p.path), ",", Integer(p.segmentKind), ",", Point(p.world), "]"});
}

// Describes the specification and not the vector built from it. A field added to TVectorSpec has
// to be added here and in AddSpec by hand, or the description and the collection drift apart. An
// absent text or font is written as null.
std::string VectorJson(const TVectorSpec& v) {
  return Cat({"{\"kind\":", Integer(v.kind), ",\"colour\":", Integer(v.color), ",\"layer\":", Integer(v.layer),
              ",\"lineStyle\":", Quoted(v.lineStyle), ",\"width\":", Integer(v.width), ",\"z\":", Number(v.z),
              ",\"ownZ\":", Bool(v.ownZ), ",\"world\":", List(v.world, Point),
              ",\"text\":", v.text ? Quoted(*v.text) : "null", ",\"font\":", FontJson(v.font),
              ",\"splineFlags\":", Integer(v.splineFlags), ",\"hatchName\":", Quoted(v.hatchName),
              ",\"hatchAngle\":", Number(v.hatchAngle), ",\"hatchScale\":", Number(v.hatchScale),
              ",\"paths\":", List(v.paths, PathVertexJson), "}"});
}

std::string FontEntryJson(const TTTFontInfo& f) { return Cat({"[", Quoted(f.faceName), ",", Quoted(f.fontFile), "]"}); }

std::string LeftOutJson(const VantorLeftOutVector& v) {
  return Cat({"[", Integer(v.kind.kind), ",", Integer(v.layer), ",", Point(v.first), ",", Integer(v.reason), "]"});
}

std::string FileJson(const TSampleFile& f) {
  return Cat({"[", Quoted(f.name), ",", Quoted(f.version), ",", Bool(f.moved), ",", List(f.leftOut, LeftOutJson),
              "]"});
}

} // namespace

std::string SampleJson(const std::vector<TVectorSpec>& specs, const TTTFontList& fonts, const T_POINT3D& translation,
                       const std::vector<TSampleFile>& files) {
  std::vector<TTTFontInfo> entries(static_cast<std::size_t>(fonts.GetCount()));
  // Copies the fonts into a vector because List takes nothing else; GetFont fills the entry at the
  // same index, which keeps the list's order.
  for (int i = 0; i < fonts.GetCount(); ++i) fonts.GetFont(i, &entries[static_cast<std::size_t>(i)]);
  return Cat({"{\"pageScaleY\":", Number(kSamplePageScaleY), ",\"layerColours\":[0,", Integer(kGreenLayerColor),
              "],\"patternFile\":", Quoted(ExportPatFile()), ",\"translation\":", Point(translation),
              ",\"fonts\":", List(entries, FontEntryJson), ",\"files\":", List(files, FileJson),
              ",\"vectors\":", List(specs, VectorJson), "}\n"});
}

} // namespace VantorLib::Testing
