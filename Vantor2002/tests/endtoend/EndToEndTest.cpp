// The program end to end, as a surveyor uses it: every command typed into the command line, every
// dialog answered by the scripted dialog service, and the results checked on the model, on the files
// and against the photo's own truth.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTransform>
#include <gtest/gtest.h>

#include <numbers>

#include "Autrel/ACADColors.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/ShellWord.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "DlgTestControls.h"
#include "PrintTestSupport.h"
#include "TProjectFormFixtures.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/THatchSetupDlg.h"
#include "dialogs/TLayersDialog.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "dialogs/TVantorPrintDialog.h"
#include "endtoend/FacadePhoto.h"
#include "endtoend/ProgramSession.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/DialogService.h"
#include "shell/PrinterSetup.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace VantorTesting {
namespace {

namespace fs = std::filesystem;
using OrtivexTest::ReadBytes;

// Menu commands beside the session's.
constexpr uint16_t kEditSelected = 701, kDrawLine = 552, kDrawPolyline = 553, kHatch = 583;
// The printer's resolution and the resolution the printed page is read back at (10 pixels a millimetre).
constexpr int kPrintDpi = 300, kPaperDpi = 254;
// The position of "DXF v2000" among the vector export dialog's file types.
constexpr int kDxfVersion2000 = 3;

// `pattern` of a message file with its "%s" and "%d" filled from `values`, in order.
std::string Fill(std::string pattern, const std::vector<std::string>& values) {
  std::size_t from = 0;
  for (const std::string& value : values) {
    const std::size_t at = pattern.find('%', from);
    if (at == std::string::npos || at + 1 >= pattern.size()) break;
    pattern.replace(at, 2, value);
    from = at + value.size();
  }
  return pattern;
}

class TEnglish {
public:
  explicit TEnglish(const TProgramSession& session) : file_(session.Installation().File("Vantor2002.ENG")) {}
  std::string operator()(uint32_t id, const std::vector<std::string>& values = {}) const {
    return Fill(MessageOfFile(file_, id), values);
  }

private:
  std::string file_;
};

// The project tree of a project holding the one photo `photo` with the computed images `computed`.
std::vector<std::string> OnePhotoTree(const TEnglish& english, const std::string& project, const std::string& photo,
                                      const std::vector<std::string>& computed = {}) {
  std::vector<std::string> tree = {project + ": 1 " + english(4456),
                                   english(4453, {"1", photo, std::to_string(computed.size())})};
  for (std::size_t k = 0; k < computed.size(); ++k) tree.push_back(std::to_string(k + 1) + ": " + computed[k]);
  return tree;
}

// The test's photo frame (y down, origin at the top left corner of the top left pixel) to the
// program's source-image frame (y up, pixel centres at whole numbers, the bottom left pixel at (0, 0)):
// what a user types or clicks for a photo point, and where the program's lines and trapezium live.
const QTransform kPhotoToProgram(1, 0, 0, -1, -0.5, kPhotoHeight - 0.5);

QPointF Typed(const QPointF& photo) { return kPhotoToProgram.map(photo); }

std::vector<VantorLib::VantorSrcCadente> VanishingLines(const TProgramSession& session, uint32_t srcId) {
  const Fundal::TRefPtr<VantorLib::IVantorSrcImage> source = session.SourceImage(srcId);
  if (source.get() == nullptr) return {};
  return Records<VantorLib::VantorSrcCadente>(*source.get(), &VantorLib::IVantorSrcImage::GetCadentiCount,
                                               &VantorLib::IVantorSrcImage::GetCadente);
}

// Whether the files `path` and `expected` hold the same bytes; where they part when they do not.
testing::AssertionResult SameBytes(const std::string& path, const std::string& expected) {
  const std::string got = ReadBytes(path), want = ReadBytes(expected);
  if (got == want) return testing::AssertionSuccess();
  const auto parted = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return testing::AssertionFailure() << path << " (" << got.size() << " bytes) and " << expected << " ("
                                     << want.size() << " bytes) part at byte " << (parted.first - got.begin());
}

bool SessionModified(const TProgramSession& session) {
  return session.ProjectWindow() != nullptr && session.ProjectWindow()->Project()->CheckModified() == Fundal::kOk;
}

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The rectified image `cmpId` of source `srcId`, held while this lives.
class TRectified {
public:
  TRectified(const TProgramSession& session, uint32_t srcId, uint32_t cmpId) {
    const Fundal::TRefPtr<VantorLib::IVantorSrcImage> source = session.SourceImage(srcId);
    VantorLib::IVantorCmpImage* held = nullptr;
    if (source.get() != nullptr && source->GetComputedImageByID(cmpId, &held) == Fundal::kOk)
      computed_ = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
    image_ = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed_.get());
    if (image_ == nullptr) ADD_FAILURE() << "no rectified image " << cmpId << " of source " << srcId;
  }
  VantorLib::IVantorRectifiedImage* operator->() const { return image_; }
  VantorLib::IVantorRectifiedImage& operator*() const { return *image_; }
  explicit operator bool() const { return image_ != nullptr; }

private:
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed_;
  VantorLib::IVantorRectifiedImage* image_ = nullptr;
};

