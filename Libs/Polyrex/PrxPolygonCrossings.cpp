#include "Polyrex/PrxPolygonCrossings.h"

#include "Fundal/PlaneSums.h"

#include <cstddef>

namespace Polyrex {

namespace {

int Sign(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

class TPolygonLine {
public:
  TPolygonLine(const std::vector<PRX_EDGE>& edges, double x, double epsilon, std::vector<TRayCrossing>* out)
      : edges_(edges), n_(edges.size()), x_(x), epsilon_(epsilon), out_(out) {
    orientation_ = Sign(
        Fundal::TwiceSignedArea(n_, [&edges](std::size_t i) -> const PRX_XYZ& { return edges[i].start; }));
  }

  void Run() {
    if (orientation_ == 0) return; // no inside: nothing to split
    std::size_t offLine = n_;
    for (std::size_t i = 0; i < n_ && offLine == n_; ++i)
      if (Side(i) != 0) offLine = i;
    if (offLine == n_) return;
    // From a vertex off the line once round: each run of vertices on it between two off it.
    for (std::size_t k = 1; k <= n_; ++k) {
      const std::size_t i = (offLine + k) % n_;
      const std::size_t before = (i + n_ - 1) % n_;
      if (Side(i) != 0) {
        if (Side(before) * Side(i) < 0) AddInside(before);
        continue;
      }
      if (Side(before) == 0) continue;
      std::size_t last = i;
      while (Side((last + 1) % n_) == 0) last = (last + 1) % n_;
      AddRun(i, last);
    }
  }

private:
  int Side(std::size_t vertex) const { return LineSide(edges_[vertex].start.x - x_, epsilon_); }
  const PRX_XYZ& Vertex(std::size_t i) const { return edges_[i % n_].start; }

  // A crossing inside edge e, as the line's crossings with an edge are computed everywhere.
  void AddInside(std::size_t e) { AddRayCrossings(edges_[e], static_cast<uint32_t>(e), x_, epsilon_, out_); }

  // The event at vertex v, kept by the edge e that begins or ends there.
  void AddAt(std::size_t v, std::size_t e) {
    const PRX_EDGE& edge = edges_[e];
    const PRX_XYZ& p = Vertex(v);
    const PRX_CROSSDATA data{edge.shape, edge.value, static_cast<uint32_t>(e), -1, kPrxCrossing, 0.0};
    out_->push_back({{x_, p.y, p.z, 0}, data});
  }

  // The vertices first to last lie on the line, those before and after it off it.
  void AddRun(std::size_t first, std::size_t last) {
    const std::size_t in = (first + n_ - 1) % n_, out = (last + 1) % n_;
    const int sideBefore = Side(in), sideAfter = Side(out);
    if (first == last) {
      if (sideBefore != sideAfter) return AddAt(first, first); // passes through the vertex
      // Touching: at a reflex vertex the inside lies on both sides of the line, which leaves the
      // polygon there and comes back; the pieces on the neighbours' side part at the vertex.
      if (orientation_ * Fundal::Cross(Vertex(in), Vertex(first), Vertex(out)) >= 0.0) return;
      // The edge towards the lower neighbour meets the line first (as the line runs, upwards).
      const bool inFirst = sideBefore * Fundal::Cross(Vertex(first), Vertex(in), Vertex(out)) > 0.0;
      AddAt(first, inFirst ? in : first);
      AddAt(first, inFirst ? first : in);
      return;
    }
    const int direction = Sign(Vertex(last).y - Vertex(first).y);
    if (direction == 0) return; // goes back and forth on the line: no inside beside it
    // Walking a counter-clockwise outline the inside lies to the left: -x when going up.
    const int inside = -direction * orientation_;
    if (sideBefore != sideAfter) {
      // Passing through along the run: the line goes on inside at the end where the outline comes
      // from (or leaves to) the other side; the run bounds the piece on its inside.
      return sideBefore == -inside ? AddAt(first, first) : AddAt(last, last);
    }
    if (sideBefore == -inside) {
      // The floor of a notch: the line leaves the polygon at one end and comes back at the other.
      AddAt(first, first);
      AddAt(last, last);
    }
  }

  const std::vector<PRX_EDGE>& edges_;
  std::size_t n_;
  double x_;
  double epsilon_;
  std::vector<TRayCrossing>* out_;
  int orientation_ = 0;
};

} // namespace

void AddPolygonCrossings(const std::vector<PRX_EDGE>& edges, double x, double epsilon,
                         std::vector<TRayCrossing>* out) {
  TPolygonLine(edges, x, epsilon, out).Run();
}

} // namespace Polyrex
