// Builders shared by the Stripel tests: a temporary folder, a registry with the pattern-file handler
// and patterns loaded from text, a figure record over a point vector, and a draw procedure that
// records what hatching sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Fundal/TOwnedPtr.h"
#include "Stripel/IHatchHandlerACADCompImp.h"
#include "Stripel/IHatchRegistryImp.h"

namespace Stripel::testing {

// A fresh folder under the system's temporary folder, removed with its contents at scope end.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // Writes `bytes` to the file `name` in the folder and answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A registry with one pattern-file handler registered; unregistered and freed at scope end.
class TPatRegistry {
public:
  TPatRegistry();
  ~TPatRegistry();
  TPatRegistry(const TPatRegistry&) = delete;
  TPatRegistry& operator=(const TPatRegistry&) = delete;

  IHatchRegistryImp* Registry() const { return registry_.get(); }
  IHatchHandlerACADCompImp* Handler() const { return handler_; }
  // Loads every definition of the pattern text and adds it; answers their ids in file order.
  std::vector<HatchID_Dummy*> AddPatterns(const std::string& patText);

private:
  Fundal::TOwnedPtr<IHatchRegistryImp> registry_;
  IHatchHandlerACADCompImp* handler_; // held by the registry
  TTempDir dir_;
};

// One record the draw procedure got.
struct TDrawn {
  uint32_t kind;
  Fundal::T_POINT2D p1;
  Fundal::T_POINT2D p2;
  uint32_t segFlags;
  uint8_t endState;
  const HatchDefinitionHdr* def;
};

// Draw procedure appending to the std::vector<TDrawn> at the record's user value.
int32_t RecordDrawn(HatchFigDrawProcParms* record);

// Only the segment and dot records.
std::vector<TDrawn> SegmentsOf(const std::vector<TDrawn>& drawn);

// A figure record over its own copy of `points`, drawing into `drawn`: scale 1, base point (0, 0), a
// clip rectangle that keeps everything, no minimums.
struct TFigure {
  TFigure(HatchID_Dummy* id, std::vector<HatchFigurePt> figurePoints, uint32_t pathCount,
          std::vector<TDrawn>* drawn, uint32_t fillMode = kHatchFillEvenOdd);
  TFigure(const TFigure&) = delete;
  TFigure& operator=(const TFigure&) = delete;

  std::vector<HatchFigurePt> points;
  HatchFigureParms parms{};
};

// The four corners of an axis-parallel square as a path, counterclockwise.
std::vector<HatchFigurePt> Square(uint32_t path, double x0, double y0, double side, int16_t flag = 0);

} // namespace Stripel::testing