// The program's source frame to the rectified image's drawing frame: the source corners (0, 0),
// (W - 1, 0), (W - 1, H - 1), (0, H - 1) onto the trapezium the rectification stored, corner by corner.
QTransform SourceToRectifiedOf(const TRectified& rectified) {
  return VantorTesting::SourceToRectified(rectified ? &*rectified : nullptr, kPhotoWidth, kPhotoHeight);
}

// The rectified image's drawing point `at` in world coordinates through its roto-translation.
QPointF World(const TRectified& rectified, const QPointF& at) {
  Pictal::IGfxRotoTrans* held = nullptr;
  if (!rectified || rectified->GetRotoTrans(&held) != Fundal::kOk || held == nullptr) {
    ADD_FAILURE() << "the rectified image has no roto-translation";
    return at;
  }
  const auto rotoTrans = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(held);
  const Fundal::T_POINT2D from{at.x(), at.y()};
  Fundal::T_POINT2D to{};
  EXPECT_EQ(rotoTrans->ApplyRotoTrans(&from, &to), Fundal::kOk);
  return {to.x, to.y};
}

// What the rectified image's drawing holds: its layer table and its vectors, read through the model.
class TDrawing {
public:
  explicit TDrawing(const TRectified& rectified) {
    VantorLib::IVantorVectors* vectors = nullptr;
    if (rectified && rectified->GetVectors(&vectors) == Fundal::kOk && vectors != nullptr)
      vectors_ = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
    VantorLib::IVantorLayers* layers = nullptr;
    if (vectors_.get() != nullptr && vectors_->GetLayers(&layers) == Fundal::kOk && layers != nullptr)
      layers_ = Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(layers);
    if (layers_.get() == nullptr) ADD_FAILURE() << "the rectified image has no vectors with layers";
  }

  std::vector<VantorLib::VantorLayerSettings> Layers() const {
    if (layers_.get() == nullptr) return {};
    return Records<VantorLib::VantorLayerSettings>(*layers_.get(), &VantorLib::IVantorLayers::GetCount,
                                                   &VantorLib::IVantorLayers::GetLayer);
  }
  uint32_t LayerNamed(const std::string& name) const {
    uint32_t index = VantorLib::kNoLayer;
    return layers_.get() != nullptr && layers_->LayerIndexByName(name.c_str(), &index) == Fundal::kOk ? index
                                                                                                     : VantorLib::kNoLayer;
  }
  uint32_t CurrentLayer() const {
    uint32_t index = VantorLib::kNoLayer;
    if (layers_.get() != nullptr) layers_->GetCurrentLayer(&index);
    return index;
  }
  // The vectors of kind `kind`, in the drawing's order.
  std::vector<Fundal::TRefPtr<VantorLib::IVantorVector>> OfKind(int32_t kind) const {
    std::vector<Fundal::TRefPtr<VantorLib::IVantorVector>> found;
    uint32_t count = 0;
    if (vectors_.get() == nullptr || vectors_->GetCount(&count) != Fundal::kOk) return found;
    for (uint32_t index = 0; index < count; ++index) {
      VantorLib::IVantorVector* vector = nullptr;
      if (vectors_->GetVectorByIndex(index, &vector) != Fundal::kOk || vector == nullptr) continue;
      auto held = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
      VantorLib::VantorVectorKind got{};
      if (held->GetKind(&got) == Fundal::kOk && got.kind == kind) found.push_back(std::move(held));
    }
    return found;
  }
  uint32_t CountOnLayer(uint32_t layer) const {
    uint32_t count = 0;
    if (vectors_.get() != nullptr) vectors_->GetVectorCountOnLayer(layer, &count);
    return count;
  }

private:
  Fundal::TRefPtr<VantorLib::IVantorVectors> vectors_;
  Fundal::TRefPtr<VantorLib::IVantorLayers> layers_;
};

uint32_t LayerOf(VantorLib::IVantorVector& vector) {
  uint32_t layer = VantorLib::kNoLayer;
  vector.GetLayerIndex(&layer);
  return layer;
}

// What a save must keep of the rectified image's drawing and georeferencing, in a form to compare.
struct TKeptState {
  std::vector<std::string> layers;     // name, colour, flags, line style, scale, width of every layer
  std::vector<uint32_t> perLayer;      // vectors on each layer
  std::vector<std::string> measures;   // every known and computed measure record
  std::vector<QPointF> mapped;         // three drawing points through the roto-translation
  bool operator==(const TKeptState&) const = default;
};

std::string MeasureText(const VantorLib::VantorRctfdMeasure& measure) {
  char text[256];
  std::snprintf(text, sizeof text, "%u %s %.17g %.17g %.17g %.17g %.17g %u", measure.id, measure.code, measure.p1.x,
                measure.p1.y, measure.p2.x, measure.p2.y, measure.length, measure.flags);
  return text;
}

