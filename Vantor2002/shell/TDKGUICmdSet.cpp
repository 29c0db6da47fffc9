#include "shell/TDKGUICmdSet.h"

namespace Vantor {

TDKGUICmdSet::TDKGUICmdSet() : bits_(kMaxCmdId) {}

TDKGUICmdSet::~TDKGUICmdSet() = default;

void TDKGUICmdSet::Clear() { bits_.Clear(); }

bool TDKGUICmdSet::Add(uint32_t id) { return bits_.TestAndSet(id); }

bool TDKGUICmdSet::Remove(uint32_t id) { return bits_.TestAndClear(id); }

bool TDKGUICmdSet::Check(uint32_t id) const { return bits_.IsMember(id); }

bool TDKGUICmdSet::Union(const TDKGUICmdSet& other) { return bits_.Unite(other.bits_); }

bool TDKGUICmdSet::Subtract(const TDKGUICmdSet& other) { return bits_.Subtract(other.bits_); }

bool TDKGUICmdSet::HasAny() const { return !bits_.IsEmpty(); }

bool TDKGUICmdSet::Contains(const TDKGUICmdSet& other) const { return bits_.IncludesAll(other.bits_); }

} // namespace Vantor
