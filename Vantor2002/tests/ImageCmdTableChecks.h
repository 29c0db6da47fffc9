// Checks the image windows' command-context tests share: the window's command table against the
// table the handlers are checked with, and the typed name of a command.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "Handrex/testing/TWindowCmdTables.h"
#include "imagewindows/ImageCmdCtx.h"

namespace VantorTesting {

// The first name of a command-table definition in the current language.
std::string FirstName(uint32_t messageId);

// Expects `ours` to hold the rows of the handlers' table for `kind`, in its order.
void ExpectRowsOfWindowTable(std::span<const Vantor::TWindowCmdRow> ours, HandrexTesting::TWindowKind kind);

} // namespace VantorTesting
