#include "PrintedScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>

#include "Fundal/ResultCodes.h"
#include "PdfPages.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "imagewindows/VectorEntities.h"

namespace VantorTesting {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000; // draw-target colours (0xBBGGRR)
constexpr int kDotRadius = 1;                          // the photo's dots: 3 x 3 pixels
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The text every scene writes, and its height in image pixels.
constexpr char kText[] = "HH";
constexpr int32_t kTextHeightPixels = 20;
// The hatch's pattern and its scale: its lines 12.5 mm apart in the world, dense enough that each corner
// of the hatch has some of them within the part rendered around it at every scale.
constexpr char kHatchPattern[] = "DIAGONAL";
constexpr double kHatchScale = 0.1;

} // namespace

// -- Cases ---------------------------------------------------------------------------------------------

std::vector<TSceneCase> SceneCases() {
  const TSceneCase families[] = {{"similarity", 0.01, 0.01, 30, 0, 0, 0, 0},
                                 {"axes 1:1.3", 0.01, 0.013, 0, 0, 0, 0, 1},
                                 {"axes 0.78% apart", 0.01, 0.010078, 0, 0, 0, 0, 1}};
  std::vector<TSceneCase> cases;
  for (const TSceneCase& family : families)
    for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}})
      for (const double scale : {50.0, 2.0}) {
        TSceneCase c = family;
        c.offsetXm = offset.x, c.offsetYm = offset.y, c.scale = scale;
        cases.push_back(c);
      }
  return cases;
}

std::string SceneCaseName(const TSceneCase& c) {
  char name[128];
  std::snprintf(name, sizeof name, "%s at (%g, %g) m, 1:%g", c.family, c.offsetXm, c.offsetYm, c.scale);
  return name;
}

T_POINT2D SceneWorld(const TSceneCase& c, const T_POINT2D& image) {
  const double turn = c.turnDeg * std::numbers::pi / 180;
  const double x = image.x * c.pixelXm, y = image.y * c.pixelYm;
  return {c.offsetXm + x * std::cos(turn) - y * std::sin(turn), c.offsetYm + x * std::sin(turn) + y * std::cos(turn)};
}

Fundal::TRefPtr<Pictal::IGfxRotoTransImp> SceneTransform(const TSceneCase& c) {
  auto transform = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  transform->SetOption(0, c.model);
  const double w = kSceneWidth, h = kSceneHeight;
  for (const T_POINT2D image : {T_POINT2D{0, 0}, T_POINT2D{w, 0}, T_POINT2D{w, h}, T_POINT2D{0, h}, T_POINT2D{w / 2, h / 2}}) {
    Pictal::GfxRotoTransPoint point{};
    point.size = sizeof point;
    point.first = image;
    point.second = SceneWorld(c, image);
    transform->AddRefPoint(&point, nullptr);
  }
  transform->Compute();
  return transform;
}

namespace {

// Millimetres on paper of an image pixel along each axis at the case's scale.
struct TPaper {
  double mmX, mmY;
  explicit TPaper(const TSceneCase& c) : mmX(c.pixelXm * 1000 / c.scale), mmY(c.pixelYm * 1000 / c.scale) {}
  // Where the scale puts an image point: the image's top left corner at the page's.
  QPointF At(const T_POINT2D& p) const { return {p.x * mmX, (kSceneHeight - p.y) * mmY}; }
};

} // namespace

QSizeF ScenePageMm(const TSceneCase& c) {
  const TPaper paper(c);
  return {kSceneWidth * paper.mmX + 5, kSceneHeight * paper.mmY + 5};
}

// -- The scene -----------------------------------------------------------------------------------------

