/*
 * Maps an identifier pair, packed into one 64-bit key, to a list node that the index refers to but
 * does not own.
 */
#include "VantorLib/TCmpImageIndex.h"

#include <new>

namespace VantorLib {

bool TCmpImageIndex::Add(uint32_t srcImageId, uint32_t cmpImageId, Node* node) {
  try {
    // emplace leaves the node of a pair already present, and that case still answers true.
    nodes_.emplace(Key(srcImageId, cmpImageId), node);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

TCmpImageIndex::Node* TCmpImageIndex::Find(uint32_t srcImageId, uint32_t cmpImageId) const {
  const auto found = nodes_.find(Key(srcImageId, cmpImageId));
  return found != nodes_.end() ? found->second : nullptr;
}

void TCmpImageIndex::Remove(uint32_t srcImageId, uint32_t cmpImageId, Node* node) {
  const auto found = nodes_.find(Key(srcImageId, cmpImageId));
  if (found != nodes_.end() && found->second == node) nodes_.erase(found);
}

}  // namespace VantorLib
