// The redraw of a circle and an arc far larger than the window, as a legal scale of a small one makes them
// (radius 100, 1e9 and 1e12 image pixels on the benchmarks' 4000 x 3000 image, their rim through the
// image's middle): the window's display list recorded at each zoom a user can reach and replayed into a
// 1920 x 1080 back buffer, as a zoom or a change of the figure redraws the window.
//
//   HugeFiguresCheck
//
// Prints, for each figure and zoom, the operations recorded, the segments the whole figure would have
// taken by the list's circle rule (what the redraw walked before it was cut to the view), the time of the
// fastest of three redraws and the growth of the process's peak memory over all of them; then the time of
// a rubber band (a line, and a circle about the far point) from a point 1e9 and 1e15 pixels off, shown
// and taken off over a 1920 x 1080 window at each mouse position. Exits 1 when a redraw takes 2 s or
// more, the memory grows by 200 MB or more, a figure records more than 20,000 operations, or a band
// takes 0.1 s or more.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <unistd.h>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include "DrawTargetScene.h"
#include "Fundal/ResultCodes.h"
#include "imagewindows/DrawTargetShapes.h"
#include "imagewindows/RubberBands.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "Penvale/CADToolRecords.h"
#include "Pictal/IGfxZoomer.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "shell/TScrollPaintBox.h"

