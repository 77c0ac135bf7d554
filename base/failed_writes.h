#pragma once

#include <string>
#include <vector>

// The result files a run could not write. Where a failed file does not stop the run, the run
// goes on, so the list is kept to the end: a process that lost a result must not end as if
// all was well.
class failed_writes {
 public:
  // Notes a file, by the name it was opened with; a file that fails again is listed once.
  void add(const std::string& file_name);
  bool empty() const { return file_names_.empty(); }
  const std::vector<std::string>& file_names() const { return file_names_; }
  void clear() { file_names_.clear(); }

  // "PROGRAM: could not write: a b" and a line end; empty when no file failed.
  std::string summary_line(const std::string& program) const;
  // The status for a process about to end with code: 2 in place of 0 when a file failed;
  // another code already says the run did not deliver, so it stays.
  int exit_status(int code) const;

 private:
  std::vector<std::string> file_names_;
};

// The files this process could not write.
failed_writes& process_failed_writes();

// For the end of the process, normal or fatal: prints the summary line of
// process_failed_writes() on the error stream, when a file failed, and returns the status to
// end with instead of code.
int finish_failed_writes(int code);
