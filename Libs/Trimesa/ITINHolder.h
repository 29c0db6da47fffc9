// Holds one TIN as its three lists (points, edges, triangles) with one reference to each: lends them
// to callers, takes them back, reads and writes the TIN stream, checks completeness, reports bounds
// and flatness, and merges another holder's TIN into its own.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Com {
class IStream;
}

namespace Trigal {
class T_PLANE;
}

namespace Trimesa {

class ITINHolder : public virtual Fundal::IStdDataInterface {
public:
  // Clears the record after its size word and copies the held lists into it, each with a reference
  // added for the caller, who gives them back with WeDoneWithLists. kInvalidArg for a null or short
  // record.
  virtual int32_t GetLists(TTINHolderLists* lists) = 0;
  // Holds the record's lists (a reference added to each) and gives up the old ones. Null gives up the
  // held lists and forgets them. kInvalidArg for a short record.
  virtual int32_t SetLists(TTINHolderLists* lists) = 0;
  // Releases one reference to each list of the record; a field whose list that release destroyed
  // becomes null. kInvalidArg for a null or short record.
  virtual int32_t WeDoneWithLists(TTINHolderLists* lists) = 0;
  // Reads a TIN from the stream's position into fresh lists, which replace the held ones on success;
  // on failure the held lists stay. Answers as ITINLoaderImp::Execute, or kOutOfMemory when the lists
  // cannot be made. `flags` is not used.
  virtual int32_t LoadTINFromStream(Com::IStream* stream, uint32_t flags) = 0;
  // Writes the held TIN at the stream's position (ITINSaverImp::Execute); kFailed without a triangle
  // list of this library, kOutOfMemory when the writer cannot be made. `flags` is not used.
  virtual int32_t SaveTINToStream(Com::IStream* stream, uint32_t flags) = 0;
  // kOk when all three lists are held and none is empty, else kNo.
  virtual int32_t CheckValid() = 0;
  // The point list's AllPtsOnPlane; kNo without a point list.
  virtual int32_t AllPtsOnPlane(Trigal::T_PLANE* plane, double tolerance) = 0;
  // The box recomputed from all points, copied to the outputs given. kInvalidArg when both are null;
  // without a point list the outputs get (0, 0, 0) and the answer is kOutOfMemory.
  virtual int32_t GetBounds(Fundal::T_POINT3D* minimum, Fundal::T_POINT3D* maximum) = 0;
  // Adds the other holder's triangles to this TIN: its points are merged into this point list (points
  // within 1e-8 in 2D are shared) and each of its triangles, taken from a snapshot, is added over the
  // mapped points (AddTrgBy3P, whose answer is not used). Answers the result of taking the other's
  // lists or of merging the points. kInvalidArg for a null other or one without a point list; kFailed
  // when this holder lacks a point or triangle list.
  virtual int32_t SimpleTINMerge(ITINHolder* other) = 0;
};

} // namespace Trimesa
