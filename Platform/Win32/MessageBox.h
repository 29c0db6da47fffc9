// Message boxes through one replaceable sink: the libraries report through MessageBoxA, the program
// installs a sink that shows a real box, and tests install one that records what was shown.
// Without an installed sink a box is written to stderr and answered IDOK. Single-threaded.
#pragma once

#include <cstdint>

namespace Win32 {

// Box types: a button set ORed with an icon.
inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;

// Answers: the button that closed the box.
inline constexpr int32_t IDOK = 1;

// Shows one box; answers the button. `caption` may be null (no caption).
using TMessageBoxProc = int32_t (*)(const char* text, const char* caption, uint32_t type, void* user);

struct TMessageBoxSink {
  TMessageBoxProc proc = nullptr; // null: the stderr default
  void* user = nullptr;
};

// Hands the box to the installed sink and answers what it answers. A null text shows as empty.
int32_t MessageBoxA(const char* text, const char* caption, uint32_t type);

// Installs `sink` and answers the one it replaces, so a caller can put it back.
TMessageBoxSink SetMessageBoxSink(TMessageBoxSink sink);

} // namespace Win32
