/*
 * Checks the colour and layer list entries by painting each into an off-screen image and reading
 * single pixels back. A palette with a different colour for each role tells which role filled a
 * pixel, and the magenta ground shows up wherever nothing was painted. The layer tests share a
 * fixture whose table holds one visible and one hidden layer, and the ids it hands back serve as
 * entry positions.
 */
#include "shell/ObjPropsPainters.h"

#include <cstring>

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorsImp.h"

namespace {

using namespace Vantor;

QPalette TestPalette() {
  QPalette palette;
  palette.setColor(QPalette::Base, QColor(250, 250, 240));
  palette.setColor(QPalette::Button, QColor(200, 200, 190));
  palette.setColor(QPalette::Highlight, QColor(0, 0, 120));
  palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  palette.setColor(QPalette::Text, QColor(0, 0, 0));
  return palette;
}

template <class Paint>
QImage Painted(QSize size, Paint paint) {
  // The image has no alpha channel, so a pixel read back is the final opaque colour.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  paint(painter, QRect(QPoint(0, 0), size));
  return image;
}

TEST(ObjPropsColorsCBDrawItem, SwatchesAreFramedAndFilledWithTheirColour) {
  const QPalette palette = TestPalette();
  struct {
    int position;
    bool selected;
    // Set without selection, this makes the ground the palette's Button colour instead of Base.
    bool buttonFace;
    QColor back;
    QColor inside; // at the centre
  } const cases[] = {
      {2, false, false, palette.color(QPalette::Base), QColor(255, 0, 0)},       // colour 1
      {6, true, false, palette.color(QPalette::Highlight), QColor(0, 0, 255)},   // colour 5
      {8, false, true, palette.color(QPalette::Button), QColor(255, 255, 255)},  // colour 7
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const QImage image = Painted({40, 15}, [&](QPainter& p, QRect r) {
      PaintColorEntry(p, r, c.position, c.selected, palette, c.buttonFace);
    });
    // In a 40 x 15 entry the ground shows at the outer pixel, the black frame runs from (1, 1) to
    // (38, 13), and the fill begins at (2, 2), so the frame is one pixel thick.
    EXPECT_EQ(image.pixelColor(0, 0), c.back);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(38, 13), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 7), c.inside);
    EXPECT_EQ(image.pixelColor(2, 2), c.inside);
  }
  // By layer: a text on the background, no frame.
  const QImage byLayer = Painted({40, 15}, [&](QPainter& p, QRect r) { PaintColorEntry(p, r, 0, false, palette, false); });
  EXPECT_EQ(byLayer.pixelColor(1, 1), palette.color(QPalette::Base));
}

// Builds a fresh layer table for each test. The layers reference is declared after the vectors
// object it came from, so it is released first on destruction.
class ObjPropsLayersCBDrawItem : public ::testing::Test {
protected:
  void SetUp() override {
    VantorLib::IVantorLayers* raw = nullptr;
    ASSERT_EQ(vectors->GetLayers(&raw), Fundal::kOk);
    layers = Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(raw);
    VantorLib::VantorLayerSettings layer{};
    layer.size = sizeof layer;
    std::strcpy(layer.name, "Walls");
    layer.flags = VantorLib::kLayerVisible | VantorLib::kLayerPrintable;
    // Green sits in the middle byte, so the value reads the same whether red or blue comes first.
    layer.color = 0x00FF00; // green
    ASSERT_EQ(layers->AddLayer(&layer, &walls), Fundal::kOk);
    // The record is reused, so this layer keeps the green colour and differs only in name and
    // flags.
    std::strcpy(layer.name, "Hidden");
    layer.flags = 0;
    ASSERT_EQ(layers->AddLayer(&layer, &hidden), Fundal::kOk);
  }
  QImage Paint(int position, bool selected, VantorLib::IVantorLayers* table) {
    return Painted({200, 18}, [&](QPainter& p, QRect r) {
      PaintLayerEntry(p, r, position, selected, /*enabled=*/true, palette, table);
    });
  }

  QPalette palette = TestPalette();
  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Fundal::TRefPtr<VantorLib::IVantorLayers> layers;
  uint32_t walls = 0;
  uint32_t hidden = 0;
};

TEST_F(ObjPropsLayersCBDrawItem, IconsSwatchAndTextAreaFollowTheLayer) {
  const QImage image = Paint(static_cast<int>(walls), /*selected=*/true, layers.get());
  // The swatch in the fourth cell: framed, filled with the layer's colour, vertically centred.
  EXPECT_EQ(image.pixelColor(3 * kLayerIconSize + 8, 9), QColor(0, 255, 0));
  // Across the cell, offset 1 is still ground, offset 2 is the frame and offset 8 is the fill. The
  // ground is Base although the entry is selected, so the highlight does not reach the swatch
  // cell.
  EXPECT_EQ(image.pixelColor(3 * kLayerIconSize + 2, 9), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(3 * kLayerIconSize + 1, 9), palette.color(QPalette::Base));
  // The text area of a selected entry.
  EXPECT_EQ(image.pixelColor(195, 1), palette.color(QPalette::Highlight));
  // The first cell shows the visible icon, not the invisible one.
  const QImage visible = LayerIcon(1).toImage();
  // If both icons were the same picture, the pixel comparisons below would prove nothing.
  EXPECT_NE(visible, LayerIcon(0).toImage());
  // The expected pixel comes from drawing the icon over Base, so transparent parts of it compare
  // correctly. The 1 added to the row is the margin that centres a 16 pixel icon in an 18 pixel
  // entry.
  EXPECT_EQ(image.pixelColor(8, 1 + 5), Painted({16, 16}, [&](QPainter& p, QRect r) {
                                            p.fillRect(r, palette.color(QPalette::Base));
                                            p.drawPixmap(0, 0, LayerIcon(1));
                                          }).pixelColor(8, 5));
  // With flags of 0 the same pixel of the first cell must differ, and the unselected text area
  // falls back to Base.
  const QImage other = Paint(static_cast<int>(hidden), false, layers.get());
  EXPECT_NE(other.pixelColor(8, 1 + 5), image.pixelColor(8, 1 + 5));
  EXPECT_EQ(other.pixelColor(195, 1), palette.color(QPalette::Base));
}

// Both entries are asked for as selected, yet must show Base and no highlight. Position 99 is not
// an id the fixture stored. The four points fall on the corner, the swatch, the text area and the
// first icon, and an entry left unpainted would fail as magenta.
TEST_F(ObjPropsLayersCBDrawItem, WithoutLayerTableOrLayerTheEntryIsBlank) {
  for (const QImage& image : {Paint(0, true, nullptr), Paint(99, true, layers.get())})
    for (QPoint at : {QPoint(0, 0), QPoint(56, 9), QPoint(195, 1), QPoint(8, 6)})
      EXPECT_EQ(image.pixelColor(at), palette.color(QPalette::Base)) << at.x() << "," << at.y();
}

} // namespace
