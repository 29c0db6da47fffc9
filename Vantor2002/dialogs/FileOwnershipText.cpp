/*
 * Words the verdict on a file's owner as message text: FileStaysText picks the sentence by owner
 * and, for kNotKnown, embeds the clause that NotKnownText builds from the cause and its error.
 */
#include "dialogs/FileOwnershipText.h"

#include <cerrno>

#include "dialogs/ProjectFormMessages.h"

namespace Vantor {

using namespace ProjectFormText;

std::string NotKnownText(const VantorLib::TFileOwnership& ownership) {
  using VantorLib::TNotKnownCause;
  if (ownership.owner != VantorLib::TFileOwner::kNotKnown) return {};
  const std::string cause = ownership.error.message();
  switch (ownership.cause) {
  case TNotKnownCause::kUnreadable: return Msg(kMsgProjectUnreadable, {ownership.otherProject, cause});
  case TNotKnownCause::kCut: return Msg(kMsgProjectCut, {ownership.otherProject});
  case TNotKnownCause::kFolderUnlisted:
    // The folder a project lies in renamed or moved while it is open: its old name names nothing.
    if (ownership.error.value() == ENOENT) return Msg(kMsgFolderGone, {ownership.otherProject});
    return Msg(kMsgFolderUnlisted, {ownership.otherProject, cause});
  // Leaves the switch for the general message below, so an unknown owner without a recorded cause
  // still gets a clause.
  case TNotKnownCause::kNone: break;
  }
  return Msg(kMsgOwnersNotRead);
}

std::string FileStaysText(const std::string& file, const VantorLib::TFileOwnership& ownership) {
  switch (ownership.owner) {
  case VantorLib::TFileOwner::kOtherProject: return Msg(kMsgFileStaysNamedByOther, {file, ownership.otherProject});
  case VantorLib::TFileOwner::kElsewhere: return Msg(kMsgFileStaysElsewhere, {file});
  case VantorLib::TFileOwner::kUsers: return Msg(kMsgFileStaysUsers, {file});
  case VantorLib::TFileOwner::kNotKnown: return Msg(kMsgFileStaysNotKnown, {file, NotKnownText(ownership)});
  // The project's own file has no reason to stay, which the empty string tells the caller.
  case VantorLib::TFileOwner::kProject: break;
  }
  return {};
}

} // namespace Vantor
