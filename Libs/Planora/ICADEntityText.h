// The text kind's own interface: the text a text entity shows and its font settings. Each operation
// answers a Fundal result code.
#pragma once

#include "Fundal/IStdInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class ICADEntityText : public virtual Fundal::IStdInterface {
public:
  // The text into `buffer` (room for its length + 1; ask for the length with a null buffer first) and/or
  // its length; without a text "" and 0. Both null: kInvalidArg.
  virtual int32_t GetText(char* buffer, uint32_t* length) = 0;
  // Replaces the text with a copy of `text` (null removes it), marking the entity modified; the box is not
  // touched. Null without a stored text changes nothing. kOutOfMemory keeps the stored text, unmarked.
  virtual int32_t SetText(const char* text) = 0;
  // Clears `settings` after its size word and fills face (256 characters, no terminator added), height,
  // second size and style bits 0-11. Null or short record: kInvalidArg.
  virtual int32_t GetFontSettings(CADEntityTextFontSettings* settings) = 0;
  // Stores face, height, second size and style bits 0-11 (the record's other style bits stay) and marks the
  // entity modified; the box is not touched. Null or short record: kInvalidArg.
  virtual int32_t SetFontSettings(const CADEntityTextFontSettings* settings) = 0;
};

} // namespace Planora
