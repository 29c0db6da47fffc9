/*
 * Ties the SANE library's start and end to an object's lifetime and copies its device list into
 * strings that outlive the session.
 */
#include "Scanner/TSaneSession.h"

#include "Fundal/ResultCodes.h"

#include <sane/sane.h>

namespace Scanner {

namespace {
const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }
} // namespace

TSaneSession::TSaneSession() {
  SANE_Int version = 0;
  open_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

TSaneSession::~TSaneSession() {
  if (open_) sane_exit();
}

int32_t TSaneSession::Devices(std::vector<TScannerDevice>* devices) const {
  devices->clear();
  const SANE_Device** list = nullptr;
  if (!open_ || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) return Fundal::kFailed;
  for (; *list != nullptr; ++list) {
    const SANE_Device& d = **list;
    // sane_open needs a name, so a device without one is left out; other missing texts become
    // empty.
    if (d.name == nullptr) continue;
    devices->push_back({d.name, TextOrEmpty(d.vendor), TextOrEmpty(d.model), TextOrEmpty(d.type)});
  }
  return Fundal::kOk;
}

} // namespace Scanner
