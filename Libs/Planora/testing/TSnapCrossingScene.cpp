/*
 * Builds repeatable line drawings and runs the snap search over them. A seed drives TFigureMaker,
 * FamilyFigure lays out the lines in aperture units, and the first MakeSnapCrossingScene scales
 * them to the cursor and hands them to the second, which creates the entities. TSnapCrossingSearch
 * then wires the scene's list into the FindSnap parameters. It keeps a reference to the scene and
 * a bare pointer to its list, so the scene must outlive it.
 */
#include "Planora/testing/TSnapCrossingScene.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"

#include <cmath>
#include <numbers>
#include <random>

namespace Planora::Testing {

using Fundal::T_POINT2D;

namespace {

using TSegment = TSnapCrossingScene::TSegment;

// Figures are made in aperture units around the origin, then placed.
class TFigureMaker {
public:
  explicit TFigureMaker(uint32_t seed) : random_(seed) {}

  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  // Half a turn covers every direction of a line that runs both ways from its point. Pieces drawn
  // only forwards therefore never head towards negative y.
  T_POINT2D Direction() {
    const double angle = Uniform(0, std::numbers::pi);
    return {std::cos(angle), std::sin(angle)};
  }
  // A point of the disk of radius r about the origin, uniformly.
  T_POINT2D InDisk(double r) {
    // The root evens out the density: a draw of 0.25 gives half the radius, and the disk of half
    // the radius holds a quarter of the area.
    const double radius = r * std::sqrt(Uniform(0, 1)), angle = Uniform(0, 2 * std::numbers::pi);
    return {radius * std::cos(angle), radius * std::sin(angle)};
  }
  // From `back` behind p to `ahead` beyond it along d.
  static TSegment Through(T_POINT2D p, T_POINT2D d, double back, double ahead) {
    return {T_POINT2D{p.x - back * d.x, p.y - back * d.y}, T_POINT2D{p.x + ahead * d.x, p.y + ahead * d.y}};
  }
  // With p at most 0.95 from the origin, both ends lie at least 3.05 away, so such a line crosses
  // the aperture without ending in it.
  TSegment LongThrough(T_POINT2D p) { return Through(p, Direction(), Uniform(4, 20), Uniform(4, 20)); }

private:
  std::mt19937 random_;
};

std::vector<TSegment> FamilyFigure(TCrossingFamily family, uint32_t count, uint32_t seed) {
  TFigureMaker make(seed);
  std::vector<TSegment> lines;
  lines.reserve(count);
  // Drawn for every family, used or not. Moving these draws into their cases would shift the
  // random sequence and change the other families' figures for a given seed.
  const T_POINT2D star = make.InDisk(0.7);
  const T_POINT2D hatchDirection = make.Direction();
  const T_POINT2D across{-hatchDirection.y, hatchDirection.x};
  for (uint32_t i = 0; i < count; ++i) {
    switch (family) {
    case TCrossingFamily::Fan: lines.push_back(make.LongThrough(make.InDisk(0.95))); break;
    case TCrossingFamily::ShortBesideLong:
      lines.push_back(i % 2 == 0 ? make.LongThrough(make.InDisk(0.95))
                                 : TFigureMaker::Through(make.InDisk(0.95), make.Direction(), 0,
                                                         make.Uniform(0.05, 1)));
      break;
    case TCrossingFamily::DrawnTwice:
      lines.push_back(i % 3 == 2 ? TSegment{lines.back()[1], lines.back()[0]}
                                 : make.LongThrough(make.InDisk(0.95)));
      break;
    case TCrossingFamily::Star:
      lines.push_back(TFigureMaker::Through(star, make.Direction(), 0, make.Uniform(4, 20)));
      break;
    case TCrossingFamily::Hatching:
      // Two lines across, then the hatching evenly over the aperture.
      if (i < 2) {
        lines.push_back(make.LongThrough(make.InDisk(0.5)));
        break;
      }
      // Offsets are spaced evenly strictly between -1 and 1: a count of 5 gives -0.5, 0 and 0.5
      // for i = 2, 3 and 4. Reaching at least 1.5 each way, every line spans the whole aperture.
      // The divisor cannot be zero, since i >= 2 means a count of at least 3.
      lines.push_back(TFigureMaker::Through(
          {across.x * (-1 + 2.0 * (i - 1) / (count - 1)), across.y * (-1 + 2.0 * (i - 1) / (count - 1))},
          hatchDirection, make.Uniform(1.5, 3), make.Uniform(1.5, 3)));
      break;
    case TCrossingFamily::ScatteredShort: {
      const T_POINT2D p{make.Uniform(-12.5, 12.5), make.Uniform(-12.5, 12.5)};
      lines.push_back(TFigureMaker::Through(p, make.Direction(), 0, make.Uniform(0.01, 10.0 / 32)));
      break;
    }
    }
  }
  return lines;
}

} // namespace

const char* NameOf(TCrossingFamily family) {
  switch (family) {
  case TCrossingFamily::Fan: return "fan";
  case TCrossingFamily::ShortBesideLong: return "short beside long";
  case TCrossingFamily::DrawnTwice: return "drawn twice";
  case TCrossingFamily::Star: return "star";
  case TCrossingFamily::Hatching: return "hatching";
  case TCrossingFamily::ScatteredShort: return "scattered short";
  }
  return "?";
}

int TSnapCrossingScene::IndexOf(const CADEntityRuntimeID_Dummy* id) const {
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

TSnapCrossingScene MakeSnapCrossingScene(TCrossingFamily family, uint32_t count, uint32_t seed,
                                         T_POINT2D cursor, double aperture) {
  std::vector<TSegment> placed;
  // A unit point (0.5, -1) with cursor (100, 50) and aperture 2 lands on (101, 48).
  for (const TSegment& unit : FamilyFigure(family, count, seed))
    placed.push_back({T_POINT2D{cursor.x + aperture * unit[0].x, cursor.y + aperture * unit[0].y},
                      T_POINT2D{cursor.x + aperture * unit[1].x, cursor.y + aperture * unit[1].y}});
  TSnapCrossingScene scene = MakeSnapCrossingScene(placed, cursor, aperture);
  // Set afterwards, because the overload for given segments leaves the family at its default, Fan.
  scene.family = family;
  return scene;
}

TSnapCrossingScene MakeSnapCrossingScene(const std::vector<TSegment>& segments, T_POINT2D cursor, double aperture) {
  TSnapCrossingScene scene;
  scene.cursor = cursor;
  scene.aperture = aperture;
  scene.list.reset(new Contara::IPtrListImp());
  for (const TSegment& line : segments) {
    ICADEntity* entity = nullptr;
    // A failure ends the building and keeps the lines made so far, so segments.size() tells how
    // many there are.
    if (scene.drawing->NewEntity(kCADKindLine, 0, &entity, 0) != Fundal::kOk) break;
    entity->SetPoint(0, &line[0]);
    entity->SetPoint(1, &line[1]);
    CADEntityDataHdr* record = nullptr;
    entity->GetEntityData(&record);
    // These containers grow together, so index i means the same line in each; IndexOf relies on
    // this.
    scene.segments.push_back(line);
    scene.ids.push_back(record->RuntimeID);
    scene.list->Append(entity, nullptr);
    scene.lines.push_back(Fundal::TRefPtr<ICADEntity>::Adopt(entity));
  }
  return scene;
}

// parms_ points at the object's own members, and table_ at its own store, so a search must stay
// where it was constructed; a copy would still refer to the first one's tables.
TSnapCrossingSearch::TSnapCrossingSearch(TSnapCrossingScene& scene, bool intersectionOnly) : scene_(scene) {
  table_.size = sizeof table_;
  // The table takes the squared aperture: 3 becomes 9.
  table_.Aperture2 = scene.aperture * scene.aperture;
  table_.Entries = table_.EntryStore;
  if (!intersectionOnly) {
    table_.EntryStore[table_.Count++] = {CADSNAP_ENDPOINT, 0, 0};
    table_.EntryStore[table_.Count++] = {CADSNAP_MIDPOINT, 0, 0};
  }
  table_.EntryStore[table_.Count++] = {CADSNAP_INTERSECTION, 0, 0};
  known_.size = sizeof known_;
  known_.CursorPt = scene.cursor;
  known_.Elems[known_.Count++].Key = CADSNAP_KEY_CURSOR;
  // Count moves on only with the next line, so key and value go into the same element.
  known_.Elems[known_.Count].Key = CADSNAP_KEY_PARTNERS;
  known_.Elems[known_.Count++].Value.Partners = scene.list.get();
  parms_.size = sizeof parms_;
  parms_.Entities = scene.list.get();
  parms_.KnownElems = &known_;
  parms_.EnableParms = &table_;
  // Must match the capacity of list_, which is declared with ten places.
  parms_.MaxResults = 10;
  parms_.Results = list_.List();
  parms_.UseEntities = 1;
}

// Cursor and aperture were copied at construction, so changing them in the scene later does not
// reach this search.
int32_t TSnapCrossingSearch::Find() { return scene_.drawing->FindSnap(&parms_); }

} // namespace Planora::Testing
