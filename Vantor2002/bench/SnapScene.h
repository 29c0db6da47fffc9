// The scene of the snap benchmarks: a drawing of random short lines, each recorded as one group of a
// window display list (device = drawing coordinates, zoom 1), and a snap tool that searches it the way
// the window's snap tool does on every mouse move: the groups within 400 device units of the cursor,
// their entities as candidates, then the drawing's FindSnap with endpoint, midpoint and intersection.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADSnapRecords.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/IVantorSnapToolImp.h"

namespace Planora {
class ICADDrawing;
}

namespace VantorBench {

struct TSnapScene {
  Fundal::TRefPtr<Vantor::IVantorDisplayList> list;
  Planora::ICADDrawing* drawing = nullptr;
  Planora::CADSnapEnableParms modes{};
  std::vector<Fundal::T_IRECT2D> boxes; // the lines' boxes, as the groups hold them
  double side = 0;                      // the square the lines lie in
  ~TSnapScene();
};

// `count` lines of length up to 10 in a square of side sqrt(count) x 100 (sparse: some tens within
// reach of any point) or of side 2000 (dense: every line within reach). Lines are recorded with
// the display list's pen.
std::unique_ptr<TSnapScene> MakeSnapScene(uint32_t count, bool dense, unsigned seed);

// The window snap tool's search with the scene's list as the window's.
class TBenchSnapTool : public Vantor::IVantorSnapToolImp {
public:
  explicit TBenchSnapTool(TSnapScene& scene);
  int32_t BuildKnownElems(Gestra::ITool* tool, Gestra::ToolEventHdr* event, Contara::IPtrList* candidates,
                          Planora::CADSnapKnownElems* out) override;
  // One move at drawing point `at`: answers whether a snap point was found.
  bool MoveTo(const Fundal::T_POINT2D& at);
  // How many candidates the search takes at device point `at`.
  uint32_t CandidateCount(const Fundal::T_POINT2D& at);

protected:
  Vantor::IVantorDisplayList* DisplayList() const override { return scene_.list.get(); }

private:
  TSnapScene& scene_;
};

} // namespace VantorBench
