// A source-image window with its real tool owner and command context parts, for the tests of the owner,
// its completions and the command context: a 400 x 300 photograph in an offscreen MDI area. Points are
// placed by the window pixel of an image point, so that mouse input lands where a test says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPoint>

#include "Fundal/FundalTypes.h"
#include "VantorProjectFixtures.h"
#include "imagewindows/ISrcImgFormToolsImp.h"
#include "imagewindows/TSourceImageForm.h"

class QMdiArea;
class QWidget;

namespace Gestra {
class ITool;
}

namespace VantorTesting {

// The window with its command execution recorded; 209 unselects as the command does.
class TSrcToolForm : public Vantor::TSourceImageForm {
public:
  using TSourceImageForm::TSourceImageForm;
  std::vector<uint16_t> commands;
  int invalidations = 0;
  struct TCrop {
    int32_t x0, y0, x1, y1;
  };
  std::vector<TCrop> crops; // the crop rectangles asked for; the raster stays
  void CropImage(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override { crops.push_back({x0, y0, x1, y1}); }
  bool ExecuteCmd(uint16_t cmdId) override;
  void InvalidateCmdStates(bool now) override;
};

struct TSrcToolRig {
  VantorLib::Testing::ProjectPtr project = VantorLib::Testing::MakeProject();
  VantorLib::Testing::SrcImageRef source;
  std::unique_ptr<QMdiArea> area;
  TSrcToolForm* form = nullptr;
  Vantor::ISrcImgFormToolsImp* owner = nullptr;
  bool shift = false;

  // `programOwner` clear: a test installed an owner of its own (`owner` stays null).
  explicit TSrcToolRig(bool programOwner = true);
  ~TSrcToolRig();

  VantorLib::IVantorSrcImage& Image() const { return *source; }
  Gestra::ITool* Tool(const char* name) const;
  std::string ActiveName() const;
  int32_t Phase(const char* name) const;

  // The paint box's viewport, where the mouse goes.
  QWidget* View() const;
  // The window pixel nearest to image point `p`, and the image point that pixel stands for.
  QPoint PixelOf(const Fundal::T_POINT2D& p) const;
  Fundal::T_POINT2D ImageAt(const QPoint& pixel) const;
  // Mouse input on the paint box at the pixels of image points. A move is sent as an event of its own:
  // the test library drops a move to where the pointer already is.
  void MoveTo(const Fundal::T_POINT2D& p);
  void Click(const Fundal::T_POINT2D& p);
  void Drag(const Fundal::T_POINT2D& from, const Fundal::T_POINT2D& to);
  // Selects the entity under the image point with "_select".
  void Pick(const Fundal::T_POINT2D& p);
};

} // namespace VantorTesting
