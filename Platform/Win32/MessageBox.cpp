#include "Win32/MessageBox.h"

#include <cstdio>
#include <utility>

namespace Win32 {

namespace {

TMessageBoxSink& InstalledSink() {
  static TMessageBoxSink sink;
  return sink;
}

int32_t WriteToStderr(const char* text, const char* caption, uint32_t, void*) {
  std::fprintf(stderr, "%s%s%s\n", caption != nullptr ? caption : "", caption != nullptr ? ": " : "", text);
  return IDOK;
}

} // namespace

int32_t MessageBoxA(const char* text, const char* caption, uint32_t type) {
  const TMessageBoxSink& sink = InstalledSink();
  const TMessageBoxProc proc = sink.proc != nullptr ? sink.proc : WriteToStderr;
  return proc(text != nullptr ? text : "", caption, type, sink.user);
}

TMessageBoxSink SetMessageBoxSink(TMessageBoxSink sink) { return std::exchange(InstalledSink(), sink); }

} // namespace Win32
