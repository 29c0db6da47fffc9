#include "AutrelFixtures.h"

#include <numbers>

#include <signal.h>
#include <sys/resource.h>

namespace Autrel::Testing {

using Fundal::kOk;

void AddEveryKind(TDocument& d) {
  IACADLayer* layer = nullptr;
  ASSERT_EQ(d.layers->AddLayer("Walls", &layer), kOk);
  ASSERT_EQ(Adopt(layer)->SetColorIndex(3), kOk);
  IACADTextStyle* style = nullptr;
  ASSERT_EQ(d.styles->AddStyle(&style, 0), kOk);
  const auto held = Adopt(style);
  ASSERT_EQ(held->SetName("1_Arial"), kOk);
  ASSERT_EQ(held->SetFontFileName("arial.ttf"), kOk);

  IACADModelSpace& ms = *d.modelSpace.get();
  const T_POINT3D a{1, 2, 0}, b{3, 4, 0}, c{5, 5, 1};
  IACADEntity* entity = nullptr;
  ASSERT_EQ(ms.AddLine(&a, &b, &entity), kOk);
  {
    const auto line = Adopt(entity);
    EXPECT_EQ(line->SetLayerIndex(1), kOk);
    EXPECT_EQ(line->SetColorIndex(1), kOk);
    EXPECT_EQ(line->SetLineTypeName("DASHED"), kOk);
  }
  ASSERT_EQ(ms.AddConstructionLine(&a, &b, &entity), kOk);
  {
    const auto xline = Adopt(entity);
    EXPECT_EQ(xline->SetColorIndex(0), kOk);
    EXPECT_EQ(xline->SetLineTypeName("BYBLOCK"), kOk);
  }
  EXPECT_EQ(ms.AddPoint(&c, nullptr), kOk);
  EXPECT_EQ(ms.AddCircle(&a, 2.5, nullptr), kOk);
  EXPECT_EQ(ms.AddArc(&a, 2.5, 0.5, 2.0, nullptr), kOk);
  // A whole ellipse and an arc of one, their major axes turned.
  const T_POINT3D major{3, 1, 0};
  EXPECT_EQ(ms.AddEllipse(&a, &major, 0.5, 0, 2 * std::numbers::pi, nullptr), kOk);
  EXPECT_EQ(ms.AddEllipse(&c, &major, 0.25, 0.5, 2.0, nullptr), kOk);

  IACADPolyline* polyline = nullptr;
  ASSERT_EQ(ms.AddPolyline(-1, 0, &polyline), kOk);
  {
    const auto held = Adopt(polyline);
    EXPECT_EQ(held->SetStartWidth(2.5), kOk);
    EXPECT_EQ(held->SetEndWidth(2.5), kOk);
    EXPECT_EQ(held->SetClosed(1), kOk);
  }
  for (const T_POINT3D& p : {T_POINT3D{0, 0, 4}, T_POINT3D{10, 0, 4}, T_POINT3D{10, 10, 4}})
    EXPECT_EQ(ms.AddVertex(&p, nullptr), kOk);
  EXPECT_EQ(ms.AddSeqEnd(nullptr), kOk);
  ASSERT_EQ(ms.AddPolyline(2, 0, nullptr), kOk);
  EXPECT_EQ(ms.AddVertex(&a, nullptr), kOk);
  EXPECT_EQ(ms.AddVertex(&c, nullptr), kOk);
  EXPECT_EQ(ms.AddSeqEnd(nullptr), kOk);

  IACADText* text = nullptr;
  ASSERT_EQ(ms.AddText(&text), kOk);
  {
    const auto held = Adopt(text);
    EXPECT_EQ(held->SetInsertionPoint(&a), kOk);
    EXPECT_EQ(held->SetAlignmentPoint(&b), kOk);
    EXPECT_EQ(held->SetHeight(2.5), kOk);
    EXPECT_EQ(held->SetRotation(0.25), kOk);
    EXPECT_EQ(held->SetHorizontalAlignment(1), kOk);
    EXPECT_EQ(held->SetStyleName("1_arial"), kOk);
    EXPECT_EQ(held->SetTextString("Grüße αβγ\nzweite ^ Zeile"), kOk);
  }

  const T_POINT2D square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const T_POINT2D circle[2] = {{5, 5}, {7, 5}};
  const ACADHatchPath paths[2] = {{kACADHatchPathPolygon, 4, square}, {kACADHatchPathCircle, 2, circle}};
  const ACADHatchLine lines[2] = {{0.0, 0, 0, 0, 0.125, 0, {}}, {1.5707963267948966, 0.5, 0, 0.25, 1, 2, {0.5, -0.25}}};
  IACADHatch* hatch = nullptr;
  ASSERT_EQ(ms.AddHatch(&hatch), kOk);
  {
    const ACADHatchData data{sizeof(ACADHatchData), 0, "NET", 0.5, 2.0, 2, lines, 2, paths};
    EXPECT_EQ(Adopt(hatch)->SetHatchData(&data), kOk);
  }
  ASSERT_EQ(ms.AddHatch(&hatch), kOk);
  {
    const ACADHatchData data{sizeof(ACADHatchData), 1, "SOLID", 0, 1, 0, nullptr, 1, paths};
    EXPECT_EQ(Adopt(hatch)->SetHatchData(&data), kOk);
  }
}

int32_t SaveWithTinyFileLimit(TDocument& d, const std::string& file, int32_t format) {
  rlimit limit{};
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{512, limit.rlim_max};
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t answer = d.document->SaveAs(file.c_str(), format, kACADRelease2000);
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, previous);
  return answer;
}

} // namespace Autrel::Testing
