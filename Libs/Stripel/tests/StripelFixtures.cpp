/*
 * Turns pattern text and points into hatch input and captures what hatching draws. The text goes
 * through a temporary file and the handler's loader into the registry and comes back as ids. An id
 * and a point vector then fill a figure record whose draw procedure appends to a vector of the
 * test's, which must outlive the hatching because the record holds only its address.
 */
#include "StripelFixtures.h"

#include "Fundal/ResultCodes.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <stdlib.h>

#include <gtest/gtest.h>

namespace Stripel::testing {

TTempDir::TTempDir() {
  // mkdtemp replaces the six X's in place, so the pattern must be a writable string and afterwards
  // holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "stripelXXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  // With an error_code, a failed removal is reported here instead of thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TTempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here too, as the stream keeps its failure state through the write.
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

TPatRegistry::TPatRegistry() : registry_(new IHatchRegistryImp), handler_(new IHatchHandlerACADCompImp) {
  EXPECT_EQ(registry_->RegisterHatchHandler(handler_), Fundal::kOk);
  handler_->Release(); // the registry's reference keeps it
}

// The body runs before the members are destroyed, so the handlers go while registry_ still holds
// the registry.
TPatRegistry::~TPatRegistry() { registry_->UnregisterAllHatchHandlers(); }

std::vector<HatchID_Dummy*> TPatRegistry::AddPatterns(const std::string& patText) {
  const std::string path = dir_.Write("patterns.pat", patText);
  // The zeroed slots mark the end of the loaded definitions: the loop below stops at the first
  // null, and one text yields at most 32.
  HatchDefinitionHdr* defs[32] = {};
  const int32_t rc = handler_->LoadFromFile(path.c_str(), 0, 32, defs);
  EXPECT_TRUE(rc == Fundal::kOk || rc == Fundal::kNo) << Fundal::ResultName(rc);
  std::vector<HatchID_Dummy*> ids;
  for (HatchDefinitionHdr* def : defs) {
    if (def == nullptr) break;
    HatchID_Dummy* id = nullptr;
    EXPECT_EQ(registry_->AddHatchDef(handler_, def, &id), Fundal::kOk);
    // Pushed even when the add failed, so ids stay aligned with the definitions.
    ids.push_back(id);
  }
  return ids;
}

int32_t RecordDrawn(HatchFigDrawProcParms* r) {
  auto* drawn = reinterpret_cast<std::vector<TDrawn>*>(r->user);
  const bool end = r->kind == kHatchDrawEnd;
  // p1 is read only outside the end record and endState only in it; the other one is stored as
  // zero.
  drawn->push_back({r->kind, end ? Fundal::T_POINT2D{} : r->p1, r->p2, r->segFlags,
                    end ? r->endState : uint8_t{0}, r->def});
  return 0;
}

std::vector<TDrawn> SegmentsOf(const std::vector<TDrawn>& drawn) {
  std::vector<TDrawn> segments;
  for (const TDrawn& d : drawn) {
    if (d.kind == kHatchDrawSegment) segments.push_back(d);
  }
  return segments;
}

TFigure::TFigure(HatchID_Dummy* id, std::vector<HatchFigurePt> figurePoints, uint32_t pathCount,
                 std::vector<TDrawn>* drawn, uint32_t fillMode)
    : points(std::move(figurePoints)) {
  HatchFigureParms& p = parms;
  p.size = sizeof p;
  p.defId = id;
  p.pathCount = pathCount;
  // Count and address are taken once, so a test that resizes points must set both again.
  p.pointCount = static_cast<uint32_t>(points.size());
  p.points = points.data();
  p.drawProc = &RecordDrawn;
  p.drawUser = reinterpret_cast<uintptr_t>(drawn);
  p.fillMode = fillMode;
  p.scale = 1.0;
  p.clipRect = {-1e9, -1e9, 1e9, 1e9};
}

// Square(0, 1, 2, 3) gives (1, 2), (4, 2), (4, 5), (1, 5); the first corner is not repeated at the
// end.
std::vector<HatchFigurePt> Square(uint32_t path, double x0, double y0, double side, int16_t flag) {
  return {{path, kHatchPtVertex, flag, x0, y0},
          {path, kHatchPtVertex, flag, x0 + side, y0},
          {path, kHatchPtVertex, flag, x0 + side, y0 + side},
          {path, kHatchPtVertex, flag, x0, y0 + side}};
}

} // namespace Stripel::testing
