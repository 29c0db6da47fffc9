/*
 * Registers the font files with Qt, then the family substitutions, and last sets the application
 * font by one of the substituted names, so widgets that inherit it come out in DejaVu Sans.
 */
#include "shell/ProgramFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace Vantor {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFontFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                      "DejaVuSans-BoldOblique.ttf", "DejaVuSansMono.ttf",
                                      "DejaVuSansMono-Bold.ttf"};

struct TSubstitute {
  const char* designed;
  const char* shown;
};

constexpr TSubstitute kSubstitutes[] = {{"Arial", "DejaVu Sans"},
                                        {"MS Sans Serif", "DejaVu Sans"},
                                        {"Small Fonts", "DejaVu Sans"},
                                        {"Courier New", "DejaVu Sans Mono"}};

} // namespace

void InstallProgramFonts() {
  // A file Qt cannot load yields -1, which is dropped here: start-up goes on and that face is not
  // registered.
  for (const char* file : kFontFiles) QFontDatabase::addApplicationFont(QString(kFontFolder) + file);
  for (const TSubstitute& substitute : kSubstitutes)
    QFont::insertSubstitution(substitute.designed, substitute.shown);
  QApplication::setFont(QFont("MS Sans Serif", 8));
}

} // namespace Vantor
