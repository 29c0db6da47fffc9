/*
 * Reads and sets the options of an open SANE device by name. Find turns the name into the option's
 * number, and the methods that read or set a value check the descriptor before they touch it. A
 * missing option, a wrong type or a refusal by the device ends in false or an empty list. Numbers
 * and descriptors are looked up afresh in each call, which matters because setting one option can
 * make others active or inactive.
 */
#include "Scanner/TScannerOptions.h"

#include <sane/sane.h>

#include <cmath>
#include <cstring>

namespace Scanner {

namespace {

const SANE_Option_Descriptor* Descriptor(void* handle, int option) {
  return sane_get_option_descriptor(static_cast<SANE_Handle>(handle), option);
}

// One word only: an array of 256 words has a size of 1024 bytes and would overrun the single
// SANE_Word the callers pass.
bool IsNumber(const SANE_Option_Descriptor& d) {
  return (d.type == SANE_TYPE_INT || d.type == SANE_TYPE_FIXED || d.type == SANE_TYPE_BOOL) &&
         d.size == static_cast<SANE_Int>(sizeof(SANE_Word));
}

// Fixed-point words count in units of 1/65536, so 4915200 reads as 75.0.
double FromWord(const SANE_Option_Descriptor& d, SANE_Word word) {
  return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

} // namespace

int TScannerOptions::Find(const char* name) const {
  SANE_Int count = 0;
  const SANE_Option_Descriptor* first = Descriptor(handle_, 0);
  if (first == nullptr || first->type != SANE_TYPE_INT ||
      sane_control_option(static_cast<SANE_Handle>(handle_), 0, SANE_ACTION_GET_VALUE, &count, nullptr) !=
          SANE_STATUS_GOOD) {
    return -1;
  }
  // Option 0 holds the number of options including itself, so a count of 5 means options 1 to 4.
  for (int option = 1; option < count; ++option) {
    const SANE_Option_Descriptor* d = Descriptor(handle_, option);
    if (d != nullptr && d->name != nullptr && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
      return option;
    }
  }
  return -1;
}

bool TScannerOptions::Has(const char* name) const { return Find(name) >= 0; }

bool TScannerOptions::GetText(const char* name, std::string* value) const {
  const int option = Find(name);
  if (option < 0) return false;
  const SANE_Option_Descriptor* d = Descriptor(handle_, option);
  if (d->type != SANE_TYPE_STRING || d->size <= 0) return false;
  // The extra zero byte ends the text even when the device fills all d->size bytes.
  std::string buffer(static_cast<size_t>(d->size) + 1, '\0');
  if (sane_control_option(static_cast<SANE_Handle>(handle_), option, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) !=
      SANE_STATUS_GOOD) {
    return false;
  }
  *value = buffer.c_str();
  return true;
}

bool TScannerOptions::GetNumber(const char* name, double* value) const {
  const int option = Find(name);
  if (option < 0) return false;
  const SANE_Option_Descriptor* d = Descriptor(handle_, option);
  SANE_Word word = 0;
  if (!IsNumber(*d) ||
      sane_control_option(static_cast<SANE_Handle>(handle_), option, SANE_ACTION_GET_VALUE, &word, nullptr) !=
          SANE_STATUS_GOOD) {
    return false;
  }
  *value = FromWord(*d, word);
  return true;
}

bool TScannerOptions::SetText(const char* name, const std::string& value) {
  const int option = Find(name);
  if (option < 0) return false;
  const SANE_Option_Descriptor* d = Descriptor(handle_, option);
  // The size includes the closing zero, so a size of 8 takes at most 7 characters.
  if (d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size <= 0 ||
      value.size() >= static_cast<size_t>(d->size)) {
    return false;
  }
  std::string buffer(value);
  // The device may write an adjusted text back, so the buffer spans the full size.
  buffer.resize(static_cast<size_t>(d->size), '\0');
  return sane_control_option(static_cast<SANE_Handle>(handle_), option, SANE_ACTION_SET_VALUE, buffer.data(),
                             nullptr) == SANE_STATUS_GOOD;
}

bool TScannerOptions::SetNumber(const char* name, double value) {
  const int option = Find(name);
  if (option < 0) return false;
  const SANE_Option_Descriptor* d = Descriptor(handle_, option);
  // NaN has to be refused here, as it would pass the comparison with the limit below.
  if (!IsNumber(*d) || !SANE_OPTION_IS_SETTABLE(d->cap) || !std::isfinite(value)) return false;
  // The limits of a 32-bit word, and of its 16.16 fixed-point reading.
  const double limit = d->type == SANE_TYPE_FIXED ? 32767.0 : 2147483647.0;
  if (std::fabs(value) > limit) return false;
  // Whole-number options are rounded, 299.6 to 300; for fixed-point ones SANE_FIX turns 1.5 into
  // 98304.
  SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
  // Success can also mean that the device took a nearby value; GetNumber tells which.
  return sane_control_option(static_cast<SANE_Handle>(handle_), option, SANE_ACTION_SET_VALUE, &word, nullptr) ==
         SANE_STATUS_GOOD;
}

std::vector<std::string> TScannerOptions::Choices(const char* name) const {
  std::vector<std::string> choices;
  const int option = Find(name);
  if (option < 0) return choices;
  const SANE_Option_Descriptor* d = Descriptor(handle_, option);
  // An empty answer also stands for an option whose values are not limited to a list.
  if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST || d->constraint.string_list == nullptr) return choices;
  for (const SANE_String_Const* s = d->constraint.string_list; *s != nullptr; ++s) choices.emplace_back(*s);
  return choices;
}

bool TScannerOptions::Range(const char* name, double* minimum, double* maximum) const {
  const int option = Find(name);
  if (option < 0) return false;
  const SANE_Option_Descriptor* d = Descriptor(handle_, option);
  // On false the outputs stay untouched. A step size the range may have is not passed on.
  if (!IsNumber(*d) || d->constraint_type != SANE_CONSTRAINT_RANGE || d->constraint.range == nullptr) return false;
  *minimum = FromWord(*d, d->constraint.range->min);
  *maximum = FromWord(*d, d->constraint.range->max);
  return true;
}

} // namespace Scanner
