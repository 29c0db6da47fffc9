#include "Fundal/testing/PlainUserScope.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Fundal::Testing {

namespace {

// The capabilities that pass over permission bits: writing and reading any file, listing any folder.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread's capabilities: capget and capset with pid 0 read and change its own alone.
struct TCapabilities {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};

  bool Get() { return ::syscall(SYS_capget, &header, data) == 0; }
  bool Set() { return ::syscall(SYS_capset, &header, data) == 0; }
};

}  // namespace

TPlainUserScope::TPlainUserScope() {
  TCapabilities caps;
  if (!caps.Get() || (caps.data[0].effective & kOverrides) == 0) return;
  effective_ = caps.data[0].effective;
  caps.data[0].effective &= ~kOverrides;
  changed_ = caps.Set();
}

TPlainUserScope::~TPlainUserScope() {
  TCapabilities caps;
  if (!changed_ || !caps.Get()) return;
  caps.data[0].effective = effective_;
  caps.Set();
}

}  // namespace Fundal::Testing
