#pragma once

#include <string>

// The extension of a file written at the end of a phase: in the last phase the extension
// itself (".par"), before it its first letter and the phase number, two digits at least
// (".p01", ".p09", ".p10").
std::string phase_file_extension(const std::string& last_phase_extension, int phase,
                                 int last_phase);