TKeptState Kept(const TProgramSession& session) {
  TKeptState state;
  const TRectified rectified(session, 1, 1);
  if (!rectified) return state;
  const TDrawing drawing(rectified);
  const std::vector<VantorLib::VantorLayerSettings> layers = drawing.Layers();
  for (std::size_t index = 0; index < layers.size(); ++index) {
    const VantorLib::VantorLayerSettings& layer = layers[index];
    char text[512];
    std::snprintf(text, sizeof text, "%s %u %u %s %.17g %d", layer.name, layer.color, layer.flags, layer.lineStyle,
                  layer.lineStyleScale, layer.lineWidth);
    state.layers.push_back(text);
    state.perLayer.push_back(drawing.CountOnLayer(static_cast<uint32_t>(index)));
  }
  using VantorLib::IVantorRectifiedImage;
  const struct {
    const char* kind;
    int32_t (IVantorRectifiedImage::*count)(uint32_t*);
    int32_t (IVantorRectifiedImage::*get)(uint32_t, VantorLib::VantorRctfdMeasure*);
  } lists[] = {{"known ", &IVantorRectifiedImage::GetKnownMeasureCount, &IVantorRectifiedImage::GetKnownMeasure},
               {"computed ", &IVantorRectifiedImage::GetComputedMeasureCount, &IVantorRectifiedImage::GetComputedMeasure}};
  for (const auto& list : lists)
    for (const VantorLib::VantorRctfdMeasure& measure : Records<VantorLib::VantorRctfdMeasure>(*rectified, list.count, list.get))
      state.measures.push_back(list.kind + MeasureText(measure));
  for (const QPointF at : {QPointF(0, 0), QPointF(1000, 0), QPointF(250, 700)}) state.mapped.push_back(World(rectified, at));
  return state;
}

// What ezdxf reads from an exported drawing, a fact a line (facade_dxf.py).
std::vector<std::string> DxfFacts(const std::string& path) {
  const std::string output = CommandOutput(
      "/usr/bin/python3 " +
      Fundal::Testing::ShellWord(ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/endtoend/facade_dxf.py") + " '" +
      path + "'");
  std::vector<std::string> facts;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) facts.push_back(line);
  return facts;
}

// The facts that begin with `prefix`.
std::vector<std::string> FactsOf(const std::vector<std::string>& facts, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& fact : facts)
    if (fact.starts_with(prefix)) found.push_back(fact);
  return found;
}

// The pages a print of the rectified image (its raster `rasterFile`) at 1:`scale` takes: its world
// extents on paper over the printable area (the A4 page less the program's margins, which are kept in
// hundredths of a millimetre).
int PagesAtScale(const TRectified& rectified, const std::string& rasterFile, double scale, int dpi) {
  const QImage raster(QString::fromStdString(rasterFile));
  const QPointF a = World(rectified, {0, 0}), b = World(rectified, QPointF(raster.width(), raster.height()));
  const double paperWidth = std::abs(b.x() - a.x()) / scale / 0.0254 * dpi;
  const double paperHeight = std::abs(b.y() - a.y()) / scale / 0.0254 * dpi;
  const auto margin = [dpi](int32_t hundredths) { return std::floor(hundredths / 100 / 25.4 * dpi); };
  const double areaWidth = VantorTesting::A4WidthPixels(dpi) - margin(Vantor::AppGlobals->MarginL) -
                           margin(Vantor::AppGlobals->MarginR);
  const double areaHeight = VantorTesting::A4HeightPixels(dpi) - margin(Vantor::AppGlobals->MarginT) -
                            margin(Vantor::AppGlobals->MarginB);
  return static_cast<int>(std::ceil(paperWidth / areaWidth) * std::ceil(paperHeight / areaHeight));
}

