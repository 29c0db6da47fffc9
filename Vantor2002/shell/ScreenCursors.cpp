/*
 * Keeps one table of the program's own mouse cursors, filled and emptied as a whole, and answers a
 * cursor number with a QCursor. Numbers from 1 to kCustomCursorCount pick from the table in the
 * order of the name list; others go to Qt's built-in shapes. Loading makes pixmaps and so needs
 * the GUI application object. Before loading and after freeing, the table's numbers give the
 * arrow.
 */
#include "shell/ScreenCursors.h"

#include "shell/ShellResources.h"

#include <array>
#include <optional>
#include <string>

#include <QByteArray>
#include <QImage>
#include <QPixmap>

namespace Vantor {

// The order is the numbering: SELECTADD is cursor 1, SELECTSUB cursor 2, so a name inserted in the
// middle renumbers those after it. Too few names would still compile and leave null pointers that
// LoadCustomCursors cannot append.
const char* const kCustomCursorNames[kCustomCursorCount] = {
    "SELECTADD",      "SELECTSUB",      "ZOOMIN",         "ZOOMOUT",        "ZOOMWND1",      "ZOOMWND2",
    "PAN1",           "PAN2",           "OPTICALAXIS",    "CADENTEH1",      "CADENTEH2",     "CADENTEV1",
    "CADENTEV2",      "GCPOINT",        "KMEASURE1",      "KMEASURE2",      "QMEASURE1",     "QMEASURE2",
    "POINT",          "LINE1",          "LINE2",          "PGON",           "RECT1",         "RECT2",
    "SQUARE1",        "SQUARE2",        "CIRCLE2P1",      "CIRCLE2P2",      "CIRCLE3P1",     "CIRCLE3P2",
    "CIRCLE3P3",      "ARC3P1",         "ARC3P2",         "ARC3P3",         "PLINE",         "TEXT1",
    "TEXT2",          "DRAGMOVE",       "DRAGCOPY",       "ROTATE1",        "ROTATE2",       "MIRROR1",
    "MIRROR2",        "SCALE1",         "SCALE2",         "STRETCH1",       "STRETCH2",      "STRETCH3",
    "STRETCH4",       "TARVELMANACQ1",  "TARVELMANACQ2",  "TARVELAREAACQ1", "TARVELAREAACQ2", "SELCROPRECT",
    "MOVEHANDLE",     "SPLINE",         "FREEHAND",       "ALIGN1",         "ALIGN2",        "ALIGN3",
    "ALIGN4",         "OFFSETDP1",      "OFFSETDP2",      "OFFSETDSPT",     "OFFSETTP",      "NEEDZ",
    "NEEDELEV",       "DUMMY",          "PICKADDCOL",     "PICKDELCOL"};

namespace {

std::array<std::optional<QCursor>, kCustomCursorCount>& CustomCursors() {
  static std::array<std::optional<QCursor>, kCustomCursorCount> cursors;
  return cursors;
}

// The hot spot of an XPM picture: the fifth and sixth numbers of its values line
// ("width height colours chars x y"); the centre when it names none.
QPoint HotSpotOf(const QByteArray& xpm, const QImage& picture) {
  const qsizetype open = xpm.indexOf('"');
  const qsizetype close = open < 0 ? -1 : xpm.indexOf('"', open + 1);
  // `simplified` reduces runs of blanks to one, so the split yields no empty entries to upset the
  // positions. A line "32 32 3 1 15 8" gives the hot spot (15, 8).
  const QList<QByteArray> values =
      close < 0 ? QList<QByteArray>() : xpm.mid(open + 1, close - open - 1).simplified().split(' ');
  bool xRead = false;
  bool yRead = false;
  const int x = values.size() >= 6 ? values[4].toInt(&xRead) : 0;
  const int y = values.size() >= 6 ? values[5].toInt(&yRead) : 0;
  if (xRead && yRead) return {x, y};
  // A 32 by 32 picture gets (16, 16), a null one (0, 0).
  return {picture.width() / 2, picture.height() / 2};
}

Qt::CursorShape BuiltInShape(int id) {
  switch (id) {
  case kCursorNone: return Qt::BlankCursor;
  case kCursorHourGlass: return Qt::WaitCursor;
  case kCursorHSplit: return Qt::SplitHCursor;
  case kCursorHandPoint: return Qt::PointingHandCursor;
  default: return Qt::ArrowCursor;
  }
}

} // namespace

void LoadCustomCursors() {
  for (int index = 0; index < kCustomCursorCount; ++index) {
    const std::string name = std::string("VANTOR_") + kCustomCursorNames[index];
    const QImage picture = ShellPicture("cursors", name.c_str());
    const QPoint hotSpot = HotSpotOf(ShellPictureBytes("cursors", name.c_str()), picture);
    // `emplace` replaces a cursor already there, so loading again renews the table.
    CustomCursors()[static_cast<std::size_t>(index)].emplace(QPixmap::fromImage(picture), hotSpot.x(),
                                                             hotSpot.y());
  }
}

// The table is static and would otherwise hold its pixmaps until the program exits, past the life
// of the application object.
void FreeCustomCursors() { CustomCursors().fill(std::nullopt); }

QCursor ScreenCursor(int id) {
  if (id >= 1 && id <= kCustomCursorCount) {
    // Cursor numbers start at 1, the table at 0.
    const std::optional<QCursor>& cursor = CustomCursors()[static_cast<std::size_t>(id - 1)];
    return cursor ? *cursor : QCursor(Qt::ArrowCursor);
  }
  return QCursor(BuiltInShape(id));
}

} // namespace Vantor