TScene SceneOf(const TSceneCase& c) {
  using namespace VantorLib;
  // The lines along y as near 4 m and 3 m as whole pixels give.
  const double up4 = std::round(4 / c.pixelYm), up3 = std::round(3 / c.pixelYm);
  TScene scene;
  scene.marks = {{60.5, 300.5}, {200.5, 470.5}};
  scene.knownMeasure[0] = {20.5, 40.5}, scene.knownMeasure[1] = {420.5, 40.5};
  scene.computedMeasure[0] = {20.5, 80.5}, scene.computedMeasure[1] = {320.5, 80.5};
  scene.vectors = {
      {kVectorLine, {{400.5, 100.5}, {400.5, 100.5 + up4}}},
      {kVectorLine, {{360.5, 100.5}, {360.5, 100.5 + up3}}},
      {kVectorLine, {{20.5, 500.5}, {300.5, 480.5}}},
      {kVectorPoint, {{120.5, 220.5}}},
      {kVectorPolyline, {{250.5, 160.5}, {300.5, 220.5}, {330.5, 160.5}}},
      {kVectorCircle, {{200.5, 300.5}, {240.5, 300.5}}},
      {kVectorArc, {{60.5, 400.5}, {140.5, 400.5}, {100.5, 440.5}}},
      {kVectorText, {{40.5, 140.5}, {140.5, 140.5}}},
      {kVectorHatch, {{260.5, 380.5}, {330.5, 380.5}, {330.5, 450.5}, {260.5, 450.5}}},
  };
  return scene;
}

namespace {

// The four points of a circle's vector (centre, a point on it) where it meets the image's axes.
std::vector<T_POINT2D> CircleExtremes(const TSceneVector& circle) {
  const T_POINT2D c = circle.points[0];
  const double r = std::hypot(circle.points[1].x - c.x, circle.points[1].y - c.y);
  return {{c.x - r, c.y}, {c.x + r, c.y}, {c.x, c.y - r}, {c.x, c.y + r}};
}

// The points a vector is drawn through, where the photo has its dots.
std::vector<T_POINT2D> DrawnThrough(const TSceneVector& v) {
  if (v.kind == VantorLib::kVectorCircle) return CircleExtremes(v);
  // A text is placed by its first point; the second gives its direction alone.
  if (v.kind == VantorLib::kVectorText) return {v.points[0]};
  return v.points;
}

std::vector<T_POINT2D> DotsOf(const TScene& scene) {
  std::vector<T_POINT2D> dots = scene.marks;
  dots.insert(dots.end(), std::begin(scene.knownMeasure), std::end(scene.knownMeasure));
  dots.insert(dots.end(), std::begin(scene.computedMeasure), std::end(scene.computedMeasure));
  for (const TSceneVector& v : scene.vectors) {
    const std::vector<T_POINT2D> through = DrawnThrough(v);
    dots.insert(dots.end(), through.begin(), through.end());
  }
  return dots;
}

} // namespace

