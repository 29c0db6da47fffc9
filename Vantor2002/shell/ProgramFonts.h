// The program's fonts: the DejaVu families (Debian's fonts-dejavu-core) registered with Qt, and the
// Windows family names the forms are designed with mapped onto them, so text looks the same on every
// machine: "Arial", "MS Sans Serif" and "Small Fonts" show as DejaVu Sans, "Courier New" as DejaVu Sans
// Mono. The application font becomes "MS Sans Serif" at 8 points. Needs a QApplication.
#pragma once

namespace Vantor {

void InstallProgramFonts();

} // namespace Vantor
