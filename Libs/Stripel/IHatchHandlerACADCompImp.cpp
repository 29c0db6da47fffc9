#include "Stripel/IHatchHandlerACADCompImp.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Stripel/HatchPatternDef.h"
#include "Stripel/IHatchRegistry.h"
#include "Stripel/THatchScan.h"
#include "Stripel/TPatFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

namespace Stripel {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

const char* const IHatchHandlerACADCompImp::ClassID = "IHatchHandlerACADCompImp";

namespace {

constexpr Fundal::GUID kHandlerGUID{
    0xD13F2C04u, 0xF590u, 0x4C31u, {0xA5, 0x6C, 0xF4, 0x4D, 0xB3, 0xC0, 0x2C, 0x19}};
constexpr char kHandlerName[] = "Quenel Vector Hatcher";
constexpr uint32_t kHandlerVersion = 0x10000;
// The edges are turned again only when a family's direction differs by more than this (radians).
constexpr double kReturnThreshold = 0.0001;
constexpr uint32_t kInitialLineCapacity = 8;
constexpr uint8_t kTooFineBits = kHatchSpacingTooFine | kHatchPatternTooShort;

struct TSolidDefinition {
  HatchDefinitionHdr hdr;
  HatchPatTail tail;
  HatchPatLine line;
};
static_assert(offsetof(TSolidDefinition, line) == kHatchPatLinesOffset);

constexpr uint32_t kAllBits = 0xFFFFFFFFu;
const TSolidDefinition kSolidDefinition = {
    {sizeof(TSolidDefinition), "", kAllBits, "SOLID", "Solid fill", 0, "solid.pat", kAllBits, kAllBits, 1.0},
    {1, 1},
    {0.0, 0.0, 0.0, 1.0, 0.0, 0, {}, 0.0}};

// A counterclockwise turn by an angle about a centre, its cosine and sine computed once.
struct TTurn {
  TTurn(double angleRad, const T_POINT2D& c) : cs(std::cos(angleRad)), sn(std::sin(angleRad)), centre(c) {}
  T_POINT2D operator()(const T_POINT2D& p) const {
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    return {centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs};
  }
  double cs;
  double sn;
  T_POINT2D centre;
};

T_POINT2D Turn(const T_POINT2D& p, double angleRad, const T_POINT2D& c) { return TTurn(angleRad, c)(p); }

T_RECT2D TurnedBox(const T_RECT2D& r, double angleRad, const T_POINT2D& c) {
  const T_POINT2D corners[] = {{r.xMin, r.yMin}, {r.xMax, r.yMin}, {r.xMax, r.yMax}, {r.xMin, r.yMax}};
  T_RECT2D box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const T_POINT2D& corner : corners) {
    const T_POINT2D p = Turn(corner, angleRad, c);
    box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x),
           std::max(box.yMax, p.y)};
  }
  return box;
}

T_POINT2D Lerp(const T_POINT2D& a, const T_POINT2D& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

bool IsDashed(const HatchPatLine& line) { return line.dashCount > 0 && line.patternLength != 0.0; }

// Sets flags bit 1 for a family whose line distance is below the minimum (or zero, or not a number,
// or whose pattern length is not finite) and bit 2 for a dashed family shorter than the minimum.
bool MarkTooFine(HatchFigureParms& p, const HatchPatLine* lines, uint32_t count) {
  for (uint32_t j = 0; j < count; ++j) {
    const HatchPatLine& line = lines[j];
    const double spacing = std::fabs(line.spacing) * p.scale;
    if (!(std::isfinite(spacing) && spacing > 0.0 && spacing >= p.minSpacing) ||
        !std::isfinite(line.patternLength)) {
      p.flags |= kHatchSpacingTooFine;
    } else if (IsDashed(line) && !(line.patternLength * p.scale >= p.minPatternLength)) {
      p.flags |= kHatchPatternTooShort;
    }
  }
  return (p.flags & kTooFineBits) != 0;
}

bool CheckFigureRecord(const HatchFigureParms* p, uint32_t minPoints, bool needsDraw) {
  return p != nullptr && p->size >= sizeof *p && p->defId != nullptr && p->pathCount > 0 &&
         p->pointCount >= minPoints && (!needsDraw || p->drawProc != nullptr) &&
         (p->points != nullptr || p->pointProc != nullptr) && p->fillMode <= kHatchFillCutFlagged;
}

// The scanline frame of one family: the lines' grid, the family's dashes and how to turn back.
struct TFamilyFrame {
  const HatchPatLine* line;
  double scale;
  double patternLength; // scaled; 0 for a family drawn without dashes

  static TFamilyFrame Of(const HatchPatLine& line, double scale) {
    return {&line, scale, IsDashed(line) ? line.patternLength * scale : 0.0};
  }
  THatchFamilyGrid Grid(const HatchFigureParms& p, const T_RECT2D& box) const {
    const double s = line->spacing * scale;
    // The origin is turned by the family's own direction only: the figure angle turns the lines.
    const T_POINT2D scaled{scale * line->originX, scale * line->originY};
    const T_POINT2D origin = Turn(scaled, std::numbers::pi / 2 - line->angle, p.basePoint);
    return THatchFamilyGrid(origin, std::fabs(s), s >= 0.0 ? 1.0 : -1.0, -line->shift * scale, patternLength,
                            box);
  }
};

} // namespace

