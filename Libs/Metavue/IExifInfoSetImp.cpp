/*
 * Defines the EXIF set's virtual destructor out of line, so its body is compiled once, here.
 */
#include "Metavue/IExifInfoSetImp.h"

namespace Metavue {

IExifInfoSetImp::~IExifInfoSetImp() = default;

} // namespace Metavue
