// The records the command manager passes between contexts, the processor and handlers: a command's
// registration and a suspended handler.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace Ordonna {

class ICmdContext;
class ICmdHandler;
class ICmdProcessor;
struct TCmdCtxRegEntry;

// Makes a command's handler for one run (or, for a kept-alive registration, for all runs): a new
// handler nobody holds yet, or null when it cannot be made.
using TCmdHandlerFactory = ICmdHandler* (*)(const TCmdCtxRegEntry* entry, ICmdProcessor* processor);

inline constexpr size_t kCmdNameSize = 32;      // name1, name2 and msgListName, terminator included
inline constexpr size_t kCmdShortNameSize = 12; // shortName1 and shortName2, terminator included
inline constexpr uint16_t kMaxCmdID = 0x7FFF;   // command ids are 1 to kMaxCmdID; 0 is "none"

// One registration, copied whole between contexts, the processor and handlers. Text fields are
// terminated (a field filled by a caller to its last byte is read up to that byte).
struct TCmdCtxRegEntry {
  ICmdContext* ownerCtx;               // the context holding the registration (no reference)
  char name1[kCmdNameSize];            // the four names a command is typed by, matched without
  char shortName1[kCmdShortNameSize];  // regard to ASCII case
  char name2[kCmdNameSize];
  char shortName2[kCmdShortNameSize];
  char msgListName[kCmdNameSize];      // the command's message list
  uint16_t cmdID;                      // 1 to kMaxCmdID; 0 when not registered
  TCmdHandlerFactory createHandler;
  uint32_t reserved;                   // neither set nor read
  void* userPointer;                   // the caller's (the program passes the command's tool name)
  uint32_t userValue;                  // the caller's (the program passes the definition's message id)
  ICmdHandler* keptAliveHandler;       // the handler every run reuses, owned by the registration
};

// A suspended handler on the stack of its context.
struct TWaitingCmdHandlerInfo {
  ICmdHandler* handler;
  int32_t keptAlive; // 1: owned by its registration, never freed by the processor
};

// The text of a fixed-size field, up to its terminator or its last byte.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, ::strnlen(field, N));
}

// The name a user knows the command by: its second name (the command tables give it in the user's
// language), or its first where it has none.
inline std::string_view ShownName(const TCmdCtxRegEntry& entry) {
  const std::string_view second = FieldText(entry.name2);
  return second.empty() ? FieldText(entry.name1) : second;
}

} // namespace Ordonna
