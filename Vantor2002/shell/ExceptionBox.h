// The program's one way of showing an exception that reached a form method or an event handler:
// "[Class::Method()]", two line breaks, "Exception: " and the exception's message, in a message box
// of the dialog service; the window stays usable. Exceptions must never cross Qt's event delivery,
// so every handler runs its body through RunGuarded.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace Vantor {

// The box text for an exception with `message` caught in className::method.
std::string ExceptionBoxText(std::string_view className, std::string_view method, std::string_view message);

// Shows the exception being handled (call it inside a catch block): a std::exception with its
// message, anything else with an empty one. Never throws; when the box itself cannot be shown the
// text goes to stderr.
void ShowCurrentException(const char* className, const char* method) noexcept;

// Runs `work`; an exception is shown as above and answers false.
template <class Work>
bool RunGuarded(const char* className, const char* method, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    ShowCurrentException(className, method);
    return false;
  }
}

} // namespace Vantor
