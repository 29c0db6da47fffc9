// Text needs an application object: one on the offscreen platform for every test.
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  QFont::insertSubstitution("Arial", "DejaVu Sans");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
