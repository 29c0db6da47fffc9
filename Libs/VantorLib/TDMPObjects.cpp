/*
 * Writes a drawing as a text dump of numbered entities. Compile numbers each object and then has
 * it write itself, so that a solid can refer to its surfaces by numbers already given. Most
 * records pass through WriteRecord, which puts out the common head, a data line, the type's own
 * data and, where asked, the attributes; the simple solid arranges its own record around the same
 * head. Objects own their parts, and copying a geometry or a polygon clones them.
 */
#include "VantorLib/TDMPObjects.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/TCrLfText.h"
#include "Vcl/SysUtils.h"

#include <algorithm>

namespace VantorLib {

using Toolra::TCrLfText;

namespace {

void WriteInt(TCrLfText& out, int32_t value, std::string_view tag) {
  out.WriteInt(static_cast<uint32_t>(value), tag);
}

// Arc+ reads single-byte text, one value per line.
std::string FileText(std::string_view utf8) {
  std::string text = Vcl::Utf8ToAnsi(utf8);
  // A control character inside a value would break the line layout, so a name of A, line feed, B
  // comes out as "A B". The cast matters where char is signed: bytes from 128 up would count as
  // negative there and be blanked too.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
  return text;
}

}  // namespace

// -- Attributes and head ------------------------------------------------------------------------

void TDMPAttribute::Write(TCrLfText& out) const {
  out.WriteStrLn(std::string(" ").append(FileText(name_)).append("=").append(FileText(value_)).append(";"));
}

TDMPGeometry::TDMPGeometry(const TDMPGeometry& other)
    : TDMPObject(),
      indi_(other.indi_),
      ent_(other.ent_),
      lyr_(other.lyr_),
      app_(other.app_),
      geom_(other.geom_) {
  // Attributes are cloned, so the copy and the original can change apart. The entity number above
  // is copied as it is and stays a duplicate until SetNumber gives the copy its own.
  for (const auto& a : other.attributes_) attributes_.push_back(std::make_unique<TDMPAttribute>(*a));
}

// Takes the number offered and returns the next free one; an object of several entities passes the
// count on through its parts.
int32_t TDMPGeometry::SetNumber(int32_t number) {
  ent_ = number;
  return number + 1;
}

void TDMPGeometry::AddAttribute(std::unique_ptr<TDMPAttribute> attribute) {
  attributes_.push_back(std::move(attribute));
}

const TDMPAttribute* TDMPGeometry::GetAttribute(size_t index) const {
  return index < attributes_.size() ? attributes_[index].get() : nullptr;
}

void TDMPGeometry::WriteHead(TCrLfText& out) const {
  out.WriteStrLn("\\ENTITY");
  WriteInt(out, ent_, "ENT");
  out.WriteStrLn(" 0 ADDR");
  out.WriteStrLn(" 0 LEN");
  out.WriteStrLn(" 0 DATE");
  WriteInt(out, lyr_, "LYR");
  WriteInt(out, app_, "APP");
  WriteInt(out, indi_, "INDI");
  WriteInt(out, geom_, "GEOM");
  out.WriteStrLn(" 0 ADDRE");
  out.WriteStrLn(" 0 LENE");
}

void TDMPGeometry::WriteRecord(TCrLfText& out, std::string_view dataLine, bool attributes) {
  WriteHead(out);
  out.WriteStrLn(dataLine);
  WriteData(out);
  if (attributes) WriteAttributes(out);
}

void TDMPGeometry::WriteAttributes(TCrLfText& out) const {
  out.WriteStrLn("\\ATTR");
  for (const auto& a : attributes_) a->Write(out);
}

// -- Style --------------------------------------------------------------------------------------

void TDMPStyle::SetLineType(int32_t value) {
  const bool kept = value == 0 || value == 254 || value == 255 || value == 256;
  // The remainder folds other values below 8: 9 becomes 1 and 8 becomes 0. It keeps the sign, so
  // -3 stays -3.
  lineType_ = kept ? value : value % 8;
}

void TDMPStyle::Write(TCrLfText& out) const {
  WriteInt(out, lineType_, "LTYPE");
  WriteInt(out, color_, "COLOR");
  WriteInt(out, width_, "WIDTH");
  out.WriteStrLn(" 0 **");
}

// -- Point and line -----------------------------------------------------------------------------

void TDMPPoint::WriteData(TCrLfText& out) {
  style_.Write(out);
  WriteCoordinates(out);
}

void TDMPPoint::WriteCoordinates(TCrLfText& out, std::string_view zTag) const {
  out.WriteReal(x_, "X");
  out.WriteReal(y_, "Y");
  out.WriteReal(z_, zTag);
}

void TDMPPoint::Translate(float dx, float dy, float dz) {
  x_ += dx;
  y_ += dy;
  z_ += dz;
}

void TDMPLine::Write(TCrLfText& out) { WriteRecord(out, "\\DATA", true); }

void TDMPLine::WriteData(TCrLfText& out) {
  style_.Write(out);
  first_->WriteCoordinates(out);
  second_->WriteCoordinates(out, " Z");
}

// -- Arc ----------------------------------------------------------------------------------------

TDMPArc::TDMPArc(const TMatrix& matrix) : TDMPGeometry(5, 1) {
  // Takes the 16 elements as one run, in the same row by row order in which WriteData prints them.
  std::copy(&matrix[0][0], &matrix[0][0] + 16, &matrix_[0][0]);
}

void TDMPArc::Write(TCrLfText& out) { WriteRecord(out, "\\DATA", false); }  // an arc has no attribute block

void TDMPArc::WriteData(TCrLfText& out) {
  style_.Write(out);
  out.WriteReal(radius_, "RAD");
  out.WriteReal(sweep_, "ANG");
  WriteInt(out, segments_, "ANUM");
  for (const auto& row : matrix_) {
    for (const float element : row) out.WriteReal(element);
  }
}

// -- Polygon ------------------------------------------------------------------------------------

TDMPPolygon::TDMPPolygon(const TDMPPolygon& other) : TDMPGeometry(other) {
  // AddVertex counts pnum_ up again for the copy, so the count is not copied here. Cloned vertices
  // let the copy be moved without moving the original.
  for (const auto& v : other.vertices_) AddVertex(std::make_unique<TDMPPoint>(*v));
}

void TDMPPolygon::Write(TCrLfText& out) { WriteRecord(out, "\\DATA ", true); }

void TDMPPolygon::WriteData(TCrLfText& out) {
  for (int i = 0; i < 4; ++i) out.WriteStrLn(" 0 ** ");
  WriteInt(out, pnum_, "PNUM ");
  // Each vertex writes its style lines as well as its coordinates, unlike the points of a line,
  // which share one style.
  for (const auto& v : vertices_) v->WriteData(out);
}

void TDMPPolygon::AddVertex(std::unique_ptr<TDMPPoint> vertex) {
  vertices_.push_back(std::move(vertex));
  // The count is written ahead of the vertices, so it has to rise with each one added.
  ++pnum_;
}

// Sums the turn at each corner, 1 for a left turn and -1 for a right one, and returns the sum's
// sign. The square (0,0), (1,0), (1,1), (0,1) has four left turns and gives 1; reversed it gives
// -1. Straight corners add nothing, and fewer than three vertices give 0. It counts turns and does
// not measure area.
int32_t TDMPPolygon::Orientation() const {
  const size_t n = vertices_.size();
  int32_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const TDMPPoint &p0 = *vertices_[i], &p1 = *vertices_[(i + 1) % n], &p2 = *vertices_[(i + 2) % n];
    const float c =
        (p1.GetX() - p0.GetX()) * (p2.GetY() - p1.GetY()) - (p1.GetY() - p0.GetY()) * (p2.GetX() - p1.GetX());
    sum += c > 0 ? 1 : c < 0 ? -1 : 0;
  }
  return sum > 0 ? 1 : sum < 0 ? -1 : 0;
}

