#pragma once

#include <string>
#include <vector>

// Files that belong together, such as those a continued chain leaves, are replaced together or
// not at all. While a group is active, every file that output_file creates (write_mode::truncate)
// is written under a temporary name beside its place and, once committed in full, waits in the
// group. publish() renames each into place when no file failed during the group's life (one of
// the waiting ones, an appended one, one that could not be created); otherwise it removes them,
// and every earlier file stays as it was. A name that is not a regular file (a device, a pipe,
// /dev/full linked under the name) is written in place as always; a link to a regular file
// keeps pointing to it. An ending signal removes the temporary files with the other work files.
//
// One group at a time, on one thread; the group outlives the files created in its time.
class replaced_together {
 public:
  replaced_together();
  // Removes what was not published.
  ~replaced_together();
  replaced_together(const replaced_together&) = delete;
  replaced_together& operator=(const replaced_together&) = delete;

  // False once a file written during the group's life has failed.
  bool intact() const { return intact_; }
  // Renames every waiting file into place; false, leaving the earlier files, when a file failed
  // or could not be renamed (reported, naming it). Every file of the group must be closed by
  // then; the group is no longer active afterwards.
  bool publish();
  // Removes every temporary file of the group; the earlier files stay.
  void discard();

  // The group files are created in now; null when there is none.
  static replaced_together* active();

  // For output_file: a temporary file made for the group, and one committed in full that
  // belongs at place; a failed file, which the group is not to replace.
  void created(const std::string& temporary);
  void wait(const std::string& temporary, const std::string& place, const std::string& name);
  void note_failure() { intact_ = false; }

 private:
  struct waiting_file {
    std::string temporary;
    std::string place;
  };
  std::vector<std::string> temporaries_;
  std::vector<waiting_file> files_;
  std::vector<std::string> names_;
  bool intact_ = true;
};
