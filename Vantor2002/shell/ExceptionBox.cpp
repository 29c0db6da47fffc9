#include "shell/ExceptionBox.h"

#include "Win32/MessageBox.h"
#include "shell/DialogService.h"

#include <cstdio>
#include <exception>
#include <string>

namespace Vantor {

std::string ExceptionBoxText(std::string_view className, std::string_view method, std::string_view message) {
  std::string text = "[";
  text.append(className).append("::").append(method).append("()]\n\nException: ").append(message);
  return text;
}

void ShowCurrentException(const char* className, const char* method) noexcept {
  // The rethrown exception stays alive while the caller's handler runs, so its text can be kept.
  const char* message = "";
  try {
    throw;
  } catch (const std::exception& caught) {
    message = caught.what();
  } catch (...) {
  }
  try {
    Dialogs().MessageBox(ExceptionBoxText(className, method, message), "",
                         Win32::MB_OK | Win32::MB_ICONERROR);
  } catch (...) {
    std::fprintf(stderr, "[%s::%s()] Exception: %s\n", className, method, message);
  }
}

} // namespace Vantor
