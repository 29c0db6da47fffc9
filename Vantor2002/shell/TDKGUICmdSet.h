// A set of command ids 1 to 65000: the enabled and the ticked ids of the command-id framework
// (TDKGUIMainForm.h). A bit field (Toolra::TIdBitField) with one bit for every id from 0 to 65000;
// ids outside 1..65000 are never members and every operation refuses them with false.
#pragma once

#include <cstdint>

#include "Toolra/TIdBitField.h"

namespace Vantor {

inline constexpr uint32_t kMaxCmdId = 65000;

class TDKGUICmdSet {
public:
  TDKGUICmdSet(); // empty
  TDKGUICmdSet(const TDKGUICmdSet&) = delete;
  TDKGUICmdSet& operator=(const TDKGUICmdSet&) = delete;

  virtual ~TDKGUICmdSet();
  virtual void Clear();
  // Whether `id` was already a member; it is one afterwards.
  virtual bool Add(uint32_t id);
  // Whether `id` was a member; it is none afterwards.
  virtual bool Remove(uint32_t id);
  virtual bool Check(uint32_t id) const;
  // False, nothing changed, when both sets are equal; otherwise adds every id of `other`: true.
  virtual bool Union(const TDKGUICmdSet& other);
  // Removes every id of `other`; false when both sets were equal (this one is then empty), else true.
  virtual bool Subtract(const TDKGUICmdSet& other);
  virtual bool HasAny() const;
  // Whether every id of `other` is a member here; two equal sets answer true.
  virtual bool Contains(const TDKGUICmdSet& other) const;

private:
  Toolra::TIdBitField bits_;
};

} // namespace Vantor