// The longest horizontal run of clearly red pixels on `page`, in pixels.
int LongestRedRun(const QImage& page) {
  int longest = 0;
  for (int y = 0; y < page.height(); ++y) {
    int run = 0;
    for (int x = 0; x < page.width(); ++x) {
      const QRgb c = page.pixel(x, y);
      run = qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// The angle from `a` to `b` in degrees.
double DegreesBetween(const QPointF& a, const QPointF& b) {
  return std::atan2(a.x() * b.y() - a.y() * b.x(), a.x() * b.x() + a.y() * b.y()) * 180 / std::numbers::pi;
}

// The centroid of the clearly blue pixels of `image` in its drawing frame (y up: raster row r at
// y = height - 1 - r); (-1, -1) when there are none.
QPointF BlueCentroid(const QImage& image) {
  double sumX = 0, sumY = 0, count = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, row);
      if (colour.blue() > 150 && colour.red() < 80 && colour.green() < 80) sumX += x, sumY += image.height() - 1 - row, ++count;
    }
  return count == 0 ? QPointF(-1, -1) : QPointF(sumX / count, sumY / count);
}

// The wall time of a scenario, printed to the log when it ends; never checked.
class TWallTime {
public:
  explicit TWallTime(const char* scenario) : scenario_(scenario) {}
  ~TWallTime() {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
    std::printf("%s: wall time %.2f s\n", scenario_, took.count());
  }

private:
  const char* scenario_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST(EndToEnd, FacadeToDxfAndPrint) {
  const TWallTime wallTime("FacadeToDxfAndPrint");
  // The build's test run keeps the documents folder: the start-up check under a real display opens
  // the project this scenario leaves there.
  const char* kept = std::getenv("ORTIVEX_ENDTOEND_DOCUMENTS");
  TProgramSession session(kept != nullptr ? kept : "");
  const TEnglish english(session);
  const TFacadeView view;
  for (const QPointF& corner : view.Corners()) {
    ASSERT_GT(corner.x(), 50);
    ASSERT_LT(corner.x(), kPhotoWidth - 50);
    ASSERT_GT(corner.y(), 50);
    ASSERT_LT(corner.y(), kPhotoHeight - 50);
  }
  const std::string project = session.Document("facade.prj");
  const std::string photo = session.Document("facade.jpg");
  ASSERT_TRUE(view.WriteJpeg(photo));
  // The photo is painted through the map of the corners: inside the facade it must agree with the
  // pinhole projection, or the later steps would check against a wrong truth.
  for (const QPointF facadePoint : {QPointF(0.5, 3.5), QPointF(2.5, 1.5), QPointF(5.5, 0.5)}) {
    const QPointF painted = view.ObjectToPhoto().map(facadePoint);
    const QPointF projected = view.Project(facadePoint.x(), facadePoint.y());
    EXPECT_NEAR(painted.x(), projected.x(), 1e-6);
    EXPECT_NEAR(painted.y(), projected.y(), 1e-6);
  }
  const QColor blue = QImage(QString::fromStdString(photo)).pixelColor(view.BlueCentre().toPoint());
  EXPECT_GT(blue.blue(), 200);
  EXPECT_LT(blue.red() + blue.green(), 60);

  // 1. A new project saved as facade.prj; the photo added and opened.
  session.dialogs.ExpectSaveFileName({project});
  session.Command(kNewProject);
  ASSERT_NE(session.ProjectWindow(), nullptr);
  ASSERT_TRUE(fs::exists(project));
  EXPECT_EQ(session.ProjectWindow()->GetPrjFileName(), project);
  session.dialogs.ExpectOpenFileName({photo});
  session.Command(kAddImage);
  const std::vector<std::string> tree = OnePhotoTree(english, "facade.prj", "facade.jpg");
  EXPECT_EQ(session.TreeTexts(), tree);
  session.ClickTreeNode(tree[1]);
  session.Command(kOpenImage);
  EXPECT_NE(session.ProjectWindow()->GetSrcImageForm(1), nullptr);
  // The photo's EXIF gives 35 mm alone: at the photo's density no real lens has that focal distance,
  // so the image information leaves it unknown rather than store the millimetres as metres.
  EXPECT_EQ(session.SourceImageInfo(1).focalDist, -1.0);
  ASSERT_TRUE(SessionModified(session));

  // 2. Vanishing lines typed along the facade's edges in photo pixels: the left and right edges
  // (vertical), the base and the top (horizontal); the left edge's 4 m given in its dialog.
  const struct {
    uint32_t tool;
    QPointF from, to;
    double angle;
  } edges[] = {
      {kVerticalVanishingLine, Typed(view.Corners()[0]), Typed(view.Corners()[3]), 0},
      {kVerticalVanishingLine, Typed(view.Corners()[1]), Typed(view.Corners()[2]), 0},
      {kHorizontalVanishingLine, Typed(view.Corners()[0]), Typed(view.Corners()[1]), std::numbers::pi / 2},
      {kHorizontalVanishingLine, Typed(view.Corners()[3]), Typed(view.Corners()[2]), std::numbers::pi / 2},
  };
  // A vanishing-line command goes on asking for lines until Escape ends it.
  for (std::size_t k = 0; k < std::size(edges); ++k) {
    if (k == 0 || edges[k].tool != edges[k - 1].tool) session.WindowCommand(edges[k].tool);
    session.Point(edges[k].from.x(), edges[k].from.y());
    session.Point(edges[k].to.x(), edges[k].to.y());
    if (k + 1 == std::size(edges) || edges[k + 1].tool != edges[k].tool) session.Escape();
  }
  std::vector<VantorLib::VantorSrcCadente> lines = VanishingLines(session, 1);
  ASSERT_EQ(lines.size(), std::size(edges));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(lines[k].p1.x, edges[k].from.x(), 1e-6);
    EXPECT_NEAR(lines[k].p1.y, edges[k].from.y(), 1e-6);
    EXPECT_NEAR(lines[k].p2.x, edges[k].to.x(), 1e-6);
    EXPECT_NEAR(lines[k].p2.y, edges[k].to.y(), 1e-6);
    EXPECT_EQ(lines[k].angle, edges[k].angle);
    EXPECT_EQ(lines[k].flags, VantorLib::kCadenteNoLength);
  }
  // Every line selected, the edit walks them in order: the first gets its length, Cancel ends the walk.
  session.dialogs.ExpectDialog<Vantor::TCadenteEditDlg>([](Vantor::TCadenteEditDlg& shown) {
    DlgClick(shown, "LengthUseRB");
    KeyIn(shown, "LengthEdit", "4.000");
    DlgClick(shown, "OkBtn");
  });
  session.dialogs.ExpectDialog<Vantor::TCadenteEditDlg>([](Vantor::TCadenteEditDlg& shown) { DlgClick(shown, "CancelButton"); });
  session.Command(kSelectAll);
  session.Command(kEditSelected);
  const std::vector<VantorLib::VantorSrcCadente> edited = VanishingLines(session, 1);
  ASSERT_EQ(edited.size(), lines.size());
  EXPECT_EQ(edited[0].length, 4.0);
  EXPECT_EQ(edited[0].flags, 0u);
  EXPECT_EQ(edited[0].angle, 0.0);
  EXPECT_NEAR(edited[0].p2.y, edges[0].to.y(), 1e-6);
  for (std::size_t k = 1; k < edited.size(); ++k) EXPECT_EQ(edited[k].flags, VantorLib::kCadenteNoLength) << k;

  // 3. Rectified from the vanishing lines, bilinear: the image joins the project with its window
  // open; nothing of the run is left on the screen.
  session.dialogs.ExpectDialog<Vantor::TRectificationSetupDlg>([](Vantor::TRectificationSetupDlg& shown) {
    Control<QComboBox>(shown, "CalcModeCB")->setCurrentIndex(Vantor::RSDLG_RMODE_CADENTI);
    DlgClick(shown, "DigitalAlgoRG_1");
    DlgClick(shown, "OkBtn");
  });
  session.Command(kRectify);
  const std::vector<std::string> rectifiedTree = OnePhotoTree(english, "facade.prj", "facade.jpg", {"facade_R1.bmp"});
  EXPECT_EQ(session.TreeTexts(), rectifiedTree);
  EXPECT_NE(session.ProjectWindow()->GetCmpImageForm(1, 1), nullptr);
  EXPECT_TRUE(Vantor::RectifyWaitDialog.isNull());
  EXPECT_TRUE(Vantor::MainForm->isEnabled());
  EXPECT_TRUE(session.BoxTexts().empty());
  const TRectified rectified(session, 1, 1);
  // Object -> photo (the test's own truth) -> the program's source frame -> rectified (the source
  // corners onto the stored trapezium): the facade seen square on, a similarity.
  const QTransform objectToRectified = view.ObjectToPhoto() * kPhotoToProgram * SourceToRectifiedOf(rectified);
  QPointF facade[4];
  const QPointF objectCorners[4] = {{0, 0}, {kFacadeWidth, 0}, {kFacadeWidth, kFacadeHeight}, {0, kFacadeHeight}};
  for (int k = 0; k < 4; ++k) facade[k] = objectToRectified.map(objectCorners[k]);
  const double scale = std::hypot(facade[1].x() - facade[0].x(), facade[1].y() - facade[0].y()) / kFacadeWidth;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const QPointF along = facade[(k + 1) % 4] - facade[k], back = facade[(k + 3) % 4] - facade[k];
    EXPECT_NEAR(std::abs(DegreesBetween(along, back)), 90, 0.1);
    const double length = k % 2 == 0 ? kFacadeWidth : kFacadeHeight;
    EXPECT_NEAR(std::hypot(along.x(), along.y()) / length / scale, 1, 0.002);
  }
  const QImage raster(QString::fromStdString(session.Document("facade_R1.bmp")));
  ASSERT_FALSE(raster.isNull());
  const QPointF blueFound = BlueCentroid(raster);
  const QPointF bluePredicted = objectToRectified.map(QPointF(kBlueLeft + kBlueSide / 2, kBlueBottom + kBlueSide / 2));
  EXPECT_LT(std::hypot(blueFound.x() - bluePredicted.x(), blueFound.y() - bluePredicted.y()), 1.5)
      << "found " << blueFound.x() << "," << blueFound.y() << " predicted " << bluePredicted.x() << "," << bluePredicted.y();

  // 4. Scaled from one known measure between grid crossings 1 m apart; then a measure over crossings
  // 2 m apart on the other axis. Measures mark the image itself: their points are typed in the
  // window's own frame, georeferenced or not.
  session.dialogs.ExpectDialog<Vantor::TRctfdKMeasureEditDlg>([](Vantor::TRctfdKMeasureEditDlg& shown) {
    KeyIn(shown, "LengthEdit", "1.000");
    DlgClick(shown, "OkBtn");
  });
  const QPointF knownFrom = objectToRectified.map(QPointF(1, 3)), knownTo = objectToRectified.map(QPointF(2, 3));
  session.Command(kKnownMeasure);
  session.Point(knownFrom.x(), knownFrom.y());
  session.Point(knownTo.x(), knownTo.y());
  session.Escape();
  uint32_t measures = 0;
  ASSERT_EQ(rectified->GetKnownMeasureCount(&measures), Fundal::kOk);
  ASSERT_EQ(measures, 1u);
  VantorLib::VantorRctfdKnownMeasure known{};
  known.size = sizeof known;
  ASSERT_EQ(rectified->GetKnownMeasure(0, &known), Fundal::kOk);
  EXPECT_EQ(known.length, 1.0);
  EXPECT_EQ(known.flags, 0u);
  EXPECT_NEAR(known.p1.x, knownFrom.x(), 1e-6);
  EXPECT_NEAR(known.p1.y, knownFrom.y(), 1e-6);
  EXPECT_NEAR(known.p2.x, knownTo.x(), 1e-6);
  EXPECT_NEAR(known.p2.y, knownTo.y(), 1e-6);
  session.dialogs.ExpectDialog<Vantor::TGeoRefWizardDlg>([](Vantor::TGeoRefWizardDlg& shown) {
    DlgClick(shown, "Main_Kind_ScaleMs");
    DlgClick(shown, "NextBtn");
    DlgClick(shown, "NextBtn");
    EXPECT_EQ(shown.CurrentPageName().toStdString(), "PG_SCALEBYMS_RESOK");
    DlgClick(shown, "NextBtn");
  });
  session.Command(kGeoReference);
  const QPointF measuredFrom = objectToRectified.map(QPointF(0.5, 1)), measuredTo = objectToRectified.map(QPointF(0.5, 3));
  session.Command(kComputedMeasure);
  session.Point(measuredFrom.x(), measuredFrom.y());
  session.Point(measuredTo.x(), measuredTo.y());
  session.Escape();
  ASSERT_EQ(rectified->GetComputedMeasureCount(&measures), Fundal::kOk);
  ASSERT_EQ(measures, 1u);
  VantorLib::VantorRctfdComputedMeasure computed{};
  computed.size = sizeof computed;
  ASSERT_EQ(rectified->GetComputedMeasure(0, &computed), Fundal::kOk);
  EXPECT_NEAR(computed.length, 2.0, 2.0 * 0.005);
  EXPECT_EQ(computed.flags & VantorLib::kMeasureInMetres, VantorLib::kMeasureInMetres);
  EXPECT_TRUE(session.BoxTexts().empty());

  // 5. A new layer renamed "Walls", given colour 1 through the colour dialog and made current; a 6 m
  // line along the facade's base typed in world coordinates; a closed polyline round the blue square,
  // picked with the mouse and hatched with the installed pattern.
  session.dialogs.ExpectDialog<Vantor::TLayersDialog>([](Vantor::TLayersDialog& shown) {
    DlgClick(shown, "NewLayerBtn");
    KeyIn(shown, "LayerNameEdit", "Walls");
    DlgClick(shown, "ShowColorsDlgBtn");
    DlgClick(shown, "MakeCurrLayerBtn");
    DlgClick(shown, "CloseBtn");
  });
  session.dialogs.ExpectColorSelDialog([](Vantor::TColorSelRec& choice) {
    choice.color = 1;
    return 1;
  });
  session.ClickToolButton("ObjProps_LayersSetupToolButton");
  const TDrawing drawing(rectified);
  const uint32_t walls = drawing.LayerNamed("Walls");
  ASSERT_NE(walls, VantorLib::kNoLayer);
  EXPECT_EQ(drawing.Layers().at(walls).color, Autrel::MapACADColorToRGB(1));
  EXPECT_EQ(drawing.CurrentLayer(), walls);

  const QPointF baseFrom = World(rectified, objectToRectified.map(QPointF(0, 0)));
  const QPointF baseTo = World(rectified, objectToRectified.map(QPointF(kFacadeWidth, 0)));
  session.Command(kDrawLine);
  session.Point(baseFrom.x(), baseFrom.y());
  session.Point(baseTo.x(), baseTo.y());
  session.Escape();
  const QPointF blueCorners[] = {{kBlueLeft, kBlueBottom}, {kBlueLeft + kBlueSide, kBlueBottom},
                                 {kBlueLeft + kBlueSide, kBlueBottom + kBlueSide}, {kBlueLeft, kBlueBottom + kBlueSide}};
  session.Command(kDrawPolyline);
  for (const QPointF& corner : blueCorners) {
    const QPointF world = World(rectified, objectToRectified.map(corner));
    session.Point(world.x(), world.y());
  }
  session.Type("C");
  session.Escape(); // the polyline command goes on with a new polyline until Escape ends it
  auto* window = dynamic_cast<Vantor::TBaseImageForm*>(session.ProjectWindow()->GetCmpImageForm(1, 1));
  ASSERT_NE(window, nullptr);
  const QPointF onEdge = objectToRectified.map(QPointF(kBlueLeft + kBlueSide / 2, kBlueBottom));
  session.ClickDrawingPoint(*window, {onEdge.x(), onEdge.y()});
  // The installation's one category is shown; its patterns are listed by their descriptions.
  session.dialogs.ExpectDialog<Vantor::THatchSetupDlg>([](Vantor::THatchSetupDlg& shown) {
    EXPECT_EQ(Control<QComboBox>(shown, "CategoryComboBox")->currentText().toStdString(), kTestPatternCategory);
    auto* patterns = Control<QListWidget>(shown, "HatchesListBox");
    const QList<QListWidgetItem*> found = patterns->findItems(kTestPatternDescription, Qt::MatchExactly);
    if (found.size() == 1) patterns->setCurrentItem(found.front());
    EXPECT_EQ(found.size(), 1);
    DlgClick(shown, "OkButton");
  });
  session.Command(kHatch);
  const std::vector<Fundal::TRefPtr<VantorLib::IVantorVector>> drawn = drawing.OfKind(VantorLib::kVectorLine);
  ASSERT_EQ(drawn.size(), 1u);
  uint32_t colour = 0;
  drawn[0]->GetColor(&colour);
  EXPECT_EQ(colour, VantorLib::kVectorColorByLayer);
  EXPECT_EQ(LayerOf(*drawn[0].get()), walls);
  const std::vector<VantorLib::VantorVectorVertex> ends = Vertices(*drawn[0].get());
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0].world.x, baseFrom.x(), 1e-6 * std::abs(baseFrom.x()));
  EXPECT_NEAR(ends[0].world.y, baseFrom.y(), 1e-6 * std::abs(baseFrom.y()));
  EXPECT_NEAR(ends[1].world.x, baseTo.x(), 1e-6 * std::abs(baseTo.x()));
  EXPECT_NEAR(ends[1].world.y, baseTo.y(), 1e-6 * std::abs(baseTo.y()));
  double length = 0;
  drawn[0]->GetLength(&length);
  EXPECT_NEAR(length, kFacadeWidth, kFacadeWidth * 0.005);
  const std::vector<Fundal::TRefPtr<VantorLib::IVantorVector>> outlines = drawing.OfKind(VantorLib::kVectorPolygon);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(Vertices(*outlines[0].get()).size(), std::size(blueCorners));
  const std::vector<Fundal::TRefPtr<VantorLib::IVantorVector>> hatches = drawing.OfKind(VantorLib::kVectorHatch);
  ASSERT_EQ(hatches.size(), 1u);
  EXPECT_EQ(LayerOf(*hatches[0].get()), walls);
  EXPECT_EQ(drawing.CountOnLayer(walls), 3u);
  EXPECT_TRUE(session.BoxTexts().empty());

  // 7. The drawing exported as DXF v2000 and read back by an independent reader.
  const std::string exported = session.Document("facade.dxf");
  session.dialogs.ExpectSaveFileName({exported, kDxfVersion2000});
  session.Command(kExportVectors);
  const std::vector<std::string> facts = DxfFacts(exported);
  EXPECT_EQ(FactsOf(facts, "acadver "), std::vector<std::string>{"acadver AC1015"});
  EXPECT_EQ(FactsOf(facts, "audit "), std::vector<std::string>{"audit errors 0"});
  // The export writes every vector on its one layer "Vectors", each with its own colour: the line,
  // the outline and the hatch reach the file red, Walls' colour 1.
  EXPECT_EQ(FactsOf(facts, "layer Vectors "), std::vector<std::string>{"layer Vectors 7"});
  EXPECT_EQ(FactsOf(facts, "count "),
            (std::vector<std::string>{"count HATCH 1", "count LINE 1", "count POLYLINE 1"}));
  const std::vector<std::string> hatchFacts = FactsOf(facts, "entity HATCH ");
  ASSERT_EQ(hatchFacts.size(), 1u);
  EXPECT_NE(hatchFacts[0].find(std::string("'") + kTestPatternName + "'"), std::string::npos) << hatchFacts[0];
  const std::vector<std::string> entities = FactsOf(facts, "entity ");
  for (const std::string& entity : entities) {
    char kind[32] = {}, layer[64] = {};
    int colour = -1;
    EXPECT_EQ(std::sscanf(entity.c_str(), "entity %31s %63s %d", kind, layer, &colour), 3) << entity;
    EXPECT_EQ(std::string(layer), "Vectors") << entity;
    EXPECT_EQ(colour, 1) << entity;
  }
  const std::vector<std::string> lineFacts = FactsOf(facts, "line ");
  ASSERT_EQ(lineFacts.size(), 1u);
  double written[4] = {};
  ASSERT_EQ(std::sscanf(lineFacts[0].c_str(), "line %lf %lf %lf %lf", &written[0], &written[1], &written[2], &written[3]), 4);
  const double typed[4] = {baseFrom.x(), baseFrom.y(), baseTo.x(), baseTo.y()};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(written[k], typed[k], 1e-6 * std::abs(typed[k])) << k;

  // 6. Saved, closed without a question, opened again: the same tree and records, the same layers,
  // vectors per layer, measures and georeferencing; a second save keeps the first as the backup and
  // writes the same bytes.
  const TKeptState beforeSave = Kept(session);
  ASSERT_EQ(beforeSave.perLayer.size(), beforeSave.layers.size());
  ASSERT_EQ(beforeSave.measures.size(), 2u);
  session.Command(kSaveProject);
  ASSERT_FALSE(SessionModified(session));
  const std::string firstSave = session.Document("first-save.prj");
  fs::copy_file(project, firstSave);
  session.Command(kCloseProject);
  ASSERT_EQ(session.ProjectWindow(), nullptr);
  session.dialogs.ExpectOpenFileName({project});
  session.Command(kOpenProject);
  ASSERT_NE(session.ProjectWindow(), nullptr);
  EXPECT_EQ(session.TreeTexts(), rectifiedTree);
  EXPECT_EQ(session.SourceImageInfo(1).focalDist, -1.0);
  const TKeptState reopened = Kept(session);
  // Exported again from the reopened project (its rectified image picked in the tree): entity by
  // entity the same drawing.
  const std::string exportedAgain = session.Document("facade-reopened.dxf");
  session.ClickTreeNode(rectifiedTree[2]);
  session.dialogs.ExpectSaveFileName({exportedAgain, kDxfVersion2000});
  session.Command(kExportVectors);
  EXPECT_EQ(FactsOf(DxfFacts(exportedAgain), "entity "), entities);
  EXPECT_EQ(reopened.layers, beforeSave.layers);
  EXPECT_EQ(reopened.perLayer, beforeSave.perLayer);
  EXPECT_EQ(reopened.measures, beforeSave.measures);
  EXPECT_EQ(reopened.mapped, beforeSave.mapped);
  session.Command(kSaveProject);
  EXPECT_TRUE(SameBytes(session.Document("facade.~prj"), firstSave));
  EXPECT_TRUE(SameBytes(project, firstSave));
  if (!HasFailure()) fs::remove(firstSave);
  EXPECT_TRUE(session.BoxTexts().empty());

  // 8. Printed at 1:100 from the rectified image's window to an A4 PDF printer at 300 dpi: as many
  // pages as the world extents need of the printable area, and the 6 m line 6 cm long on paper.
  const std::string pdf = session.Document("facade.pdf");
  UsePdfAsCurrentPrinter(pdf, kPrintDpi);
  session.Command(kOpenImage);
  ASSERT_NE(session.ProjectWindow()->GetCmpImageForm(1, 1), nullptr);
  session.dialogs.ExpectDialog<Vantor::TVantorPrintDialog>([](Vantor::TVantorPrintDialog& shown) {
    SetChecked(shown, "UseUserScaleRB", true);
    TypeText(shown, "ScaleEdit", "100");
    DlgClick(shown, "PrintBtn");
  });
  session.ClickToolButton("Standard_PrintToolButton");
  EXPECT_TRUE(session.BoxTexts().empty());
  EXPECT_EQ(VantorTesting::PdfPageCount(pdf), PagesAtScale(TRectified(session, 1, 1), session.Document("facade_R1.bmp"), 100, kPrintDpi));
  const QImage page = VantorTesting::RenderPdfPage(pdf, 1, kPaperDpi);
  ASSERT_FALSE(page.isNull());
  EXPECT_NEAR(LongestRedRun(page), kFacadeWidth / 100 / 0.0254 * kPaperDpi, 3);
}

