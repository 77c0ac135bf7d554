#pragma once

#include <filesystem>
#include <string>

// The files one run of shoal leaves in its directory, named as shoal names them: reports and
// parameter files by the base name, the work files by "kelvane", or by the base name when the
// run was given the directory with "-wd".
class run_files {
 public:
  run_files(std::filesystem::path directory, std::string base_name);

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path data() const { return named(".dat"); }
  std::filesystem::path text_parameters() const { return named(".par"); }
  std::filesystem::path binary_parameters() const { return named(".bar"); }
  std::filesystem::path sd_report() const { return named(".std"); }
  std::filesystem::path saved_chain() const { return named(".psv"); }
  std::filesystem::path hessian() const { return work_file(".hes"); }
  std::filesystem::path covariance() const { return work_file(".cov"); }

 private:
  std::filesystem::path named(const char* extension) const;
  // The "-wd" name and the shared name can both be present when the directory has seen both
  // kinds of run; the newer file is the one the last run left.
  std::filesystem::path work_file(const char* extension) const;

  std::filesystem::path directory_;
  std::string base_name_;
};
