// The sift steps both binary heaps share, over the 1-based positions of a pointer array's slots. The moving
// element is held aside while the others shift, which ends in the same arrangement as exchanging it
// step by step with one store per level.
//
// `order(a, b)` is greater than 0 when a belongs below b, 0 when they tie; `place(position, element)`
// stores an element at a position (the keyed heap also records the position in its pair).
#pragma once

#include <cstdint>

#include "Contara/IPtrArrayImp.h"

namespace Contara {

template <class Order, class Place>
void HeapSiftUp(IPtrArrayImp* heap, uint32_t position, Order order, Place place) {
  void** slots = heap->Slots();
  void* moving = slots[position - 1];
  while (position >= 2) {
    void* parent = slots[position / 2 - 1];
    if (order(parent, moving) <= 0) break; // ties stay where they are
    place(position, parent);
    position /= 2;
  }
  place(position, moving);
}

template <class Order, class Place>
void HeapSiftDown(IPtrArrayImp* heap, uint32_t position, Order order, Place place) {
  const uint64_t count = heap->GetCount();
  void** slots = heap->Slots();
  void* moving = slots[position - 1];
  for (;;) {
    const uint64_t left = 2 * uint64_t{position};
    if (left > count) break;
    uint64_t candidate = left;
    void* child = slots[left - 1];
    if (left + 1 <= count) {
      void* right = slots[left];
      if (order(child, right) >= 0) { // on a tie the right child moves up
        candidate = left + 1;
        child = right;
      }
    }
    if (order(moving, child) <= 0) break;
    place(position, child);
    position = static_cast<uint32_t>(candidate);
  }
  place(position, moving);
}

} // namespace Contara
