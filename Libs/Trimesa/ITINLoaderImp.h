// Reads a TIN in the TIN stream format (TINStreamFormat.h) from a COM stream into a triangle list
// (with its point and edge lists). Made with `new`, used for one Execute, freed through the base
// object model; it keeps nothing between calls.
#pragma once

#include "Fundal/IStdInterfaceImp.h"

#include <cstdint>

namespace Com {
class IStream;
}

namespace Trimesa {

class ITINTrgListImp;

class ITINLoaderImp : public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  ITINLoaderImp();
  ~ITINLoaderImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Reads the TIN at the stream's position, appending its points, edges and triangles to the lists
  // (indices resolve to the items this read creates), and leaves the stream just after it.
  //
  // Everything is checked before anything is created: signatures, versions, a total length that holds
  // the counted records, sections inside it, point, edge and triangle indices in range, each
  // triangle's edges joining its points pairwise, each edge's links naming exactly the triangles that
  // use it. Sections are read in bounded chunks, so memory follows the bytes present.
  //
  // Answers 0; E_INVALIDARG (0x80070057) for a null argument; kFailed for bytes that are short or
  // wrong, a stream that cannot be read or sought, or lists that are not attached to each other; a
  // list's code when adding or setting an item fails; the result of the final seek. On any failure the
  // triangle list is cleared (its triangles and edges; the point list stays as it was found).
  virtual int32_t Execute(ITINTrgListImp* trgs, Com::IStream* stream);
};

} // namespace Trimesa