const HatchDefinitionHdr* SolidHatchDefinition() { return &kSolidDefinition.hdr; }

// -- Output to the caller's draw procedure ------------------------------------------------------------

class IHatchHandlerACADCompImp::TDrawSink {
public:
  TDrawSink(HatchFigureParms& parms, const HatchDefinitionHdr* def) : parms_(parms) {
    record_.size = sizeof record_;
    record_.user = parms.drawUser;
    record_.defId = parms.defId;
    record_.def = def;
    Send(kHatchDrawBegin);
  }
  void Segment(const T_POINT2D& a, const T_POINT2D& b, bool dot) {
    record_.p1 = a;
    record_.p2 = b;
    record_.segFlags = dot ? kHatchSegmentDot : 0;
    ++parms_.segmentCount;
    Send(kHatchDrawSegment);
  }
  int32_t End(int32_t result) {
    record_.p1 = {};
    record_.p2 = {};
    record_.segFlags = 0;
    record_.endState = result != kOk ? kHatchEndFailed : 0;
    Send(kHatchDrawEnd);
    return result;
  }

private:
  void Send(uint32_t kind) {
    record_.kind = kind;
    HatchFigDrawProcParms copy = record_; // the procedure may write into its record
    parms_.drawProc(&copy);
  }

  HatchFigureParms& parms_;
  HatchFigDrawProcParms record_{};
};

struct IHatchHandlerACADCompImp::TPrepared {
  const HatchDefinitionHdr* def = nullptr;
  const HatchPatLine* lines = nullptr;
  uint32_t lineCount = 0;
};

// -- Base parts ---------------------------------------------------------------------------------------

void* IHatchHandlerACADCompImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IHatchHandler*>(this);
  return IHatchHandlerBaseImp::CastTo(classId);
}

IHatchHandlerACADCompImp::~IHatchHandlerACADCompImp() = default;

// -- Information and options ----------------------------------------------------------------------------

int32_t IHatchHandlerACADCompImp::GetInfo(uint32_t code, void* buffer) {
  if (buffer == nullptr) return kInvalidArg;
  switch (code) {
    case kHatchInfoGUID:
      std::memcpy(buffer, &kHandlerGUID, sizeof kHandlerGUID);
      return kOk;
    case kHatchInfoNameLength: {
      const uint32_t length = sizeof kHandlerName - 1;
      std::memcpy(buffer, &length, sizeof length);
      return kOk;
    }
    case kHatchInfoName:
      std::memcpy(buffer, kHandlerName, sizeof kHandlerName);
      return kOk;
    case kHatchInfoVersion:
      std::memcpy(buffer, &kHandlerVersion, sizeof kHandlerVersion);
      return kOk;
    default:
      return kInvalidArg;
  }
}

int32_t IHatchHandlerACADCompImp::SetInfo(uint32_t, const void*) { return kInvalidArg; }

int32_t IHatchHandlerACADCompImp::GetOption(uint32_t, int32_t*) { return kNotImplemented; }

int32_t IHatchHandlerACADCompImp::SetOption(uint32_t, int32_t) { return kNotImplemented; }

// -- Files ----------------------------------------------------------------------------------------------

int32_t IHatchHandlerACADCompImp::GetFileInfo(const char* fileName, uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (fileName == nullptr || count == nullptr) return kInvalidArg;
  TPatFileReader reader;
  if (int32_t rc = reader.Open(fileName); rc != kOk) return rc;
  uint32_t headers = 0;
  for (TPatLine line;;) {
    const int32_t rc = reader.Next(&line);
    if (rc == kNo) break;
    if (rc != kOk) return rc;
    if (line.kind == TPatLineKind::kHeader) ++headers;
    if (line.kind == TPatLineKind::kFamily && headers == 0) return Fundal::BadData();
  }
  if (headers == 0) return Fundal::BadData();
  *count = headers;
  return kOk;
}

