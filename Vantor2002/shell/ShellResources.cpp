#include "shell/ShellResources.h"

#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QFile>
#include <QImage>

// Registers the compiled-in resources once; a static library's resources are dropped by the linker
// unless something refers to them, which this does. Outside every namespace: the registration
// function that Q_INIT_RESOURCE declares lives in the global one.
static int RegisterShellResources() {
  Q_INIT_RESOURCE(VantorShell);
  return 1;
}

static void EnsureShellResources() {
  static const int registered = RegisterShellResources();
  (void)registered;
}

namespace {

QString ResourcePath(const char* folder, const char* name) {
  return QStringLiteral(":/%1/%2.xpm").arg(QLatin1String(folder), QLatin1String(name));
}

[[noreturn]] void ThrowMissing(const char* folder, const char* name) {
  throw std::runtime_error(std::string("missing picture ") + folder + "/" + name);
}

} // namespace

namespace Vantor {

QImage ShellPicture(const char* folder, const char* name) {
  EnsureShellResources();
  QImage picture(ResourcePath(folder, name));
  if (picture.isNull()) ThrowMissing(folder, name);
  return picture;
}

QByteArray ShellPictureBytes(const char* folder, const char* name) {
  EnsureShellResources();
  QFile file(ResourcePath(folder, name));
  if (!file.open(QIODevice::ReadOnly)) ThrowMissing(folder, name);
  return file.readAll();
}

} // namespace Vantor
