// The pattern-file reader on arbitrary bytes, and hatching with whatever it accepts.
//
// Checks: the header count and the load agree (a load of a file whose count is known gives that many
// definitions, or fails); every definition read is well formed (families within the room, at most six
// dashes, fractions rising within [0, 1] and ending at 1, texts terminated); a load that fails leaves
// the array cleared. Each definition read then hatches a small square, is picked at its centre and is
// summarised, so the hatching loops meet fuzzed patterns (they must end, and sanitizers watch them).
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Stripel/HatchPatternDef.h"
#include "Stripel/IHatchHandlerACADCompImp.h"
#include "Stripel/IHatchRegistryImp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace OrtivexFuzz {

namespace {

using namespace Stripel;

constexpr uint32_t kRoom = 8;

bool Terminated(const char* text, std::size_t room) { return std::memchr(text, '\0', room) != nullptr; }

void CheckDefinition(const HatchDefinitionHdr* def) {
  ORTIVEX_ASSERT(IsWellFormedPatDef(def));
  ORTIVEX_ASSERT(Terminated(def->name, sizeof def->name) &&
                 Terminated(def->description, sizeof def->description));
  ORTIVEX_ASSERT(Terminated(def->file, sizeof def->file) && def->previewScale >= 0.0);
  for (uint32_t j = 0; j < PatTail(def)->lineCount; ++j) {
    const HatchPatLine& line = PatLines(def)[j];
    ORTIVEX_ASSERT(line.dashCount <= kHatchMaxDashes);
    if (line.patternLength == 0.0) continue;
    double end = 0.0;
    for (uint32_t i = 0; i < line.dashCount; ++i) {
      ORTIVEX_ASSERT(line.dashes[i].start == end && line.dashes[i].end >= line.dashes[i].start);
      end = line.dashes[i].end;
      ORTIVEX_ASSERT(end <= 1.0);
    }
    ORTIVEX_ASSERT(end == 1.0);
  }
}

int32_t Ignore(HatchFigDrawProcParms*) { return 0; }

// Hatches, picks and summarises the definition on a unit square, with minimums that keep the output
// small: the loops must end whatever the pattern.
void Exercise(IHatchRegistry* registry, HatchID_Dummy* id) {
  static const HatchFigurePt square[] = {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 1}};
  for (uint32_t mode = 0; mode <= kHatchFillCutFlagged; mode += 3) {
    HatchFigureParms parms{};
    parms.size = sizeof parms;
    parms.defId = id;
    parms.pathCount = 1;
    parms.pointCount = 4;
    parms.points = square;
    parms.drawProc = &Ignore;
    parms.fillMode = mode;
    parms.scale = 1.0;
    parms.angle = 0.3;
    parms.clipRect = {-10, -10, 10, 10};
    parms.minSpacing = 0.01;
    parms.minPatternLength = 0.01;
    const int32_t hatched = registry->HatchFigure(&parms);
    ORTIVEX_ASSERT(hatched == Fundal::kOk);
    const Fundal::T_POINT2D centre{0.5, 0.5};
    const int32_t picked = registry->ProxySelectHelper(&parms, 0.05, &centre);
    ORTIVEX_ASSERT(picked == Fundal::kOk || picked == Fundal::kNo);
  }
  CalcGeomInfoOfHatchParms info{};
  info.size = sizeof info;
  info.defId = id;
  info.scale = 1.0;
  ORTIVEX_ASSERT(registry->CalcGeomInfoOfHatch(&info) == Fundal::kOk);
}

} // namespace

int PatFile(const uint8_t* data, size_t size) {
  const std::string path = Fundal::Testing::TFuzzScratch::Write("fuzz.pat", data, size);
  Fundal::TOwnedPtr<IHatchRegistryImp> registry(new IHatchRegistryImp);
  auto* handler = new IHatchHandlerACADCompImp;
  ORTIVEX_ASSERT(registry->RegisterHatchHandler(handler) == Fundal::kOk);
  handler->Release();

  uint32_t count = 0;
  const int32_t info = handler->GetFileInfo(path.c_str(), &count);
  ORTIVEX_ASSERT(info == Fundal::kOk || (info == Fundal::kFailed && count == 0));
  HatchDefinitionHdr* defs[kRoom] = {};
  const int32_t loaded = handler->LoadFromFile(path.c_str(), 0, kRoom, defs);
  uint32_t made = 0;
  while (made < kRoom && defs[made] != nullptr) ++made;
  ORTIVEX_ASSERT(loaded == Fundal::kOk || loaded == Fundal::kNo || loaded == Fundal::kFailed);
  if (loaded == Fundal::kFailed) {
    ORTIVEX_ASSERT(made == 0);
  } else if (info == Fundal::kOk) {
    ORTIVEX_ASSERT(made == std::min(count, kRoom) && (loaded == Fundal::kNo) == (count < kRoom));
  }
  for (uint32_t i = 0; i < made; ++i) {
    CheckDefinition(defs[i]);
    HatchID_Dummy* id = nullptr;
    ORTIVEX_ASSERT(registry->AddHatchDef(handler, defs[i], &id) == Fundal::kOk);
    Exercise(registry.get(), id);
  }
  registry->UnregisterAllHatchHandlers();
  return 0;
}

} // namespace OrtivexFuzz
