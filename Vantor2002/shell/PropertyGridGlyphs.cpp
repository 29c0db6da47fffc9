/*
 * Finds a glyph by name in a table of small drawing functions and paints it into a new pixmap at
 * each call; nothing is cached. The lookup sets a black pen and leaves the brush empty, so a
 * drawing that needs a solid area sets the brush or fills it itself.
 */
#include "shell/PropertyGridGlyphs.h"

#include <QPainter>
#include <QPolygon>

#include <cstring>

namespace Vantor {

namespace {

// The drawings below write out their coordinates, 0 to 8, for this size: changing it alone would
// not scale them.
constexpr int kSide = 9;

void Triangle(QPainter& p, std::initializer_list<QPoint> corners) {
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygon(QList<QPoint>(corners)));
}

// A boxed sign: the group glyphs.
void Box(QPainter& p, bool plus) {
  // A one-pixel pen draws one pixel beyond the width given, so 8 covers pixels 0 to 8, the full
  // side.
  p.drawRect(0, 0, kSide - 1, kSide - 1);
  p.drawLine(2, 4, 6, 4);
  if (plus) p.drawLine(4, 2, 4, 6);
}

struct TGlyph {
  const char* name;
  void (*draw)(QPainter&);
};

const TGlyph kGlyphs[] = {
    {"QVPG_GROUPCLOSED", [](QPainter& p) { Box(p, true); }},
    {"QVPG_GROUPOPEN", [](QPainter& p) { Box(p, false); }},
    {"QVPG_ELLIPSIS", [](QPainter& p) { for (int x : {1, 4, 7}) p.drawPoint(x, 6); }},
    {"QVPG_UP", [](QPainter& p) { Triangle(p, {{1, 6}, {7, 6}, {4, 2}}); }},
    {"QVPG_DOWN", [](QPainter& p) { Triangle(p, {{1, 2}, {7, 2}, {4, 6}}); }},
    {"QVPG_LEFT", [](QPainter& p) { Triangle(p, {{6, 1}, {6, 7}, {2, 4}}); }},
    {"QVPG_RIGHT", [](QPainter& p) { Triangle(p, {{2, 1}, {2, 7}, {6, 4}}); }},
    {"QVPG_LESS", [](QPainter& p) { p.drawLine(1, 4, 7, 4); }},
    {"QVPG_PLUS", [](QPainter& p) { p.drawLine(1, 4, 7, 4), p.drawLine(4, 1, 4, 7); }},
    {"QVPG_OPEN", [](QPainter& p) { p.drawPolyline(QPolygon({{0, 2}, {3, 2}, {4, 3}, {8, 3}, {8, 8}, {0, 8}, {0, 2}})); }},
    {"QVPG_SAVE", [](QPainter& p) { p.drawRect(0, 0, 8, 8), p.fillRect(2, 0, 5, 3, Qt::black); }},
    {"QVPG_CLEAR", [](QPainter& p) { p.drawLine(1, 1, 7, 7), p.drawLine(1, 7, 7, 1); }},
    {"QVPG_MENU", [](QPainter& p) { for (int y : {2, 4, 6}) p.drawLine(1, y, 7, y); }},
};

} // namespace

QPixmap PropertyGridGlyph(const char* name) {
  for (const TGlyph& glyph : kGlyphs) {
    // Names match exactly, case included, and `name` must not be null.
    if (std::strcmp(glyph.name, name) != 0) continue;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    glyph.draw(painter);
    return pixmap;
  }
  return {};
}

} // namespace Vantor
