// A rotation of 10^5 selected polylines of 10 vertices through the selection edits (each vector's
// image and world points and its entity's points) against Boost.Geometry's transform of the same
// points with the same affine maps (image, world and the entity's copy of the image points). Prints the
// medians of 7 runs and ours/peer, by wall time and by the thread's processor time (the machine may be
// shared, and then wall time also measures the neighbours).
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include <boost/geometry.hpp>

#include "EditScene.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/TComparison.h"
#include "VantorLib/IVantorVector.h"

namespace bg = boost::geometry;
namespace trans = boost::geometry::strategy::transform;

using Fundal::T_POINT2D;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostLine = bg::model::linestring<BoostPoint>;
using Rotation = trans::matrix_transformer<double, 2, 2>;

namespace {

constexpr double kAngle = 0.3;

// The rotation by `angle` about `centre` as a matrix of homogeneous coordinates.
Rotation RotationAbout(const T_POINT2D& centre, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return Rotation(c, -s, centre.x - c * centre.x + s * centre.y, s, c, centre.y - s * centre.x - c * centre.y, 0, 0,
                  1);
}

// The peer's copy of the scene: image, world and entity points of every polyline, and a second set the
// transform writes into.
struct TPeerScene {
  std::vector<BoostLine> in, out;

  TPeerScene() {
    for (int copy = 0; copy < 3; ++copy) {
      for (uint32_t i = 0; i < VantorBench::kEditPolylines; ++i) {
        BoostLine line;
        for (const T_POINT2D& p : VantorBench::EditPolylinePoints(i)) {
          const T_POINT2D q = copy == 1 ? VantorBench::EditWorldOf(p) : p;
          line.emplace_back(q.x, q.y);
        }
        in.push_back(line);
      }
    }
    out = in;
  }

  void Rotate(const Rotation& image, const Rotation& world) {
    const size_t n = VantorBench::kEditPolylines;
    for (size_t i = 0; i < in.size(); ++i) {
      out[i].clear();
      bg::transform(in[i], out[i], i / n == 1 ? world : image);
    }
    in.swap(out);
  }
};

// The thread's processor time in seconds.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wraps `work` so that each call adds its processor time to `seconds`.
template <class Work>
auto CpuTimed(Work& work, std::vector<double>& seconds) {
  return [&work, &seconds] {
    const double start = CpuSeconds();
    work();
    seconds.push_back(CpuSeconds() - start);
  };
}

} // namespace

int main() {
  VantorBench::TEditScene scene(VantorBench::kEditPolylines);
  TPeerScene peer;
  const T_POINT2D centre{2000, 1500}, worldCentre = VantorBench::EditWorldOf(centre);
  double oursAngle = kAngle, peerAngle = kAngle;
  const auto ours = [&] {
    Vantor::EditSelection(scene, Vantor::TSelectionEdit::Rotate(centre, worldCentre, oursAngle), false);
    oursAngle = -oursAngle;
  };
  const auto theirs = [&] {
    peer.Rotate(RotationAbout(centre, peerAngle), RotationAbout(worldCentre, peerAngle));
    peerAngle = -peerAngle;
  };
  // One turn each, and the same points come out.
  ours();
  theirs();
  VantorLib::IVantorVector* first = nullptr;
  scene.vectors->GetVectorByIndex(0, &first);
  VantorLib::VantorVectorVertex v{};
  v.size = sizeof v;
  first->GetVtx(3, &v);
  first->Release();
  const BoostPoint& image = peer.in[0][3];
  const BoostPoint& world = peer.in[VantorBench::kEditPolylines][3];
  if (std::abs(v.image.x - image.x()) > 1e-9 || std::abs(v.image.y - image.y()) > 1e-9 ||
      std::abs(v.world.x - world.x()) > 1e-9 || std::abs(v.world.y - world.y()) > 1e-9) {
    std::printf("mismatch: ours (%.12g, %.12g), peer (%.12g, %.12g)\n", v.image.x, v.image.y, image.x(), image.y());
    return 1;
  }
  std::vector<double> oursCpu, peerCpu;
  const double ratio = OrtivexBench::Compare("rotate 10^5 polylines of 10 vertices", 7,
                                             CpuTimed(ours, oursCpu), CpuTimed(theirs, peerCpu));
  const double oursCpuMedian = OrtivexBench::Median(oursCpu), peerCpuMedian = OrtivexBench::Median(peerCpu);
  std::printf("thread CPU time: ours %.3f ms, peer %.3f ms, ours/peer %.3f\n", oursCpuMedian * 1e3,
              peerCpuMedian * 1e3, oursCpuMedian / peerCpuMedian);
  std::printf("ours/peer: %.2f by wall time (target <= 3)\n", ratio);
  return 0;
}
