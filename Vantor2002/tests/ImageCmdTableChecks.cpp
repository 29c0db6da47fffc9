/*
 * Compares command tables row by row and cuts a command's first name from its definition.
 */
#include "ImageCmdTableChecks.h"

#include <gtest/gtest.h>

#include "shell/AppMessages.h"

namespace VantorTesting {

std::string FirstName(uint32_t messageId) {
  const std::string definition = Vantor::GetCmdTableMessage(messageId);
  // Without a ';' find gives npos, and the whole definition is returned.
  return definition.substr(0, definition.find(';'));
}

void ExpectRowsOfWindowTable(std::span<const Vantor::TWindowCmdRow> ours, HandrexTesting::TWindowKind kind) {
  const auto expected = HandrexTesting::WindowCmdTable(kind);
  // Ends the function on a mismatch, before the loop could index past the shorter table.
  ASSERT_EQ(ours.size(), expected.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE(expected[i].className);
    EXPECT_EQ(ours[i].messageId, expected[i].definitionId);
    EXPECT_EQ(ours[i].factory, expected[i].factory);
    EXPECT_STREQ(ours[i].toolName, expected[i].toolName);
    EXPECT_EQ(ours[i].keepAlive, expected[i].keepAlive ? 1 : 0);
  }
}

} // namespace VantorTesting