TEST(EndToEnd, SaveIntoVanishedFolder) {
  const TWallTime wallTime("SaveIntoVanishedFolder");
  TProgramSession session;
  const TEnglish english(session);
  const std::string folder = session.Document("site");
  const std::string away = session.Document("site-moved");
  const std::string project = folder + "/facade.prj";
  fs::create_directories(folder);
  ASSERT_TRUE(TFacadeView().WriteJpeg(folder + "/facade.jpg"));
  session.dialogs.ExpectSaveFileName({project});
  session.Command(kNewProject);
  ASSERT_NE(session.ProjectWindow(), nullptr);
  const std::string lastGood = ReadBytes(project);
  ASSERT_FALSE(lastGood.empty());
  session.dialogs.ExpectOpenFileName({folder + "/facade.jpg"});
  session.Command(kAddImage);
  ASSERT_TRUE(SessionModified(session));

  fs::rename(folder, away);
  // The save names the one cause its write met: the folder is gone.
  const std::string failure = english(4475, {"facade.prj"}) + "\n\n" + english(4503, {folder + "/"}) + "\n" +
                              english(4502) + "\n" + english(4479);
  session.dialogs.ExpectMessageBox(Win32::IDOK);
  session.Command(kSaveProject);
  ASSERT_EQ(session.dialogs.Calls().size(), 3u);
  EXPECT_EQ(session.dialogs.Calls().back().text, failure);
  EXPECT_EQ(session.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONERROR);
  EXPECT_TRUE(SessionModified(session));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(ReadBytes(away + "/facade.prj"), lastGood);

  // Closing asks; Yes saves, which fails again, so the window stays; Cancel keeps it too.
  const std::string caption = session.ProjectWindow()->windowTitle().toStdString();
  const std::string question = caption + "\n\n" + english(4463) + "\n" + english(4464);
  session.dialogs.ExpectMessageBox(Win32::IDYES);
  session.dialogs.ExpectMessageBox(Win32::IDOK);
  session.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  session.Command(kCloseProject);
  session.Command(kCloseProject);
  const std::vector<TDialogCall>& calls = session.dialogs.Calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[3].text, question);
  EXPECT_EQ(calls[3].type, Win32::MB_YESNOCANCEL | Win32::MB_ICONQUESTION);
  EXPECT_EQ(calls[4].text, failure);
  EXPECT_EQ(calls[5].text, question);
  ASSERT_NE(session.ProjectWindow(), nullptr);
  EXPECT_TRUE(SessionModified(session));
  EXPECT_EQ(ReadBytes(away + "/facade.prj"), lastGood);

  fs::rename(away, folder);
  session.Command(kSaveProject);
  EXPECT_EQ(session.dialogs.Calls().size(), 6u);
  EXPECT_FALSE(SessionModified(session));
  EXPECT_EQ(ReadBytes(folder + "/facade.~prj"), lastGood);
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"facade.jpg", "facade.prj", "facade.~prj"}));
  EXPECT_EQ(FolderEntries(session.Document("")), std::set<std::string>{"site"});
  // What was saved is the edited project: closed and opened again, it holds the photo.
  session.Command(kCloseProject);
  ASSERT_EQ(session.ProjectWindow(), nullptr);
  session.dialogs.ExpectOpenFileName({project});
  session.Command(kOpenProject);
  EXPECT_EQ(session.TreeTexts(), OnePhotoTree(english, "facade.prj", "facade.jpg"));
}

} // namespace
} // namespace VantorTesting
