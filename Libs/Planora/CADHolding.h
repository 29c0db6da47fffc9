// How the drawing and the renderer keep the callbacks installed in them, with their user pointer
// (counted objects are held through Fundal/HeldReference.h).
#pragma once

#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"

#include <cstdint>

namespace Planora {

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
