#include "HatchSurveyCases.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Stripel/IHatchHandlerACADCompImp.h"
#include "Stripel/IHatchRegistryImp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdlib.h>
#include <string>

namespace Stripel::testing {

namespace {

using Fundal::T_POINT2D;
using Fundal::Testing::ExactStretches;
using Fundal::Testing::SurveyPlaces;
using Fundal::Testing::TExactStretches;
using Fundal::Testing::TRing;
using Fundal::Testing::TSurveyFigure;
using Fundal::Testing::TSurveyPlace;
using Fundal::Testing::TSurveyTally;

// The three families, in pattern units (the figures are hatched at the scale of their place's unit,
// so these are grid units): 3/8 apart, the axis-parallel ones from 1/16. A pattern's origin is measured
// from the drawing's origin, so its lines lie differently on the figure from place to place; the axis-
// parallel ones never run through a grid point, as the places' offsets are whole grid units (or, at
// (1e3, 2e3) with the largest unit, differ from them by less than 1/16).
struct TFamily {
  const char* name;
  double angleDeg;
  T_POINT2D origin;
};
constexpr double kSpacing = 0.375;
constexpr TFamily kFamilies[] = {
    {"across", 0, {0, 0.0625}}, {"upright", 90, {0.0625, 0}}, {"slanted", 30, {0, 0}}};
const char kPatterns[] =
    "*ACROSS, horizontal\n0, 0,0.0625, 0,0.375\n"
    "*UPRIGHT, vertical\n90, 0.0625,0, 0,0.375\n"
    "*SLANTED, thirty degrees\n30, 0,0, 0,0.375\n";

// A registry with the pattern-file handler and the three patterns.
class TSurveyRegistry {
public:
  TSurveyRegistry() : registry_(new IHatchRegistryImp), handler_(new IHatchHandlerACADCompImp) {
    registry_->RegisterHatchHandler(handler_);
    handler_->Release(); // the registry's reference keeps it
    std::string folder = (std::filesystem::temp_directory_path() / "stripel-surveyXXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    const std::string path = folder + "/survey.pat";
    std::ofstream(path) << kPatterns;
    HatchDefinitionHdr* defs[3] = {};
    handler_->LoadFromFile(path.c_str(), 0, 3, defs);
    for (HatchDefinitionHdr* def : defs) {
      HatchID_Dummy* id = nullptr;
      if (def != nullptr && registry_->AddHatchDef(handler_, def, &id) == Fundal::kOk) ids_.push_back(id);
    }
    std::filesystem::remove_all(folder);
  }
  ~TSurveyRegistry() { registry_->UnregisterAllHatchHandlers(); }
  TSurveyRegistry(const TSurveyRegistry&) = delete;
  TSurveyRegistry& operator=(const TSurveyRegistry&) = delete;

  bool Ready() const { return ids_.size() == 3; }
  HatchID_Dummy* Id(std::size_t family) const { return ids_[family]; }
  IHatchRegistryImp* Registry() const { return registry_.get(); }

private:
  Fundal::TOwnedPtr<IHatchRegistryImp> registry_;
  IHatchHandlerACADCompImp* handler_;
  std::vector<HatchID_Dummy*> ids_;
};

struct THatched {
  int32_t code = Fundal::kFailed;
  int segments = 0;
  double length = 0.0;
};

int32_t AddSegment(HatchFigDrawProcParms* record) {
  if (record->kind != kHatchDrawSegment) return 0;
  auto* hatched = reinterpret_cast<THatched*>(record->user);
  ++hatched->segments;
  hatched->length += std::hypot(record->p2.x - record->p1.x, record->p2.y - record->p1.y);
  return 0;
}

THatched Hatch(const TSurveyRegistry& registry, HatchID_Dummy* id, const TRing& ring,
               const TSurveyPlace& place) {
  std::vector<HatchFigurePt> points;
  for (const T_POINT2D& p : ring) points.push_back({0, kHatchPtVertex, 0, p.x, p.y});
  THatched hatched;
  HatchFigureParms parms{};
  parms.size = sizeof parms;
  parms.defId = id;
  parms.pathCount = 1;
  parms.pointCount = static_cast<uint32_t>(points.size());
  parms.points = points.data();
  parms.drawProc = &AddSegment;
  parms.drawUser = reinterpret_cast<uintptr_t>(&hatched);
  parms.fillMode = kHatchFillEvenOdd;
  parms.basePoint = place.At(T_POINT2D{0, 0});
  parms.scale = place.unit;
  parms.clipRect = {-1e300, -1e300, 1e300, 1e300};
  hatched.code = registry.Registry()->HatchFigure(&parms);
  return hatched;
}

// The exact stretches inside the figure of the family's lines that reach it. The axis-parallel lines
// are exact doubles; the slanted ones are rounded to the place's doubles, as hatching's own are.
TExactStretches ExactFamily(const TRing& ring, const TSurveyPlace& place, const TFamily& family,
                            double shortLength) {
  const double angle = family.angleDeg * std::numbers::pi / 180;
  const T_POINT2D d = family.angleDeg == 0    ? T_POINT2D{1, 0}
                      : family.angleDeg == 90 ? T_POINT2D{0, 1}
                                              : T_POINT2D{std::cos(angle), std::sin(angle)};
  const T_POINT2D n{-d.y, d.x};
  const T_POINT2D origin{place.unit * family.origin.x, place.unit * family.origin.y};
  const double step = place.unit * kSpacing;
  double lo = INFINITY, hi = -INFINITY;
  for (const T_POINT2D& v : ring) {
    const double c = ((v.x - origin.x) * n.x + (v.y - origin.y) * n.y) / step;
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  // Each line from its point nearest the figure's first vertex: a and b far from the figure would turn
  // the line by their rounding, and move it at the figure by that times the distance.
  const double along = (ring[0].x - origin.x) * d.x + (ring[0].y - origin.y) * d.y;
  TExactStretches all{0, 0.0, 0};
  for (double k = std::floor(lo) - 1; k <= std::ceil(hi) + 1; ++k) {
    const T_POINT2D a{origin.x + k * step * n.x + along * d.x, origin.y + k * step * n.y + along * d.y};
    const TExactStretches line = ExactStretches(ring, a, {a.x + d.x, a.y + d.y}, shortLength);
    all.count += line.count;
    all.length += line.length;
    all.shortCount += line.shortCount;
  }
  return all;
}

std::string Describe(const char* family, const THatched& hatched, int count, double length) {
  char text[200];
  std::snprintf(text, sizeof text, "%s: code %d, %d segments %.17g long, %d and %.17g expected", family,
                hatched.code, hatched.segments, hatched.length, count, length);
  return text;
}

} // namespace

void SurveyHatches(const std::vector<TSurveyFigure>& figures, TSurveyTally* tally) {
  const TSurveyRegistry registry;
  const std::vector<TSurveyPlace> places = SurveyPlaces();
  for (const TSurveyFigure& figure : figures) {
    for (std::size_t p = 0; p < places.size(); ++p) {
      const TSurveyPlace& place = places[p];
      const TRing ring = place.At(figure.ring);
      for (std::size_t f = 0; f < std::size(kFamilies); ++f) {
        if (!registry.Ready()) {
          tally->Add("hatch fill", p, false, "the patterns did not load");
          continue;
        }
        const THatched hatched = Hatch(registry, registry.Id(f), ring, place);
        // Each end of a segment is off by the spacing of doubles at most, each slanted line as well
        // (which moves a crossing along an edge up to eight times that on the grid's figures); a
        // stretch shorter than the tolerance may be lost where a line grazes a corner.
        const double ends = f == 2 ? 20 : 4;
        auto toleranceOf = [&](double length, int count) {
          return 1e-9 * length + ends * count * place.Spacing();
        };
        const TExactStretches exact =
            ExactFamily(ring, place, kFamilies[f], toleranceOf(hatched.length, hatched.segments + 1));
        const double tolerance = toleranceOf(exact.length, exact.count);
        const bool right = hatched.code == Fundal::kOk && hatched.segments <= exact.count &&
                           hatched.segments >= exact.count - exact.shortCount &&
                           std::fabs(hatched.length - exact.length) <= tolerance;
        tally->Add(std::string("hatch fill ") + kFamilies[f].name, p, right,
                   figure.name + " " + Describe(kFamilies[f].name, hatched, exact.count, exact.length));
      }
    }
  }
}

} // namespace Stripel::testing
