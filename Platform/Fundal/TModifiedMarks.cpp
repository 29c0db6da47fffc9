#include "Fundal/TModifiedMarks.h"

#include "Fundal/IStdDataInterface.h"
#include "Fundal/ResultCodes.h"

namespace Fundal {

TModifiedMarks::TModifiedMarks(IStdDataInterface* object) {
  for (IStdDataInterface* at = object; at != nullptr; at = at->GetOwner()) marks_.emplace_back(at, at->CheckModified() == kOk);
}

void TModifiedMarks::Restore() const {
  // The object first, its owners after it: a flag set tells the owner, whose own flag is put back next.
  for (const auto& [object, modified] : marks_) object->SetModified(modified ? 1 : 0);
}

} // namespace Fundal
