/*
 * Forwards each set operation to one bit field and hands back its answer; only the inclusion check
 * adds a condition of its own.
 */
#include "Toolra/TCommandSet.h"

namespace Toolra {

// The highest identifier, 0x7FFF, falls in byte 0x7FFF / 8 = 4,095, hence 4,096 bytes.
TCommandSet::TCommandSet() : bits_(0x7FFF) {}

TCommandSet::TCommandSet(const TCommandSet& other) : bits_(other.bits_) {}

TCommandSet::~TCommandSet() = default;

void TCommandSet::Clear() { bits_.Clear(); }

void TCommandSet::BitSetChange(uint16_t id, bool on) { bits_.SetBit(id, on); }

bool TCommandSet::Add(uint16_t id) { return bits_.TestAndSet(id); }

bool TCommandSet::Remove(uint16_t id) { return bits_.TestAndClear(id); }

bool TCommandSet::Check(uint16_t id) const { return bits_.IsMember(id); }

bool TCommandSet::Add(const TCommandSet& other) { return bits_.Unite(other.bits_); }

bool TCommandSet::Remove(const TCommandSet& other) { return bits_.Subtract(other.bits_); }

bool TCommandSet::IsEmpty() const { return bits_.IsEmpty(); }

// Two empty sets therefore answer false.
bool TCommandSet::Check(const TCommandSet& other) const { return !bits_.IsEmpty() && bits_.IncludesAll(other.bits_); }

} // namespace Toolra
