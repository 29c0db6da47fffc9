// The objects of an Arc+ DMP file: each entity knows its number, its head values, its data block and
// its attributes, and writes its whole record into a CR LF text. Only the Arc+ exporter makes them.
//
// Numbers: SetNumber stores the number it is given and answers the next free one; a simple solid
// numbers itself and then each surface. Reals are single precision and written in fixed notation
// with six decimals. Texts (attribute values) are UTF-8 and written as Windows-1252 with every
// control character made a blank, so that no value can break a line.
// Owners: a line owns its points, a polygon its vertices, a solid its surfaces, a text its base line,
// an entity its attributes. Growing a list may throw std::bad_alloc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Toolra {
class TCrLfText;
}

namespace VantorLib {

// One "name=value;" line of an attribute block.
class TDMPAttribute {
 public:
  TDMPAttribute(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
  const std::string& Name() const { return name_; }
  const std::string& Value() const { return value_; }
  void Write(Toolra::TCrLfText& out) const;

 private:
  std::string name_, value_;
};

class TDMPObject {
 public:
  virtual ~TDMPObject() = default;
  // The whole entity record.
  virtual void Write(Toolra::TCrLfText& out) = 0;
  // The lines after the "\DATA" line.
  virtual void WriteData(Toolra::TCrLfText& out) = 0;
  virtual int32_t GetNumber() const = 0;
  virtual int32_t SetNumber(int32_t number) = 0;
  virtual void AddAttribute(std::unique_ptr<TDMPAttribute> attribute) = 0;
  // Null past the end.
  virtual const TDMPAttribute* GetAttribute(size_t index) const = 0;
};

// The head every entity writes, its attributes and its number.
class TDMPGeometry : public TDMPObject {
 public:
  int32_t GetNumber() const override { return ent_; }
  int32_t SetNumber(int32_t number) override;
  void AddAttribute(std::unique_ptr<TDMPAttribute> attribute) override;
  const TDMPAttribute* GetAttribute(size_t index) const override;

  virtual int32_t GetLayer() const { return lyr_; }
  virtual void SetLayer(int32_t layer) { lyr_ = layer; }
  virtual int32_t GetApp() const { return app_; }
  virtual void SetApp(int32_t app) { app_ = app; }
  virtual int32_t GetGeom() const { return geom_; }
  virtual size_t GetAttributeCount() const { return attributes_.size(); }

 protected:
  TDMPGeometry(int32_t geom, int32_t app) : app_(app), geom_(geom) {}
  TDMPGeometry(const TDMPGeometry& other);

  // "\ENTITY" and the ten lines after it.
  void WriteHead(Toolra::TCrLfText& out) const;
  // The usual record: the head, `dataLine`, WriteData and, when asked, the attribute block.
  void WriteRecord(Toolra::TCrLfText& out, std::string_view dataLine, bool attributes);
  // "\ATTR" and one line per attribute.
  void WriteAttributes(Toolra::TCrLfText& out) const;

 private:
  int32_t indi_ = 0, ent_ = 0, lyr_ = 1, app_, geom_;
  std::vector<std::unique_ptr<TDMPAttribute>> attributes_;
};

// Line-type, colour and width codes, stored reduced: line types other than 0, 254, 255 and 256 modulo
// 8, colours modulo 16, widths modulo 3, each remainder with the sign of the value.
class TDMPStyle {
 public:
  void SetLineType(int32_t value);
  void SetColor(int32_t value) { color_ = value % 16; }
  void SetWidth(int32_t value) { width_ = value % 3; }
  int32_t LineType() const { return lineType_; }
  int32_t Color() const { return color_; }
  int32_t Width() const { return width_; }
  // The LTYPE, COLOR, WIDTH and "0 **" lines.
  void Write(Toolra::TCrLfText& out) const;

 private:
  int32_t lineType_ = 1, color_ = 1, width_ = 1;
};

class TDMPPoint final : public TDMPGeometry {
 public:
  TDMPPoint(float x, float y, float z) : TDMPGeometry(8, 1), x_(x), y_(y), z_(z) {}
  TDMPPoint(const TDMPPoint& other) = default;
  // A point has no record of its own: both write its data.
  void Write(Toolra::TCrLfText& out) override { WriteData(out); }
  void WriteData(Toolra::TCrLfText& out) override;
  // The X and Y lines and the Z line with `zTag` ("Z", or " Z" for two blanks before it).
  void WriteCoordinates(Toolra::TCrLfText& out, std::string_view zTag = "Z") const;

  float GetX() const { return x_; }
  float GetY() const { return y_; }
  float GetZ() const { return z_; }
  void Translate(float dx, float dy, float dz);
  TDMPStyle& Style() { return style_; }
  const TDMPStyle& Style() const { return style_; }

 private:
  TDMPStyle style_;
  float x_, y_, z_;
};

class TDMPLine final : public TDMPGeometry {
 public:
  TDMPLine(std::unique_ptr<TDMPPoint> first, std::unique_ptr<TDMPPoint> second)
      : TDMPGeometry(1, 1), first_(std::move(first)), second_(std::move(second)) {}
  void Write(Toolra::TCrLfText& out) override;
  void WriteData(Toolra::TCrLfText& out) override;
  TDMPStyle& Style() { return style_; }
  const TDMPPoint& First() const { return *first_; }
  const TDMPPoint& Second() const { return *second_; }

