// Message boxes through one replaceable sink: the libraries report through MessageBoxA, the program
// routes the sink to its dialog service, and tests install one that records what was shown.
// Without an installed sink a box is written to stderr and answered IDOK. Single-threaded.
#pragma once

#include <cstdint>

namespace Win32 {

// Box types: a button set ORed with an icon and the default button.
inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_OKCANCEL = 0x01;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x02;
inline constexpr uint32_t MB_YESNOCANCEL = 0x03;
inline constexpr uint32_t MB_YESNO = 0x04;
inline constexpr uint32_t MB_RETRYCANCEL = 0x05;
inline constexpr uint32_t MB_TYPEMASK = 0x0F;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;

// Answers: the button that closed the box.
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t IDABORT = 3;
inline constexpr int32_t IDRETRY = 4;
inline constexpr int32_t IDIGNORE = 5;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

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