void TDMPPolygon::Reverse() { std::reverse(vertices_.begin(), vertices_.end()); }

void TDMPPolygon::Translate(float dx, float dy, float dz) {
  for (const auto& v : vertices_) v->Translate(dx, dy, dz);
}

// -- Solids -------------------------------------------------------------------------------------

void TDMPSolid::AddSurface(std::unique_ptr<TDMPPolygon> surface) {
  ++snum_;
  surface->SetApp(1);
  surfaces_.push_back(std::move(surface));
}

TDMPSimpleSolid::TDMPSimpleSolid(std::unique_ptr<TDMPPolygon> base, float height) {
  // The top must be cloned before the base is moved into the list, since base is null afterwards.
  // The base becomes the first surface and the top the second, an order WriteData depends on.
  auto top = std::make_unique<TDMPPolygon>(*base);
  top->Translate(0, 0, height);
  AddSurface(std::move(base));
  AddSurface(std::move(top));
}

// The solid takes the number offered and its surfaces the following ones: offered 7, it keeps 7,
// base and top get 8 and 9, and 10 is returned.
int32_t TDMPSimpleSolid::SetNumber(int32_t number) {
  number = TDMPSolid::SetNumber(number);
  for (const auto& s : surfaces_) number = s->SetNumber(number);
  return number;
}

void TDMPSimpleSolid::Write(TCrLfText& out) {
  // The surfaces' records precede the solid's although their numbers are higher; SetNumber has to
  // have run before, because both the heads and the surface references print those numbers.
  for (const auto& s : surfaces_) s->Write(out);
  WriteHead(out);
  out.WriteStrLn("\\DATA ");
  WriteData(out);
  out.WriteStrLn("\\ATTR ");
}