 private:
  std::unique_ptr<TDMPPoint> first_, second_;
  TDMPStyle style_;
};

class TDMPArc final : public TDMPGeometry {
 public:
  using TMatrix = float[4][4];
  explicit TDMPArc(const TMatrix& matrix);
  void Write(Toolra::TCrLfText& out) override;
  void WriteData(Toolra::TCrLfText& out) override;
  TDMPStyle& Style() { return style_; }
  void SetRadius(float radius) { radius_ = radius; }
  // Degrees.
  void SetSweepAngle(float degrees) { sweep_ = degrees; }

 private:
  TMatrix matrix_;
  TDMPStyle style_;
  float radius_ = 0, sweep_ = 0;
  int32_t segments_ = 5;
};

class TDMPPolygon final : public TDMPGeometry {
 public:
  TDMPPolygon() : TDMPGeometry(2, 10) {}
  // Same number, layer, APP and GEOM, and deep copies of the vertices.
  TDMPPolygon(const TDMPPolygon& other);
  void Write(Toolra::TCrLfText& out) override;
  void WriteData(Toolra::TCrLfText& out) override;

  void AddVertex(std::unique_ptr<TDMPPoint> vertex);
  size_t VertexCount() const { return vertices_.size(); }
  const TDMPPoint& Vertex(size_t index) const { return *vertices_[index]; }
  // 1 counter-clockwise, -1 clockwise, 0 undecided: the sum of the turn signs at every vertex.
  int32_t Orientation() const;
  void Reverse();
  void Translate(float dx, float dy, float dz);

 private:
  std::vector<std::unique_ptr<TDMPPoint>> vertices_;
  int32_t pnum_ = 0;
};

class TDMPSolid : public TDMPGeometry {
 public:
  // 1: a positive solid, 0: a negative one.
  virtual void SetPositive(uint8_t positive) { positive_ = positive; }
  // Appends a surface, which becomes APP 1.
  virtual void AddSurface(std::unique_ptr<TDMPPolygon> surface);
  size_t SurfaceCount() const { return surfaces_.size(); }
  const TDMPPolygon& Surface(size_t index) const { return *surfaces_[index]; }

 protected:
  TDMPSolid() : TDMPGeometry(3, 1) {}

  std::vector<std::unique_ptr<TDMPPolygon>> surfaces_;
  int32_t snum_ = 0;
  uint8_t positive_ = 1;
};

// A prism: the base polygon and its copy raised by the height.
class TDMPSimpleSolid final : public TDMPSolid {
 public:
  TDMPSimpleSolid(std::unique_ptr<TDMPPolygon> base, float height);
  // The solid takes `number`, its surfaces the numbers after it.
  int32_t SetNumber(int32_t number) override;
  // The surfaces' records first, then the solid's.
  void Write(Toolra::TCrLfText& out) override;
  void WriteData(Toolra::TCrLfText& out) override;
};

// A two-point text: its base line runs from the first point to the corner the placement mode (1 to 3)
// picks from the second point. WriteData adds the text's six attributes before it writes, so a text
// is written once.
class TDMPText : public TDMPGeometry {
 public:
  TDMPText(std::string text, std::unique_ptr<TDMPPoint> first, const TDMPPoint& second, int32_t mode);
  void Write(Toolra::TCrLfText& out) override;
  void WriteData(Toolra::TCrLfText& out) override;

  virtual void SetFontName(std::string name) { fontName_ = std::move(name); }
  virtual const std::string& GetFontName() const { return fontName_; }
  virtual void SetHeight(float height) { height_ = height; }
  virtual float GetHeight() const { return height_; }
  virtual void SetColor(int32_t color) { color_ = color % 16; }
  virtual int32_t GetColor() const { return color_; }
  const TDMPLine& BaseLine() const { return *baseLine_; }

 private:
  void AddOwnAttributes();

  std::string text_, fontName_;
  float height_ = 0;
  int32_t color_ = 1, mode_;
  std::unique_ptr<TDMPLine> baseLine_;
};

class TDMPText_TT final : public TDMPText {
 public:
  TDMPText_TT(const char* text, std::unique_ptr<TDMPPoint> first, const TDMPPoint& second, int32_t mode)
      : TDMPText(text, std::move(first), second, mode) {}
};

// The objects of one file in the order they were added, and the file's writer.
class TDMPProject {
 public:
  explicit TDMPProject(std::string fileName) : fileName_(std::move(fileName)) {}
  void AddObject(std::unique_ptr<TDMPObject> object);
  // Numbers the objects from 6, writes the header, every record and "\END" into `out`.
  void Compile(Toolra::TCrLfText& out);
  // Compile into the file: kOk; kFailed when the file cannot be written, kOutOfMemory when the text
  // could not grow; on failure the old file stays as it was.
  int32_t compileFile();

 private:
  std::string fileName_;
  std::vector<std::unique_ptr<TDMPObject>> objects_;
};

}  // namespace VantorLib
