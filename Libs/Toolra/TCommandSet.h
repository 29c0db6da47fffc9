// A set of command identifiers 1 to 0x7FFF held as a 4,096-byte bit field (TIdBitField). Identifier n
// is bit 7 - n % 8 of byte n / 8 (the most significant bit first). Identifier 0 and identifiers with
// bit 15 set are never members: every operation refuses them with false and changes nothing.
#pragma once

#include <cstdint>

#include "Toolra/TIdBitField.h"

namespace Toolra {

class TCommandSet {
public:
  TCommandSet(); // empty set of 4,096 bytes
  TCommandSet(const TCommandSet& other);
  TCommandSet& operator=(const TCommandSet&) = delete;

  virtual ~TCommandSet();
  virtual void Clear();
  // Test and set: true when `id` was already a member (nothing changes); false when it has just been
  // added, or is not a valid identifier.
  virtual bool Add(uint16_t id);
  // Test and clear: true when `id` was a member and has been removed.
  virtual bool Remove(uint16_t id);
  virtual bool Check(uint16_t id) const;
  // Union. False when both bit fields are already equal; otherwise true.
  virtual bool Add(const TCommandSet& other);
  // Difference: every member of `other` is removed. False when both bit fields were equal before (this
  // set is then empty); otherwise true.
  virtual bool Remove(const TCommandSet& other);
  virtual bool IsEmpty() const;
  // Inclusion: true when every member of `other` is a member here; always false when this set is empty.
  virtual bool Check(const TCommandSet& other) const;

  // Sets or clears the bit of `id` without the membership rules (Add and Remove validate first); an
  // identifier beyond the bit field is ignored.
  void BitSetChange(uint16_t id, bool on);

private:
  TIdBitField bits_;
};

} // namespace Toolra