QImage SceneRaster(const TScene& scene) {
  QImage photo(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
  photo.fill(Qt::white);
  for (const T_POINT2D& dot : DotsOf(scene)) {
    // The dot's middle pixel holds the point; rows run down from the top.
    const int column = static_cast<int>(std::floor(dot.x)), row = static_cast<int>(kSceneHeight - std::ceil(dot.y));
    for (int dy = -kDotRadius; dy <= kDotRadius; ++dy)
      for (int dx = -kDotRadius; dx <= kDotRadius; ++dx) photo.setPixel(column + dx, row + dy, 0xFF000000u);
  }
  return photo;
}

namespace {

int32_t FillVector(VantorLib::IVantorVector& vector, const TSceneVector& v, const TSceneCase& c) {
  if (v.kind == VantorLib::kVectorHatch) {
    auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(&vector);
    if (hatch == nullptr) return Fundal::kFailed;
    hatch->SetHatchName(kHatchPattern);
    hatch->SetHatchScaleFactor(kHatchScale);
    for (const T_POINT2D& p : v.points) {
      VantorLib::VantorHatchPathVertex vertex{};
      vertex.size = sizeof vertex;
      vertex.image = p;
      const T_POINT2D world = SceneWorld(c, p);
      vertex.world = {world.x, world.y, 0};
      vertex.segmentKind = VantorLib::kHatchSegmentPolygon;
      if (const int32_t code = hatch->AddPathVertex(&vertex, nullptr); code != kOk) return code;
    }
    return kOk;
  }
  for (const T_POINT2D& p : v.points) {
    const T_POINT2D world = SceneWorld(c, p);
    const VantorLib::VantorVectorVertex vertex{sizeof vertex, p, {world.x, world.y, 0}};
    if (const int32_t code = vector.AddVtx(&vertex, nullptr); code != kOk) return code;
  }
  if (v.kind != VantorLib::kVectorText) return kOk;
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  std::snprintf(font.faceName, sizeof font.faceName, "DejaVu Sans");
  font.height = kTextHeightPixels;
  font.flags = 1; // image pixels
  if (const int32_t code = vector.SetText(kText); code != kOk) return code;
  return vector.SetFontSettings(&font);
}

} // namespace

int32_t AddSceneVectors(VantorLib::IVantorVectors& vectors, const TScene& scene, const TSceneCase& c) {
  for (const TSceneVector& v : scene.vectors) {
    const VantorLib::VantorVectorKind kind{v.kind, 0};
    VantorLib::IVantorVector* made = nullptr;
    if (const int32_t code = vectors.NewVector(&kind, &made, nullptr, nullptr); code != kOk) return code;
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    if (const int32_t code = FillVector(*vector.get(), v, c); code != kOk) return code;
    if (const int32_t code = vector->SetColor(kRed); code != kOk) return code;
  }
  return kOk;
}

int32_t AddSceneEntities(Planora::ICADDrawing& drawing, const TScene& scene, VantorLib::IVantorVectors& vectors) {
  const auto add = [&](uint16_t kind, uint32_t appId, const T_POINT2D* points, uint32_t n, uint32_t colour) {
    Planora::ICADEntity* entity = nullptr;
    if (const int32_t code = drawing.NewEntity(kind, appId, &entity, 0); code != kOk) return code;
    for (uint32_t i = 0; i < n; ++i) entity->SetPoint(i, &points[i]);
    entity->SetColor(colour);
    entity->Release();
    return kOk;
  };
  for (const T_POINT2D& mark : scene.marks)
    if (const int32_t code = add(Planora::kCADKindPoint, Vantor::kAppIdControlPoint, &mark, 1, kRed); code != kOk)
      return code;
  if (const int32_t code = add(Planora::kCADKindLine, Vantor::kAppIdKnownMeasure, scene.knownMeasure, 2, kRed);
      code != kOk)
    return code;
  if (const int32_t code = add(Planora::kCADKindLine, Vantor::kAppIdComputedMeasure, scene.computedMeasure, 2, kBlue);
      code != kOk)
    return code;
  uint32_t count = 0;
  vectors.GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::IVantorVector* held = nullptr;
    if (const int32_t code = vectors.GetVectorByIndex(i, &held); code != kOk) return code;
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(held);
    if (const int32_t code = Vantor::VectorToCADEntity(&drawing, vector.get(), nullptr); code != kOk) return code;
  }
  return kOk;
}

// -- Measuring -----------------------------------------------------------------------------------------

namespace {

bool IsDot(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }
bool IsBlue(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80; }
bool IsInk(QRgb c) { return IsRed(c) || IsBlue(c); }

// A part of the page rendered around a point, and its pixels' centres in millimetres of the page.
class TRegion {
public:
  TRegion(const std::string& pdf, int dpi, const QRectF& mm)
      : image_(RenderPdfRegion(pdf, 1, dpi, mm, TPdfRenderer::Cairo)), dpi_(dpi), mm_(mm),
        originX_(std::lround(mm.left() / 25.4 * dpi)), originY_(std::lround(mm.top() / 25.4 * dpi)) {}

