// No exception crosses a library boundary: an entry point that uses the standard containers or strings
// runs its work through AnswerOnOutOfMemory and answers its own failure value when memory runs out.
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

namespace Fundal {

// Answers work(), or `onOutOfMemory` when memory runs out inside it: std::bad_alloc (with
// std::bad_array_new_length) and std::length_error, which the standard containers raise for a size
// they cannot hold. Any other exception is a fault of ours and ends the program here.
template <class Answer, class Work>
Answer AnswerOnOutOfMemory(Answer onOutOfMemory, Work&& work) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return onOutOfMemory;
}

} // namespace Fundal
