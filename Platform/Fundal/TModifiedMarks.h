// The modified flags of a data object and of every owner above it, taken before an edit that may be
// undone whole (a wizard cancelled), to be put back with it: an edit undone leaves nothing to save.
#pragma once

#include <utility>
#include <vector>

namespace Fundal {

class IStdDataInterface;

class TModifiedMarks {
public:
  // The flags of `object` and its owners as they are now; none for a null object. The objects must
  // outlive the marks' Restore.
  explicit TModifiedMarks(IStdDataInterface* object);
  // Gives each object the flag it had when the marks were taken.
  void Restore() const;

private:
  std::vector<std::pair<IStdDataInterface*, bool>> marks_;
};

} // namespace Fundal
