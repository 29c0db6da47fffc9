// The project's computed images by (source identifier, computed identifier): the project file's reader
// finds an image for every chunk it reads and the program fetches an image right after adding it, so
// a walk of the list for each would make loading and adding quadratic in the number of images.
#pragma once

#include "Contara/IPtrList.h"

#include <cstdint>
#include <unordered_map>

namespace VantorLib {

class TCmpImageIndex {
 public:
  using Node = Contara::TPtrListNodeType_Dummy;

  // False when memory runs out (nothing added). An identifier pair already present keeps its node.
  bool Add(uint32_t srcImageId, uint32_t cmpImageId, Node* node);
  // The node, or null.
  Node* Find(uint32_t srcImageId, uint32_t cmpImageId) const;
  // Only while the pair names `node` (a second image of a corrupt file with the same pair never was).
  void Remove(uint32_t srcImageId, uint32_t cmpImageId, Node* node);
  void Clear() { nodes_.clear(); }

 private:
  static uint64_t Key(uint32_t srcImageId, uint32_t cmpImageId) {
    return uint64_t{srcImageId} << 32 | cmpImageId;
  }

  std::unordered_map<uint64_t, Node*> nodes_;
};

}  // namespace VantorLib
