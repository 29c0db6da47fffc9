/*
 * Lets a cast find the grip mover by its own class id.
 */
#include "imagewindows/IVantorHandleMoverToolImp.h"

namespace Vantor {

const char* const IVantorHandleMoverToolImp::ClassID = "IVantorHandleMoverToolImp";

void* IVantorHandleMoverToolImp::CastTo(Fundal::ClassIdRef classId) {
  // Ids match by the address of ClassID, not by text.
  if (classId == &ClassID) return this;
  return IVantorSnapToolImp::CastTo(classId);
}

} // namespace Vantor
