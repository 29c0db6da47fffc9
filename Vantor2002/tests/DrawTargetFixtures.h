// The rigs of the draw-target tests: a 400 x 300 image with a zoomer, a similarity georeference
// (world = 2 x image + (1000, 5000)), a window display list, an entity to group under, and the
// display list's dump with its pointer keys masked.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pictal/IGfxZoomerImp.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "imagewindows/IRctfdImgDrawTargetImp.h"
#include "imagewindows/ISrcImgDrawTargetImp.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/TScrollPaintBox.h"

#include <memory>

namespace Vantor::Testing {

inline constexpr double kImageWidth = 400;
inline constexpr double kImageHeight = 300;
inline constexpr uint32_t kImageDpi = 144;

// World point of an image point, and the world length of an image length.
Fundal::T_POINT2D WorldOf(const Fundal::T_POINT2D& image);
inline double WorldLength(double imageLength) { return 2 * imageLength; }

// An image-to-world transform computed from the image points `images` and the world points `worldOf`
// gives them.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeImageToWorld(
    std::initializer_list<Fundal::T_POINT2D> images,
    const std::function<Fundal::T_POINT2D(const Fundal::T_POINT2D&)>& worldOf);

struct TRctfdRig {
  Fundal::TRefPtr<Pictal::IGfxZoomerImp> zoomer;
  Fundal::TRefPtr<Pictal::IGfxRotoTransImp> transform;
  Fundal::TRefPtr<Pixora::ILTRasterImageImp> raster;
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing;
  Fundal::TRefPtr<Planora::ICADEntity> entity;
  TDisplayListInitParms init{};
  Fundal::TRefPtr<IVantorDisplayList> list; // before the drawing goes: its groups hold the entity
  TRctfdImgDrawTargetParms parms{};
  Fundal::TRefPtr<IRctfdImgDrawTargetImp> target;

  // A target at `zoom` with option `option`, recording into a new list.
  TRctfdRig(double zoom, int32_t option);
  ~TRctfdRig();

  Vistara::IDisplayList& List() { return *static_cast<Vistara::IDisplayListImp*>(list.get()); }
  // Entity coordinates of an image point for the target's option.
  Fundal::T_POINT2D At(double x, double y) const;
  double Length(double imageLength) const { return option_ == 0 ? WorldLength(imageLength) : imageLength; }

private:
  int32_t option_;
};

// A source-image window (not shown) of the 400 x 300 image at `zoom` with its target, recording into a
// display list or, without one, drawing on a white 300 x 200 front image; scroll bars at (8000, 8100).
struct TSrcRig {
  std::unique_ptr<TBaseImageForm> form;
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing;
  Fundal::TRefPtr<Planora::ICADEntity> entity;
  TDisplayListInitParms init{};
  Fundal::TRefPtr<IVantorDisplayList> list;
  Fundal::TRefPtr<ISrcImgDrawTargetImp> target;

  TSrcRig(double zoom, bool withList);
  ~TSrcRig();

  Vistara::IDisplayList& List() { return *static_cast<Vistara::IDisplayListImp*>(list.get()); }
  QImage& Front() { return form->PaintBox()->FrontImage(); }
};

// The current list's dump, one line per op, group and hatch keys as XXXXXXXX.
std::vector<std::string> DumpLines(Vistara::IDisplayList& list);
// The dump lines that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix);

// The answers of a script of calls, by call name.
using TAnswers = std::vector<std::pair<const char*, int32_t>>;

// One section of a golden dump: "== title ==", the answers, then the dump lines.
std::string DumpSection(const std::string& title, const TAnswers& answers, const std::vector<std::string>& dump);

// Compares `actual` with the golden file Vantor2002/tests/data/`name`; ORTIVEX_UPDATE_DUMPS=1 writes the
// file instead (review the difference before committing).
void CompareWithGoldenDump(const std::string& actual, const char* name);

} // namespace Vantor::Testing