  std::optional<QRectF> Extent(bool (*inside)(QRgb)) const {
    const QRectF extent = ExtentMm(image_, dpi_, mm_, inside);
    if (extent.isEmpty()) return {};
    return extent;
  }
  // The least distance from `at` to a pixel's centre for which `inside` holds; NaN when none does.
  double Nearest(const QPointF& at, bool (*inside)(QRgb)) const {
    double best = kNaN;
    Each(inside, [&](const QPointF& q) {
      const double d = std::hypot(q.x() - at.x(), q.y() - at.y());
      if (!(d >= best)) best = d;
    });
    return best;
  }
  // How far the pixels for which `inside` holds reach past `at` along the unit vector `outward`.
  double Beyond(const QPointF& at, const QPointF& outward, bool (*inside)(QRgb)) const {
    double most = -std::numeric_limits<double>::infinity();
    Each(inside, [&](const QPointF& q) {
      most = std::max(most, (q.x() - at.x()) * outward.x() + (q.y() - at.y()) * outward.y());
    });
    return most;
  }

private:
  template <class Visit>
  void Each(bool (*inside)(QRgb), Visit visit) const {
    const double perPixel = 25.4 / dpi_;
    for (int y = 0; y < image_.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
      for (int x = 0; x < image_.width(); ++x)
        if (inside(row[x])) visit(QPointF((originX_ + x + 0.5) * perPixel, (originY_ + y + 0.5) * perPixel));
    }
  }

  QImage image_;
  int dpi_;
  QRectF mm_;
  double originX_, originY_;
};

// Image pixels either side of a point that the part rendered around it reaches: around a mark as far as
// its cross, around any other point past its dot (no other figure's point is as near).
constexpr double kAroundMark = 6, kAroundPoint = 3;

class TMeasuring {
public:
  TMeasuring(const std::string& pdf, const TSceneCase& c)
      : pdf_(pdf), paper_(c),
        // Parts of a few hundred pixels, read finely enough for the 0.2 mm asked (0.01 mm at 1:50).
        dpi_(std::clamp(static_cast<int>(250 * 25.4 / (2 * kAroundPoint * std::max(paper_.mmX, paper_.mmY))),
                        400, 2400)) {}

