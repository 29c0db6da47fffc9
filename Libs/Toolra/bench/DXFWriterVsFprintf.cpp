// The DXF writer against a plain buffered fprintf of the same bytes: 10^6 lines, and 10^5 polylines of
// ten vertices each. The files are compared byte for byte before anything is timed.
//
// Usage: DXFWriterVsFprintf [folder] (see TBenchFolder). On a disk the writer pays for its safe save,
// which a plain fprintf does not make: a temporary file flushed to disk (fsync) and renamed.
#include "Fundal/testing/TComparison.h"
#include "Toolra/DXFWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// These counts set the input sizes: a line takes six coordinates and a vertex two, so the runs use
// 6,000,000 and 2 * 10 * 100,000 = 2,000,000 doubles.
constexpr int kLines = 1000000;
constexpr int kPolylines = 100000;
constexpr int kVertices = 10;
constexpr int kRepetitions = 7;
const char* const kLayer = "Walls";

// The fixed seed gives the same coordinates on each run with the same standard library, so
// repeated benchmarks write the same files.
std::vector<double> RandomCoordinates(std::size_t n) {
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> coordinate(-50000.0, 50000.0);
  std::vector<double> values(n);
  for (double& v : values) v = coordinate(random);
  return values;
}

// Must match, byte for byte, what the DXF writer puts before the first entity, or Run stops before
// timing; kEnd does the same for the tail.
const char kHeader[] = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n  9\r\n$INSBASE\r\n"
                       " 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
const char kEnd[] = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

// Consumes six values per line, two 3D end points, so the size of `c` must be a multiple of six or
// the last step reads past its end. A failed create or close aborts, so no time is reported for a
// file that was not written.
void OursLines(const std::string& name, const std::vector<double>& c) {
  void* dxf = nullptr;
  if (Toolra::DXFCreate(name.c_str(), &dxf) == 0) std::abort();
  for (std::size_t i = 0; i < c.size(); i += 6) Toolra::DXFLine(dxf, c[i], c[i + 1], c[i + 2], c[i + 3], c[i + 4], c[i + 5], kLayer);
  if (Toolra::DXFClose(dxf) == 0) std::abort();
}

void PeerLines(const std::string& name, const std::vector<double>& c) {
  // Binary mode keeps the explicit \r\n pairs as written on every platform.
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fputs(kHeader, f);
  for (std::size_t i = 0; i < c.size(); i += 6)
    std::fprintf(f, "  0\r\nLINE\r\n  8\r\n%s\r\n 10\r\n%.3f\r\n 20\r\n%.3f\r\n 30\r\n%.3f\r\n 11\r\n%.3f\r\n"
                    " 21\r\n%.3f\r\n 31\r\n%.3f\r\n", kLayer, c[i], c[i + 1], c[i + 2], c[i + 3], c[i + 4], c[i + 5]);
  std::fputs(kEnd, f);
  if (std::fclose(f) != 0) std::abort();
}

void OursPolylines(const std::string& name, const std::vector<double>& c) {
  void* dxf = nullptr;
  if (Toolra::DXFCreate(name.c_str(), &dxf) == 0) std::abort();
  // Each polyline owns 20 consecutive values, x before y: for i = 20, vertex 3 is c[26], c[27].
  for (std::size_t i = 0; i < c.size(); i += 2 * kVertices) {
    Toolra::DXFBeginPoly(dxf, kLayer, 0.0, 1, 7);
    for (int v = 0; v < kVertices; ++v) Toolra::DXFPolyVertex(dxf, c[i + 2 * v], c[i + 2 * v + 1], kLayer, 7);
    Toolra::DXFEndPoly(dxf, kLayer);
  }
  if (Toolra::DXFClose(dxf) == 0) std::abort();
}

void PeerPolylines(const std::string& name, const std::vector<double>& c) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fputs(kHeader, f);
  for (std::size_t i = 0; i < c.size(); i += 2 * kVertices) {
    // The origin zeros are literal text rather than %.3f, because "0.000" would differ from the
    // writer's bytes. The 1 and 7 are the values OursPolylines passes to DXFBeginPoly.
    std::fprintf(f, "  0\r\nPOLYLINE\r\n  8\r\n%s\r\n 66\r\n1\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n%d\r\n"
                    " 62\r\n%d\r\n", kLayer, 1, 7);
    for (int v = 0; v < kVertices; ++v)
      std::fprintf(f, "  0\r\nVERTEX\r\n  8\r\n%s\r\n 10\r\n%.3f\r\n 20\r\n%.3f\r\n 62\r\n%d\r\n", kLayer,
                   c[i + 2 * v], c[i + 2 * v + 1], 7);
    std::fprintf(f, "  0\r\nSEQEND\r\n  8\r\n%s\r\n", kLayer);
  }
  std::fputs(kEnd, f);
  // Closing writes out what is still buffered, so its cost belongs to the measured work and a late
  // write error shows up here.
  if (std::fclose(f) != 0) std::abort();
}

std::string Bytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Both writers get the same input but separate file names, so one result cannot overwrite the
// other before they are compared.
template <class Ours, class Peer>
void Run(const char* work, const OrtivexBench::TBenchFolder& folder, const std::vector<double>& input, Ours ours,
         Peer peer) {
  const std::string oursName = folder.File("ours.dxf");
  const std::string peerName = folder.File("peer.dxf");
  ours(oursName, input);
  peer(peerName, input);
  if (Bytes(oursName) != Bytes(peerName)) {
    std::fprintf(stderr, "%s: the files differ\n", work);
    std::exit(1);
  }
  // The lambdas reuse the two names, so the timed calls replace the files just compared.
  OrtivexBench::Compare(work, kRepetitions, [&] { ours(oursName, input); }, [&] { peer(peerName, input); });
}

} // namespace

int main(int argc, char** argv) {
  const OrtivexBench::TBenchFolder folder(argc, argv);
  Run("DXF 10^6 lines", folder, RandomCoordinates(6 * std::size_t{kLines}), OursLines, PeerLines);
  Run("DXF 10^5 polylines x 10 vertices", folder, RandomCoordinates(2 * std::size_t{kVertices} * kPolylines),
      OursPolylines, PeerPolylines);
  return 0;
}
