// How the drawing and the renderer keep what is installed in them: counted objects, one reference
// each, and callbacks with their user pointer.
#pragma once

#include "Fundal/ResultCodes.h"

#include <cstdint>

namespace Planora {

// Hands out a held object with a reference added (null when none). Null out: kInvalidArg.
template <class T>
int32_t HandOutHeld(T* held, T** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = held;
  if (held != nullptr) held->AddRef();
  return Fundal::kOk;
}

// Adds a reference to the new object (null allowed), then releases the old one. kOk.
template <class T>
int32_t ReplaceHeld(T*& held, T* next) {
  if (next != nullptr) next->AddRef();
  if (held != nullptr) held->Release();
  held = next;
  return Fundal::kOk;
}

// A callback and its user pointer; a null callback is none.
template <class Proc>
struct TCADCallback {
  Proc proc = nullptr;
  void* user = nullptr;

  int32_t Install(Proc newProc, void* newUser) {
    proc = newProc;
    user = newUser;
    return Fundal::kOk;
  }
  // Fills whichever out is given; both null: kInvalidArg.
  int32_t Read(Proc* outProc, void** outUser) const {
    if (outProc == nullptr && outUser == nullptr) return Fundal::kInvalidArg;
    if (outProc != nullptr) *outProc = proc;
    if (outUser != nullptr) *outUser = user;
    return Fundal::kOk;
  }
};

} // namespace Planora