namespace {

using Fundal::T_POINT2D;
using VantorBench::TShape;
using VantorBench::TShapeKind;

constexpr int kWindowWidth = 1920, kWindowHeight = 1080;
constexpr double kMostSeconds = 2.0;
constexpr double kMostMegabytes = 200.0;
constexpr std::size_t kMostOps = 20000;
constexpr double kMostBandSeconds = 0.1;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// A circle or an arc of `radius` whose rim passes through the image's middle.
TShape Figure(TShapeKind kind, double radius) {
  const T_POINT2D middle{VantorBench::kSceneWidth / 2, VantorBench::kSceneHeight / 2};
  const double a = 0.7;
  const T_POINT2D centre{middle.x + radius * std::cos(a), middle.y + radius * std::sin(a)};
  const auto on = [&](double turn) {
    return T_POINT2D{centre.x + radius * std::cos(a + std::numbers::pi + turn),
                     centre.y + radius * std::sin(a + std::numbers::pi + turn)};
  };
  if (kind == TShapeKind::Circle) return {kind, {centre, middle}};
  return {kind, {on(-1.0), on(1.0), on(0.0)}};
}

// The operations of the list: the lines of its dump.
std::size_t OpsOf(Vistara::IDisplayList& list) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("HugeFiguresCheck-" + std::to_string(getpid()) + ".txt");
  list.DumpToFile(path.c_str());
  std::ifstream in(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  std::filesystem::remove(path);
  return lines;
}

struct TRun {
  double seconds = 1e30;
  std::size_t ops = 0;
};

// Records the drawing at `zoom` and replays it into a window-sized back buffer scrolled onto the image's
// middle; the fastest of three.
TRun Redraw(Planora::ICADDrawing& drawing, double zoom) {
  VantorBench::TRecordRig rig(zoom);
  double zw = 0, zh = 0;
  rig.zoomer->GetZoomedExts(&zw, &zh);
  TRun run;
  for (int repeat = 0; repeat < 3; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    if (rig.Record(drawing) != Fundal::kOk) std::printf("  the recording failed\n");
    rig.list->CreateBackBuffer(kWindowWidth, kWindowHeight);
    Vantor::TDisplayListRenderParms parms{};
    const double left = zw / 2 - kWindowWidth / 2.0, top = zh / 2 - kWindowHeight / 2.0;
    parms.originX = -left;
    parms.originY = -top;
    parms.clip = {left, top, left + kWindowWidth, top + kWindowHeight};
    parms.zoom = zoom;
    rig.list->SetRenderParms(&parms);
    run.seconds = std::min(run.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  run.ops = OpsOf(*static_cast<Vistara::IDisplayListImp*>(rig.list.get()));
  return run;
}

// A window over the image at zoom 1 whose front image is 1920 x 1080.
struct TBandWindow {
  std::unique_ptr<Vantor::TBaseImageForm> form;
  Vantor::TSelectionBoxState box;

  TBandWindow() {
    auto* raster = new Pixora::ILTRasterImageImp(nullptr);
    raster->CreateNew(4, 3, 24, nullptr);
    form = std::make_unique<Vantor::TBaseImageForm>(raster);
    Pictal::IGfxZoomer* zoomer = form->Zoomer();
    zoomer->SetMaxZoomedExts(500000, 500000);
    zoomer->SetBaseExts(VantorBench::kSceneWidth, VantorBench::kSceneHeight);
    zoomer->SetZoomFactor(0, 1);
    Vantor::TScrollPaintBox* paintBox = form->PaintBox();
    paintBox->horizontalScrollBar()->setRange(0, 40000);
    paintBox->verticalScrollBar()->setRange(0, 40000);
    paintBox->horizontalScrollBar()->setValue(Vantor::kScrollMargin);
    paintBox->verticalScrollBar()->setValue(Vantor::kScrollMargin);
    paintBox->FrontImage() = QImage(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
    paintBox->FrontImage().fill(Qt::black);
  }
};

// The slowest of 20 mouse positions: the band shown and taken off.
double BandSeconds(uint32_t kind, double size) {
  TBandWindow window;
  Penvale::ToolDrawTwoPoints request{};
  request.hdr.size = sizeof request;
  request.hdr.kind = kind;
  request.flags = Gestra::kToolDrawFlagDraw;
  double slowest = 0;
  for (int k = 0; k < 20; ++k) {
    // Window pixels (100 + 80 k, 100 + 40 k): the image's y runs up from its lower edge, 3000 pixels below.
    const T_POINT2D cursor{100.0 + 80 * k, VantorBench::kSceneHeight - 100.0 - 40 * k};
    const T_POINT2D far{cursor.x + size * std::cos(0.3 + k), cursor.y + size * std::sin(0.3 + k)};
    request.p1.logic = far;
    request.p2.logic = cursor;
    const auto start = std::chrono::steady_clock::now();
    Vantor::HandleRubberBand(*window.form, window.box, nullptr, &request.hdr);
    Vantor::HandleRubberBand(*window.form, window.box, nullptr, &request.hdr);
    slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return slowest;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const double before = PeakMegabytes();
  int failures = 0;
  std::printf("%-7s %10s %8s %8s %22s %10s\n", "figure", "radius", "zoom", "ops", "whole walk (segments)", "redraw s");
  for (const TShapeKind kind : {TShapeKind::Circle, TShapeKind::Arc}) {
    for (const double radius : {100.0, 1e9, 1e12}) {
      const auto drawing = VantorBench::MakeDrawing({Figure(kind, radius)});
      for (const double zoom : {1.0 / 16, 1.0, 32.0}) {
        const TRun run = Redraw(*drawing, zoom);
        const double whole = 2 * std::numbers::pi / Vantor::ListCircleStep(radius * zoom) *
                             (kind == TShapeKind::Arc ? 2.0 / (2 * std::numbers::pi) : 1.0);
        std::printf("%-7s %10.0e %8.4g %8zu %22.4g %10.4f\n", kind == TShapeKind::Circle ? "circle" : "arc", radius,
                    zoom, run.ops, whole, run.seconds);
        if (run.seconds >= kMostSeconds || run.ops > kMostOps) ++failures;
      }
    }
  }
  std::printf("\n%-7s %10s %22s\n", "band", "from", "slowest move s");
  for (const auto& [kind, name] : {std::pair{Penvale::kToolDrawLine, "line"}, std::pair{Penvale::kToolDrawCircle, "circle"}}) {
    for (const double size : {1e9, 1e15}) {
      const double seconds = BandSeconds(kind, size);
      std::printf("%-7s %10.0e %22.5f\n", name, size, seconds);
      if (seconds >= kMostBandSeconds) ++failures;
    }
  }
  const double grown = PeakMegabytes() - before;
  std::printf("peak memory grew by %.1f MB over all redraws\n", grown);
  if (grown >= kMostMegabytes) ++failures;
  std::printf(failures == 0 ? "every redraw within %.0f s and %.0f MB\n" : "FAILED: a redraw past %.0f s or %.0f MB\n",
              kMostSeconds, kMostMegabytes);
  return failures == 0 ? 0 : 1;
}