namespace {

// The definitions one load has made so far; on failure they are freed, each once, and the caller's
// array is cleared.
class TLoadedDefs {
public:
  TLoadedDefs(IHatchRegistry* registry, HatchDefinitionHdr** defs, uint32_t count)
      : registry_(registry), defs_(defs), count_(count) {
    std::fill_n(defs_, count_, nullptr);
  }

  HatchDefinitionHdr*& Last() { return defs_[made_ - 1]; }

  int32_t Open(const char* fileName, uint32_t indexInFile, const char* header) {
    HatchDefinitionHdr* def = nullptr;
    if (int32_t rc = registry_->AllocHatchDef(HatchPatExtraSize(kInitialLineCapacity), &def); rc != kOk)
      return rc;
    defs_[made_++] = def; // in the array before anything can fail, so a failure frees it
    std::strncpy(def->file, fileName, sizeof def->file - 1);
    def->indexInFile = indexInFile;
    PatTail(def)->capacity = kInitialLineCapacity;
    ParsePatHeader(header, def);
    return kOk;
  }

  // Appends a family to the last definition, doubling its room when it is full.
  int32_t AddFamily(const HatchPatLine& line) {
    HatchPatTail* tail = PatTail(Last());
    if (tail->lineCount == tail->capacity) {
      const uint64_t capacity = uint64_t{tail->capacity} * 2;
      const uint64_t extra = HatchPatExtraSize(capacity);
      if (extra > UINT32_MAX - sizeof(HatchDefinitionHdr)) return kFailed;
      // The slot itself is updated, so a failure later frees the grown definition, not the old one.
      if (int32_t rc = registry_->ReallocHatchDef(static_cast<uint32_t>(extra), &Last(), 1); rc != kOk)
        return rc;
      tail = PatTail(Last());
      tail->capacity = static_cast<uint32_t>(capacity);
    }
    PatLines(Last())[tail->lineCount++] = line;
    return kOk;
  }

  // Reads the definitions of index `first` on: kOk when the array is full, kNo when the file ended
  // first, another code on failure (the caller frees what was made).
  int32_t Read(const char* fileName, uint32_t first) {
    TPatFileReader reader;
    if (int32_t rc = reader.Open(fileName); rc != kOk) return rc;
    const uint64_t end = uint64_t{first} + count_;
    uint64_t headers = 0;      // headers seen: the index in file of the next definition
    bool inDefinition = false; // a header came; its families may be skipped (index below `first`)
    for (TPatLine line;;) {
      int32_t rc = reader.Next(&line);
      if (rc == kNo) break;
      if (rc != kOk) return rc;
      const bool filling = inDefinition && headers > first;
      switch (line.kind) {
        case TPatLineKind::kHeader:
          if (headers == end) return kOk;
          inDefinition = true;
          if (headers++ >= first) rc = Open(fileName, static_cast<uint32_t>(headers - 1), line.text);
          break;
        case TPatLineKind::kPreviewScale:
          if (filling) Last()->previewScale = line.previewScale;
          break;
        case TPatLineKind::kFamily: {
          if (!inDefinition) return Fundal::BadData();
          HatchPatLine family{};
          if (rc = ParsePatFamily(line.text, &family); rc == kOk && filling) rc = AddFamily(family);
          break;
        }
        case TPatLineKind::kNoData:
          break;
      }
      if (rc != kOk) return rc;
    }
    return made_ < count_ ? kNo : kOk;
  }

  int32_t Fail(int32_t rc) {
    for (uint32_t i = 0; i < made_; ++i) registry_->FreeHatchDef(defs_[i]);
    std::fill_n(defs_, count_, nullptr);
    made_ = 0;
    return rc;
  }

private:
  IHatchRegistry* registry_;
  HatchDefinitionHdr** defs_;
  uint32_t count_;
  uint32_t made_ = 0;
};

} // namespace

int32_t IHatchHandlerACADCompImp::LoadFromFile(const char* fileName, uint32_t first, uint32_t count,
                                               HatchDefinitionHdr** defs) {
  if (fileName == nullptr || defs == nullptr || count == 0) return kInvalidArg;
  if (Registry() == nullptr) return kFailed;
  TLoadedDefs loaded(Registry(), defs, count);
  const int32_t rc = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return loaded.Read(fileName, first); });
  return rc == kOk || rc == kNo ? rc : loaded.Fail(rc);
}

