#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace study_e2e {

// shoal-study run in a scratch directory with the small fixture as data.sim and the study
// directory out/.
class study_run : public program_run {
 public:
  study_run() { copy_in(source_path("tests/fixtures/small.dat"), "data.dat"); }

  int run(const std::vector<std::string>& arguments) {
    return program_run::run(SHOAL_STUDY_EXECUTABLE, arguments);
  }

  // KIND with the data and out/ given, and one more argument list.
  int study(const std::string& kind, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {kind, "--data", "data.dat", "--out", "out"});
    return run(arguments);
  }

  nlohmann::json json(const std::string& name) const {
    return nlohmann::json::parse(read_file(name));
  }
};

}  // namespace study_e2e
