#include "tools/report/distinct_runs.h"

#include <string>
#include <system_error>

#include "tools/report/input_error.h"
#include "tools/report/provenance.h"

void refuse_repeated_directories(const std::vector<std::filesystem::path>& directories) {
  for (std::size_t later = 1; later < directories.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      std::error_code error;
      if (std::filesystem::equivalent(directories[earlier], directories[later], error)) {
        throw input_error(directories[later], "is the same directory as " +
                                                  directories[earlier].string() +
                                                  ": a chain cannot be pooled with itself");
      }
    }
  }
}

void refuse_repeated_chains(const std::vector<run_files>& runs) {
  std::vector<input_file_record> chains;
  for (const run_files& run : runs) {
    if (!std::filesystem::exists(run.saved_chain())) continue;
    chains.push_back(record_input_file(run.saved_chain()));
    for (std::size_t earlier = 0; earlier + 1 < chains.size(); ++earlier) {
      if (chains[earlier].sha256 == chains.back().sha256) {
        throw input_error(run.saved_chain(), "has the same content (SHA-256) as " +
                                                 chains[earlier].file +
                                                 ": a chain cannot be pooled with itself");
      }
    }
  }
}
