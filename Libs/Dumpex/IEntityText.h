// A text: two placement points, the text itself, a font face name, a font size and an alignment
// code whose last decimal digit is one part and the rest the other.
#pragma once

#include "Dumpex/IEntity.h"

namespace Dumpex {

class IEntityText : public virtual IEntity {
public:
  // As IEntityLine's.
  virtual int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* out) = 0;
  virtual int32_t SetPoint(uint32_t index, const Fundal::T_POINT3D* point) = 0;
  // `buffer` receives the text and its terminator (an empty string when there is none): size it
  // from the length first. `length` receives the number of characters without the terminator.
  // Either may be null; both null answer kInvalidArg.
  virtual int32_t GetText(char* buffer, uint32_t* length) = 0;
  // Keeps its own copy of `text`; null leaves the entity without text. kOutOfMemory when the copy
  // cannot be made, kInvalidArg for 2^32 - 1 characters or more: the old text then stays.
  virtual int32_t SetText(const char* text) = 0;
  // As GetText and SetText, for the font face name.
  virtual int32_t GetFaceName(char* buffer, uint32_t* length) = 0;
  virtual int32_t SetFaceName(const char* name) = 0;
  // kInvalidArg for a null out. The setter stores any value.
  virtual int32_t GetFontSize(double* out) = 0;
  virtual int32_t SetFontSize(double size) = 0;
  // `first` receives the code less its last decimal digit, `second` that digit; either may be null,
  // both null answer kInvalidArg.
  virtual int32_t GetAlignment(uint32_t* first, uint32_t* second) = 0;
  // Stores first | second (bitwise, not the sum) as the code.
  virtual int32_t SetAlignment(uint32_t first, uint32_t second) = 0;
};

} // namespace Dumpex
