#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The files one run of shoal leaves in its directory, named as shoal names them: reports and
// parameter files by the base name, the work files by "kelvane", or by the base name when the
// run was given the directory with "-wd". A run made with "-ind FILE" read its data from
// FILE, which is then given as data_file.
class run_files {
 public:
  run_files(std::filesystem::path directory, std::string base_name,
            std::optional<std::filesystem::path> data_file = std::nullopt);

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path data() const { return data_file_ ? *data_file_ : named(".dat"); }
  std::filesystem::path text_parameters() const { return named(".par"); }
  std::filesystem::path binary_parameters() const { return named(".bar"); }
  std::filesystem::path sd_report() const { return named(".std"); }
  std::filesystem::path saved_chain() const { return named(".psv"); }
  // The controls of a run made with -ctl, as shoal records them.
  std::filesystem::path control_record() const { return named(".ctr"); }
  // The saved chain's target, "nll" for a chain of exp(-NLL); none for one of exp(-f).
  std::filesystem::path chain_target() const { return named(".mct"); }
  std::filesystem::path hessian() const { return work_file(".hes"); }
  std::filesystem::path covariance() const { return work_file(".cov"); }

  // Whether file was last written before the final estimates: then an earlier run left it.
  bool older_than_estimate(const std::filesystem::path& file) const;

 private:
  std::filesystem::path named(const char* extension) const;
  // The "-wd" name and the shared name can both be present when the directory has seen both
  // kinds of run; the newer file is the one the last run left.
  std::filesystem::path work_file(const char* extension) const;

  std::filesystem::path directory_;
  std::string base_name_;
  std::optional<std::filesystem::path> data_file_;
};
