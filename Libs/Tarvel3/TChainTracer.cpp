#include "Tarvel3/TChainTracer.h"

#include "Tarvel3/ITarvelBWImage.h"
#include "Tarvel3/TDigitalLine.h"

#include <algorithm>
#include <bit>

namespace Tarvel3 {

using Fundal::T_IPOINT2D;

namespace {

// The PSW bit of the neighbour in each direction.
constexpr uint16_t kNeighbourBit[8] = {kPswEast, kPswNorthEast, kPswNorth,     kPswNorthWest,
                                       kPswWest, kPswSouthWest, kPswSouth,     kPswSouthEast};

// The foreground neighbours of a PSW as a mask of directions (bit d for direction d).
uint32_t NeighbourDirections(uint16_t word) {
  uint32_t mask = 0;
  for (uint32_t d = 0; d < 8; ++d) {
    if ((word & kNeighbourBit[d]) != 0) mask |= 1u << d;
  }
  return mask;
}

int NeighbourCount(uint16_t word) { return std::popcount(static_cast<uint32_t>(word & kPswNeighbours)); }

uint32_t Reverse(uint32_t direction) { return (direction + 4) & 7; }

bool operator==(const T_IPOINT2D& a, const T_IPOINT2D& b) { return a.x == b.x && a.y == b.y; }

} // namespace

TPixelRect TPixelRect::Clip(const Fundal::T_IRECT2D* rect, const TBWBits& bits) {
  TPixelRect clip{0, 0, bits.Width() - 1, bits.Height() - 1};
  if (rect != nullptr) {
    clip.xMin = std::max(clip.xMin, std::min(rect->xMin, rect->xMax));
    clip.yMin = std::max(clip.yMin, std::min(rect->yMin, rect->yMax));
    clip.xMax = std::min(clip.xMax, std::max(rect->xMin, rect->xMax));
    clip.yMax = std::min(clip.yMax, std::max(rect->yMin, rect->yMax));
  }
  return clip;
}

uint64_t TChainTracer::MaxSteps() const {
  if (rect_.xMin > rect_.xMax || rect_.yMin > rect_.yMax) return 0;
  return static_cast<uint64_t>(static_cast<int64_t>(rect_.xMax) - rect_.xMin + 1) *
             static_cast<uint64_t>(static_cast<int64_t>(rect_.yMax) - rect_.yMin + 1) +
         1;
}

bool TChainTracer::Trace(int32_t x, int32_t y) {
  steps_.clear();
  if (!rect_.Contains(x, y)) return false;
  const uint16_t word = bits_.Word(x, y);
  const int neighbours = NeighbourCount(word);
  if ((word & kPswCentre) == 0 || neighbours == 0 || neighbours > 2) return false;
  const TLineEnd end = FollowBackward({x, y});
  start_ = end.pixel;
  FollowForward(end);
  return true;
}

// Walks from `from` to an end of its line. The first move is the first foreground neighbour in the
// order south-east, south, south-west, west, north-west, north, north-east, east (directions 7 down
// to 0). The answer is the last pixel reached before the walk left the rectangle, the pixel where the
// line ends or meets a junction (included), or for a ring the pixel before `from`; with the direction
// that leads from it back into the line.
TChainTracer::TLineEnd TChainTracer::FollowBackward(const T_IPOINT2D& from) const {
  const uint32_t around = NeighbourDirections(bits_.Word(from.x, from.y));
  uint32_t direction = static_cast<uint32_t>(std::bit_width(around) - 1);
  // Should the first move leave the rectangle, `from` is the end and the line goes on through its
  // other neighbour (if any).
  const uint32_t others = around & ~(1u << direction);
  TLineEnd result{from, others != 0 ? static_cast<uint32_t>(std::countr_zero(others)) : direction};
  T_IPOINT2D p = from;
  for (uint64_t k = 0, limit = MaxSteps(); k < limit; ++k) {
    const T_IPOINT2D q = Moved(p, direction);
    const uint32_t back = Reverse(direction);
    if (!Inside(q) || !bits_.IsForeground(q.x, q.y)) return result;
    const uint16_t word = bits_.Word(q.x, q.y);
    const uint32_t ahead = NeighbourDirections(word) & ~(1u << back);
    if (NeighbourCount(word) > 2 || ahead == 0) return {q, back};
    if (q == from) return result;
    result = {q, back};
    p = q;
    direction = static_cast<uint32_t>(std::countr_zero(ahead));
  }
  return result;
}

// Adds a step for every pixel from the end along the line, up to and including a junction pixel or
// the return to the end itself; stops before a pixel outside the rectangle or a background one.
void TChainTracer::FollowForward(const TLineEnd& end) {
  T_IPOINT2D p = end.pixel;
  uint32_t direction = end.direction;
  for (uint64_t k = 0, limit = MaxSteps(); k < limit; ++k) {
    const T_IPOINT2D q = Moved(p, direction);
    const uint32_t back = Reverse(direction);
    if (!Inside(q) || !bits_.IsForeground(q.x, q.y)) return;
    const uint16_t word = bits_.Word(q.x, q.y);
    steps_.push_back(static_cast<uint8_t>(direction));
    if (NeighbourCount(word) > 2 || q == end.pixel) return;
    const uint32_t ahead = NeighbourDirections(word) & ~(1u << back);
    if (ahead == 0) return;
    p = q;
    direction = static_cast<uint32_t>(std::countr_zero(ahead));
  }
}

} // namespace Tarvel3
