// The options of an opened scanner device, looked up by their SANE names ("mode", "resolution",
// "tl-x" ...), for the dialog that lets the user choose them and for the acquisition that reads the
// resolution back. Numbers are doubles whatever the option's type (integer, fixed point, boolean).
#pragma once

#include <string>
#include <vector>

namespace Scanner {

class TScannerOptions {
public:
  // `handle` is an open SANE_Handle; the options object does not own it.
  explicit TScannerOptions(void* handle) : handle_(handle) {}

  // Whether the device has an active option of that name.
  bool Has(const char* name) const;
  // The current value; false when the option is missing, inactive or of another kind.
  bool GetText(const char* name, std::string* value) const;
  bool GetNumber(const char* name, double* value) const;
  // Sets the value (a boolean option takes 0 or 1); false when the option is missing, inactive or not
  // settable, or the device refuses the value. The device may round a number to what it supports.
  bool SetText(const char* name, const std::string& value);
  bool SetNumber(const char* name, double value);
  // The values a text option allows, in the device's order (empty for an option without a list).
  std::vector<std::string> Choices(const char* name) const;
  // The range a number option allows; false when it has none.
  bool Range(const char* name, double* minimum, double* maximum) const;

private:
  // The option's number, or -1.
  int Find(const char* name) const;

  void* handle_;
};

} // namespace Scanner
