// The pictures compiled into the program (cursors and snap markers, resources/VantorShell.qrc).
#pragma once

class QByteArray;
class QImage;

namespace Vantor {

// The resource ":/<folder>/<name>.xpm" as an image; throws std::runtime_error when the program
// lacks it (a build fault: the program carries every picture it names).
QImage ShellPicture(const char* folder, const char* name);
// The bytes of that resource; throws as ShellPicture.
QByteArray ShellPictureBytes(const char* folder, const char* name);

} // namespace Vantor
