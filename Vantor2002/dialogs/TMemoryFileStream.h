// An output stream over an anonymous file that lives in memory only (Linux's memfd): a coder writes
// there and a loader reads back, as they would a file, and no folder is written. Used on the stack; it
// holds no reference of anyone's, and its file goes with it.
#pragma once

#include "Streamel/IFIOOStreamImp.h"

namespace Vantor {

class TMemoryFileStream final : public Streamel::IFIOOStreamImp {
public:
  // Opens the stream on a new empty file in memory; false when the system gives none (the stream then
  // stays closed and every operation fails).
  bool OpenInMemory();
};

} // namespace Vantor
