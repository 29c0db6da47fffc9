// The ear cutter in its first, plain form: every candidate ear is tested against every vertex and
// every edge of the working ring. The triangulator's indexed search must give exactly the same
// triangles; this copy is what the tests compare it with.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "TrxRingFixtures.h"

namespace Trigal::Fixtures {

struct EarCutOutcome {
  int32_t code;                               // as TPolyTriangulator::Execute answers
  bool hasList;                               // whether a result list was handed out
  std::vector<std::array<uintptr_t, 3>> triangles; // corner values (ids)
};

// Triangulates `ring` with the point indices as values (or `ids` when given).
EarCutOutcome ReferenceEarCut(const Ring& ring, unsigned order, const std::vector<uintptr_t>& ids = {});

} // namespace Trigal::Fixtures
