// The steps of start-up and shut-down announce themselves here, so a test can check their order
// without a window manager or a debugger. Without a tracer installed a step costs one test of a
// pointer.
#pragma once

namespace Vantor {

using TStepTracer = void (*)(const char* step, void* user);

// Installs `tracer` (null: none) with the value handed back to it.
void SetStepTracer(TStepTracer tracer, void* user);
// Tells the installed tracer that `step` begins.
void TraceStep(const char* step);

} // namespace Vantor
