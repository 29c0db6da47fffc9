// How the lists of this library hold one another: a list names another through its interface, but
// works on it only when it is this library's own implementation, which it holds by a counted
// reference.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"

#include <cstdint>

namespace Trimesa {

// The implementation `Imp` behind an interface pointer when it is one, else null.
template <class Imp, class Iface>
Imp* OwnImp(Iface* list) {
  if (list == nullptr) return nullptr;
  void* own = list->CastTo(&Imp::ClassID);
  return own == nullptr ? nullptr : static_cast<Imp*>(static_cast<Iface*>(own));
}

// Holds `list` (null lets the held one go), adding a reference to it and releasing the old one.
// kInvalidArg, nothing changed, for a list of another implementation.
template <class Imp, class Iface>
int32_t Hold(Fundal::TRefPtr<Imp>& held, Iface* list) {
  Imp* own = OwnImp<Imp>(list);
  if (list != nullptr && own == nullptr) return Fundal::kInvalidArg;
  held = Fundal::TRefPtr<Imp>(own);
  return Fundal::kOk;
}

} // namespace Trimesa
