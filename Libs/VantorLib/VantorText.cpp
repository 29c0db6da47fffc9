#include "VantorLib/VantorText.h"

#include "Fundal/ResultCodes.h"
#include "Parlex/MessageText.h"

#include <cstring>

namespace VantorLib {

std::string_view FieldText(const char* field, size_t size) { return {field, strnlen(field, size)}; }

bool IsUtf8(std::string_view text) { return Parlex::IsValidUtf8(text); }

std::string_view CutOnCharBoundary(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // A continuation byte (10xxxxxx) at the cut belongs to a character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void FillField(char* field, size_t size, std::string_view text) {
  const std::string_view kept = CutOnCharBoundary(text, size - 1);
  // `text` may be the field's own text, or an empty view with no memory behind it.
  if (!kept.empty()) std::memmove(field, kept.data(), kept.size());
  std::memset(field + kept.size(), 0, size - kept.size());
}

int32_t GiveText(std::string_view text, char* buffer, uint32_t* length) {
  if (buffer == nullptr && length == nullptr) return Fundal::kInvalidArg;
  if (buffer != nullptr) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
  }
  if (length != nullptr) *length = static_cast<uint32_t>(text.size());
  return Fundal::kOk;
}

}  // namespace VantorLib
