#include "dialogs/DlgShared.h"

#include "VantorLib/VantorText.h"

#include <string_view>

namespace Vantor {

QString TextOfField(const char* field, size_t size) {
  const std::string_view text = VantorLib::FieldText(field, size);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ColorOfRef(uint32_t colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

} // namespace Vantor
