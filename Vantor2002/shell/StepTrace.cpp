/*
 * Holds a single tracer with its user value for the whole program; installing another replaces it.
 */
#include "shell/StepTrace.h"

namespace Vantor {

namespace {

TStepTracer installedTracer = nullptr;
void* tracerUser = nullptr;

} // namespace

void SetStepTracer(TStepTracer tracer, void* user) {
  installedTracer = tracer;
  tracerUser = user;
}

void TraceStep(const char* step) {
  if (installedTracer != nullptr) installedTracer(step, tracerUser);
}

} // namespace Vantor
