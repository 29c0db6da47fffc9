// One use of the SANE library: sane_init on construction, sane_exit on destruction. Every scanner
// call of the process happens inside a session, so the backends named by dll.conf (and the
// environment SANE_CONFIG_DIR) are loaded afresh for each selection or acquisition.
#pragma once

#include <cstdint>
#include <vector>

#include "Scanner/IScanDialogService.h"

namespace Scanner {

class TSaneSession {
public:
  TSaneSession();
  ~TSaneSession();
  TSaneSession(const TSaneSession&) = delete;
  TSaneSession& operator=(const TSaneSession&) = delete;

  // Whether sane_init succeeded; nothing else works without it.
  bool IsOpen() const { return open_; }
  // The devices the backends find (local and networked); kFailed when the library refuses the list.
  int32_t Devices(std::vector<TScannerDevice>* devices) const;

private:
  bool open_ = false;
};

} // namespace Scanner