int32_t IHatchHandlerACADCompImp::SaveToFile(const char*, HatchDefinitionHdr* const*, uint32_t) {
  return kNotImplemented;
}

// -- Geometry ---------------------------------------------------------------------------------------------

int32_t IHatchHandlerACADCompImp::Prepare(HatchFigureParms* p, uint32_t minPoints, bool needsDraw,
                                          TPrepared* prepared) {
  if (!CheckFigureRecord(p, minPoints, needsDraw)) return kInvalidArg;
  p->minSpacing = std::fabs(p->minSpacing);
  p->minPatternLength = std::fabs(p->minPatternLength);
  p->flags &= static_cast<uint8_t>(~(kHatchStopped | kTooFineBits));
  p->segmentCount = 0;
  if (Registry() == nullptr) return kFailed;
  HatchDefinitionHdr* def = nullptr;
  if (int32_t rc = Registry()->GetHatchDefByID(p->defId, &def); rc != kOk) return rc;
  if (!IsWellFormedPatDef(def)) return kInvalidArg;
  prepared->def = def;
  prepared->lines = PatLines(def);
  prepared->lineCount = PatTail(def)->lineCount;
  for (uint32_t j = 0; j < prepared->lineCount; ++j) {
    if (prepared->lines[j].dashCount > kHatchMaxDashes) return kInvalidArg;
  }
  return kOk;
}

int32_t IHatchHandlerACADCompImp::CalcGeomInfoOfHatch(CalcGeomInfoOfHatchParms* p) {
  if (p == nullptr || p->size < sizeof *p || p->defId == nullptr) return kInvalidArg;
  p->bbox = {};
  p->segmentEstimate = 0;
  p->minDashLength = p->maxDashLength = p->meanDashLength = p->meanSpacing = p->meanSegmentsPerLine = 0.0;
  if (Registry() == nullptr) return kFailed;
  HatchDefinitionHdr* def = nullptr;
  if (int32_t rc = Registry()->GetHatchDefByID(p->defId, &def); rc != kOk) return rc;
  if (!IsWellFormedPatDef(def)) return kInvalidArg;
  const HatchPatLine* lines = PatLines(def);
  const uint32_t count = PatTail(def)->lineCount;
  auto grow = [&](const T_POINT2D& q) {
    p->bbox = {std::min(p->bbox.xMin, q.x), std::min(p->bbox.yMin, q.y), std::max(p->bbox.xMax, q.x),
               std::max(p->bbox.yMax, q.y)};
  };
  for (uint32_t j = 0; j < count; ++j) {
    const double a = p->angle + lines[j].angle;
    const T_POINT2D o = Turn({p->scale * lines[j].originX, p->scale * lines[j].originY}, a, {0.0, 0.0});
    const double along = p->scale * lines[j].patternLength;
    const double across = p->scale * lines[j].spacing;
    grow(o);
    grow({o.x + along * std::cos(a), o.y + along * std::sin(a)});
    grow({o.x + across * std::cos(a - std::numbers::pi / 2),
          o.y + across * std::sin(a - std::numbers::pi / 2)});
  }
  const double diagonal = std::hypot(p->bbox.xMax - p->bbox.xMin, p->bbox.yMax - p->bbox.yMin);
  double estimate = 0.0;
  bool anyDash = false;
  for (uint32_t j = 0; j < count; ++j) {
    const HatchPatLine& line = lines[j];
    const double perLine = diagonal / std::fabs(line.spacing);
    const double segments = IsDashed(line) ? perLine * line.dashCount : perLine;
    estimate += std::trunc(segments);
    p->meanSegmentsPerLine += IsDashed(line) ? segments : 1.0;
    double sum = 0.0;
    for (uint32_t i = 0; i < line.dashCount; ++i) {
      const double length = std::fabs(line.dashes[i].length);
      p->minDashLength = anyDash ? std::min(p->minDashLength, length) : length;
      p->maxDashLength = anyDash ? std::max(p->maxDashLength, length) : length;
      anyDash = true;
      sum += length;
    }
    if (line.dashCount > 0) p->meanDashLength = (p->meanDashLength + sum) / line.dashCount;
    p->meanSpacing += std::fabs(line.spacing);
  }
  // Saturates instead of wrapping: a spacing of 0 estimates without bound.
  p->segmentEstimate = estimate >= 0.0 ? static_cast<uint32_t>(std::min(estimate, double{UINT32_MAX})) : 0;
  if (count > 0) {
    p->meanSpacing /= count;
    p->meanSegmentsPerLine /= count;
  }
  return kOk;
}

