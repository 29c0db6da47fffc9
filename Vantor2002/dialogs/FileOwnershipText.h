// The words the boxes use for whose a file is, where the answer keeps the file: the user's own, or one
// that cannot be judged. Every command that deletes or rewrites a file says it the same way.
#pragma once

#include <string>

#include "VantorLib/ProjectFileOwner.h"

namespace Vantor {

// Why a file of `ownership` kNotKnown cannot be judged ("the project file ... could not be read (...)"),
// as a clause; empty for any other owner.
std::string NotKnownText(const VantorLib::TFileOwnership& ownership);

// Why `file` stays where a deletion or a rewrite would take it, as a whole sentence naming it: another
// project names it, it lies elsewhere, the user's own, or it cannot be judged; empty for the project's
// own file.
std::string FileStaysText(const std::string& file, const VantorLib::TFileOwnership& ownership);

} // namespace Vantor
