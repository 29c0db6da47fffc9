/*
 * Holds the project, code table and file name for project file work, replacing counted references
 * through the setters and copying the name into a fixed buffer.
 */
#include "VantorLib/TVantorPrjFileAgent.h"

#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"
#include "VantorLib/ITolvexDB.h"
#include "VantorLib/VantorText.h"

#include <cstring>

namespace VantorLib {

using Fundal::kInvalidArg;
using Fundal::kOk;

// A name the project takes but a stream refuses would be taken and then fail to open.
static_assert(TVantorPrjFileAgent::kFileNameSize == Streamel::kMaxFileName);

// Setting null drops both held references through the same path as a normal replacement.
TVantorPrjFileAgent::~TVantorPrjFileAgent() {
  SetProject(nullptr);
  SetTolvexDB(nullptr);
}

int32_t TVantorPrjFileAgent::GetProject(IVantorProject** project) {
  return Fundal::HandOutHeld<IVantorProject>(project_, project);
}

int32_t TVantorPrjFileAgent::SetProject(IVantorProject* project) {
  // CastTo yields an untyped pointer, hence the static_cast. The answer is kOk even when the cast
  // finds no implementation object.
  auto* imp = project == nullptr
                  ? nullptr
                  : static_cast<IVantorProjectImp*>(project->CastTo(&IVantorProjectImp::ImpClassID));
  Fundal::ReplaceHeld(project_, imp);
  return kOk;
}

int32_t TVantorPrjFileAgent::GetTolvexDB(ITolvexDB** table) { return Fundal::HandOutHeld(table_, table); }

int32_t TVantorPrjFileAgent::SetTolvexDB(ITolvexDB* table) {
  Fundal::ReplaceHeld(table_, table);
  return kOk;
}

int32_t TVantorPrjFileAgent::GetFileName(char* buffer, uint32_t* length) {
  return GiveText(fileName_, buffer, length);
}

int32_t TVantorPrjFileAgent::SetFileName(const char* name) {
  // The limit counts the terminator, so the longest accepted name has kFileNameSize - 1 bytes;
  // strnlen reads no further than the limit.
  if (name == nullptr || strnlen(name, kFileNameSize) >= kFileNameSize) return kInvalidArg;
  FillField(fileName_, name);
  return kOk;
}

}  // namespace VantorLib