int32_t IHatchHandlerACADCompImp::HatchFigure(HatchFigureParms* parms) {
  TPrepared prepared;
  if (int32_t rc = Prepare(parms, 2, /*needsDraw=*/true, &prepared); rc != kOk) return rc;
  const bool tooFine = MarkTooFine(*parms, prepared.lines, prepared.lineCount);
  if (tooFine || IsSolidHatchDef(*prepared.def)) return HatchFigureSolid(parms);
  std::unique_ptr<TFigEdgesList> edges;
  if (int32_t rc = AllocFigEdgeList(parms, &edges); rc != kOk) return rc;
  TDrawSink sink(*parms, prepared.def);
  const int32_t result = Fundal::AnswerOnOutOfMemory(
      kOutOfMemory, [&] { return HatchFamilies(*parms, prepared, *edges, sink); });
  crossings_.clear();
  return sink.End(result);
}

int32_t IHatchHandlerACADCompImp::HatchFamilies(HatchFigureParms& p, const TPrepared& prepared,
                                                TFigEdgesList& edges, TDrawSink& sink) {
  TFillRule rule(p.fillMode, p.pathCount, edges.PathSlots());
  double turned = 0.0; // the angle the edges are turned by
  T_RECT2D scanClip = p.clipRect;
  for (uint32_t j = 0; j < prepared.lineCount; ++j) {
    const int32_t percent = static_cast<int32_t>(std::lround((j + 1) * 100.0 / prepared.lineCount));
    const HatchPatLine& line = prepared.lines[j];
    const double rot = std::numbers::pi / 2 - (line.angle + p.angle);
    if (std::fabs(rot - turned) > kReturnThreshold) {
      turned = rot;
      RotateFigEdgeList(&edges, rot, &p.basePoint);
      scanClip = TurnedBox(p.clipRect, rot, p.basePoint);
    }
    const TFamilyFrame frame = TFamilyFrame::Of(line, p.scale);
    const THatchFamilyGrid grid = frame.Grid(p, edges.Box());
    const TTurn back(-turned, p.basePoint); // by the angle the edges were actually turned
    int64_t lo = 0;
    int64_t hi = -1;
    grid.LinesWithin(scanClip.xMin, scanClip.xMax, &lo, &hi);
    for (int64_t k = lo; k <= hi; ++k) {
      if (p.progressProc != nullptr && p.progressProc(percent, p.progressUser) == 0) {
        p.flags |= kHatchStopped;
        return kNo;
      }
      const double m = grid.FirstLine() + static_cast<double>(k);
      const double x = grid.X(m);
      if (x < scanClip.xMin || x > scanClip.xMax) continue;
      if (int32_t rc = VertIntersectFigEdgeList(&edges, x, &crossings_, 0); rc != kOk) return rc;
      if (crossings_.empty()) continue;
      const double phaseY = frame.patternLength != 0.0 ? grid.PhaseY(m) : 0.0;
      rule.Walk(crossings_, [&](double ya, double yb) {
        const T_POINT2D a = back({x, ya});
        const T_POINT2D b = back({x, yb});
        if (frame.patternLength == 0.0) return sink.Segment(a, b, false);
        WalkDashes(line, p.scale, frame.patternLength, phaseY, ya, yb - ya,
                   [&](double t0, double t1, bool dot) {
                     const T_POINT2D from = Lerp(a, b, t0);
                     sink.Segment(from, dot ? from : Lerp(a, b, t1), dot);
                   });
      });
    }
  }
  return kOk;
}

int32_t IHatchHandlerACADCompImp::ProxySelectHelper(HatchFigureParms* parms, double tolerance,
                                                    const T_POINT2D* point) {
  if (point == nullptr) return kInvalidArg;
  TPrepared prepared;
  // Two points make the smallest figure, a circle, as for HatchFigure: a one-circle hatch is drawn and
  // so must be pickable.
  if (int32_t rc = Prepare(parms, 2, /*needsDraw=*/false, &prepared); rc != kOk) return rc;
  if (MarkTooFine(*parms, prepared.lines, prepared.lineCount)) return kNo;
  std::unique_ptr<TFigEdgesList> edges;
  if (int32_t rc = AllocFigEdgeList(parms, &edges); rc != kOk) return rc;
  const T_RECT2D& box = edges->Box();
  if (point->x < box.xMin || point->x > box.xMax || point->y < box.yMin || point->y > box.yMax) return kNo;
  const int32_t result = Fundal::AnswerOnOutOfMemory(
      kOutOfMemory, [&] { return PickFamilies(*parms, prepared, *edges, tolerance, *point); });
  crossings_.clear();
  return result;
}

