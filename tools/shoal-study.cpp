// Plans, runs and summarizes the robustness studies of an assessment (jitter, retrospective,
// simulation-estimation, MCMC chains, likelihood profiles), each fit an ordinary shoal run in its
// own directory, on local processes or a Slurm job array. See --help.

#include <iostream>
#include <stdexcept>
#include <variant>

#include "tools/study/study_options.h"
#include "tools/study/study_run.h"

int main(int argc, char** argv) {
  const study_command command = parse_study_command(argc, argv);
  try {
    if (const auto* study = std::get_if<study_request>(&command)) return run_study(*study);
    if (const auto* summarize = std::get_if<summarize_request>(&command)) {
      return summarize_study(*summarize);
    }
    return run_study_task(std::get<run_task_request>(command));
  } catch (const std::exception& error) {
    std::cerr << "shoal-study: " << error.what() << '\n';
    return 1;
  }
}
