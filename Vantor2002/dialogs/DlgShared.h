// What the dialogs share beyond their base (dialogs/TVantorDialog.h: message texts, captions, the
// input-error box, number texts): the close button's message and the conversions of the libraries'
// texts and Windows colour values for Qt.
#pragma once

#include <cstdint>
#include <string>

#include <QColor>
#include <QString>

#include "dialogs/TVantorDialog.h"

namespace Vantor {

inline constexpr uint32_t kMsgClose = 512;

// A zero-terminated UTF-8 text field of a record (no terminator in it: all of its bytes).
QString TextOfField(const char* field, size_t size);
template <size_t N>
QString TextOfField(const char (&field)[N]) {
  return TextOfField(field, N);
}
// A Windows colour value 0x00BBGGRR.
QColor ColorOfRef(uint32_t colorRef);

} // namespace Vantor
