// What the acceptance of prints at a scale draws and measures: a photo of white paper with a black dot of
// 3 x 3 pixels on every point a figure is drawn through, and on it every kind of figure the rectified-image
// window shows (control-point marks, a known and a computed measure, a point, lines, a polyline, a
// circle, an arc, a text and a hatch), under georeferences whose pixel is square (a turned similarity) or
// not (axes 1 : 1.3, axes 0.78 % apart), near the world's origin or at survey coordinates. The print, read
// back with poppler (pdftocairo, pdftotext), is measured: how far each figure lies from the photo's dot it was
// drawn on, how far the dots lie from where the scale puts them, and the printed lengths of the 3 m and
// 4 m figures along both image axes against the scale. The printing tests and the print check program
// share it; it uses no test framework.
#pragma once

#include <QImage>
#include <QSizeF>
#include <cstdint>
#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTransImp.h"

namespace Planora {
class ICADDrawing;
}
namespace VantorLib {
class IVantorVectors;
}

namespace VantorTesting {

// One print: how the image's pixel lies in the world, where, and at which scale.
struct TSceneCase {
  const char* family;        // "similarity", "axes 1:1.3", "axes 0.78% apart"
  double pixelXm, pixelYm;   // world metres of a pixel along the image's x and y axes
  double turnDeg;            // the image's x axis from the world's east, counter-clockwise
  double offsetXm, offsetYm; // the world point of the image's lower left corner
  double scale;              // N of 1:N
  int32_t model;             // the georeference's model: 0 similarity, 1 affine
};
// The three families at offsets 0 and (5e5, 5e6) m, at 1:50 and 1:2.
std::vector<TSceneCase> SceneCases();
std::string SceneCaseName(const TSceneCase& c);

// The printer's resolution the scene is printed at.
inline constexpr int kScenePrinterDpi = 1200;
inline constexpr uint32_t kSceneWidth = 440, kSceneHeight = 520; // pixels

// The world point of an image point (pixels, y up from the lower left corner).
Fundal::T_POINT2D SceneWorld(const TSceneCase& c, const Fundal::T_POINT2D& image);
// The case's map fitted by the program's transform to the image's corners and centre.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> SceneTransform(const TSceneCase& c);
// A page that holds the whole print at the case's scale with 5 mm of paper beyond it, in millimetres.
QSizeF ScenePageMm(const TSceneCase& c);

// The figures, in image pixels (y up): the window draws the marks and measures from the image's
// records, the vectors from its vector list.
struct TSceneVector {
  int32_t kind; // a VantorVectorKind code
  std::vector<Fundal::T_POINT2D> points;
};
struct TScene {
  std::vector<Fundal::T_POINT2D> marks;           // control points
  Fundal::T_POINT2D knownMeasure[2];              // 4 m along x
  Fundal::T_POINT2D computedMeasure[2];           // 3 m along x
  std::vector<TSceneVector> vectors;              // the line vectors first: 4 m and 3 m along y
};
TScene SceneOf(const TSceneCase& c);
// The photo: white, with a black dot centred on every point a figure is drawn through.
QImage SceneRaster(const TScene& scene);
// Adds the scene's vectors in red to `vectors`, their world points the case's map of their pixels. The
// first failing answer.
int32_t AddSceneVectors(VantorLib::IVantorVectors& vectors, const TScene& scene, const TSceneCase& c);
// The same drawing as the rectified-image window makes it from the image's records and `vectors`: the
// marks red, the known measure red, the computed one blue. The first failing answer.
int32_t AddSceneEntities(Planora::ICADDrawing& drawing, const TScene& scene, VantorLib::IVantorVectors& vectors);

// What a print of the scene (one page, no margins, the image's corner at the page's) shows.
struct TSceneMeasures {
  // The farthest any figure of a kind lies from the photo's feature it was drawn on, in millimetres on
  // paper, by kind: "mark", "point", "measure", "line", "polyline", "circle", "arc", "text", "hatch";
  // NaN where it could not be measured.
  std::vector<std::pair<std::string, double>> worstMm;
  int features = 0, within = 0; // the figures' points measured, and those within 0.2 mm
  double photoMm = 0;           // the farthest the photo's dots lie from where the scale puts them
  // Printed over the scale's length: the 3 m and 4 m figures along the image's x, then along its y.
  double lengthRatio[4] = {};
  std::vector<std::string> misses; // what could not be found, by name
};
TSceneMeasures MeasurePrintedScene(const std::string& pdf, const TScene& scene, const TSceneCase& c);

// What the acceptance allows.
inline constexpr double kSceneWithinMm = 0.2;
inline constexpr double kSceneLengthRatio = 0.001;
// Whether the measures pass: every figure within 0.2 mm, the photo too, every length within 0.1 %.
bool ScenePasses(const TSceneMeasures& m);
// One line of the table: the case, the worst offsets by kind and the length ratios.
std::string SceneRow(const TSceneCase& c, const TSceneMeasures& m);
std::string SceneHeader();

} // namespace VantorTesting
