#pragma once

// Process-wide estimation state shared by the parameter objects and every stage.
// current_phase: the phase being estimated. max_phase: the largest phase declared so far.
// sampling_mode: set while the sampler runs; selects the form of the transform derivative.
inline int current_phase = 1;
inline int max_phase = 1;
inline int sampling_mode = 0;
