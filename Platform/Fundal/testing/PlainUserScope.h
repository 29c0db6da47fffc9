// The permission bits bind the test's thread as they bind a user without privileges while the scope
// lives: run as root, the thread gives up overriding them (a file of mode 000 cannot be opened, a folder
// without read permission cannot be listed), as another user's file of mode 600 is to its reader. The
// rest of the process keeps its own. The thread's own power is back when the scope goes.
#pragma once

namespace Fundal::Testing {

class TPlainUserScope {
 public:
  TPlainUserScope();
  ~TPlainUserScope();
  TPlainUserScope(const TPlainUserScope&) = delete;
  TPlainUserScope& operator=(const TPlainUserScope&) = delete;

 private:
  unsigned effective_ = 0;  // the first word of the thread's effective capabilities before the scope
  bool changed_ = false;
};

}  // namespace Fundal::Testing
