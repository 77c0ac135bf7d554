#include "framework/core/phase_file_names.h"

std::string phase_file_extension(const std::string& last_phase_extension, int phase,
                                 int last_phase) {
  if (phase == last_phase) return last_phase_extension;
  const std::string dot_and_letter = last_phase_extension.substr(0, 2);
  return dot_and_letter + (phase < 10 ? "0" : "") + std::to_string(phase);
}