  // The part of the page `half` image pixels around the image point `p`, rendered once.
  const TRegion& Around(const T_POINT2D& p, double half = kAroundPoint) {
    const auto key = std::make_tuple(p.x, p.y, half);
    auto found = around_.find(key);
    if (found == around_.end()) {
      const QPointF at = paper_.At(p);
      const double hx = half * paper_.mmX, hy = half * paper_.mmY;
      found = around_.emplace(key, TRegion(pdf_, dpi_, QRectF(at.x() - hx, at.y() - hy, 2 * hx, 2 * hy))).first;
    }
    return found->second;
  }
  // The centre of the photo's dot at `p` as printed.
  std::optional<QPointF> Dot(const T_POINT2D& p) {
    const std::optional<QRectF> extent = Around(p).Extent(&IsDot);
    if (!extent) return {};
    return extent->center();
  }
  QPointF At(const T_POINT2D& p) const { return paper_.At(p); }
  double ScaleMm(const T_POINT2D& a, const T_POINT2D& b, const TSceneCase& c) const {
    const T_POINT2D wa = SceneWorld(c, a), wb = SceneWorld(c, b);
    return std::hypot(wb.x - wa.x, wb.y - wa.y) * 1000 / c.scale;
  }

private:
  std::string pdf_;
  TPaper paper_;
  int dpi_;
  std::map<std::tuple<double, double, double>, TRegion> around_;
};

// How a figure's point is judged against the dot under it.
enum class TJudge {
  Centre,   // a mark: the middle of its ink on the dot's centre
  OnFigure, // the ink passes through the dot's centre
  End,      // the ink passes through it and stops there (`from`: the figure's other end)
};
struct TFeature {
  const char* kind;
  T_POINT2D at;
  TJudge judge;
  T_POINT2D from;
};

std::vector<TFeature> FeaturesOf(const TScene& scene) {
  std::vector<TFeature> features;
  for (const T_POINT2D& mark : scene.marks) features.push_back({"mark", mark, TJudge::Centre, {}});
  for (const T_POINT2D* ends : {scene.knownMeasure, scene.computedMeasure}) {
    features.push_back({"measure", ends[0], TJudge::End, ends[1]});
    features.push_back({"measure", ends[1], TJudge::End, ends[0]});
  }
  for (const TSceneVector& v : scene.vectors) {
    const std::vector<T_POINT2D>& p = v.points;
    switch (v.kind) {
    case VantorLib::kVectorPoint: features.push_back({"point", p[0], TJudge::Centre, {}}); break;
    case VantorLib::kVectorLine:
      features.push_back({"line", p[0], TJudge::End, p[1]});
      features.push_back({"line", p[1], TJudge::End, p[0]});
      break;
    case VantorLib::kVectorPolyline:
      features.push_back({"polyline", p.front(), TJudge::End, p[1]});
      for (std::size_t k = 1; k + 1 < p.size(); ++k) features.push_back({"polyline", p[k], TJudge::OnFigure, {}});
      features.push_back({"polyline", p.back(), TJudge::End, p[p.size() - 2]});
      break;
    case VantorLib::kVectorCircle:
      for (const T_POINT2D& e : CircleExtremes(v)) features.push_back({"circle", e, TJudge::OnFigure, {}});
      break;
    case VantorLib::kVectorArc:
      for (const T_POINT2D& q : p) features.push_back({"arc", q, TJudge::OnFigure, {}});
      break;
    default: break; // texts and hatches are judged on their own
    }
  }
  return features;
}

// How far the figure's ink at `f` lies from the dot's centre `dot`, in millimetres; NaN when no ink.
double Offset(TMeasuring& m, const TFeature& f, const QPointF& dot) {
  const TRegion& region = m.Around(f.at);
  if (f.judge == TJudge::Centre) {
    const std::optional<QRectF> ink = m.Around(f.at, kAroundMark).Extent(&IsInk);
    if (!ink) return kNaN;
    return std::hypot(ink->center().x() - dot.x(), ink->center().y() - dot.y());
  }
  const double nearest = region.Nearest(dot, &IsInk);
  if (f.judge == TJudge::OnFigure) return nearest;
  // Past the end by no more than the pen's half width and a pixel of reading.
  const QPointF a = m.At(f.from), b = m.At(f.at);
  const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
  const QPointF outward((b.x() - a.x()) / length, (b.y() - a.y()) / length);
  return std::max(nearest, region.Beyond(dot, outward, &IsInk));
}

// The text's origin: the left of its word as pdftotext reads it, its base line where its letters' ink
// ends below.
double TextOffset(const std::string& pdf, TMeasuring& m, const T_POINT2D& anchor, const QPointF& dot) {
  double left = kNaN;
  for (const TPdfWord& word : PdfWords(pdf, 1))
    if (word.text == kText) left = word.mm.left();
  const std::optional<QRectF> ink = m.Around({anchor.x + kAroundPoint, anchor.y}).Extent(&IsInk);
  if (!ink) return kNaN;
  return std::hypot(left - dot.x(), ink->bottom() - dot.y());
}

// The hatch's ink against the dots at its corners: the farthest of its four sides, as its ink near the
// corners shows them, from the dots'.
double HatchOffset(TMeasuring& m, const std::vector<T_POINT2D>& corners) {
  QRectF dots, ink;
  for (const T_POINT2D& corner : corners) {
    const std::optional<QPointF> dot = m.Dot(corner);
    const std::optional<QRectF> near = m.Around(corner).Extent(&IsInk);
    if (!dot || !near) return kNaN;
    dots |= QRectF(*dot, QSizeF(1e-9, 1e-9));
    ink |= *near;
  }
  return std::max({std::abs(ink.left() - dots.left()), std::abs(ink.right() - dots.right()),
                   std::abs(ink.top() - dots.top()), std::abs(ink.bottom() - dots.bottom())});
}

// The printed length of the straight figure from `a` to `b` (along one image axis): from the outer edge
// of its ink at one end to the outer edge at the other.
double PrintedLength(TMeasuring& m, const T_POINT2D& a, const T_POINT2D& b) {
  const std::optional<QRectF> inkA = m.Around(a).Extent(&IsInk), inkB = m.Around(b).Extent(&IsInk);
  if (!inkA || !inkB) return kNaN;
  const QRectF both = inkA->united(*inkB);
  return a.y == b.y ? both.width() : both.height();
}

void Note(TSceneMeasures& out, const std::string& kind, double offset) {
  for (auto& [name, worst] : out.worstMm)
    if (name == kind) {
      // Not measured (NaN) stays the worst.
      worst = std::isnan(worst) || std::isnan(offset) ? kNaN : std::max(worst, offset);
      ++out.features;
      out.within += offset <= kSceneWithinMm ? 1 : 0;
      return;
    }
}

} // namespace