void TDMPSimpleSolid::WriteData(TCrLfText& out) {
  const std::string_view sign = positive_ != 0 ? " 112 ** " : " 110 ** ";
  for (int half = 0; half < 2; ++half) {
    out.WriteStrLn(sign);
    for (int i = 0; i < 3; ++i) out.WriteStrLn(" 0 ** ");
  }
  WriteInt(out, snum_, "SNUM ");
  auto surface = [&](const std::unique_ptr<TDMPPolygon>& s) { WriteInt(out, s->GetNumber(), ">SURF "); };
  // The sign line and the surface order change together: with base 8 and top 9, a nonzero
  // positive_ lists 9 then 8, and zero lists 8 then 9.
  if (positive_ != 0) {
    std::for_each(surfaces_.rbegin(), surfaces_.rend(), surface);
  } else {
    std::for_each(surfaces_.begin(), surfaces_.end(), surface);
  }
}

// -- Text ---------------------------------------------------------------------------------------

namespace {

// The base line's end: the second point's coordinates the placement mode takes, the first's others.
std::unique_ptr<TDMPPoint> CornerOf(const TDMPPoint& p1, const TDMPPoint& p2, int32_t mode) {
  // With p1 (1,2,3) and p2 (4,5,6), mode 2 gives (1,5,6), mode 3 gives (4,2,6) and any other mode
  // (4,5,3).
  switch (mode) {
    case 2:
      return std::make_unique<TDMPPoint>(p1.GetX(), p2.GetY(), p2.GetZ());
    case 3:
      return std::make_unique<TDMPPoint>(p2.GetX(), p1.GetY(), p2.GetZ());
    default:
      return std::make_unique<TDMPPoint>(p2.GetX(), p2.GetY(), p1.GetZ());
  }
}

}  // namespace

TDMPText::TDMPText(std::string text, std::unique_ptr<TDMPPoint> first, const TDMPPoint& second, int32_t mode)
    : TDMPGeometry(1, 7), text_(std::move(text)), mode_(mode) {
  // The corner is computed while `first` still holds its point; the next line moves it into the
  // base line.
  auto corner = CornerOf(*first, second, mode);
  baseLine_ = std::make_unique<TDMPLine>(std::move(first), std::move(corner));
  baseLine_->Style().SetLineType(254);
  baseLine_->Style().SetColor(0);
  baseLine_->Style().SetWidth(0);
}

void TDMPText::Write(TCrLfText& out) { WriteRecord(out, "\\DATA", true); }

void TDMPText::AddOwnAttributes() {
  // The suffix follows the coordinates CornerOf takes from the second point, as " 2 3 0" for y and
  // z in mode 2. A mode outside 1 to 3 gets no suffix, though its corner is formed as in mode 1.
  std::string placement = mode_ == 1 ? " 1 2 0" : mode_ == 2 ? " 2 3 0" : mode_ == 3 ? " 1 3 0" : "";
  std::string tb = Toolra::FixedText(height_) + " 0 " + std::to_string(color_) + " 0 0 10 0 100" + placement;
  const std::pair<const char*, std::string> attributes[] = {{"t", text_},     {"$tf", fontName_},
                                                            {"$p", "7"},      {"&ts", "0.000"},
                                                            {"&tw", "1.000"}, {"tb", std::move(tb)}};
  for (const auto& [name, value] : attributes) AddAttribute(std::make_unique<TDMPAttribute>(name, value));
}

void TDMPText::WriteData(TCrLfText& out) {
  // WriteRecord calls this before WriteAttributes, so the attributes added here still reach this
  // record's own block.
  AddOwnAttributes();
  for (const char* line : {" 0 LTYPE", " 0 COLOR", " 0 WIDTH", " 0 **"}) out.WriteStrLn(line);
  baseLine_->First().WriteCoordinates(out);
  baseLine_->Second().WriteCoordinates(out, " Z");
}

// -- Project ------------------------------------------------------------------------------------

void TDMPProject::AddObject(std::unique_ptr<TDMPObject> object) { objects_.push_back(std::move(object)); }

void TDMPProject::Compile(TCrLfText& out) {
  out.WriteStrLn("new   (DATA-BASE NAME)");
  out.WriteStrLn("/*>>DOC VER 14.0");
  out.WriteStrLn(std::string("/*ENDOC").append(74, '*'));
  int32_t number = 6;
  for (const auto& object : objects_) {
    // Numbers run on from 6 across the objects: a line takes 6, a simple solid after it 7 to 9,
    // and the next object starts at 10.
    number = object->SetNumber(number);
    object->Write(out);
  }
  out.WriteStr("\\END");
}

int32_t TDMPProject::compileFile() {
  TCrLfText out;
  // The whole text is built in memory before Save is called, and Save's result is the caller's
  // answer.
  Compile(out);
  return out.Save(fileName_);
}

}  // namespace VantorLib
