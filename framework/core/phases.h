#pragma once

// The estimation state of the installed run context, shared by the parameter objects and
// every stage: current_phase(), the phase being estimated; max_phase(), the largest phase
// declared so far; sampling_mode(), set while the sampler runs, which selects the form of
// the transform derivative.
#include "framework/core/run_context.h"
