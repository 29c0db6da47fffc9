// The command tables of the two image windows as the program registers them: per row the id of the
// command's definition in the command tables, the handler's factory, the tool the handler drives
// ("*dummy*" for none) and whether the handler is kept alive. Each row also names the handler class's
// constant table, so data checks can hold the shipped message lists against it.
#pragma once

#include "Handrex/TCmdPatternTable.h"
#include "Ordonna/TCmdCtxRegEntry.h"

#include <cstdint>
#include <span>

namespace HandrexTesting {

struct TWindowCmdRow {
  uint32_t definitionId;
  Ordonna::TCmdHandlerFactory factory;
  const char* toolName;
  bool keepAlive;
  const Handrex::TCmdPatternTable& (*cmdTable)();
  const char* className;
};

enum class TWindowKind { kSourceImage, kRectifiedImage };

std::span<const TWindowCmdRow> WindowCmdTable(TWindowKind kind);

}  // namespace HandrexTesting