int32_t IHatchHandlerACADCompImp::PickFamilies(const HatchFigureParms& p, const TPrepared& prepared,
                                               TFigEdgesList& edges, double tolerance,
                                               const T_POINT2D& point) {
  TFillRule rule(p.fillMode, p.pathCount, edges.PathSlots());
  double turned = 0.0;
  T_POINT2D at = point; // the point in the scan frame
  for (uint32_t j = 0; j < prepared.lineCount; ++j) {
    const HatchPatLine& line = prepared.lines[j];
    const double rot = std::numbers::pi / 2 - (line.angle + p.angle);
    if (std::fabs(rot - turned) > kReturnThreshold) {
      turned = rot;
      RotateFigEdgeList(&edges, rot, &p.basePoint);
      at = Turn(point, rot, p.basePoint);
    }
    const TFamilyFrame frame = TFamilyFrame::Of(line, p.scale);
    const THatchFamilyGrid grid = frame.Grid(p, edges.Box());
    const double m = grid.PickLine(at.x, tolerance);
    const double x = grid.X(m);
    if (!(std::fabs(x - at.x) <= tolerance)) continue;
    if (int32_t rc = VertIntersectFigEdgeList(&edges, x, &crossings_, 0); rc != kOk) return rc;
    const double phaseY = frame.patternLength != 0.0 ? grid.PhaseY(m) : 0.0;
    bool hit = false;
    rule.Walk(crossings_, [&](double ya, double yb) {
      if (hit) return;
      hit = frame.patternLength == 0.0
                ? ya - tolerance < at.y && at.y < yb + tolerance
                : DashNear(line, frame.patternLength, phaseY, ya, yb - ya, at.y, tolerance);
    });
    if (hit) return kOk;
  }
  return kNo;
}

int32_t IHatchHandlerACADCompImp::HatchFigureSolid(HatchFigureParms* parms) {
  if (!CheckFigureRecord(parms, 2, /*needsDraw=*/true)) return kInvalidArg;
  parms->flags &= static_cast<uint8_t>(~kHatchStopped);
  parms->segmentCount = 0;
  if (Registry() == nullptr) return kFailed;
  std::unique_ptr<TFigEdgesList> edges;
  if (int32_t rc = AllocFigEdgeList(parms, &edges); rc != kOk) return rc;
  TDrawSink sink(*parms, SolidHatchDefinition());
  const int32_t result =
      Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return FillSolid(*parms, *edges, sink); });
  crossings_.clear();
  return sink.End(result);
}

int32_t IHatchHandlerACADCompImp::FillSolid(HatchFigureParms& p, TFigEdgesList& edges, TDrawSink& sink) {
  TFillRule rule(p.fillMode, p.pathCount, edges.PathSlots());
  const T_RECT2D& box = edges.Box();
  const int64_t count = ToLineIndex(std::floor(box.xMax - box.xMin + 1.0), 0);
  // Only the lines inside the clip rectangle are visited (with one line of slack for rounding).
  const int64_t lo = std::max<int64_t>(0, ToLineIndex(std::ceil(p.clipRect.xMin - box.xMin) - 1.0, count));
  const int64_t hi =
      std::min<int64_t>(count - 1, ToLineIndex(std::floor(p.clipRect.xMax - box.xMin) + 1.0, -1));
  for (int64_t k = lo; k <= hi; ++k) {
    if (p.progressProc != nullptr &&
        p.progressProc(static_cast<int32_t>(static_cast<double>(k) * 100.0 / count), p.progressUser) == 0) {
      p.flags |= kHatchStopped;
      return kNo;
    }
    const double x = box.xMin + static_cast<double>(k);
    if (x < p.clipRect.xMin || x > p.clipRect.xMax) continue;
    if (int32_t rc = VertIntersectFigEdgeList(&edges, x, &crossings_, 0); rc != kOk) return rc;
    rule.Walk(crossings_, [&](double ya, double yb) { sink.Segment({x, ya}, {x, yb}, false); });
  }
  return kOk;
}

} // namespace Stripel
