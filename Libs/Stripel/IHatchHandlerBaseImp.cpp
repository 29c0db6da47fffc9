/*
 * Turns a figure, given as a point array or a point procedure, into the edge list that scanline
 * hatching works on, and holds a handler's link to its registry. AllocFigEdgeList has BuildEdges
 * read and check the points; the other edge functions test their pointers and pass the call on to
 * the list. A list is therefore built first, turned as needed and then cut by vertical lines.
 * Failures travel as result codes, running out of memory among them.
 */
#include "Stripel/IHatchHandlerBaseImp.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Stripel/IHatchRegistry.h"

#include <cmath>

namespace Stripel {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

const char* const IHatchHandlerBaseImp::ClassID = "IHatchHandlerBaseImp";

namespace {

// Reads figure points from the caller's array or procedure and checks each one.
class TFigurePoints {
public:
  explicit TFigurePoints(const HatchFigureParms& parms) : parms_(parms) {}

  uint64_t Count() const { return parms_.pointCount; }

  int32_t At(uint64_t index, HatchFigurePt* point) const {
    // The array wins when both sources are given; a failure code of the procedure is passed on
    // unchanged.
    if (parms_.points != nullptr) {
      *point = parms_.points[index];
    } else if (int32_t rc = parms_.pointProc(static_cast<uint32_t>(index), point, parms_.pointUser);
               rc != kOk) {
      return rc;
    }
    // A path beyond the count would overrun the per-path counters; a coordinate that is not finite
    // would make the scanline loops meaningless.
    if (point->path >= parms_.pathCount || !std::isfinite(point->x) || !std::isfinite(point->y)) {
      return kInvalidArg;
    }
    return kOk;
  }

private:
  const HatchFigureParms& parms_;
};

int32_t BuildEdges(const HatchFigureParms& parms, TFigEdgesList* list) {
  const TFigurePoints points(parms);
  uint64_t pathFirst = 0;
  bool started = false;
  uint32_t path = 0;
  // Indices are 64-bit, so i + 1 and i += 3 cannot wrap near the top of a 32-bit count. Each round
  // moves on by the points its shape uses: for two line points, a circle centre and its rim point,
  // i runs 0, 1, 2, 4.
  for (uint64_t i = 0; i < points.Count();) {
    HatchFigurePt point{};
    if (int32_t rc = points.At(i, &point); rc != kOk) return rc;
    if (!started || point.path != path) {
      started = true;
      path = point.path;
      pathFirst = i;
    }
    if (point.kind == kHatchPtArc) {
      i += 3;
      continue;
    }
    HatchFigurePt following{};
    const bool hasNext = i + 1 < points.Count();
    if (hasNext) {
      if (int32_t rc = points.At(i + 1, &following); rc != kOk) return rc;
    }
    // At the end of a path the edge goes back to the path's first point: a path of line points 4,
    // 5 and 6 gets the edges 4-5, 5-6 and 6-4.
    if (!hasNext || following.path != path) {
      if (int32_t rc = points.At(pathFirst, &following); rc != kOk) return rc;
    }
    list->Add(point, following);
    i += point.kind == kHatchPtCircleCentre ? 2 : 1;
  }
  list->NumberPaths();
  list->CalcBox();
  return kOk;
}

} // namespace

void* IHatchHandlerBaseImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IHatchHandler*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

IHatchHandlerBaseImp::~IHatchHandlerBaseImp() { SetHatchRegistry(nullptr); }

int32_t IHatchHandlerBaseImp::GetHatchRegistry(IHatchRegistry** registry) {
  if (registry == nullptr) return kInvalidArg;
  *registry = registry_;
  if (registry_ != nullptr) registry_->AddRef();
  return kOk;
}

int32_t IHatchHandlerBaseImp::SetHatchRegistry(IHatchRegistry* registry) {
  // The new reference is taken before the former one is dropped; setting the same registry again
  // could otherwise release its last reference in between.
  if (registry != nullptr) registry->AddRef();
  IHatchRegistry* former = registry_;
  registry_ = registry;
  if (former != nullptr) former->Release();
  return kOk;
}

// -- Figure edge lists ----------------------------------------------------------------------------------

int32_t IHatchHandlerBaseImp::AllocFigEdgeList(const HatchFigureParms* parms,
                                               std::unique_ptr<TFigEdgesList>* list) {
  if (list == nullptr) return kInvalidArg;
  list->reset();
  if (parms == nullptr || (parms->points == nullptr && parms->pointProc == nullptr)) return kInvalidArg;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    // Built aside and handed over only when complete, so a failure halfway frees the partial list
    // by itself.
    auto built = std::make_unique<TFigEdgesList>();
    if (int32_t rc = BuildEdges(*parms, built.get()); rc != kOk) return rc;
    *list = std::move(built);
    return kOk;
  });
}

int32_t IHatchHandlerBaseImp::CalcFigEdgesBBox(TFigEdgesList* list) {
  if (list == nullptr) return kInvalidArg;
  list->CalcBox();
  return kOk;
}

int32_t IHatchHandlerBaseImp::RotateFigEdgeList(TFigEdgesList* list, double angleRad,
                                                const Fundal::T_POINT2D* centre) {
  if (list == nullptr || centre == nullptr) return kInvalidArg;
  list->Rotate(angleRad, *centre);
  return kOk;
}

int32_t IHatchHandlerBaseImp::VertIntersectFigEdgeList(TFigEdgesList* list, double x,
                                                       std::vector<BrokenVertHatch>* crossings, uint32_t) {
  if (list == nullptr || crossings == nullptr) return kInvalidArg;
  const int32_t rc = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    list->Intersect(x, crossings);
    return kOk;
  });
  // Running out of memory can leave some of the crossings added; they must not be taken for the
  // whole line.
  if (rc != kOk) crossings->clear();
  return rc;
}

} // namespace Stripel