TSceneMeasures MeasurePrintedScene(const std::string& pdf, const TScene& scene, const TSceneCase& c) {
  TSceneMeasures out;
  for (const char* kind : {"mark", "point", "measure", "line", "polyline", "circle", "arc", "text", "hatch"})
    out.worstMm.emplace_back(kind, 0.0);
  TMeasuring m(pdf, c);
  const auto dotAt = [&](const T_POINT2D& p, const char* kind) -> std::optional<QPointF> {
    const std::optional<QPointF> dot = m.Dot(p);
    if (!dot) {
      out.misses.push_back(std::string("the photo's dot under a ") + kind);
      return {};
    }
    const QPointF scaled = m.At(p);
    out.photoMm = std::max(out.photoMm, std::hypot(dot->x() - scaled.x(), dot->y() - scaled.y()));
    return dot;
  };
  const auto judged = [&](const char* kind, double offset) {
    if (std::isnan(offset)) out.misses.push_back(std::string("the ink of a ") + kind);
    Note(out, kind, offset);
  };
  for (const TFeature& f : FeaturesOf(scene))
    if (const std::optional<QPointF> dot = dotAt(f.at, f.kind)) judged(f.kind, Offset(m, f, *dot));
  for (const TSceneVector& v : scene.vectors) {
    if (v.kind == VantorLib::kVectorText) {
      if (const std::optional<QPointF> dot = dotAt(v.points[0], "text")) judged("text", TextOffset(pdf, m, v.points[0], *dot));
    } else if (v.kind == VantorLib::kVectorHatch) {
      judged("hatch", HatchOffset(m, v.points));
    }
  }
  const auto ratio = [&](const T_POINT2D& a, const T_POINT2D& b) {
    return PrintedLength(m, a, b) / m.ScaleMm(a, b, c);
  };
  out.lengthRatio[0] = ratio(scene.computedMeasure[0], scene.computedMeasure[1]);
  out.lengthRatio[1] = ratio(scene.knownMeasure[0], scene.knownMeasure[1]);
  out.lengthRatio[2] = ratio(scene.vectors[1].points[0], scene.vectors[1].points[1]);
  out.lengthRatio[3] = ratio(scene.vectors[0].points[0], scene.vectors[0].points[1]);
  return out;
}

bool ScenePasses(const TSceneMeasures& m) {
  if (!m.misses.empty() || !(m.photoMm <= kSceneWithinMm) || m.within != m.features) return false;
  for (const double r : m.lengthRatio)
    if (!(std::abs(r - 1) <= kSceneLengthRatio)) return false;
  return true;
}

std::string SceneHeader() {
  std::string header = "case                                        photo";
  for (const char* kind : {"mark", "point", "measure", "line", "polyline", "circle", "arc", "text", "hatch"}) {
    char cell[16];
    std::snprintf(cell, sizeof cell, " %8s", kind);
    header += cell;
  }
  return header + "   3m x/scale 4m x/scale 3m y/scale 4m y/scale";
}

std::string SceneRow(const TSceneCase& c, const TSceneMeasures& m) {
  char row[512];
  std::snprintf(row, sizeof row, "%-42s %6.3f", SceneCaseName(c).c_str(), m.photoMm);
  std::string text = row;
  for (const auto& [kind, worst] : m.worstMm) {
    std::snprintf(row, sizeof row, " %8.3f", worst);
    text += row;
  }
  for (const double r : m.lengthRatio) {
    std::snprintf(row, sizeof row, "  %10.5f", r);
    text += row;
  }
  return text;
}

} // namespace VantorTesting
