#include "DrawTargetFixtures.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Planora/CADEntityData.h"
#include "shell/TScrollPaintBox.h"
#include "Vcl/tests/TempFolder.h"

#include <QScrollBar>

namespace Vantor::Testing {

using Fundal::kOk;
using Fundal::T_POINT2D;

T_POINT2D WorldOf(const T_POINT2D& image) { return {2 * image.x + 1000, 2 * image.y + 5000}; }

Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeImageToWorld(
    std::initializer_list<T_POINT2D> images, const std::function<T_POINT2D(const T_POINT2D&)>& worldOf) {
  auto transform = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  transform->SetOption(0, 0);
  for (const T_POINT2D image : images) {
    Pictal::GfxRotoTransPoint point{};
    point.size = sizeof point;
    point.first = image;
    point.second = worldOf(image);
    EXPECT_EQ(transform->AddRefPoint(&point, nullptr), kOk);
  }
  EXPECT_EQ(transform->Compute(), kOk);
  return transform;
}

TRctfdRig::TRctfdRig(double zoom, int32_t option) : option_(option) {
  zoomer = Fundal::TRefPtr<Pictal::IGfxZoomerImp>::Adopt(new Pictal::IGfxZoomerImp());
  zoomer->SetMaxZoomedExts(500000, 500000);
  zoomer->SetBaseExts(kImageWidth, kImageHeight);
  EXPECT_EQ(zoomer->SetZoomFactor(0, zoom), kOk);
  transform = MakeImageToWorld({{0, 0}, {100, 0}, {0, 100}, {100, 100}}, WorldOf);
  raster = Fundal::TRefPtr<Pixora::ILTRasterImageImp>::Adopt(new Pixora::ILTRasterImageImp(nullptr));
  EXPECT_EQ(raster->CreateNew(4, 3, 24, nullptr), kOk);
  raster->SetVertDPI(kImageDpi);
  drawing = Fundal::TOwnedPtr<Planora::ICADDrawingImp>(new Planora::ICADDrawingImp());
  Planora::ICADEntity* made = nullptr;
  EXPECT_EQ(drawing->NewEntity(Planora::kCADKindLine, 5003, &made, 0), kOk);
  entity = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(made);
  init.zoomer = zoomer.get();
  list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, &init));
  parms = {nullptr, list.get(), zoomer.get(), transform.get(), nullptr, nullptr, raster.get(), 0};
  target = Fundal::TRefPtr<IRctfdImgDrawTargetImp>::Adopt(new IRctfdImgDrawTargetImp(&parms));
  EXPECT_EQ(target->SetOption(0, option), kOk);
}

TRctfdRig::~TRctfdRig() {
  target = {};
  list = {};
}

T_POINT2D TRctfdRig::At(double x, double y) const { return option_ == 0 ? WorldOf({x, y}) : T_POINT2D{x, y}; }

TSrcRig::TSrcRig(double zoom, bool withList) {
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  EXPECT_EQ(raster->CreateNew(4, 3, 24, nullptr), kOk);
  form = std::make_unique<TBaseImageForm>(raster);
  Pictal::IGfxZoomer* zoomer = form->Zoomer();
  zoomer->SetMaxZoomedExts(500000, 500000);
  zoomer->SetBaseExts(kImageWidth, kImageHeight);
  EXPECT_EQ(zoomer->SetZoomFactor(0, zoom), kOk);
  TScrollPaintBox* box = form->PaintBox();
  box->horizontalScrollBar()->setRange(0, 20000);
  box->verticalScrollBar()->setRange(0, 20000);
  box->horizontalScrollBar()->setValue(8000);
  box->verticalScrollBar()->setValue(8100);
  Front() = QImage(300, 200, QImage::Format_RGB32);
  Front().fill(Qt::white);
  drawing = Fundal::TOwnedPtr<Planora::ICADDrawingImp>(new Planora::ICADDrawingImp());
  Planora::ICADEntity* made = nullptr;
  EXPECT_EQ(drawing->NewEntity(Planora::kCADKindLine, 5000, &made, 0), kOk);
  entity = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(made);
  init.zoomer = zoomer;
  list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, &init));
  if (withList) form->SetDisplayList(list.get());
  target = Fundal::TRefPtr<ISrcImgDrawTargetImp>::Adopt(new ISrcImgDrawTargetImp(form.get()));
}

TSrcRig::~TSrcRig() {
  target = {};
  form->SetDisplayList(nullptr);
  list = {};
}

std::vector<std::string> DumpLines(Vistara::IDisplayList& list) {
  const OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("dump.txt");
  EXPECT_EQ(list.DumpToFile(path.c_str()), kOk);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const char* op : {"BEGINGROUP ", "ENDGROUP ", "BEGINHATCH "}) {
      const std::size_t at = line.find(op);
      if (at != std::string::npos && line.size() >= at + std::strlen(op) + 8)
        line.replace(at + std::strlen(op), 8, "XXXXXXXX");
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos && line.compare(at, prefix.size(), prefix) == 0) found.push_back(line.substr(at));
  }
  return found;
}

std::string DumpSection(const std::string& title, const TAnswers& answers, const std::vector<std::string>& dump) {
  std::ostringstream out;
  out << "== " << title << " ==\n";
  for (auto [name, answer] : answers) out << name << " " << answer << "\n";
  for (const std::string& line : dump) out << line << "\n";
  return out.str();
}

void CompareWithGoldenDump(const std::string& actual, const char* name) {
  const std::string path = std::string(ORTIVEX_SOURCE_ROOT) + "/Vantor2002/tests/data/" + name;
  if (const char* update = std::getenv("ORTIVEX_UPDATE_DUMPS"); update != nullptr && update[0] == '1') {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "differs from " << path;
}

} // namespace Vantor::Testing
