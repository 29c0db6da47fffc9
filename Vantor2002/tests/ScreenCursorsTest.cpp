/*
 * Checks which shape, picture and hot spot each kind of cursor id gives. The custom cursors are
 * shared state that outlives a test, so the first two tests load them on entry and free them at
 * the end, and the last one frees them before it looks.
 */
#include "shell/ScreenCursors.h"

#include "shell/ShellResources.h"

#include <set>
#include <string>

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

QImage PictureOf(const QCursor& cursor) {
  // QImage's == is false when the formats differ, so both helpers convert to the same one.
  return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage ResourcePicture(const char* name) {
  // The temporary string lives until the whole expression ends, so its c_str() stays valid during
  // the call.
  return ShellPicture("cursors", (std::string("VANTOR_") + name).c_str())
      .convertToFormat(QImage::Format_ARGB32);
}

TEST(ScreenCursor, CustomIdsFollowTheListOrder) {
  LoadCustomCursors();
  const std::pair<int, const char*> named[] = {{1, "SELECTADD"},  {9, "OPTICALAXIS"},    {19, "POINT"},
                                               {38, "DRAGMOVE"},  {50, "TARVELMANACQ1"}, {57, "FREEHAND"},
                                               {70, "PICKDELCOL"}};
  for (const auto& [id, name] : named) {
    SCOPED_TRACE(id);
    const QCursor cursor = ScreenCursor(id);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(PictureOf(cursor), ResourcePicture(name));
  }
  std::set<std::string> pictures;
  for (int id = 1; id <= kCustomCursorCount; ++id) {
    const QImage picture = PictureOf(ScreenCursor(id));
    EXPECT_EQ(picture.size(), QSize(32, 32)) << id;
    // The length is passed because pixel bytes may be zero; 32 rows of 32 four-byte pixels make a
    // 4096-byte key.
    pictures.insert(std::string(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
  }
  EXPECT_EQ(pictures.size(), 70u); // no two ids show the same cursor
  FreeCustomCursors();
}

TEST(ScreenCursor, HotSpotsComeFromThePictures) {
  LoadCustomCursors();
  EXPECT_EQ(ScreenCursor(19).hotSpot(), QPoint(15, 15)); // the crosshair's centre
  EXPECT_EQ(ScreenCursor(1).hotSpot(), QPoint(0, 0));    // the arrow's tip
  EXPECT_EQ(ScreenCursor(3).hotSpot(), QPoint(11, 11));  // the lens's centre
  FreeCustomCursors();
}

TEST(ScreenCursor, BuiltInAndUnknownIds) {
  const std::pair<int, Qt::CursorShape> cases[] = {
      {kCursorDefault, Qt::ArrowCursor},
      {kCursorNone, Qt::BlankCursor},
      {kCursorHourGlass, Qt::WaitCursor},
      {kCursorHSplit, Qt::SplitHCursor},
      {kCursorHandPoint, Qt::PointingHandCursor},
      {-5, Qt::ArrowCursor},
      {71, Qt::ArrowCursor},
      {-1000, Qt::ArrowCursor},
      {5, Qt::ArrowCursor},  // a custom id before the cursors are loaded
  };
  // Id 5 gives the arrow only while nothing is loaded; 71 is one past the last custom id.
  FreeCustomCursors();
  for (const auto& [id, shape] : cases) EXPECT_EQ(ScreenCursor(id).shape(), shape) << id;
}

} // namespace
} // namespace Vantor
